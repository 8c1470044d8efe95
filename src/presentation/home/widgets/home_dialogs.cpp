/*
 * Three dialogs built on ConfirmDialog: a language picker, a read-only list of support contacts
 * and a plain viewer for any content. Each hides the confirm or cancel button it does not use and
 * fills the dialog's content widget with its own layout. The language picker stores the clicked
 * code in m_chosen and accepts. choose() awaits ask() and hands that code back only when the
 * dialog was accepted and still exists.
 */
#include "presentation/home/widgets/home_dialogs.h"

#include <QGridLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include "build_settings.h"
#include "core/i18n/app_localizations.h"
#include "core/widgets/plain_label.h"
#include "presentation/setting/store/language_store.h"

LanguageDialog::LanguageDialog(const LanguageStore& languageStore, QWidget* parent)
    : ConfirmDialog(new QWidget, translate("choose_language"), std::nullopt, parent)
{
    setObjectName(QStringLiteral("languageDialog"));
    setMinimumWidth(320);
    // With both buttons hidden, a language row is the only way to answer; closing the dialog any
    // other way reaches choose() as no choice.
    cancelButton()->hide();
    confirmButton()->hide();
    auto* layout = new QVBoxLayout(content());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    for (const Language& language : languageStore.supportedLanguages()) {
        auto* row = new QPushButton(language.name, content());
        row->setObjectName(QStringLiteral("language_") + language.languageCode);
        row->setCursor(Qt::PointingHandCursor);
        // The dynamic property lets the style sheet set the language in use, "current", apart from
        // the others.
        const bool current = language.languageCode == languageStore.locale();
        row->setProperty(
            "languageChoice", current ? QStringLiteral("current") : QStringLiteral("other"));
        connect(row, &QPushButton::clicked, this, [this, code = language.languageCode] {
            m_chosen = code;
            accept();
        });
        layout->addWidget(row);
    }
}

QCoro::Task<std::optional<QString>> LanguageDialog::choose()
{
    // The dialog can be destroyed while the coroutine is suspended in ask(); the guarded pointer
    // turns that into no choice instead of reading m_chosen from a dead object.
    QPointer<LanguageDialog> self(this);
    const bool chosen = co_await ask();
    if (!self || !chosen)
        co_return std::nullopt;
    std::optional<QString> code = m_chosen;
    co_return code;
}

ContactDialog::ContactDialog(QWidget* parent)
    : ConfirmDialog(new QWidget, translate("contact_us"), std::nullopt, parent)
{
    setObjectName(QStringLiteral("contactDialog"));
    setMinimumWidth(420);
    confirmButton()->hide();
    cancelButton()->setText(translate("close"));

    const std::pair<const char*, QString> rows[] = {
        {"email", QStringLiteral(POS_SUPPORT_EMAIL)},
        {"phone", QStringLiteral(POS_SUPPORT_PHONE)},
        {"developer", QStringLiteral(POS_SUPPORT_DEVELOPER)},
    };
    auto* grid = new QGridLayout(content());
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(15);
    grid->setVerticalSpacing(10);
    // The value takes twice the label's width.
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(1, 2);
    int row = 0;
    for (const auto& [key, value] : rows) {
        auto* label = new QLabel(translate(key) + QStringLiteral(": "), content());
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        // A contact left empty at build time shows "-" so its row never looks blank.
        QLabel* text = plainLabel(value.isEmpty() ? QStringLiteral("-") : value, content());
        text->setObjectName(QStringLiteral("contact_") + QString::fromLatin1(key));
        text->setTextInteractionFlags(Qt::TextSelectableByMouse);
        grid->addWidget(label, row, 0);
        grid->addWidget(text, row, 1);
        ++row;
    }
}

ShowDialog::ShowDialog(QWidget* content, const QString& title, QWidget* parent)
    : ConfirmDialog(content, title, std::nullopt, parent)
{
    confirmButton()->hide();
    cancelButton()->setText(translate("close"));
}
