#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QMap>
#include <QRegularExpression>
#include <QSet>

#include "constants/app_colors.h"
#include "constants/app_theme.h"
#include "core/widgets/buttons.h"
#include "core/widgets/confirm_dialog.h"

namespace {

using Declarations = QMap<QString, QString>;

// The application style sheet as selector -> property -> value; a later rule for the same
// selector overrides an earlier one, as in the sheet itself.
QMap<QString, Declarations> parseSheet(const QString& sheet)
{
    QMap<QString, Declarations> rules;
    for (const QString& block : sheet.split(u'}')) {
        const qsizetype open = block.indexOf(u'{');
        if (open < 0)
            continue;
        Declarations declarations;
        for (const QString& declaration : block.mid(open + 1).split(u';')) {
            const qsizetype colon = declaration.indexOf(u':');
            if (colon > 0)
                declarations.insert(
                    declaration.left(colon).trimmed(), declaration.mid(colon + 1).trimmed());
        }
        for (const QString& selector : block.left(open).split(u','))
            rules[selector.simplified()].insert(declarations);
    }
    return rules;
}

QColor parseColor(const QString& value)
{
    static const QRegularExpression rgba(
        QStringLiteral(R"(rgba\((\d+),\s*(\d+),\s*(\d+),\s*(\d+)\))"));
    if (const auto match = rgba.match(value); match.hasMatch())
        return QColor(match.captured(1).toInt(), match.captured(2).toInt(),
            match.captured(3).toInt(), match.captured(4).toInt());
    return QColor(value);
}

// A translucent colour as it shows over an opaque one.
QColor over(const QColor& top, const QColor& below)
{
    const double a = top.alphaF();
    return QColor::fromRgbF(float(top.redF() * a + below.redF() * (1 - a)),
        float(top.greenF() * a + below.greenF() * (1 - a)),
        float(top.blueF() * a + below.blueF() * (1 - a)));
}

// The text colour a button rule paints with: its own, else that of the same button without
// the pseudo-state, else that of every button of its class.
QString textColorOf(const QMap<QString, Declarations>& rules, const QString& selector)
{
    QStringList candidates {selector, selector.section(u':', 0, 0)};
    candidates << (selector.startsWith(QLatin1String("QToolButton"))
            ? QStringLiteral("QToolButton")
            : QStringLiteral("QPushButton"));
    for (const QString& candidate : candidates)
        if (rules.value(candidate).contains(QStringLiteral("color")))
            return rules.value(candidate).value(QStringLiteral("color"));
    return {};
}

struct SheetScope {
    explicit SheetScope(bool dark) : before(qApp->styleSheet())
    {
        qApp->setStyleSheet(
            AppThemeData(QStringLiteral("Roboto")).styleSheet(AppColorScheme::of(dark)));
    }
    ~SheetScope() { qApp->setStyleSheet(before); }
    QString before;
};

} // namespace

// Every button rule that fills a background must leave its text readable: 4.5:1, or 3:1 for
// large text (24 px and over). Translucent fills are checked over both the page and a card.
TEST(ThemeTest, EveryColouredButtonRuleKeepsItsTextReadable)
{
    for (const bool dark : {false, true}) {
        const AppColorScheme& scheme = AppColorScheme::of(dark);
        const auto rules = parseSheet(AppThemeData(QStringLiteral("Roboto")).styleSheet(scheme));
        QSet<QString> checked;
        for (auto rule = rules.cbegin(); rule != rules.cend(); ++rule) {
            const QString& selector = rule.key();
            const bool button = selector.startsWith(QLatin1String("QPushButton"))
                || selector.startsWith(QLatin1String("QToolButton"));
            if (!button || selector.contains(u' ') || selector.contains(QLatin1String("::"))
                || selector.contains(QLatin1String(":disabled"))
                || !rule->contains(QStringLiteral("background")))
                continue;
            const QColor fill = parseColor(rule->value(QStringLiteral("background")));
            if (fill.alpha() == 0)
                continue;
            const QString textValue = textColorOf(rules, selector);
            ASSERT_FALSE(textValue.isEmpty()) << selector.toStdString();
            const QColor text = parseColor(textValue);
            const bool large
                = rule->value(QStringLiteral("font-size")).remove(QLatin1String("px")).toInt() >= 24
                || rules.value(selector.section(u':', 0, 0))
                        .value(QStringLiteral("font-size"))
                        .remove(QLatin1String("px"))
                        .toInt()
                    >= 24;
            for (const QColor& below : {scheme.surface, lighten(scheme.surface)}) {
                const QColor shown = over(fill, below);
                EXPECT_GE(contrastRatio(text, shown), large ? 3.0 : 4.5)
                    << (dark ? "dark " : "light ") << selector.toStdString() << " "
                    << text.name().toStdString() << " on " << shown.name().toStdString();
            }
            checked << selector;
        }
        // The checks above ran over the variants, not over nothing.
        for (const char* variant : {"primary", "accent", "danger", "red", "info", "success", "key"})
            EXPECT_TRUE(checked.contains(
                QStringLiteral("QPushButton[variant=\"%1\"]").arg(QLatin1String(variant))))
                << variant;
        EXPECT_TRUE(checked.contains(QStringLiteral("QToolButton[variant=\"fab\"]")));
        EXPECT_TRUE(
            checked.contains(QStringLiteral("QPushButton[chip=\"true\"][selected=\"true\"]")));

        // Coloured bands whose text lives in a rule of its own.
        const struct {
            const char* fill;
            const char* text;
        } bands[] = {
            {"QFrame[cardHeader=\"done\"]", "QFrame[cardHeader] QLabel"},
            {"QFrame[cardHeader=\"open\"]", "QFrame[cardHeader] QLabel"},
            {"QLabel[badge=\"done\"]", "QLabel[badge=\"done\"]"},
            {"QLabel[badge=\"open\"]", "QLabel[badge=\"open\"]"},
            {"QLabel[connection=\"online\"]", "QLabel[connection=\"online\"]"},
            {"QLabel[connection=\"offline\"]", "QLabel[connection=\"offline\"]"},
            {"QCalendarWidget QWidget#qt_calendar_navigationbar",
                "QCalendarWidget QWidget#qt_calendar_navigationbar QToolButton"},
        };
        for (const auto& band : bands) {
            const QColor fill = parseColor(
                rules.value(QString::fromLatin1(band.fill)).value(QStringLiteral("background")));
            const QColor text = parseColor(
                rules.value(QString::fromLatin1(band.text)).value(QStringLiteral("color")));
            ASSERT_TRUE(fill.isValid() && text.isValid()) << band.fill;
            EXPECT_GE(contrastRatio(text, fill), 4.5) << (dark ? "dark " : "light ") << band.fill;
        }
    }
}

// The stadium button takes the colour it is given and picks the text colour that reads on it.
TEST(ThemeTest, RoundedButtonTextReadsOnItsColour)
{
    const SheetScope sheet(false);
    const struct {
        QColor fill;
        QColor text;
    } cases[] = {
        {AppColors::orangeAccent, Qt::black},
        {AppColors::green, Qt::white},
        {AppColors::blue, Qt::black},
    };
    for (const auto& entry : cases) {
        RoundedButtonWidget button(QStringLiteral("Continue"), entry.fill, 16, 50);
        button.resize(200, 50);
        const QImage picture = button.grab().toImage();
        // The pixel farthest from the fill is the core of a letter.
        QColor farthest = entry.fill;
        int distance = 0;
        for (int x = 0; x < picture.width(); ++x) {
            const QColor pixel = picture.pixelColor(x, picture.height() / 2);
            const int d = std::abs(pixel.red() - entry.fill.red())
                + std::abs(pixel.green() - entry.fill.green())
                + std::abs(pixel.blue() - entry.fill.blue());
            if (x > 30 && x < picture.width() - 30 && d > distance) {
                distance = d;
                farthest = pixel;
            }
        }
        EXPECT_LT(std::abs(farthest.lightness() - entry.text.lightness()), 40)
            << entry.fill.name().toStdString() << " text " << farthest.name().toStdString();
        EXPECT_EQ(picture.pixelColor(100, 4), entry.fill) << "filled along its straight side";
        EXPECT_NE(picture.pixelColor(1, 1), entry.fill) << "rounded ends leave the corners";
    }
}

// The stadium button asks for the room its label takes in the font it is drawn in (regular
// weight at its own size), whatever font the style sheet gives push buttons: a short label
// still makes a button of push-button width, a long one is not cut, in every language.
TEST(ThemeTest, RoundedButtonAsksForTheRoomOfItsLabel)
{
    const SheetScope sheet(false);
    for (const char* label : {"OK", "Continue", "Continue to the next step of the sign-up",
             "\xe1\x9e\x94\xe1\x9e\x93\xe1\x9f\x92\xe1\x9e\x8f", "\xe7\xbb\xa7\xe7\xbb\xad"}) {
        const QString text = QString::fromUtf8(label);
        RoundedButtonWidget button(text, AppColors::blue, 16, 50);
        QFont drawn = button.font();
        drawn.setPixelSize(16);
        drawn.setWeight(QFont::Normal);
        const int advance = QFontMetrics(drawn).horizontalAdvance(text);
        const QSize hint = button.sizeHint();
        EXPECT_EQ(hint.width(), std::max(80, advance + 32)) << label;
        EXPECT_EQ(hint.height(), 50) << label;
        EXPECT_EQ(button.minimumSizeHint(), hint) << label;
    }
}

// Without a window manager the dialog alone must set itself off from the page: a card in the
// card colour, an edge around it that differs from both, and a shadow darkening the page below.
TEST(ThemeTest, DialogCardHasAnEdgeAndAShadowInBothThemes)
{
    for (const bool dark : {false, true}) {
        const SheetScope sheet(dark);
        const AppColorScheme& scheme = AppColorScheme::of(dark);
        QWidget page;
        ConfirmDialog dialog(new QLabel(QStringLiteral("Delete?")), QStringLiteral("Sure?"),
            QStringLiteral("Delete"), &page);
        dialog.show();
        const QWidget* card = dialog.findChild<QWidget*>(QStringLiteral("dialogCard"));
        ASSERT_TRUE(card);
        const QImage picture = dialog.grab().toImage();
        const QRect box = card->geometry();
        const int middle = box.center().x();
        const QColor inside = picture.pixelColor(middle, box.top() + 4);
        const QColor edge = picture.pixelColor(middle, box.bottom());
        const QColor shadow = picture.pixelColor(middle, box.bottom() + 3);
        const QColor farOut = picture.pixelColor(1, picture.height() / 2);
        const std::string theme = dark ? "dark" : "light";
        EXPECT_EQ(inside, lighten(scheme.surface)) << theme;
        // Beyond the shadow the dialog draws nothing: the page under it shows.
        EXPECT_EQ(farOut.alpha(), 0) << theme;
        EXPECT_NE(edge, inside) << theme;
        EXPECT_NE(edge, shadow) << theme;
        EXPECT_LT(shadow.lightness(), scheme.surface.lightness() - 8) << theme;
        dialog.close();
    }
}

// Text roles are read on the page and on cards of their theme: each must reach 3:1 there, the
// dark values on the dark page as much as the light ones on the light page.
TEST(ThemeTest, TextColourRolesReadOnThePageOfEachTheme)
{
    const ColorRole textRoles[] = {ColorRole::successText, ColorRole::dangerText,
        ColorRole::infoText, ColorRole::secondaryInfoText, ColorRole::contrastText};
    for (const bool dark : {false, true}) {
        const AppColorScheme& scheme = AppColorScheme::of(dark);
        for (const ColorRole role : textRoles)
            for (const QColor& page : {scheme.surface, lighten(scheme.surface)})
                EXPECT_GE(contrastRatio(roleColor(role, dark), page), 3.0)
                    << (dark ? "dark " : "light ") << int(role) << " on "
                    << page.name().toStdString();
    }
}

// A role is asked for with the palette at hand (a delegate's, a widget's) or with none: both
// follow the theme applied last, so a theme switch repaints in the new colours.
TEST(ThemeTest, ColourRolesFollowTheAppliedTheme)
{
    const QPalette before = QApplication::palette();
    const AppThemeData theme(QStringLiteral("Roboto"));
    for (const bool dark : {false, true}) {
        const QPalette palette = theme.palette(AppColorScheme::of(dark));
        QApplication::setPalette(palette);
        for (int role = 0; role < colorRoleCount; ++role) {
            const auto named = ColorRole(role);
            EXPECT_TRUE(roleColor(named, dark).isValid()) << role;
            EXPECT_EQ(roleColor(named, palette), roleColor(named, dark)) << role << dark;
            EXPECT_EQ(roleColor(named), roleColor(named, dark)) << role << dark;
        }
        // The style sheet's amount tone is the same role.
        const auto rules = parseSheet(theme.styleSheet(AppColorScheme::of(dark)));
        EXPECT_EQ(parseColor(rules.value(QStringLiteral("QLabel[tone=\"info\"]"))
                                 .value(QStringLiteral("color"))),
            roleColor(ColorRole::infoText, dark));
    }
    EXPECT_NE(roleColor(ColorRole::infoText, false), roleColor(ColorRole::infoText, true));
    QApplication::setPalette(before);
}
