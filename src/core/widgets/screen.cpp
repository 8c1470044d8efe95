/*
 * Base widget for screens: an app bar on top and a stretching body layout below it. The static
 * navigation helpers forward to the navigator registered with NavigationService and do nothing
 * when none is registered. One function pointer shared by all screens decides how watched store
 * failures are shown. The single floating button is created on first request and moved to the
 * bottom-right corner on every resize.
 */
#include "core/widgets/screen.h"

#include <QEvent>
#include <QMenu>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/store/error_store.h"
#include "core/widgets/app_bar.h"
#include "core/widgets/navigation_service.h"
#include "core/widgets/navigator.h"
#include "core/widgets/screen_dialog.h"
#include "core/widgets/svg_icons.h"

namespace {

// Shared by every screen and null until setFailureDisplay is called; until then failures are
// dropped.
Screen::FailureDisplay failureDisplay = nullptr;

constexpr int floatingMargin = 16;
constexpr int floatingSize = 56;

} // namespace

Screen::Screen(QWidget* parent)
    : QWidget(parent), m_appBar(new AppBar(this)), m_body(new QVBoxLayout)
{
    setProperty("page", true);
    setAttribute(Qt::WA_StyledBackground);
    // Back goes through closeScreen, so a screen hosted in a ScreenDialog closes the dialog
    // instead of popping a route.
    connect(m_appBar, &AppBar::backRequested, this, &Screen::closeScreen);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_appBar);
    m_body->setContentsMargins(0, 0, 0, 0);
    // Stretch 1 gives the body all the height left below the app bar.
    layout->addLayout(m_body, 1);
}

void Screen::showBackButton()
{
    m_appBar->setBackVisible(true);
}

void Screen::navigate(const QString& route)
{
    if (Navigator* navigator = NavigationService::navigator())
        navigator->push(route);
}

void Screen::replaceWith(const QString& route)
{
    if (Navigator* navigator = NavigationService::navigator())
        navigator->replace(route);
}

void Screen::goBack()
{
    if (Navigator* navigator = NavigationService::navigator())
        navigator->pop();
}

void Screen::startOver(const QString& route)
{
    if (Navigator* navigator = NavigationService::navigator())
        navigator->pushAndRemoveUntil(route);
}

void Screen::closeScreen()
{
    // The screen() check makes a screen that is only nested inside a dialog's screen pop its route
    // rather than close that dialog.
    if (auto* dialog = qobject_cast<ScreenDialog*>(window()); dialog && dialog->screen() == this) {
        dialog->accept();
        return;
    }
    goBack();
}

void Screen::setFailureDisplay(FailureDisplay display)
{
    failureDisplay = display;
}

void Screen::watchErrors(ErrorStore& errors)
{
    connect(&errors, &ErrorStore::failed, this, [this](const Failure& failure) {
        // The pointer is read when the failure arrives, so a display installed after watchErrors
        // still applies.
        if (failureDisplay)
            failureDisplay(this, failure.text);
    });
}

QToolButton* Screen::addFloatingButton(const QString& objectName)
{
    // A screen has at most one floating button; a later call reuses it and only renames it.
    if (!m_floating) {
        m_floating = new QToolButton(this);
        m_floating->setProperty("variant", QStringLiteral("fab"));
        AppIcons::setButtonIcon(m_floating, QStringLiteral("add"));
        m_floating->setIconSize({24, 24});
        m_floating->setFixedSize(floatingSize, floatingSize);
        m_floating->setCursor(Qt::PointingHandCursor);
    }
    m_floating->setObjectName(objectName);
    placeFloatingButton();
    return m_floating;
}

QMenu* Screen::addMenuButton(const QString& objectName)
{
    auto* button = new QToolButton(this);
    button->setObjectName(objectName);
    button->setProperty("menuButton", true);
    button->setAutoRaise(true);
    button->setIcon(AppIcons::icon(QStringLiteral("more_vert")));
    button->setIconSize({24, 24});
    button->setCursor(Qt::PointingHandCursor);
    button->setPopupMode(QToolButton::InstantPopup);
    auto* menu = new QMenu(button);
    menu->setProperty("tall", true);
    button->setMenu(menu);
    m_appBar->addAction(button);
    return menu;
}

void Screen::placeFloatingButton()
{
    if (!m_floating)
        return;
    // For a 400×800 screen the button goes to (400-56-16, 800-56-16) = (328, 728).
    m_floating->move(
        width() - floatingSize - floatingMargin, height() - floatingSize - floatingMargin);
    // Raising keeps it above body widgets created after it.
    m_floating->raise();
}

void Screen::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    QWidget::changeEvent(event);
}

void Screen::resizeEvent(QResizeEvent* event)
{
    // The base handler runs first, then the button is moved.
    QWidget::resizeEvent(event);
    placeFloatingButton();
}
