#include "core/widgets/loading_overlay.h"

#include <QEvent>
#include <QPainter>
#include <QTimer>

#include "core/widgets/busy_indicator.h"

namespace {

constexpr int cardSize = 72;
constexpr int spinnerSize = 40;
constexpr qreal cardRadius = 12;

} // namespace

LoadingOverlay::LoadingOverlay(QWidget* host) : QWidget(host), m_spinner(new BusyIndicator(this))
{
    setObjectName(QStringLiteral("loadingOverlay"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    m_spinner->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_spinner->setFixedSize(spinnerSize, spinnerSize);
    setVisible(false);
    host->installEventFilter(this);
}

void LoadingOverlay::show()
{
    if (++m_pending > 1)
        return;
    coverHost();
    m_spinner->setColor(palette().color(QPalette::Highlight));
    m_spinner->setRunning(true);
    setVisible(true);
}

void LoadingOverlay::hide()
{
    if (m_pending == 0 || --m_pending > 0)
        return;
    m_spinner->setRunning(false);
    setVisible(false);
}

void LoadingOverlay::coverHost()
{
    setGeometry(parentWidget()->rect());
    m_spinner->move((width() - spinnerSize) / 2, (height() - spinnerSize) / 2);
    raise();
}

bool LoadingOverlay::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == parentWidget()) {
        if (event->type() == QEvent::Resize)
            coverHost();
        // A widget added to the host later (its content) would otherwise be stacked above.
        else if (event->type() == QEvent::ChildAdded)
            QTimer::singleShot(0, this, [this] { raise(); });
    }
    return QWidget::eventFilter(watched, event);
}

void LoadingOverlay::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF card((width() - cardSize) / 2.0, (height() - cardSize) / 2.0, cardSize, cardSize);
    QColor shadow = palette().color(QPalette::Shadow);
    shadow.setAlpha(40);
    painter.setPen(Qt::NoPen);
    painter.setBrush(shadow);
    painter.drawRoundedRect(card.translated(0, 2).adjusted(-1, -1, 1, 1), cardRadius, cardRadius);
    QColor edge = palette().color(QPalette::Mid);
    edge.setAlpha(120);
    painter.setPen(QPen(edge, 1));
    painter.setBrush(palette().color(QPalette::Base));
    painter.drawRoundedRect(card.adjusted(0.5, 0.5, -0.5, -0.5), cardRadius, cardRadius);
}
