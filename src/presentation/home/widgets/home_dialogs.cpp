#include "presentation/home/widgets/home_dialogs.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "build_settings.h"
#include "core/widgets/svg_icons.h"
#include "core/widgets/text_style.h"
#include "presentation/setting/store/language_store.h"
#include "utils/app_localizations.h"

namespace {

const QColor chosenGreen {0x4C, 0xAF, 0x50};

} // namespace

LanguageDialog::LanguageDialog(LanguageStore& languageStore, bool darkMode, QWidget* parent)
    : QDialog(parent), m_close(new QPushButton)
{
    setObjectName(QStringLiteral("languageDialog"));
    setWindowTitle(translate("choose_language"));

    auto* title = new QLabel(translate("choose_language"));
    setTextStyle(title, TextStyle::TitleLarge);
    m_close->setObjectName(QStringLiteral("languageDialogClose"));
    m_close->setIcon(AppIcons::icon(QStringLiteral("close")));
    m_close->setFlat(true);
    m_close->setToolTip(translate("close"));
    connect(m_close, &QPushButton::clicked, this, &QDialog::reject);

    auto* titleRow = new QHBoxLayout;
    titleRow->addWidget(title, 1);
    titleRow->addWidget(m_close);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 16, 16, 24);
    layout->addLayout(titleRow);
    layout->addSpacing(8);
    const QColor other = darkMode ? Qt::white : Qt::black;
    for (const Language& language : languageStore.supportedLanguages()) {
        auto* row = new QPushButton(language.name);
        row->setObjectName(QStringLiteral("language_") + language.languageCode);
        row->setFlat(true);
        row->setCursor(Qt::PointingHandCursor);
        const bool chosen = language.languageCode == languageStore.locale();
        row->setStyleSheet(QStringLiteral("text-align: left; padding: 8px 12px; font-size: 16px;"
                                          " color: %1;")
                               .arg((chosen ? chosenGreen : other).name()));
        connect(
            row, &QPushButton::clicked, this, [this, &languageStore, code = language.languageCode] {
                accept();
                languageStore.changeLanguage(code);
            });
        layout->addWidget(row);
    }
    setMinimumWidth(320);
}

ContactDialog::ContactDialog(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("contactDialog"));
    setWindowTitle(translate("contact_us"));

    auto* title = new QLabel(translate("contact_us"));
    setTextStyle(title, TextStyle::TitleLarge);

    const std::pair<const char*, QString> rows[] = {
        {"email", QStringLiteral(POS_SUPPORT_EMAIL)},
        {"phone", QStringLiteral(POS_SUPPORT_PHONE)},
        {"developer", QStringLiteral(POS_SUPPORT_DEVELOPER)},
    };
    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(15);
    grid->setVerticalSpacing(10);
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(1, 2);
    int row = 0;
    for (const auto& [key, value] : rows) {
        auto* label = new QLabel(translate(key) + QStringLiteral(": "));
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        auto* text = new QLabel(value.isEmpty() ? QStringLiteral("-") : value);
        text->setObjectName(QStringLiteral("contact_") + QString::fromLatin1(key));
        text->setTextFormat(Qt::PlainText);
        text->setTextInteractionFlags(Qt::TextSelectableByMouse);
        grid->addWidget(label, row, 0);
        grid->addWidget(text, row, 1);
        ++row;
    }

    auto* close = new QPushButton(translate("close"));
    connect(close, &QPushButton::clicked, this, &QDialog::accept);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 20, 24, 16);
    layout->addWidget(title);
    layout->addSpacing(12);
    layout->addLayout(grid);
    layout->addSpacing(12);
    layout->addWidget(close, 0, Qt::AlignRight);
    setMinimumWidth(420);
}

ContentDialog::ContentDialog(QWidget* content, QWidget* parent) : QDialog(parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 24, 24, 24);
    layout->addWidget(content);
}
