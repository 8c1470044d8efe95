#pragma once

#include <QColor>
#include <QFont>
#include <QPalette>
#include <QString>

#include "core/theme/color_roles.h"
#include "core/theme/contrast.h"
#include "core/theme/text_styles.h"

// One of the two colour schemes of the interface.
struct AppColorScheme {
    bool dark = false;
    QColor primary;
    QColor onPrimary;
    QColor primaryContainer;
    QColor secondary;
    QColor onSecondary;
    QColor secondaryContainer;
    QColor error;
    QColor onError;
    QColor surface;
    QColor onSurface;

    static AppColorScheme lightScheme();
    static AppColorScheme darkScheme();
    static const AppColorScheme& of(bool dark);
};

// Lightness + 0.1 in HSL, clamped; hue, saturation and alpha kept. The card colour comes from
// the surface colour this way.
QColor lighten(const QColor& color);

// The two themes of the interface for one font family: a palette and one application style
// sheet. Applying a theme again restyles every open screen in place.
class AppThemeData {
public:
    explicit AppThemeData(QString fontFamily) : m_fontFamily(std::move(fontFamily)) { }

    const QString& fontFamily() const { return m_fontFamily; }

    QPalette palette(const AppColorScheme& scheme) const;
    QString styleSheet(const AppColorScheme& scheme) const;
    QFont font() const;

    // The interface font of a language: Khmer and Chinese need their own scripts.
    static QString fontFamilyFor(const QString& languageCode);
    // The narrow face of the one display style that keeps its family in every language.
    static QString displayFamily();

private:
    QString m_fontFamily;
};
