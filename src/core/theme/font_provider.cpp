/*
 * Turns a font name used by the screens into the installed families that should draw it, and into
 * a QFont. A name is matched case-insensitively against a table of installed substitutes, else
 * taken as itself, else split into a family plus a style suffix. face caches each answer, an
 * unresolved one too, by exact name. families adds the installed script fallbacks. font puts a
 * family with a real bold cut first when bold is asked and the first family lacks one. The
 * installed family list is read once, on first use.
 */
#include "core/theme/font_provider.h"

#include <algorithm>
#include <stdexcept>

#include <QFontDatabase>
#include <QHash>

namespace {

struct Mapping {
    const char* name;
    std::initializer_list<const char*> candidates; // installed families, best first
};

const Mapping mappings[] = {
    {"Battambang", {"Khmer OS Battambang", "Battambang", "Noto Sans Khmer"}},
    {"Akshar", {"Akshar", "Roboto Condensed", "Roboto"}},
    {"Noto Sans SC", {"Noto Sans SC", "Noto Sans CJK SC"}},
    {"Oswald", {"Oswald", "Roboto Condensed"}},
    {"Roboto", {"Roboto"}},
    {"NotoSansKhmer", {"Noto Sans Khmer"}},
    {"NotoSerifSC", {"Noto Serif SC", "Noto Serif CJK SC"}},
};

// Faces that cover the scripts the till prints besides Latin.
const char* const scriptFallbacks[]
    = {"Khmer OS Battambang", "Noto Sans Khmer", "Noto Sans CJK SC"};

struct Style {
    const char* suffix;
    QFont::Weight weight;
    QFont::Style style;
};

const Style styles[] = {
    {"-Regular", QFont::Normal, QFont::StyleNormal},
    {"-BoldItalic", QFont::Bold, QFont::StyleItalic},
    {"-Bold", QFont::Bold, QFont::StyleNormal},
    {"-Italic", QFont::Normal, QFont::StyleItalic},
};

bool fontInstalled(const QString& family)
{
    // Read on the first call only; fonts added later are not seen.
    static const QStringList families = QFontDatabase::families();
    return families.contains(family, Qt::CaseInsensitive);
}

// The installed families that stand for `name`, best first.
QStringList installedFamilies(const QString& name)
{
    QStringList families;
    for (const Mapping& mapping : mappings) {
        // A matching table entry decides alone: its installed candidates are returned, possibly
        // none, and the name itself is not tried. "Oswald" with only Roboto Condensed installed
        // gives ["Roboto Condensed"].
        if (name.compare(QLatin1String(mapping.name), Qt::CaseInsensitive) != 0)
            continue;
        for (const char* candidate : mapping.candidates) {
            const QString family = QString::fromLatin1(candidate);
            if (fontInstalled(family))
                families << family;
        }
        return families;
    }
    if (fontInstalled(name))
        families << name;
    return families;
}

std::optional<QString> installedFamily(const QString& name)
{
    const QStringList families = installedFamilies(name);
    if (families.isEmpty())
        return std::nullopt;
    return families.front();
}

bool hasBoldFace(const QString& family)
{
    const QStringList styles = QFontDatabase::styles(family);
    // A family counts as bold when any of its styles weighs at least QFont::Bold.
    return std::any_of(styles.begin(), styles.end(),
        [&](const QString& style) { return QFontDatabase::weight(family, style) >= QFont::Bold; });
}

std::optional<FontProvider::Face> lookUp(const QString& name)
{
    if (const auto family = installedFamily(name))
        return FontProvider::Face {*family};
    for (const Style& style : styles) {
        const QLatin1String suffix(style.suffix);
        if (!name.endsWith(suffix, Qt::CaseInsensitive))
            continue;
        // Only the name without its suffix is resolved. "Roboto-Bold", not installed under that
        // name, becomes Roboto with bold weight and normal style. A matching suffix whose stem is
        // not installed ends the search.
        if (const auto family = installedFamily(name.chopped(suffix.size())))
            return FontProvider::Face {*family, style.weight, style.style};
        return std::nullopt;
    }
    return std::nullopt;
}

} // namespace

std::optional<FontProvider::Face> FontProvider::face(const QString& name)
{
    // Keyed by the exact name, case included, so "roboto" and "Roboto" are each looked up once.
    static QHash<QString, std::optional<Face>> resolved;
    const auto known = resolved.constFind(name);
    if (known != resolved.constEnd())
        return *known;
    const std::optional<Face> result = lookUp(name);
    resolved.insert(name, result);
    return result;
}

FontProvider::Face FontProvider::requireFace(const QString& name)
{
    if (auto result = face(name))
        return *result;
    throw std::runtime_error("font not installed: " + name.toStdString());
}

QString FontProvider::family(const QString& name)
{
    const auto result = face(name);
    // An unresolved name is passed on unchanged, leaving substitution to Qt.
    return result ? result->family : name;
}

QStringList FontProvider::families(const QString& name)
{
    QStringList list {family(name)};
    for (const char* fallback : scriptFallbacks) {
        const QString family = QString::fromLatin1(fallback);
        // Fallbacks already in the list, in any case, are not added twice.
        if (fontInstalled(family) && !list.contains(family, Qt::CaseInsensitive))
            list << family;
    }
    return list;
}

QFont FontProvider::font(const QString& name, int pixelSize, QFont::Weight weight)
{
    const auto resolved = face(name);
    // A weight carried by the name's suffix overrides the caller's: "Oswald-Bold" asked for at
    // Normal gives Bold.
    if (resolved && resolved->weight != QFont::Normal)
        weight = resolved->weight;
    QStringList list = families(name);
    // A face without a bold cut is emboldened by Qt only for small text; large bold text
    // (a waiting number) takes the first substitute that has a real bold face, and Roboto's
    // bold for the Latin letters and digits that substitute may lack.
    if (weight >= QFont::Bold && !hasBoldFace(list.front())) {
        const QStringList candidates = installedFamilies(name);
        const auto bold = std::find_if(candidates.begin(), candidates.end(), hasBoldFace);
        if (bold != candidates.end()) {
            QStringList preferred {*bold};
            const QString latin = FontProvider::family(QStringLiteral("Roboto"));
            if (fontInstalled(latin) && hasBoldFace(latin))
                preferred << latin;
            for (const QString& family : preferred)
                list.removeAll(family);
            // Traced for "Akshar" installed without bold, with bold Roboto Condensed and Roboto:
            // ["Akshar", fallbacks] becomes ["Roboto Condensed", "Roboto", "Akshar", fallbacks].
            list = preferred + list;
        }
    }
    QFont font;
    font.setFamilies(list);
    font.setPixelSize(pixelSize);
    font.setWeight(weight);
    // The style is set only for a resolved name.
    if (resolved)
        font.setStyle(resolved->style);
    return font;
}
