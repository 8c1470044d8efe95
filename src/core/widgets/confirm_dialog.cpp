#include "core/widgets/confirm_dialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/widgets/text_style.h"
#include "utils/app_localizations.h"

ConfirmDialog::ConfirmDialog(QWidget* content, std::function<void()> onCancel,
    std::function<void()> onConfirm, std::optional<QString> title,
    std::optional<QString> confirmText, QWidget* parent)
    : QDialog(parent), m_title(new QLabel(title.value_or(translate("confirm")), this)),
      m_cancel(new QPushButton(translate("cancel"), this)),
      m_confirm(new QPushButton(confirmText.value_or(translate("confirm")), this))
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
    connect(close, &QToolButton::clicked, this, [onCancel] {
        if (onCancel)
            onCancel();
    });
    m_cancel->setObjectName(QStringLiteral("confirmCancel"));
    m_confirm->setObjectName(QStringLiteral("confirmAccept"));
    connect(m_cancel, &QPushButton::clicked, this, [onCancel] {
        if (onCancel)
            onCancel();
    });
    connect(m_confirm, &QPushButton::clicked, this, [onConfirm] {
        if (onConfirm)
            onConfirm();
    });

    auto* titleRow = new QHBoxLayout;
    titleRow->setContentsMargins(20, 20, 10, 20);
    titleRow->addWidget(m_title, 1);
    titleRow->addWidget(close, 0, Qt::AlignTop);

    auto* buttons = new QHBoxLayout;
    buttons->setContentsMargins(20, 10, 20, 20);
    buttons->addStretch(1);
    buttons->addWidget(m_cancel);
    buttons->addWidget(m_confirm);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(titleRow);
    if (content) {
        auto* body = new QVBoxLayout;
        body->setContentsMargins(20, 0, 20, 0);
        body->addWidget(content);
        layout->addLayout(body);
    }
    layout->addLayout(buttons);
}

QString ConfirmDialog::titleText() const
{
    return m_title->text();
}

ConfirmDialog* customConfirm(QWidget* content, QWidget* parent, std::function<void()> onCancel,
    std::function<void()> onConfirm, std::optional<QString> title,
    std::optional<QString> confirmText)
{
    auto* dialog = new ConfirmDialog(content, std::move(onCancel), std::move(onConfirm),
        std::move(title), std::move(confirmText), parent);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->open();
    return dialog;
}
