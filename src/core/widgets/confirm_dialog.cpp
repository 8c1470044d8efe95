#include "core/widgets/confirm_dialog.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

#include <QCoro/QCoroSignal>

#include "core/async/detach.h"
#include "core/widgets/text_style.h"
#include "utils/app_localizations.h"

namespace {

constexpr int shadowWidth = 6;

} // namespace

ConfirmDialog::ConfirmDialog(QWidget* content, std::optional<QString> title,
    std::optional<QString> confirmText, QWidget* parent)
    : QDialog(parent), m_title(new QLabel(title.value_or(translate("confirm")), this)),
      m_content(content), m_buttons(new QDialogButtonBox(this))
{
    setObjectName(QStringLiteral("confirmDialog"));
    setModal(true);
    m_title->setObjectName(QStringLiteral("confirmTitle"));
    m_title->setTextFormat(Qt::PlainText);
    setTextStyle(m_title, TextStyle::TitleLarge);

    auto* close = new QToolButton(this);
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

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(shadowWidth, shadowWidth, shadowWidth, shadowWidth);
    layout->addLayout(titleRow);
    if (content) {
        auto* body = new QVBoxLayout;
        body->setContentsMargins(20, 0, 20, 0);
        body->addWidget(content);
        layout->addLayout(body);
    }
    auto* buttonRow = new QHBoxLayout;
    buttonRow->setContentsMargins(20, 10, 20, 20);
    buttonRow->addWidget(m_buttons);
    layout->addLayout(buttonRow);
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
    setWindowModality(Qt::WindowModal);
    open();
    const int result = co_await qCoro(this, &QDialog::finished);
    co_return result == QDialog::Accepted;
}

QString ConfirmDialog::titleText() const
{
    return m_title->text();
}

void ConfirmDialog::paintEvent(QPaintEvent* event)
{
    QDialog::paintEvent(event);
    // A soft shadow band around a one-pixel edge: with no window manager to draw a frame, the
    // dialog must not look as if it cut the page.
    QPainter painter(this);
    const bool dark = palette().color(QPalette::Window).lightness() < 128;
    for (int i = 0; i < shadowWidth; ++i) {
        QColor band(0, 0, 0);
        band.setAlpha(dark ? 40 + 20 * i : 8 + 8 * i);
        painter.setPen(band);
        painter.drawRect(rect().adjusted(i, i, -i - 1, -i - 1));
    }
    painter.setPen(dark ? QColor(255, 255, 255, 90) : QColor(0, 0, 0, 90));
    painter.drawRect(rect().adjusted(shadowWidth - 1, shadowWidth - 1, -shadowWidth, -shadowWidth));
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
