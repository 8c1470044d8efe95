#pragma once

#include <optional>

#include <QFont>
#include <QString>
#include <QStringList>

// Turns the font names that screens, printouts and documents ask for into faces installed on
// this machine, so text renders the same with no network. Nothing is downloaded and no face
// ships inside the program: every face comes from a Debian font package that scripts/deps
// installs.
//
// | asked for               | face used                    | package        |
// |-------------------------|------------------------------|----------------|
// | Battambang              | Khmer OS Battambang          | fonts-khmeros  |
// |                         | (else Noto Sans Khmer)       | fonts-noto-core|
// | Akshar                  | Roboto Condensed (substitute)| fonts-roboto   |
// | Noto Sans SC            | Noto Sans CJK SC             | fonts-noto-cjk |
// | Oswald                  | Roboto Condensed (substitute)| fonts-roboto   |
// | Roboto, Roboto-<Style>  | Roboto                       | fonts-roboto   |
// | NotoSansKhmer-<Style>   | Noto Sans Khmer              | fonts-noto-core|
// | NotoSerifSC-<Style>     | Noto Serif CJK SC            | fonts-noto-cjk |
//
// Akshar and Oswald are not packaged; Roboto Condensed is the nearest packaged face in width
// and weight. A name with a "-Regular", "-Bold", "-Italic" or "-BoldItalic" suffix names one
// style of the family. Any other name is looked up as an installed family as it is.
//
// Every font built here also lists a Khmer and a Chinese face after its own, so a product
// name in another script still prints as text instead of empty boxes.
class FontProvider {
public:
    struct Face {
        QString family; // the installed family
        QFont::Weight weight = QFont::Normal;
        QFont::Style style = QFont::StyleNormal;
    };

    // The installed face that stands for `name`, or none when neither it nor a substitute is
    // installed.
    static std::optional<Face> face(const QString& name);
    // As face(), but a face that cannot be had is an error naming it (std::runtime_error).
    static Face requireFace(const QString& name);

    // The family to use for `name`: the installed face, else `name` itself.
    static QString family(const QString& name);
    // The families a font for `name` tries, best first: the face, then the script fallbacks.
    static QStringList families(const QString& name);
    // A font of `name` at a pixel size, with the script fallbacks.
    static QFont font(const QString& name, int pixelSize, QFont::Weight weight = QFont::Normal);
};
