#include "data/network/interceptors/request_interceptor.h"

#include <array>
#include <optional>
#include <string_view>

#include <QUrlQuery>

namespace {

// Members that only this terminal understands: the path of a picture waiting for upload. The
// picture itself travels as the multipart file.
constexpr std::array<std::string_view, 2> localOnlyMembers = {"image_upload", "avatar_upload"};

bool isLocalOnly(std::string_view name)
{
    for (std::string_view member : localOnlyMembers) {
        if (name == member)
            return true;
    }
    return false;
}

void stripMembers(Json& value)
{
    if (value.is_object()) {
        for (auto it = value.begin(); it != value.end();) {
            if (isLocalOnly(it.key())) {
                it = value.erase(it);
            } else {
                stripMembers(*it);
                ++it;
            }
        }
    } else if (value.is_array()) {
        for (Json& element : value)
            stripMembers(element);
    }
}

// A form field named after a local-only member, at the top ("image_upload") or nested
// ("data[0][image_upload]").
bool isLocalOnlyField(const QString& name)
{
    for (std::string_view member : localOnlyMembers) {
        const QString text = QString::fromLatin1(member.data(), qsizetype(member.size()));
        if (name == text || name.endsWith(u'[' + text + u']'))
            return true;
    }
    return false;
}

} // namespace

void RequestInterceptor::removeLocalOnlyMembers(ApiBody& body)
{
    if (auto* map = std::get_if<Json>(&body)) {
        stripMembers(*map);
    } else if (auto* form = std::get_if<MultipartForm>(&body)) {
        MultipartForm kept;
        for (const MultipartForm::Field& field : form->fields()) {
            if (field.isFile)
                kept.addFile(field.name, field.value);
            else if (!isLocalOnlyField(field.name))
                kept.addText(field.name, field.value);
        }
        *form = std::move(kept);
    }
}

QCoro::Task<void> RequestInterceptor::onRequest(ApiRequest& request)
{
    request.headers.putIfAbsent("Accept", "application/json");
    removeLocalOnlyMembers(request.body);
    if (shouldShowLoading(request))
        m_loading.show();
    co_return;
}

bool RequestInterceptor::shouldShowLoading(const ApiRequest& request)
{
    // Asked when a request starts and again when it ends: the answer for the request asked
    // about last is kept, which spares writing out its address a second time.
    struct Known {
        QUrl url;
        QByteArray method;
        bool show = false;
    };
    thread_local std::optional<Known> last;
    if (last && last->url == request.url && last->method == request.method)
        return last->show;

    static const QString quietReads[] = {QStringLiteral("api/user")};
    const QString address = request.url.toString();
    bool show = !address.contains(QStringLiteral("send-temp"));
    if (show && request.method.compare("get", Qt::CaseInsensitive) == 0) {
        for (const QString& fragment : quietReads) {
            if (address.contains(fragment))
                show = false;
        }
        // The order displays poll for their cards all day; a spinner over the cards would sit
        // on their controls for as long as a slow back end takes to answer.
        if (!QUrlQuery(request.url).queryItemValue(QStringLiteral("screen")).isEmpty())
            show = false;
    }
    last = Known {request.url, request.method, show};
    return show;
}

void ResponseInterceptor::onResponse(const ApiRequest& request, const ApiResponse&)
{
    if (RequestInterceptor::shouldShowLoading(request))
        m_loading.hide();
}
