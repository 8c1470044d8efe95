#include "core/widgets/confirm_dialog.h"

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include <QDialogButtonBox>
#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMoveEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWindow>

#include <QCoro/QCoroSignal>

#include "core/async/detach.h"
#include "core/i18n/app_localizations.h"
#include "core/theme/color_roles.h"
#include "core/widgets/plain_label.h"
#include "core/widgets/text_style.h"
#include "core/widgets/window_system.h"

namespace {

// The room around the card that its shadow falls into, and how far the light comes from above.
constexpr int shadowWidth = 14;
constexpr int shadowDrop = 4;

// One pass of a box blur over the alpha channel, along rows or along columns.
void boxBlur(QImage& alpha, int radius, bool alongRows)
{
    const int lines = alongRows ? alpha.height() : alpha.width();
    const int length = alongRows ? alpha.width() : alpha.height();
    const qsizetype stride = alpha.bytesPerLine();
    std::vector<uchar> line(static_cast<size_t>(length));
    for (int l = 0; l < lines; ++l) {
        uchar* first = alongRows ? alpha.scanLine(l) : alpha.bits() + l;
        const qsizetype step = alongRows ? 1 : stride;
        for (int i = 0; i < length; ++i)
            line[size_t(i)] = first[i * step];
        int sum = 0;
        for (int i = -radius; i <= radius; ++i)
            sum += line[size_t(std::clamp(i, 0, length - 1))];
        const int window = 2 * radius + 1;
        for (int i = 0; i < length; ++i) {
            first[i * step] = uchar(sum / window);
            sum += line[size_t(std::min(i + radius + 1, length - 1))];
            sum -= line[size_t(std::max(i - radius, 0))];
        }
    }
}

// A soft shadow under a rounded card: the card's shape, dropped a little and blurred.
QImage cardShadow(const QSize& size, const QRect& card, int strength)
{
    QImage alpha(size, QImage::Format_Alpha8);
    alpha.fill(0);
    {
        QPainter painter(&alpha);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        QColor shadow = roleColor(ColorRole::shadow);
        shadow.setAlpha(strength);
        painter.setBrush(shadow);
        painter.drawRoundedRect(card.translated(0, shadowDrop / 2), 8, 8);
    }
    // Three box passes come close to a Gaussian blur.
    for (int pass = 0; pass < 3; ++pass) {
        boxBlur(alpha, shadowWidth / 4, true);
        boxBlur(alpha, shadowWidth / 4, false);
    }
    return alpha;
}

// The dialog's body: as big as its content wants, and scrolling when the window holding the
// dialog is smaller than that (a short window, a long form).
class DialogBodyScroll final : public QScrollArea {
public:
    DialogBodyScroll(QWidget* parent, std::function<void()> contentChanged)
        : QScrollArea(parent), m_contentChanged(std::move(contentChanged))
    {
        setObjectName(QStringLiteral("dialogBody"));
        // A press on the body between its controls leaves the keyboard where it was.
        setFocusPolicy(Qt::NoFocus);
        setFrameShape(QFrame::NoFrame);
        setWidgetResizable(true);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    }

    QSize sizeHint() const override
    {
        return widget() ? widget()->sizeHint() : QScrollArea::sizeHint();
    }
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Content added or changed after the dialog was built (a subclass fills it later)
        // changes what the dialog asks for.
        if (watched == widget() && event->type() == QEvent::LayoutRequest) {
            updateGeometry();
            m_contentChanged();
        }
        return QScrollArea::eventFilter(watched, event);
    }
    // What the content lacks of its height at the width it was given: a text that wraps or a
    // receipt needs a height its width decides, which its size hint cannot say.
    int heightMissing() const
    {
        const QWidget* content = widget();
        if (!content)
            return 0;
        const int wanted = content->hasHeightForWidth() ? content->heightForWidth(width())
                                                        : content->sizeHint().height();
        return std::max(0, wanted - height());
    }
    // The scroll bar only where the content, as wide as the body, is taller than it: a bar
    // shown once narrows a text that wraps, which then needs more lines and keeps the bar.
    void showScrollBarOnlyWhenNeeded()
    {
        setVerticalScrollBarPolicy(
            heightMissing() > 0 ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
    }
    // Any height down to a few lines, and room for the scroll bar beside the content.
    QSize minimumSizeHint() const override
    {
        if (!widget())
            return QScrollArea::minimumSizeHint();
        const QSize content = widget()->minimumSizeHint();
        return {content.width() + verticalScrollBar()->sizeHint().width(),
            std::min(content.height(), 4 * fontMetrics().height())};
    }

private:
    std::function<void()> m_contentChanged;
};

// How often one opening places the dialog again because the window system moved or resized
// it (a window manager adopting it): enough for the reparent and its echoes, never a loop.
constexpr int windowSystemPlacements = 4;

} // namespace

ConfirmDialog::ConfirmDialog(QWidget* content, std::optional<QString> title,
    std::optional<QString> confirmText, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint), m_card(new QFrame(this)),
      m_title(plainLabel(title.value_or(translate("confirm")), TextStyle::TitleLarge, m_card)),
      m_content(content), m_buttons(new QDialogButtonBox(m_card))
{
    setObjectName(QStringLiteral("confirmDialog"));
    setModal(true);
    m_title->setObjectName(QStringLiteral("confirmTitle"));

    auto* close = new QToolButton(m_card);
    close->setObjectName(QStringLiteral("confirmClose"));
    close->setText(QStringLiteral("X"));
    close->setAutoRaise(true);
    connect(close, &QToolButton::clicked, this, &QDialog::reject);

    m_cancel = m_buttons->addButton(translate("cancel"), QDialogButtonBox::RejectRole);
    m_confirm = m_buttons->addButton(
        confirmText.value_or(translate("confirm")), QDialogButtonBox::AcceptRole);
    m_cancel->setObjectName(QStringLiteral("confirmCancel"));
    m_cancel->setProperty("variant", QStringLiteral("text"));
    m_confirm->setObjectName(QStringLiteral("confirmAccept"));
    m_confirm->setProperty("variant", QStringLiteral("primary"));
    m_confirm->setDefault(true);
    // The buttons may have been styled when the box adopted them: style them by variant now.
    for (QPushButton* button : {m_cancel, m_confirm}) {
        button->style()->unpolish(button);
        button->style()->polish(button);
    }
    connect(m_buttons, &QDialogButtonBox::rejected, this, [this] {
        if (m_cancelHandler)
            m_cancelHandler();
        else
            reject();
    });
    connect(m_buttons, &QDialogButtonBox::accepted, this, [this] { detach(confirm()); });

    auto* titleRow = new QHBoxLayout;
    titleRow->setContentsMargins(20, 20, 10, 20);
    titleRow->addWidget(m_title, 1);
    titleRow->addWidget(close, 0, Qt::AlignTop);

    // The card holds everything. Where windows composite, the dialog around it is transparent
    // but for the card's shadow; elsewhere the dialog is the card alone, so nothing of the
    // dialog covers the page beyond the card.
    m_card->setObjectName(QStringLiteral("dialogCard"));
    m_card->setProperty("dialogCard", true);
    m_translucent = WindowSystem::windowsComposite();
    auto* outer = new QVBoxLayout(this);
    if (m_translucent) {
        setAttribute(Qt::WA_TranslucentBackground);
        outer->setContentsMargins(
            shadowWidth, shadowWidth - shadowDrop, shadowWidth, shadowWidth + shadowDrop);
    } else {
        outer->setContentsMargins(0, 0, 0, 0);
    }
    outer->addWidget(m_card);

    auto* layout = new QVBoxLayout(m_card);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(titleRow);
    // Content that grows while the dialog is open (a change row appearing) grows the dialog
    // where the window has room, rather than scrolling it.
    auto* scroll = new DialogBodyScroll(m_card, [this] { placeAgain(); });
    m_scroll = scroll;
    auto* body = new QWidget(scroll);
    m_body = new QVBoxLayout(body);
    m_body->setContentsMargins(20, 0, 20, 0);
    if (content)
        m_body->addWidget(content);
    scroll->setWidget(body);
    layout->addWidget(scroll, 1);
    m_buttonRow = new QHBoxLayout;
    m_buttonRow->setContentsMargins(20, 10, 20, 20);
    m_buttonRow->addWidget(m_buttons);
    layout->addLayout(m_buttonRow);
}

ConfirmDialog::~ConfirmDialog()
{
    // Deleted while open (its screen went): the keyboard is no longer its.
    InputOwner::instance().closeDialog(this, true);
}

void ConfirmDialog::addToBody(QWidget* widget, int stretch)
{
    m_body->addWidget(widget, stretch);
}

void ConfirmDialog::addButton(QPushButton* button)
{
    m_buttonRow->insertWidget(m_buttonRow->count() - 1, button);
}

void ConfirmDialog::showInView(QWidget* widget)
{
    // A text just shown changes the body's size: scroll once the layout has taken it.
    m_body->activate();
    QPointer<QWidget> shown(widget);
    QTimer::singleShot(0, this, [this, shown] {
        if (shown)
            static_cast<QScrollArea*>(m_scroll)->ensureWidgetVisible(shown, 0, 8);
    });
}

void ConfirmDialog::setConfirmHandler(std::function<QCoro::Task<bool>()> handler)
{
    m_handler = std::move(handler);
}

void ConfirmDialog::setCancelHandler(std::function<void()> handler)
{
    m_cancelHandler = std::move(handler);
}

QCoro::Task<void> ConfirmDialog::confirm()
{
    if (m_confirming)
        co_return;
    if (!m_handler) {
        accept();
        co_return;
    }
    QPointer<ConfirmDialog> self(this);
    // Disabling the buttons takes the focus from a pressed one: where the answer is a refusal,
    // the keyboard goes back to the field the cashier corrects.
    QPointer<QWidget> typing = focusWidget();
    m_confirming = true;
    m_buttons->setEnabled(false);
    bool confirmed = false;
    try {
        confirmed = co_await m_handler();
    } catch (...) {
        // The handler's store has reported why; the dialog stays for another try.
    }
    if (!self)
        co_return;
    m_confirming = false;
    m_buttons->setEnabled(true);
    if (confirmed)
        accept();
    else
        refocusAfterRefusal(typing);
}

void ConfirmDialog::refocusAfterRefusal(QWidget* typing)
{
    if (!typing || m_buttons->isAncestorOf(typing))
        typing = m_content ? m_content->findChild<QLineEdit*>() : nullptr;
    if (!typing && qobject_cast<QLineEdit*>(m_content))
        typing = m_content;
    if (typing && typing->isVisible() && typing->isEnabled())
        typing->setFocus(Qt::OtherFocusReason);
}

QCoro::Task<bool> ConfirmDialog::ask()
{
    // The button box polishes its buttons as they are added, before the looks set on them
    // (here or by a subclass) are known: polish them again with their final properties.
    for (QPushButton* button : m_buttons->findChildren<QPushButton*>()) {
        button->style()->unpolish(button);
        button->style()->polish(button);
    }
    m_closedOutside = false;
    // The program's window under it: a dialog over a dialog (a picker over a small filter) is
    // bounded by that window, not by the dialog it opens from.
    QWidget* host = parentWidget() ? parentWidget()->window() : nullptr;
    while (host && host->parentWidget())
        host = host->parentWidget()->window();
    m_host = host;
    // What the content asks for now that it is complete; never larger than the window it opens
    // over: what does not fit scrolls.
    m_scroll->updateGeometry();
    if (host)
        setMaximumSize(host->size());
    // Modal by hand (QDialog::open would make it window-modal): the window system then still
    // delivers presses on the page behind, which the input owner keeps from it.
    setWindowModality(Qt::NonModal);
    InputOwner::instance().openDialog(this,
        {.pressedOutside = [this] { pressedOutside(); },
            .cancel = [this] { reject(); },
            .scans = m_scanRule});
    setResult(0);
    m_windowSystemPlacements = 0;
    show();
    raise();
    activateWindow();
    placeOver(host);
    // What the cashier types first goes into the first field, unless the dialog chose one.
    focusFirstField(this, m_scroll);
    const int result = co_await qCoro(this, &QDialog::finished);
    co_return result == QDialog::Accepted;
}

void ConfirmDialog::placeAgain()
{
    if (!isVisible() || m_refitting)
        return;
    m_refitting = true;
    QTimer::singleShot(0, this, [this] {
        m_refitting = false;
        placeOver(m_host);
    });
}

void ConfirmDialog::placeAgainIfMoved(const QEvent* event)
{
    // A window manager frames the dialog after it was placed, and may give it back the place
    // and size it had when shown: placed again, with the frame now known.
    if (event->spontaneous() && isVisible() && m_host && geometry() != m_placed
        && m_windowSystemPlacements < windowSystemPlacements) {
        ++m_windowSystemPlacements;
        placeAgain();
    }
}

void ConfirmDialog::placeOver(const QWidget* host)
{
    // Sized again from the finished content (the body's size was taken before its content was
    // complete), its frame within the window it covers, and centred over that window.
    const QMargins frame = WindowSystem::frameAround(this);
    if (host)
        setMaximumSize(host->size().shrunkBy(frame));
    m_scroll->updateGeometry();
    layout()->activate();
    // Not adjustSize(): it keeps a window within two thirds of the screen, which on a small
    // screen scrolls a dialog that the window has room for.
    resize(sizeHint().boundedTo(maximumSize()).expandedTo(minimumSizeHint()));
    // Laid out at that width, the body may need more height than its hint said.
    auto* body = static_cast<DialogBodyScroll*>(m_scroll);
    layout()->activate();
    const int missing = body->heightMissing();
    if (missing > 0) {
        resize(width(), std::min(height() + missing, maximumHeight()));
        layout()->activate();
    }
    body->showScrollBarOnlyWhenNeeded();
    if (host) {
        const QRect area = host->geometry();
        QRect placed(QPoint(), size().grownBy(frame));
        placed.moveCenter(area.center());
        placed.moveTop(
            std::max(area.top(), std::min(placed.top(), area.bottom() + 1 - placed.height())));
        move(placed.topLeft());
    }
    m_placed = geometry();
}

void ConfirmDialog::done(int result)
{
    InputOwner::instance().closeDialog(this);
    // However it closes (an answer, Escape, the close button, a press outside).
    forgetSecrets(this);
    // The opener may delete the dialog as soon as it has finished.
    QPointer<QWidget> under = parentWidget() ? parentWidget()->window() : nullptr;
    QDialog::done(result);
    handBackTheKeyboard(under);
}

void ConfirmDialog::pressedOutside()
{
    // While the confirm handler runs the answer is on its way: the press only goes nowhere.
    if (m_closesOnClickOutside && !m_confirming) {
        m_closedOutside = true;
        reject();
        return;
    }
    raise();
    activateWindow();
}

QString ConfirmDialog::titleText() const
{
    return m_title->text();
}

void ConfirmDialog::moveEvent(QMoveEvent* event)
{
    QDialog::moveEvent(event);
    placeAgainIfMoved(event);
}

void ConfirmDialog::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    placeAgainIfMoved(event);
    // Without transparency the window is the card: its rounded corners are cut out of it.
    if (m_translucent)
        return;
    QPainterPath card;
    card.addRoundedRect(QRectF(rect()), 8, 8);
    setMask(QRegion(card.toFillPolygon().toPolygon()));
}

void ConfirmDialog::paintEvent(QPaintEvent* event)
{
    QDialog::paintEvent(event);
    if (!m_translucent)
        return;
    // With no window manager to draw a frame or a shadow, the dialog draws the shadow itself,
    // around its card on the transparent rest of the window: it stands out from the page in
    // both themes.
    const bool dark = palette().color(QPalette::Window).lightness() < 128;
    const QRect card = m_card->geometry();
    if (m_shadow.size() != size() || m_shadowCard != card) {
        m_shadow = cardShadow(size(), card, dark ? 230 : 140);
        m_shadowCard = card;
    }
    QPainter(this).drawImage(0, 0, m_shadow);
}

QCoro::Task<bool> askConfirm(QWidget* parent, QWidget* content, std::optional<QString> title,
    std::optional<QString> confirmText)
{
    QPointer<ConfirmDialog> dialog
        = new ConfirmDialog(content, std::move(title), std::move(confirmText), parent);
    dialog->setClosesOnClickOutside(true);
    const bool confirmed = co_await dialog->ask();
    if (dialog)
        dialog->deleteLater();
    co_return confirmed;
}
