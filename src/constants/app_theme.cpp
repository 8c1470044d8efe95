/*
 * Builds the application's palette, base font and style sheet from a light or dark colour scheme
 * and the font family chosen for the language. Each colour scheme is a fixed set of ARGB values,
 * built once. palette() and styleSheet() both derive a card colour by lightening the surface. For
 * each coloured background, the sheet pairs a text colour from readableOn with a hover shade that
 * moves away from that text. The sheet is assembled in sections whose order matters, since a later
 * rule overrides an earlier one of equal specificity.
 */
#include "constants/app_theme.h"

#include <algorithm>
#include <cmath>

#include "constants/app_colors.h"
#include "core/theme/font_provider.h"

namespace {

// Reads the value with its alpha byte in the top eight bits, so a top byte of 0xFF means opaque.
QColor argb(QRgb value)
{
    return QColor::fromRgba(value);
}

// Opaque colours become #rrggbb; any other colour uses rgba() with alpha on the 0-255 scale Qt
// style sheets accept, so QColor(128, 128, 128, 128) gives rgba(128, 128, 128, 128).
QString css(const QColor& color)
{
    if (color.alpha() == 255)
        return color.name(QColor::HexRgb);
    return QStringLiteral("rgba(%1, %2, %3, %4)")
        .arg(color.red())
        .arg(color.green())
        .arg(color.blue())
        .arg(color.alpha());
}

// The hover shade of a coloured button: one step away from its text colour, so hovering never
// makes the text harder to read.
QColor hoverOf(const QColor& background)
{
    // White text marks a dark background, so the shade goes darker: darker(112) divides the HSV
    // value by 1.12. Otherwise lighter(110) multiplies it by 1.1.
    return readableOn(background) == QColor(Qt::white) ? background.darker(112)
                                                       : background.lighter(110);
}

} // namespace

// The values follow the declaration order of AppColorScheme's members, so reordering those members
// silently changes the theme.
AppColorScheme AppColorScheme::lightScheme()
{
    return {false, argb(0xFF261DD2), Qt::black, argb(0xFF32179E), argb(0xFFEFF3F3),
        argb(0xFF322942), argb(0xFFFAFBFB), Qt::black, Qt::black, argb(0xFFEEEEEE),
        argb(0xFF241E30)};
}

// The dark counterpart, in the same member order as lightScheme().
AppColorScheme AppColorScheme::darkScheme()
{
    return {true, argb(0xFF8398FF), Qt::white, argb(0xFF1CDEC9), argb(0xFF4D1F7C), Qt::white,
        argb(0xFF451B6F), Qt::white, Qt::white, argb(0xFF1F1A26), Qt::white};
}

// Each scheme is built once, on first use, and the same object is returned every time, so a caller
// may keep the reference.
const AppColorScheme& AppColorScheme::of(bool dark)
{
    static const AppColorScheme light = lightScheme();
    static const AppColorScheme darkOne = darkScheme();
    return dark ? darkOne : light;
}

// Adds 0.1 to HSL lightness, clamped to 1: a surface at lightness 0.95 becomes 1.0, white. Hue,
// saturation and alpha carry over.
QColor lighten(const QColor& color)
{
    float hue = 0;
    float saturation = 0;
    float lightness = 0;
    float alpha = 0;
    color.getHslF(&hue, &saturation, &lightness, &alpha);
    lightness = std::clamp(lightness + 0.1f, 0.0f, 1.0f);
    const QColor light = QColor::fromHslF(hue, saturation, lightness, alpha);
    // Qt rounds channels through 16 bits; round to the nearest 8-bit value as documented.
    const auto channel = [](float value) { return int(std::lround(value * 255.0f)); };
    // Alpha comes straight from the input's 8-bit value, not from the HSL round trip.
    return QColor(
        channel(light.redF()), channel(light.greenF()), channel(light.blueF()), color.alpha());
}

// The card-like roles Base, Button and ToolTipBase get the lightened surface, while Window and
// AlternateBase keep the surface itself; disabled Text, WindowText and ButtonText turn grey.
QPalette AppThemeData::palette(const AppColorScheme& scheme) const
{
    const QColor card = lighten(scheme.surface);
    // Starts from a default QPalette, so any role not set here keeps Qt's default.
    QPalette palette;
    palette.setColor(QPalette::Window, scheme.surface);
    palette.setColor(QPalette::WindowText, scheme.onSurface);
    palette.setColor(QPalette::Base, card);
    palette.setColor(QPalette::AlternateBase, scheme.surface);
    palette.setColor(QPalette::Text, scheme.onSurface);
    palette.setColor(QPalette::PlaceholderText, Qt::gray);
    palette.setColor(QPalette::Button, card);
    palette.setColor(QPalette::ButtonText, scheme.onSurface);
    palette.setColor(QPalette::Highlight, scheme.primary);
    // Selected text takes the colour readableOn picks for the primary, the same one the sheet uses
    // as selection-color.
    palette.setColor(QPalette::HighlightedText, readableOn(scheme.primary));
    palette.setColor(QPalette::ToolTipBase, card);
    palette.setColor(QPalette::ToolTipText, scheme.onSurface);
    palette.setColor(QPalette::Link, scheme.primary);
    palette.setColor(QPalette::Disabled, QPalette::Text, Qt::gray);
    palette.setColor(QPalette::Disabled, QPalette::WindowText, Qt::gray);
    palette.setColor(QPalette::Disabled, QPalette::ButtonText, Qt::gray);
    return palette;
}

QFont AppThemeData::font() const
{
    // The size is set in pixels rather than points, so it does not follow the point-to-pixel
    // ratio; the style sheet also sets this family on every QWidget.
    QFont font(m_fontFamily);
    font.setPixelSize(14);
    return font;
}

QString AppThemeData::styleSheet(const AppColorScheme& scheme) const
{
    // The same card colour as in palette(), so widgets painted from the palette and from the sheet
    // match.
    const QColor card = lighten(scheme.surface);
    // A translucent overlay, white on dark and black on light, used for focus borders, flat-button
    // hover and selected menu items.
    const QColor focus = scheme.dark ? AppColors::darkFocus : AppColors::lightFocus;
    // Half-transparent grey, so one value reads on both themes.
    const QColor divider(128, 128, 128, 128);
    // The first .arg has nine arguments and fills %1 to %9 in order; the second .arg fills %10,
    // the lowest placeholder left, with the text colour readable on the primary.
    QString sheet
        = QStringLiteral(R"(
QWidget { font-family: "%1"; }
QMainWindow, QStackedWidget, QWidget[page="true"] { background: %2; color: %3; }
QWidget[appBar="true"] { background: %2; }
QFrame[card="true"] { background: %4; border: 1px solid grey; border-radius: 0px; }
QFrame[divider="true"] { background: %5; max-height: 1px; min-height: 1px; border: none; }
QPushButton { border: none; border-radius: 4px;
              padding: 8px 16px; font-weight: 500; }
QPushButton:hover { background: %7; }
QPushButton:focus { outline: none; border: 2px solid %8; }
QPushButton[flat="true"], QToolButton { background: transparent; color: %3; border: none;
              padding: 6px; }
QPushButton[flat="true"]:hover, QToolButton:hover { background: %8; }
QLineEdit, QTextEdit, QPlainTextEdit, QComboBox, QSpinBox, QDoubleSpinBox {
              background: %4; color: %3; border: 1px solid grey; border-radius: 4px;
              padding: 8px; selection-background-color: %6; selection-color: %10; }
QLineEdit:focus, QTextEdit:focus, QPlainTextEdit:focus { border: 2px solid %6; padding: 7px; }
QLabel[fieldError="true"] { font-size: 12px; }
QLabel[fieldLabel="true"] { color: grey; }
QDialog { background: %2; }
QMenu { background: %4; color: %3; border: 1px solid grey; }
QMenu::item { padding: 12px 24px; }
QMenu::item:selected { background: %8; }
QScrollArea { background: transparent; border: none; }
QScrollArea > QWidget > QWidget { background: transparent; }
QToolTip { background: %4; color: %3; border: 1px solid grey; }
QCheckBox[variant="switch"]::indicator { width: 40px; height: 22px;
              image: url(:/assets/images/switch_off.svg); }
QCheckBox[variant="switch"]::indicator:checked { image: url(:/assets/images/switch_on.svg); }
QComboBox::drop-down { border: none; width: 28px; }
QComboBox::down-arrow { image: url(:/assets/images/chevron_down_%9.svg); width: 16px; height: 16px; }
QComboBox QAbstractItemView { background: %4; color: %3; selection-background-color: %6;
              selection-color: %10; }
)")
              .arg(m_fontFamily, css(scheme.surface), css(scheme.onSurface), css(card),
                  css(divider), css(scheme.primary), css(hoverOf(scheme.primary)), css(focus),
                  scheme.dark ? QStringLiteral("dark") : QStringLiteral("light"))
              .arg(css(readableOn(scheme.primary)));
    // Button looks by variant; the text colour on each coloured background is chosen for
    // contrast, and each hover shade moves away from it. Widgets set the property, never a
    // style sheet of their own.
    const QColor dangerText = scheme.dark ? AppColors::red.lighter(170) : AppColors::red;
    // A button with no variant property gets the primary look here. The placeholders run to %13:
    // nine go into the first .arg, and %10 to %13 into the second (focus, primary hover, surface,
    // divider).
    sheet += QStringLiteral(R"(
QPushButton, QPushButton[variant="primary"] { background: %1; color: %2; }
QPushButton[variant="accent"] { background: %3; color: %4; }
QPushButton[variant="accent"]:hover { background: %5; }
QPushButton[variant="danger"] { background: %6; color: %7; }
QPushButton[variant="danger"]:hover { background: %8; }
QPushButton[variant="text"] { background: transparent; color: %9; border: none; }
QPushButton[variant="text"]:hover { background: %10; }
QToolButton[variant="fab"] { background: %1; color: %2; border-radius: 28px; border: none; }
QToolButton[variant="fab"]:hover { background: %11; }
QPushButton[chip="true"] { background: transparent; color: %9; border: 1px solid grey;
              border-radius: 16px; padding: 6px 14px; }
QPushButton[chip="true"][selected="true"] { background: %1; color: %2; border-color: %1; }
QTableView[recordList="true"] { background: %12; color: %9; border: none;
              selection-background-color: %10; selection-color: %9; }
QTableView[recordList="true"]::item { border-bottom: 1px solid %13; padding: 0px 8px; }
QTableView[recordList="true"] { outline: none; }
QTableView[recordList="true"] QHeaderView::section { background: %12; color: %9; border: none;
              border-bottom: 1px solid %13; padding: 8px; font-weight: 600; }
)")
                 .arg(css(scheme.primary), css(readableOn(scheme.primary)),
                     css(AppColors::orangeAccent), css(readableOn(AppColors::orangeAccent)),
                     css(hoverOf(AppColors::orangeAccent)), css(AppColors::red),
                     css(readableOn(AppColors::red)), css(hoverOf(AppColors::red)),
                     css(scheme.onSurface))
                 .arg(css(focus), css(hoverOf(scheme.primary)), css(scheme.surface), css(divider));
    // Here %1 to %9 come from the first .arg and %10 to %16 from the second. The primary hover is
    // restated after the bare QPushButton rule above, and field error labels get dangerText, a
    // lighter red on dark, on top of the size set in the first section.
    sheet += QStringLiteral(R"(
QPushButton[variant="primary"]:hover { background: %1; }
QPushButton[variant="red"] { background: %2; color: %3; }
QPushButton[variant="red"]:hover { background: %4; }
QPushButton[variant="info"] { background: %5; color: %6; }
QPushButton[variant="info"]:hover { background: %7; }
QPushButton[variant="key"] { background: %8; color: %9; border-radius: 10px; font-size: 24px;
              padding: 0px; }
QPushButton[variant="key"]:pressed { background: %10; }
QToolButton[variant="back"] { font-size: 22px; padding: 2px 10px; }
QLabel[fieldError="true"] { color: %11; }
QLabel[tableHeader="true"] { font-weight: 900; }
QLabel[connection="online"], QLabel[connection="offline"] { color: black; }
QLabel[connection="online"] { background: %12; }
QLabel[connection="offline"] { background: %13; }
QFrame[banner="true"] QLabel { color: white; background: transparent; }
QLabel[appTitle="true"] { font-size: 24px; }
QLabel[notice="danger"] { color: %11; font-size: 20px; }
QCalendarWidget QWidget#qt_calendar_navigationbar QToolButton { color: %14; }
QFrame[dialogCard="true"] { background: %15; border: 1px solid %16; border-radius: 8px; }
)")
                 .arg(css(hoverOf(scheme.primary)), css(AppColors::redButton),
                     css(readableOn(AppColors::redButton)), css(hoverOf(AppColors::redButton)),
                     css(AppColors::blueButton), css(readableOn(AppColors::blueButton)),
                     css(hoverOf(AppColors::blueButton)),
                     css(scheme.dark ? QColor(255, 255, 255, 31) : QColor(0, 0, 0, 31)),
                     css(scheme.dark ? AppColors::lightBlue : AppColors::darkBlue))
                 .arg(css(scheme.dark ? QColor(255, 255, 255, 50) : QColor(0, 0, 0, 50)),
                     css(dangerText), css(AppColors::onlineBand), css(AppColors::offlineBand),
                     css(readableOn(scheme.primary)), css(card),
                     css(scheme.dark ? QColor(255, 255, 255, 80) : QColor(0, 0, 0, 70)));
    // Disabled buttons look disabled whatever their colour: this comes after every variant.
    QStringList disabled {QStringLiteral("QPushButton:disabled")};
    // Each listed variant gets its own :disabled selector, so the grey fill matches the selectors
    // that colour that variant; a variant missing from this list keeps its colours when disabled.
    for (const char* variant : {"primary", "accent", "danger", "red", "info", "success"})
        disabled
            << QStringLiteral("QPushButton[variant=\"%1\"]:disabled").arg(QLatin1String(variant));
    disabled << QStringLiteral("QPushButton[chip=\"true\"]:disabled");
    // The selectors are joined into one rule, such as QPushButton:disabled,
    // QPushButton[variant="primary"]:disabled, and so on, all filled with roleColor's disabledFill
    // for the theme.
    sheet += disabled.join(QStringLiteral(", "))
        + QStringLiteral(" { background: %1; color: grey; }\n")
              .arg(css(roleColor(ColorRole::disabledFill, scheme.dark)));
    // The order cards of the kitchen and order displays.
    sheet += QStringLiteral(R"(
QPushButton[variant="success"] { background: %1; color: white; }
QPushButton[variant="success"]:hover { background: %2; }
QFrame[orderCard="true"] { background: %3; border: 1px solid %4; border-radius: 10px; }
QFrame[cardHeader="done"], QFrame[cardHeader="open"] { border: none;
              border-top-left-radius: 10px; border-top-right-radius: 10px; }
QFrame[cardHeader="done"] { background: %1; }
QFrame[cardHeader="open"] { background: %5; }
QFrame[cardHeader] QLabel { color: white; background: transparent; }
QLabel[cardTitle="true"] { font-size: 18px; font-weight: 600; }
QLabel[cardBand="true"] { background: %4; padding: 6px 12px; font-weight: 600; }
QLabel[badge="done"], QLabel[badge="open"] { color: white; border-radius: 4px;
              padding: 2px 8px; font-weight: 600; }
QLabel[badge="done"] { background: %1; }
QLabel[badge="open"] { background: %5; }
QToolButton[variant="round"] { border: 1px solid %6; border-radius: 16px; padding: 4px; }
)")
                 .arg(css(AppColors::green), css(hoverOf(AppColors::green)), css(card),
                     css(QColor(128, 128, 128, 70)), css(AppColors::red), css(scheme.onSurface));
    // Amounts in the order list and detail, and records not yet on the back end.
    sheet += QStringLiteral(R"(
QLabel[tone="success"] { color: %1; }
QLabel[tone="info"] { color: %5; }
QLabel[tone="danger"] { color: %2; }
QFrame[unsent="true"] { background: %6; border-radius: 4px; }
QFrame[unsent="true"] QLabel { color: %7; }
QCalendarWidget QWidget#qt_calendar_navigationbar { background: %3; }
QCalendarWidget QToolButton { color: %4; font-weight: 600; }
QCalendarWidget QAbstractItemView { selection-background-color: %3; selection-color: %4; }
)")
                 .arg(css(scheme.dark ? AppColors::green.lighter(160) : AppColors::green),
                     css(dangerText), css(scheme.primary), css(readableOn(scheme.primary)),
                     css(roleColor(ColorRole::infoText, scheme.dark)),
                     css(roleColor(ColorRole::unsentBackground, scheme.dark)),
                     css(roleColor(ColorRole::onUnsent, scheme.dark)));
    // Adds one rule per textStyleSpecs entry: an entry named X with size 16 and weight 500 gives
    // QWidget[textStyle="X"] { font-size: 16px; font-weight: 500; }.
    for (const TextStyleSpec& entry : textStyleSpecs()) {
        // Only displaySmall also switches to the display family; every other text style keeps the
        // language's font.
        const bool display = QByteArrayView(entry.name) == "displaySmall";
        sheet
            += QStringLiteral("QWidget[textStyle=\"%1\"] { font-size: %2px; font-weight: %3;%4 }\n")
                   .arg(QString::fromLatin1(entry.name))
                   .arg(entry.pixelSize)
                   .arg(entry.weight)
                   .arg(display ? QStringLiteral(" font-family: \"%1\";").arg(displayFamily())
                                : QString());
    }
    // The sign-in, language, home, store list and check-in screens: app bar menus, blue text
    // buttons and links, the language choices and the store's QR card. Blue text is a shade
    // that reads on the page of each theme.
    const QColor link = scheme.dark ? QColor(0x64, 0xB5, 0xF6) : QColor(0x15, 0x65, 0xC0);
    // The last section, so it follows every rule above. Link blue is lighter on dark pages and
    // darker on light ones, and the current language choice is green.
    sheet += QStringLiteral(R"(
QToolButton[menuButton="true"] { padding: 8px; }
QToolButton[menuButton="true"]::menu-indicator { image: none; }
QMenu[tall="true"]::item { min-height: 48px; padding: 0px 24px 0px 8px; }
QMenu[tall="true"]::icon { padding-left: 12px; }
QPushButton[variant="link"] { background: transparent; color: %1; border: none; padding: 8px; }
QPushButton[variant="link"]:hover { text-decoration: underline; }
QToolButton[variant="link"], QLabel[tone="link"] { color: %1; }
QLabel[heading="true"] { font-size: 24px; }
QPushButton[languageChoice] { background: transparent; color: %3; border: none;
              text-align: left; padding: 8px 12px; font-size: 16px; font-weight: 400; }
QPushButton[languageChoice]:hover { background: %2; }
QPushButton[languageChoice="current"] { color: %4; }
QFrame[qrBox="true"] { background: white; border: 1px solid %5; border-radius: 8px; }
QLabel[qrTitle="true"] { font-size: 22px; font-weight: bold; }
QLabel[qrCaption="true"] { font-size: 16px; color: %1; }
)")
                 .arg(css(link), css(focus), css(scheme.onSurface),
                     css(scheme.dark ? AppColors::green.lighter(160) : AppColors::green),
                     css(AppColors::blue));
    return sheet;
}

QString AppThemeData::fontFamilyFor(const QString& languageCode)
{
    // Khmer (km) and Chinese (zh) get families that cover their scripts, and any other code gets
    // Roboto. The match is exact, so a region-qualified code such as zh_CN falls to the default.
    if (languageCode == QLatin1String("km"))
        return FontProvider::family(QStringLiteral("Battambang"));
    if (languageCode == QLatin1String("zh"))
        return FontProvider::family(QStringLiteral("Noto Sans SC"));
    return FontProvider::family(QStringLiteral("Roboto"));
}

// styleSheet() uses this family for the displaySmall text style.
QString AppThemeData::displayFamily()
{
    return FontProvider::family(QStringLiteral("Oswald"));
}
