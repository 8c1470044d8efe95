/*
 * Checks that FontProvider turns a requested face name into an installed family, weight and style.
 * Requested names can be plain families or names with a -Bold, -Italic or -Regular suffix. A face
 * that cannot be found gives an empty result from face, the asked name back from family, and an
 * exception naming it from requireFace. A QFont built by font must keep the asked pixel size and
 * weight, and its family list must cover Khmer and Chinese characters between its members.
 */
#include <gtest/gtest.h>

#include <QRawFont>

#include "core/theme/font_provider.h"

namespace {

// The faces come from the Debian font packages scripts/deps installs.
TEST(FontProviderTest, NamedFamiliesResolveToInstalledFaces)
{
    // Holds the name asked for and the family, weight and style the resolved face must report.
    struct Case {
        const char* name;
        const char* family;
        QFont::Weight weight;
        QFont::Style style;
    };
    // The expected family is not always the asked name: Akshar and Oswald both come back as Roboto
    // Condensed, and Battambang as Khmer OS Battambang.
    const Case cases[] = {
        {"Battambang", "Khmer OS Battambang", QFont::Normal, QFont::StyleNormal},
        {"Akshar", "Roboto Condensed", QFont::Normal, QFont::StyleNormal},
        {"Noto Sans SC", "Noto Sans CJK SC", QFont::Normal, QFont::StyleNormal},
        {"Oswald", "Roboto Condensed", QFont::Normal, QFont::StyleNormal},
        {"Roboto", "Roboto", QFont::Normal, QFont::StyleNormal},
        {"NotoSansKhmer-Regular", "Noto Sans Khmer", QFont::Normal, QFont::StyleNormal},
        {"NotoSerifSC-Regular", "Noto Serif CJK SC", QFont::Normal, QFont::StyleNormal},
        {"NotoSerifSC-Bold", "Noto Serif CJK SC", QFont::Bold, QFont::StyleNormal},
        {"Roboto-Italic", "Roboto", QFont::Normal, QFont::StyleItalic},
        {"Roboto-Bold", "Roboto", QFont::Bold, QFont::StyleNormal},
        {"DejaVu Sans", "DejaVu Sans", QFont::Normal, QFont::StyleNormal},
    };
    for (const Case& c : cases) {
        // All cases run in one test, so each failure is labelled with the name it came from.
        SCOPED_TRACE(c.name);
        const auto face = FontProvider::face(QString::fromLatin1(c.name));
        // ASSERT rather than EXPECT because the lines below dereference face; the first missing
        // face ends the whole test and skips the later cases.
        ASSERT_TRUE(face);
        EXPECT_EQ(face->family, QString::fromLatin1(c.family));
        EXPECT_EQ(face->weight, c.weight);
        EXPECT_EQ(face->style, c.style);
    }
}

TEST(FontProviderTest, AFaceThatCannotBeHadIsAnError)
{
    const QString missing = QStringLiteral("No Such Face-Bold");
    EXPECT_FALSE(FontProvider::face(missing));
    // When no face is found, family hands back the asked name unchanged.
    EXPECT_EQ(FontProvider::family(missing), missing);
    try {
        FontProvider::requireFace(missing);
        // Reached only if requireFace returns instead of throwing.
        FAIL() << "no error";
    } catch (const std::runtime_error& error) {
        // The error text must contain the asked name.
        EXPECT_NE(std::string(error.what()).find("No Such Face-Bold"), std::string::npos);
    }
}

// A receipt in Latin letters still prints a Khmer or Chinese product name.
TEST(FontProviderTest, FontsFallBackToKhmerAndChineseFaces)
{
    // Akshar resolves to Roboto Condensed, as in the first test, and that family must lead the
    // list.
    const QFont font = FontProvider::font(QStringLiteral("Akshar"), 24, QFont::Bold);
    EXPECT_EQ(font.pixelSize(), 24);
    EXPECT_EQ(font.weight(), QFont::Bold);
    EXPECT_EQ(font.families().front(), QStringLiteral("Roboto Condensed"));
    // U+1780 is a Khmer letter and U+5496 a CJK ideograph.
    for (const char32_t c : {U'\u1780', U'\u5496'}) {
        bool covered = false;
        for (const QString& family : font.families()) {
            QFont face(family);
            face.setPixelSize(24);
            // Each family is loaded raw at 24 px and asked directly, so the check does not rely on
            // Qt's own fallback choice; one covering family is enough.
            covered = covered || QRawFont::fromFont(face).supportsCharacter(c);
        }
        // On failure the missing code point is printed in hex.
        EXPECT_TRUE(covered) << std::hex << unsigned(c);
    }
    // No weight is passed; the italic style has to come from the name's suffix alone.
    const QFont italic = FontProvider::font(QStringLiteral("Roboto-Italic"), 12);
    EXPECT_EQ(italic.style(), QFont::StyleItalic);
}

} // namespace
