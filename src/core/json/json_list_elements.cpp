// A downloaded page whose list is read one element at a time: the parse that sets the list
// aside, the documents kept for the next page, and the elements built one by one.
#include "core/json/json.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <simdjson.h>

#include "core/json/json_internal.h"

namespace json {

namespace {

// The pages of a list are read one after another, each into a document of its own that lives as
// long as its elements are read. A document let go keeps its buffers for a later page: a fresh
// one costs more in first touches of its memory than the parse itself.
class SpareDocuments {
public:
    static std::unique_ptr<simdjson::dom::document> take(size_t bytes)
    {
        std::unique_ptr<simdjson::dom::document> document;
        if (Kept* kept = spares(); kept && !kept->documents.empty()) {
            document = std::move(kept->documents.back());
            kept->documents.pop_back();
        } else {
            document = std::make_unique<simdjson::dom::document>();
        }
        // Pages differ a little in length: a document grown with room to spare is not grown
        // again for the next one a little longer.
        if (document->capacity() < bytes && bytes <= maxKeptCapacity)
            // Failing, it stays empty, and the parse allocates what it needs.
            if (document->allocate(std::min(bytes + bytes / 4, maxKeptCapacity)))
                document = std::make_unique<simdjson::dom::document>();
        return document;
    }

    static void give(std::unique_ptr<simdjson::dom::document> document)
    {
        Kept* kept = spares();
        // The buffers of a rare very large answer are not kept; nor anything once the thread's
        // spares are gone.
        if (kept && document->capacity() <= maxKeptCapacity && kept->documents.size() < maxKept)
            kept->documents.push_back(std::move(document));
    }

private:
    // A page being read and the next one arriving.
    static constexpr size_t maxKept = 2;
    // Input bytes: a document holds about ten bytes for each.
    static constexpr size_t maxKeptCapacity = size_t(512) << 10;

    struct Kept {
        std::vector<std::unique_ptr<simdjson::dom::document>> documents;
        bool* gone = nullptr;
        ~Kept() { *gone = true; }
    };

    static Kept* spares()
    {
        thread_local bool gone = false;
        if (gone)
            return nullptr;
        thread_local Kept kept {{}, &gone};
        return &kept;
    }
};

} // namespace

ListElements::Source::Source(size_t bytes) : document(SpareDocuments::take(bytes))
{ }

ListElements::Source::~Source()
{
    SpareDocuments::give(std::move(document));
}

ListElements::ListElements(std::shared_ptr<const Source> source) : m_source(std::move(source))
{ }

const std::string& ListElements::key() const
{
    return m_source->key;
}

std::span<const std::string_view> ListElements::dropped() const
{
    return m_source->dropped;
}

size_t ListElements::sizeHint() const
{
    return m_source->list.size();
}

void ListElements::forEach(const std::function<void(const Json& element)>& each) const
{
    Json element;
    for (auto item : m_source->list) {
        buildInto(element, item, m_source->dropped);
        each(element);
    }
}

void ListElements::forEachParsed(
    const std::function<void(const simdjson::dom::element& element)>& each) const
{
    for (auto item : m_source->list)
        each(item);
}

Json ListElements::build(const simdjson::dom::element& element) const
{
    return json::build(element, m_source->dropped);
}

Json parseWithoutListed(std::string_view text, std::span<const std::string_view> dropped,
    std::string_view listed, std::optional<ListElements>& elements, bool padded)
{
    elements.reset();
    auto source = std::make_shared<ListElements::Source>(text.size());
    simdjson::dom::element root;
    auto error = sharedParser()
                     .parse_into_document(*source->document,
                         reinterpret_cast<const uint8_t*>(text.data()), text.size(), !padded)
                     .get(root);
    if (error)
        throw JsonParseError(std::string("Malformed JSON: ") + simdjson::error_message(error));
    if (!root.is_object() || isDropped(listed, dropped))
        return build(root, dropped);
    // The member that counts is the last of that name.
    const simdjson::dom::object object(root);
    std::optional<simdjson::dom::element> list;
    for (auto field : object) {
        if (field.key == listed)
            list = field.value;
    }
    if (!list || !list->is_array())
        return build(root, dropped);
    Json value;
    buildObjectInto(value, object, dropped, listed);
    source->list = simdjson::dom::array(*list);
    source->key = std::string(listed);
    source->droppedNames.assign(dropped.begin(), dropped.end());
    source->dropped.assign(source->droppedNames.begin(), source->droppedNames.end());
    elements = ListElements(std::move(source));
    return value;
}

} // namespace json
