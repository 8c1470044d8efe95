#include "core/widgets/confirm_dialog.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

#include <QApplication>
#include <QDialogButtonBox>
#include <QEvent>
#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLibrary>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWindow>

#include <QCoro/QCoroSignal>

#include "core/async/detach.h"
#include "core/i18n/app_localizations.h"
#include "core/theme/color_roles.h"
#include "core/widgets/plain_label.h"
#include "core/widgets/text_style.h"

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
    explicit DialogBodyScroll(QWidget* parent) : QScrollArea(parent)
    {
        setObjectName(QStringLiteral("dialogBody"));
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
        if (watched == widget() && event->type() == QEvent::LayoutRequest)
            updateGeometry();
        return QScrollArea::eventFilter(watched, event);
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
};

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
    m_translucent = windowsComposite();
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
    auto* scroll = new DialogBodyScroll(m_card);
    m_scroll = scroll;
    auto* body = new QWidget(scroll);
    m_body = new QVBoxLayout(body);
    m_body->setContentsMargins(20, 0, 20, 0);
    if (content)
        m_body->addWidget(content);
    scroll->setWidget(body);
    layout->addWidget(scroll, 1);
    auto* buttonRow = new QHBoxLayout;
    buttonRow->setContentsMargins(20, 10, 20, 20);
    buttonRow->addWidget(m_buttons);
    layout->addLayout(buttonRow);
}

void ConfirmDialog::addToBody(QWidget* widget, int stretch)
{
    m_body->addWidget(widget, stretch);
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
    const QWidget* host = parentWidget() ? parentWidget()->window() : nullptr;
    while (host && host->parentWidget())
        host = host->parentWidget()->window();
    // What the content asks for now that it is complete; never larger than the window it opens
    // over: what does not fit scrolls.
    m_scroll->updateGeometry();
    if (host)
        setMaximumSize(host->size());
    if (m_closesOnClickOutside) {
        // Modal by hand: the window system never delivers presses on a window that a modal
        // window blocks, so this one stays modeless, watches the application's input and keeps
        // it from the other windows. (QDialog::open would make it window-modal again.)
        setWindowModality(Qt::NonModal);
        if (!m_watching)
            qApp->installEventFilter(this);
        m_watching = true;
        setResult(0);
        show();
        raise();
        activateWindow();
    } else {
        setWindowModality(Qt::WindowModal);
        open();
    }
    // Sized again from the finished content (the body's size was taken before its content was
    // complete), its frame within the window it covers, and centred over that window.
    if (host) {
        const QMargins frame = windowHandle() ? windowHandle()->frameMargins() : QMargins();
        setMaximumSize(host->size().shrunkBy(frame));
    }
    m_scroll->updateGeometry();
    layout()->activate();
    // Not adjustSize(): it keeps a window within two thirds of the screen, which on a small
    // screen scrolls a dialog that the window has room for.
    resize(sizeHint().boundedTo(maximumSize()).expandedTo(minimumSizeHint()));
    if (host) {
        const QRect area = host->geometry();
        QRect placed(QPoint(), frameGeometry().size());
        placed.moveCenter(area.center());
        placed.moveTop(
            std::max(area.top(), std::min(placed.top(), area.bottom() + 1 - placed.height())));
        move(placed.topLeft());
    }
    const int result = co_await qCoro(this, &QDialog::finished);
    co_return result == QDialog::Accepted;
}

void ConfirmDialog::done(int result)
{
    QDialog::done(result);
    // The release of a press that closed the dialog is still to come: the watch ends with it.
    if (m_watching && !m_swallowRelease) {
        qApp->removeEventFilter(this);
        m_watching = false;
    }
}

bool ConfirmDialog::eventFilter(QObject* watched, QEvent* event)
{
    if (!m_watching)
        return QDialog::eventFilter(watched, event);
    if (!isVisible()) {
        // Only the release of the press that closed the dialog is still kept from the page.
        const bool release = event->type() == QEvent::MouseButtonRelease;
        if (release || event->type() == QEvent::MouseButtonPress) {
            m_swallowRelease = false;
            qApp->removeEventFilter(this);
            m_watching = false;
        }
        return release && watched->isWidgetType();
    }
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::TouchBegin:
        break;
    default:
        return QDialog::eventFilter(watched, event);
    }
    auto* widget = qobject_cast<QWidget*>(watched);
    if (!widget)
        return QDialog::eventFilter(watched, event);
    // Inside: this dialog's window or a window it opened (a date picker, a popup).
    for (QWidget* inner = widget; inner; inner = inner->parentWidget())
        if (inner == this)
            return QDialog::eventFilter(watched, event);
    // Keys meant for the dialog reach it even when another window of the program has become
    // the active one (a click there, a window manager's choice): Escape still closes it.
    if (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease) {
        activateWindow();
        QWidget* target = focusWidget() ? focusWidget() : this;
        QCoreApplication::sendEvent(target, event);
        return true;
    }
    // While the confirm handler runs the answer is on its way: the press only goes nowhere.
    if ((event->type() == QEvent::MouseButtonPress || event->type() == QEvent::TouchBegin)
        && !m_confirming) {
        m_closedOutside = true;
        m_swallowRelease = event->type() == QEvent::MouseButtonPress;
        reject();
    }
    return true;
}

QString ConfirmDialog::titleText() const
{
    return m_title->text();
}

void ConfirmDialog::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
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

// On X the owner of the compositing manager's selection tells, read through the library Qt
// itself uses; without a compositor a dialog is as big as its card and paints no shadow.
bool windowsComposite()
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return true;
    const auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
    if (!x11 || !x11->connection())
        return false;
    struct Cookie {
        unsigned int sequence;
    };
    struct AtomReply {
        quint8 responseType, pad;
        quint16 sequence;
        quint32 length, atom;
    };
    struct OwnerReply {
        quint8 responseType, pad;
        quint16 sequence;
        quint32 length, owner;
    };
    using InternAtom = Cookie (*)(void*, quint8, quint16, const char*);
    using InternAtomReply = AtomReply* (*)(void*, Cookie, void**);
    using GetOwner = Cookie (*)(void*, quint32);
    using GetOwnerReply = OwnerReply* (*)(void*, Cookie, void**);
    QLibrary xcb(QStringLiteral("xcb"), 1);
    const auto internAtom = reinterpret_cast<InternAtom>(xcb.resolve("xcb_intern_atom"));
    const auto internAtomReply
        = reinterpret_cast<InternAtomReply>(xcb.resolve("xcb_intern_atom_reply"));
    const auto getOwner = reinterpret_cast<GetOwner>(xcb.resolve("xcb_get_selection_owner"));
    const auto getOwnerReply
        = reinterpret_cast<GetOwnerReply>(xcb.resolve("xcb_get_selection_owner_reply"));
    if (!internAtom || !internAtomReply || !getOwner || !getOwnerReply)
        return false;
    void* connection = x11->connection();
    const QByteArray name = "_NET_WM_CM_S0";
    AtomReply* atom = internAtomReply(
        connection, internAtom(connection, 0, quint16(name.size()), name.constData()), nullptr);
    if (!atom)
        return false;
    OwnerReply* owner = getOwnerReply(connection, getOwner(connection, atom->atom), nullptr);
    std::free(atom);
    const bool composited = owner && owner->owner != 0;
    std::free(owner);
    return composited;
}

QCoro::Task<bool> askConfirm(QWidget* parent, QWidget* content, std::optional<QString> title,
    std::optional<QString> confirmText)
{
    QPointer<ConfirmDialog> dialog
        = new ConfirmDialog(content, std::move(title), std::move(confirmText), parent);
    const bool confirmed = co_await dialog->ask();
    if (dialog)
        dialog->deleteLater();
    co_return confirmed;
}
