/*
 * Draws a counted loading card that lies on the front window. show and hide adjust m_pending, and
 * only the steps from 0 to 1 and from 1 to 0 change what is seen. The overlay moves onto a dialog
 * InputOwner reports open when that dialog is a separate window from the host. returnFrom brings
 * it back to the host before that dialog closes. The event filter on its current parent keeps it
 * the parent's size and above children added later.
 */
#include "core/widgets/loading_overlay.h"

#include <QEvent>
#include <QPainter>
#include <QTimer>

#include "core/widgets/busy_indicator.h"
#include "core/widgets/input_owner.h"

namespace {

constexpr int cardSize = 72;
constexpr int spinnerSize = 40;
constexpr qreal cardRadius = 12;

} // namespace

// m_hostAlive is a child of the host, so it goes when the host deletes its children, and the
// QPointer then reads null.
LoadingOverlay::LoadingOverlay(QWidget* host)
    : QWidget(host), m_host(host), m_hostAlive(new QObject(host)),
      m_spinner(new BusyIndicator(this))
{
    setObjectName(QStringLiteral("loadingOverlay"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    m_spinner->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_spinner->setFixedSize(spinnerSize, spinnerSize);
    setVisible(false);
    host->installEventFilter(this);
    connect(&InputOwner::instance(), &InputOwner::dialogOpened, this, [this] {
        // A dialog opened while requests run takes the overlay at once; with none pending, show
        // moves it later.
        if (m_pending > 0)
            followFront();
    });
    connect(&InputOwner::instance(), &InputOwner::dialogClosing, this, &LoadingOverlay::returnFrom);
}

void LoadingOverlay::show()
{
    // Only the first of overlapping shows acts: two shows and then one hide leave it up with
    // m_pending at 1.
    if (++m_pending > 1)
        return;
    followFront();
    m_spinner->setColor(palette().color(QPalette::Highlight));
    m_spinner->setRunning(true);
    setVisible(true);
}

void LoadingOverlay::hide()
{
    // A hide at zero changes nothing, so the count never goes below zero.
    if (m_pending == 0 || --m_pending > 0)
        return;
    m_spinner->setRunning(false);
    setVisible(false);
    returnFrom(parentWidget());
}

void LoadingOverlay::followFront()
{
    QWidget* front = InputOwner::instance().openDialog();
    QWidget* target = m_host;
    // Only a dialog in a separate window from the host takes the overlay; otherwise it stays on
    // the host.
    if (front && m_host && front->window() != m_host->window())
        target = front;
    if (target && target != parentWidget()) {
        const bool shown = isVisible();
        // The filter moves with the parent, so resize and child events are watched only on the
        // widget the overlay lies on.
        parentWidget()->removeEventFilter(this);
        setParent(target);
        target->installEventFilter(this);
        // setParent leaves the widget hidden, so its earlier visibility is restored.
        setVisible(shown);
    }
    coverHost();
}

void LoadingOverlay::returnFrom(QWidget* dialog)
{
    // Never deleted with a dialog it lay on: back to the host before the dialog goes.
    if (dialog != parentWidget() || !m_host || !m_hostAlive || dialog == m_host)
        return;
    const bool shown = isVisible();
    parentWidget()->removeEventFilter(this);
    setParent(m_host);
    m_host->installEventFilter(this);
    coverHost();
    setVisible(shown);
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
