#include "utils/widgets/notification_banner.h"

#include <algorithm>

#include <QAbstractButton>
#include <QApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPropertyAnimation>
#include <QScreen>
#include <QToolButton>
#include <QVBoxLayout>

#include "constants/app_colors.h"
#include "core/i18n/app_localizations.h"
#include "core/widgets/input_owner.h"
#include "core/widgets/screen.h"
#include "core/widgets/svg_icons.h"
#include "core/widgets/window_system.h"

namespace {

constexpr int accentWidth = 5;
constexpr int margin = 16;
constexpr int bannerMaxWidth = 640;

const char* const bannerName = "notificationBanner";

// The banner's icon: a check mark in a circle, or a warning triangle.
class BannerIcon : public QWidget {
public:
    BannerIcon(ToastTypes type, QColor color, QWidget* parent)
        : QWidget(parent), m_type(type), m_color(color)
    {
        setFixedSize(28, 28);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF box = QRectF(rect()).adjusted(2, 2, -2, -2);
        if (m_type == ToastTypes::success) {
            painter.setPen(QPen(m_color, 2.5));
            painter.drawEllipse(box);
            QPainterPath tick;
            tick.moveTo(box.left() + box.width() * 0.27, box.center().y());
            tick.lineTo(box.left() + box.width() * 0.45, box.top() + box.height() * 0.68);
            tick.lineTo(box.left() + box.width() * 0.75, box.top() + box.height() * 0.32);
            painter.drawPath(tick);
            return;
        }
        QPainterPath triangle;
        triangle.moveTo(box.center().x(), box.top());
        triangle.lineTo(box.right(), box.bottom());
        triangle.lineTo(box.left(), box.bottom());
        triangle.closeSubpath();
        painter.fillPath(triangle, m_color);
        painter.setPen(QPen(AppColors::bannerBackground, 2.5, Qt::SolidLine, Qt::RoundCap));
        const qreal x = box.center().x();
        painter.drawLine(QPointF(x, box.top() + box.height() * 0.38),
            QPointF(x, box.top() + box.height() * 0.68));
        painter.drawPoint(QPointF(x, box.top() + box.height() * 0.84));
    }

private:
    ToastTypes m_type;
    QColor m_color;
};

// The outermost window of the program that `window` belongs to (a dialog's main window).
const QWidget* mainWindowOf(const QWidget* window)
{
    const QWidget* main = window->window();
    while (main->parentWidget())
        main = main->parentWidget()->window();
    return main;
}

QRect globalRect(const QWidget* window)
{
    return {window->mapToGlobal(QPoint(0, 0)), window->size()};
}

// What a person presses or types into in the windows at `windows` (their places on the
// screen): the buttons and fields a message must leave uncovered.
QList<QRect> controlsOf(const QList<QRect>& windows)
{
    QList<QRect> controls;
    for (const QWidget* window : QApplication::topLevelWidgets()) {
        if (!window->isVisible() || !windows.contains(window->frameGeometry()))
            continue;
        for (const QWidget* part : window->findChildren<QWidget*>()) {
            if (part->isVisible()
                && (qobject_cast<const QAbstractButton*>(part) || takesTypedText(part)))
                controls.append(globalRect(part));
        }
    }
    return controls;
}

QLabel* whiteLabel(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    // Banner texts come from the back end as often as not: never rich text.
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    return label;
}

// A banner is a window of its own: presses on it are its own, and windows that open, close,
// move or change size may take its place.
void registerBannerInput()
{
    InputOwner::instance().setMessages({
        .owns =
            [](const QWidget* widget) {
                return qobject_cast<const NotificationBanner*>(widget->window()) != nullptr;
            },
        .windowChanged =
            [](QWidget*) {
                for (QWidget* window : QApplication::topLevelWidgets())
                    if (auto* banner = qobject_cast<NotificationBanner*>(window))
                        banner->windowChanged();
            },
    });
}

} // namespace

NotificationBanner* NotificationBanner::show(
    QWidget* window, ToastTypes type, const QString& title, const QString& message)
{
    if (!window)
        return nullptr;
    if (NotificationBanner* previous = current(window))
        delete previous;
    static const bool inputRegistered = (registerBannerInput(), true);
    Q_UNUSED(inputRegistered);
    auto* banner = new NotificationBanner(window, type, title, message);
    banner->slideIn();
    return banner;
}

NotificationBanner* NotificationBanner::current(QWidget* window)
{
    if (!window)
        return nullptr;
    for (auto* banner : window->findChildren<NotificationBanner*>(
             QString::fromLatin1(bannerName), Qt::FindDirectChildrenOnly)) {
        if (!banner->m_leaving)
            return banner;
    }
    return nullptr;
}

NotificationBanner::NotificationBanner(
    QWidget* window, ToastTypes type, const QString& title, const QString& message)
    : QFrame(window, Qt::ToolTip | Qt::FramelessWindowHint), m_type(type),
      m_title(whiteLabel(title, this)), m_message(whiteLabel(message, this))
{
    // A window of its own, above every window of the program (a dialog opened after it too),
    // that never takes the keyboard.
    setObjectName(QString::fromLatin1(bannerName));
    setAttribute(Qt::WA_ShowWithoutActivating);
    m_rounded = WindowSystem::windowsComposite();
    if (m_rounded)
        setAttribute(Qt::WA_TranslucentBackground);
    setProperty("banner", true);
    QFont titleFont = m_title->font();
    titleFont.setPixelSize(16);
    titleFont.setWeight(QFont::DemiBold);
    m_title->setFont(titleFont);
    m_title->setObjectName(QStringLiteral("bannerTitle"));
    m_message->setObjectName(QStringLiteral("bannerMessage"));

    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(m_title);
    texts->addWidget(m_message);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(accentWidth + 14, 12, 16, 12);
    layout->setSpacing(14);
    layout->addWidget(new BannerIcon(type, accentColor(), this), 0, Qt::AlignVCenter);
    layout->addLayout(texts, 1);

    m_timer.setSingleShot(true);
    m_timer.setInterval(displayMsecs);
    connect(&m_timer, &QTimer::timeout, this, &NotificationBanner::dismiss);
}

QString NotificationBanner::title() const
{
    return m_title->text();
}

QString NotificationBanner::message() const
{
    return m_message->text();
}

QColor NotificationBanner::accentColor() const
{
    return m_type == ToastTypes::success ? AppColors::bannerSuccess : AppColors::bannerError;
}

QRect NotificationBanner::restingGeometry() const
{
    // At the bottom of the program's main window, unless another window of the program (a
    // dialog) lies there: then below or above that window, so the banner never covers one of
    // its buttons. A window covering the whole main window is a page of its own (a viewer):
    // the banner stays at its bottom. Always on the screen: a window may reach past it (a
    // maximised window's frame, a window larger than the screen).
    const QWidget* main = mainWindowOf(parentWidget());
    const QRect window = globalRect(main);
    const QRect screen = main->screen() ? main->screen()->availableGeometry() : window;
    const QRect area = window.intersects(screen) ? window.intersected(screen) : screen;
    const int width = std::min(bannerMaxWidth, area.width() - 2 * margin);
    const int height = std::max(heightForWidth(width), sizeHint().height());
    const int x = area.left() + (area.width() - width) / 2;
    const QRect atBottom(x, area.bottom() + 1 - margin - height, width, height);

    QList<QRect> others;
    for (const QWidget* other : QApplication::topLevelWidgets()) {
        if (other == this || other == main || !other->isVisible()
            || qobject_cast<const NotificationBanner*>(other) || other->windowType() == Qt::ToolTip)
            continue;
        const QRect rect = other->frameGeometry();
        if (!rect.contains(area))
            others.append(rect);
    }
    QList<QRect> places {atBottom};
    for (const QRect& other : others) {
        places.append(QRect(x, other.bottom() + 1 + margin, width, height));
        places.append(QRect(x, other.top() - margin - height, width, height));
    }
    const auto free = [&](const QRect& place) {
        return std::none_of(others.cbegin(), others.cend(),
            [&](const QRect& other) { return other.intersects(place); });
    };
    // Nor over a button or field of the main window itself (the sale's "send again" at the
    // bottom of its cart): at the bottom, centred or to either side, where that leaves them
    // all uncovered.
    const QList<QRect> ownControls = controlsOf({main->frameGeometry()});
    const auto leavesOwnControls = [&](const QRect& place) {
        return std::none_of(ownControls.cbegin(), ownControls.cend(),
            [&](const QRect& control) { return control.intersects(place); });
    };
    const QList<QRect> sides {
        atBottom.translated(area.right() + 1 - margin - atBottom.right() - 1, 0),
        atBottom.translated(area.left() + margin - atBottom.left(), 0)};
    for (const QRect& within : {area, screen}) {
        for (const QRect& place : places + sides)
            if (within.contains(place) && free(place) && leavesOwnControls(place))
                return place;
    }
    // Else as low in the main window as leaves them uncovered.
    for (int top = atBottom.top(); top >= area.top() + margin; top -= 4) {
        for (const QRect& bottom : QList<QRect> {atBottom} + sides) {
            const QRect place(bottom.left(), top, width, height);
            if (free(place) && leavesOwnControls(place))
                return place;
        }
    }
    // Inside the main window first, then anywhere on the screen.
    for (const QRect& within : {area, screen}) {
        for (const QRect& place : places)
            if (within.contains(place) && free(place))
                return place;
    }
    // No place is free of the windows (a dialog as tall as the window): over one of them, but
    // over none of its controls, as low as that can be.
    const QList<QRect> controls = controlsOf(others);
    const auto coversNoControl = [&](const QRect& place) {
        return std::none_of(controls.cbegin(), controls.cend(),
            [&](const QRect& control) { return control.intersects(place); });
    };
    for (const QRect& within : {area, screen}) {
        for (int top = within.bottom() + 1 - margin - height; top >= within.top() + margin;
             top -= 4) {
            const QRect place(x, top, width, height);
            if (coversNoControl(place))
                return place;
        }
    }
    return atBottom;
}

void NotificationBanner::slideIn()
{
    setGeometry(restingGeometry());
    setWindowOpacity(0);
    QFrame::show();
    raise();
    auto* animation = new QPropertyAnimation(this, "windowOpacity", this);
    animation->setDuration(slideMsecs / 4);
    animation->setEndValue(1.0);
    animation->start(QAbstractAnimation::DeleteWhenStopped);
    m_animation = animation;
    m_timer.start();
}

void NotificationBanner::dismiss()
{
    if (m_leaving)
        return;
    m_leaving = true;
    m_timer.stop();
    if (m_animation)
        m_animation->stop();
    auto* animation = new QPropertyAnimation(this, "windowOpacity", this);
    animation->setDuration(slideMsecs);
    animation->setEasingCurve(QEasingCurve::InCubic);
    animation->setEndValue(0.0);
    connect(animation, &QPropertyAnimation::finished, this, &QObject::deleteLater);
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

void NotificationBanner::windowChanged()
{
    if (m_leaving || m_placing)
        return;
    m_placing = true;
    QTimer::singleShot(0, this, [this] {
        m_placing = false;
        if (m_leaving)
            return;
        setGeometry(restingGeometry());
        // A window opened after the banner is stacked over it; where no place is free of it
        // (a receipt as tall as the window) the message stays on top.
        raise();
    });
}

void NotificationBanner::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    // Round corners need a window that may be transparent; elsewhere they are square.
    shape.addRoundedRect(QRectF(rect()), m_rounded ? 4 : 0, m_rounded ? 4 : 0);
    painter.fillPath(shape, AppColors::bannerBackground);
    painter.setClipPath(shape);
    painter.fillRect(QRect(0, 0, accentWidth, height()), accentColor());
}

void NotificationBanner::mousePressEvent(QMouseEvent* event)
{
    m_pressY = event->position().toPoint().y();
    m_swiped = false;
}

void NotificationBanner::mouseMoveEvent(QMouseEvent* event)
{
    if (std::abs(event->position().toPoint().y() - m_pressY) > 12) {
        m_swiped = true;
        dismiss();
    }
}

void NotificationBanner::mouseReleaseEvent(QMouseEvent* event)
{
    if (m_swiped || event->button() != Qt::LeftButton)
        return;
    passClickBeneath(event->globalPosition());
}

void NotificationBanner::passClickBeneath(QPointF globalPosition)
{
    m_leaving = true;
    m_timer.stop();
    hide();
    deleteLater();
    // The press goes on as if the banner were not there: the input owner judges it there (a
    // press beside an open dialog goes nowhere).
    QWidget* beneath = InputOwner::instance().widgetAt(globalPosition.toPoint());
    if (!beneath || !beneath->isEnabled())
        return;
    const QPointF local = beneath->mapFromGlobal(globalPosition);
    QPointer<QWidget> target(beneath);
    QMouseEvent press(QEvent::MouseButtonPress, local, globalPosition, Qt::LeftButton,
        Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &press);
    if (!target)
        return;
    QMouseEvent release(QEvent::MouseButtonRelease, local, globalPosition, Qt::LeftButton,
        Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(target, &release);
}

void showErrorMessage(QWidget* context, const QString& message)
{
    if (message.isEmpty() || !context)
        return;
    QPointer<QWidget> target(context->window());
    QTimer::singleShot(0, target, [target, message] {
        if (target)
            NotificationBanner::show(target, ToastTypes::error, translate("error"), message);
    });
}

NotificationBanner* showLastingBanner(QWidget* window, const QString& title, const QString& message)
{
    NotificationBanner* banner
        = NotificationBanner::show(window, ToastTypes::error, title, message);
    if (!banner)
        return nullptr;
    banner->keep();
    // It stays until sent away: a close button shows how.
    auto* close = new QToolButton(banner);
    close->setObjectName(QStringLiteral("bannerClose"));
    close->setIcon(AppIcons::icon(QStringLiteral("close"), Qt::white));
    close->setAutoRaise(true);
    close->setCursor(Qt::PointingHandCursor);
    close->setToolTip(translate("close"));
    close->setAccessibleName(translate("close"));
    QObject::connect(close, &QToolButton::clicked, banner, &NotificationBanner::dismiss);
    banner->layout()->addWidget(close);
    banner->windowChanged();
    return banner;
}

void showLastingMessage(QWidget* context, const QString& title, const QString& message)
{
    if (message.isEmpty() || !context)
        return;
    QPointer<QWidget> target(context->window());
    QTimer::singleShot(0, target, [target, title, message] {
        if (target)
            showLastingBanner(target, title, message);
    });
}

namespace {

// Screens show their stores' failures in the error banner from the moment this library loads.
[[maybe_unused]] const bool failureDisplayInstalled
    = (Screen::setFailureDisplay(&showErrorMessage), true);

} // namespace
