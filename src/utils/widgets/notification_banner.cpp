#include "utils/widgets/notification_banner.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPropertyAnimation>
#include <QVBoxLayout>

#include "constants/app_colors.h"
#include "core/i18n/app_localizations.h"
#include "core/widgets/screen.h"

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

QLabel* whiteLabel(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    // Banner texts come from the back end as often as not: never rich text.
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    return label;
}

} // namespace

NotificationBanner* NotificationBanner::show(
    QWidget* window, ToastTypes type, const QString& title, const QString& message)
{
    if (!window)
        return nullptr;
    if (NotificationBanner* previous = current(window))
        delete previous;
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
    : QFrame(window), m_type(type), m_title(whiteLabel(title, this)),
      m_message(whiteLabel(message, this))
{
    setObjectName(QString::fromLatin1(bannerName));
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
    window->installEventFilter(this);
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
    const QWidget* window = parentWidget();
    const int width = std::min(bannerMaxWidth, window->width() - 2 * margin);
    const int height = std::max(heightForWidth(width), sizeHint().height());
    return {(window->width() - width) / 2, window->height() - margin - height, width, height};
}

void NotificationBanner::slideIn()
{
    const QRect resting = restingGeometry();
    setGeometry(resting.translated(0, resting.height() + margin));
    QFrame::show();
    raise();
    auto* animation = new QPropertyAnimation(this, "pos", this);
    animation->setDuration(slideMsecs);
    animation->setEasingCurve(QEasingCurve::OutCubic);
    animation->setEndValue(resting.topLeft());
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
    auto* animation = new QPropertyAnimation(this, "pos", this);
    animation->setDuration(slideMsecs);
    animation->setEasingCurve(QEasingCurve::InCubic);
    animation->setEndValue(QPoint(x(), parentWidget()->height() + margin));
    connect(animation, &QPropertyAnimation::finished, this, &QObject::deleteLater);
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

bool NotificationBanner::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == parentWidget() && event->type() == QEvent::Resize && !m_leaving
        && !(m_animation && m_animation->state() == QAbstractAnimation::Running))
        setGeometry(restingGeometry());
    return QFrame::eventFilter(watched, event);
}

void NotificationBanner::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), 4, 4);
    painter.fillPath(shape, AppColors::bannerBackground);
    painter.setClipPath(shape);
    painter.fillRect(QRect(0, 0, accentWidth, height()), accentColor());
}

void NotificationBanner::mousePressEvent(QMouseEvent* event)
{
    m_pressY = event->position().toPoint().y();
}

void NotificationBanner::mouseMoveEvent(QMouseEvent* event)
{
    if (std::abs(event->position().toPoint().y() - m_pressY) > 12)
        dismiss();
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

namespace {

// Screens show their stores' failures in the error banner from the moment this library loads.
[[maybe_unused]] const bool failureDisplayInstalled
    = (Screen::setFailureDisplay(&showErrorMessage), true);

} // namespace
