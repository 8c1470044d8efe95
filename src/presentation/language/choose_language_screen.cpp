/*
 * Shows the language picker: one LanguageRow per supported language on a centred card, a title,
 * and a Continue button. Clicking a row stores its code, and refreshRows then pushes the selection
 * and the theme's dark mode into every row; a theme change goes through refreshRows as well. Each
 * row paints itself: a shaded background under the mouse or with focus, a flag rendered from SVG
 * and kept until the pixel ratio changes, a hairline border, and the name in the accent or text
 * colour. Continue does nothing until a language is picked; then it opens the login screen and
 * changes the language.
 */
#include "presentation/language/choose_language_screen.h"

#include <QLabel>
#include <QPainter>
#include <QSvgRenderer>
#include <QVBoxLayout>

#include "constants/app_colors.h"
#include "constants/app_theme.h"
#include "core/di/service_locator.h"
#include "core/i18n/app_localizations.h"
#include "core/widgets/app_bar.h"
#include "core/widgets/buttons.h"
#include "core/widgets/centered_card.h"
#include "core/widgets/routes.h"
#include "presentation/setting/store/language_store.h"
#include "presentation/setting/store/theme_store.h"

namespace {

constexpr int flagWidth = 40;
constexpr int flagHeight = 27;

// The pixmap has physical size 40 by 27 times the ratio, for example 80 by 54 at ratio 2, while
// setDevicePixelRatio makes it paint at 40 by 27 logical pixels.
QPixmap renderFlag(const QString& asset, qreal ratio)
{
    QSvgRenderer renderer(asset);
    QPixmap pixmap(QSize(flagWidth, flagHeight) * ratio);
    pixmap.setDevicePixelRatio(ratio);
    pixmap.fill(Qt::transparent);
    {
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        renderer.render(&painter, QRectF(0, 0, flagWidth, flagHeight));
    }
    return pixmap;
}

} // namespace

LanguageRow::LanguageRow(const QString& code, const QString& name, QWidget* parent)
    : QAbstractButton(parent), m_code(code)
{
    setObjectName(QStringLiteral("languageRow_") + code);
    setText(name);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
}

void LanguageRow::setSelected(bool selected)
{
    m_selected = selected;
    // update() only schedules a repaint, so several setters in a row cost a single paint.
    update();
}

void LanguageRow::setDarkMode(bool dark)
{
    m_dark = dark;
    update();
}

QColor LanguageRow::titleColor() const
{
    if (m_selected)
        return roleColor(ColorRole::accent);
    return roleColor(ColorRole::contrastText, m_dark);
}

QSize LanguageRow::sizeHint() const
{
    return {300, 56};
}

void LanguageRow::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Hover and keyboard focus shade the whole row the same way.
    if (underMouse() || hasFocus()) {
        painter.fillRect(rect(), m_dark ? AppColors::darkFocus : AppColors::lightFocus);
    }
    // Drawn at the screen's pixel ratio, again when the window moves to a screen of another
    // ratio: sharp on any screen, and no more pixels than it shows.
    const qreal ratio = devicePixelRatioF();
    if (m_flag.isNull() || m_flag.devicePixelRatio() != ratio)
        m_flag = renderFlag(ChooseLanguageScreen::flagAsset(m_code), ratio);
    // This centres the flag vertically: at the hinted height of 56 it gives (56 - 27) / 2 = 14.
    const int flagTop = (height() - flagHeight) / 2;
    painter.drawPixmap(16, flagTop, m_flag);
    painter.setPen(roleColor(ColorRole::hairline, m_dark));
    // The half-pixel offsets and the size of 39 by 26 put the 1 px border on whole pixels along
    // the flag's edges.
    painter.drawRect(QRectF(16.5, flagTop + 0.5, flagWidth - 1, flagHeight - 1));

    QFont font = this->font();
    font.setPixelSize(16);
    painter.setFont(font);
    painter.setPen(titleColor());
    // The text starts after the 16 px margin, the 40 px flag and a 16 px gap, at x = 72, and keeps
    // 16 px clear on the right.
    const QRect textRect = rect().adjusted(16 + flagWidth + 16, 0, -16, 0);
    painter.drawText(textRect, Qt::AlignVCenter | Qt::AlignLeft, text());
}

ChooseLanguageScreen::ChooseLanguageScreen(QWidget* parent)
    : Screen(parent), m_themeStore(locator.get<ThemeStore>()),
      m_languageStore(locator.get<LanguageStore>()), m_title(new QLabel(this)),
      m_continue(new RoundedButtonWidget(translate("continue"), AppColors::orangeAccent, 14))
{
    setObjectName(QStringLiteral("chooseLanguageScreen"));
    // Nothing is drawn above the card.
    appBar()->hide();
    auto* card = new CenteredCard(400, this);
    QVBoxLayout* column = card->column();
    column->setSpacing(0);

    m_title->setObjectName(QStringLiteral("chooseLanguageTitle"));
    m_title->setAlignment(Qt::AlignCenter);
    m_title->setProperty("heading", true);
    column->addWidget(m_title);
    column->addSpacing(24);
    // The rows are built once, in the store's order; each one captures its own code for the click
    // handler.
    for (const Language& language : m_languageStore.supportedLanguages()) {
        auto* row = new LanguageRow(language.languageCode, language.name, card->card());
        connect(row, &QAbstractButton::clicked, this,
            [this, code = language.languageCode] { select(code); });
        column->addWidget(row);
        m_rows.push_back(row);
    }
    column->addSpacing(24);
    m_continue->setObjectName(QStringLiteral("continueButton"));
    column->addWidget(m_continue);
    body()->addWidget(card, 1);

    connect(m_continue, &QPushButton::clicked, this, &ChooseLanguageScreen::proceed);
    connect(&m_themeStore, &ThemeStore::darkModeChanged, this, &ChooseLanguageScreen::refreshRows);
    // refreshRows and retranslate set the first state, since neither the rows nor the title have
    // it yet.
    refreshRows();
    retranslate();
}

QString ChooseLanguageScreen::flagAsset(const QString& code)
{
    // "zh" uses the "cn" file and every other code is its own file name, so "de" gives
    // ":/assets/images/de.svg".
    const QString file = code == QLatin1String("zh") ? QStringLiteral("cn") : code;
    return QStringLiteral(":/assets/images/") + file + QStringLiteral(".svg");
}

void ChooseLanguageScreen::retranslate()
{
    m_title->setText(translate("choose_language"));
    m_continue->setText(translate("continue"));
}

void ChooseLanguageScreen::select(const QString& code)
{
    // m_selected starts empty, so no row is highlighted until the first click.
    m_selected = code;
    refreshRows();
}

void ChooseLanguageScreen::refreshRows()
{
    for (LanguageRow* row : m_rows) {
        row->setDarkMode(m_themeStore.darkMode());
        row->setSelected(row->code() == m_selected);
    }
}

void ChooseLanguageScreen::proceed()
{
    // An empty selection means nothing has been clicked yet, so Continue is ignored.
    if (m_selected.isEmpty())
        return;
    // The login screen opens first: the root view, told of the new language, then finds the
    // screen it would choose already open and leaves the stack alone.
    navigate(Routes::login);
    m_languageStore.changeLanguage(m_selected);
}
