/*
 * Builds the store settings screen as three cards (general, tax, bank) in a scrolling column,
 * fills them from the current context's store and sends them back through StoreStore on save. The
 * constructor wires the widgets, then calls fill, which sets the fields and remembers the chosen
 * currency ids, and showCurrencies, which rebuilds both currency boxes from CurrencyStore's list
 * and reselects those ids. The chosen ids live in m_primaryChoice and m_secondaryChoice rather
 * than in the boxes, so a reload of the list keeps them. On save, each text and switch is compared
 * with the stored value to decide whether a value or none is sent. pickTime and save are
 * coroutines that recheck the screen through a QPointer after each await.
 */
#include "presentation/setting/setting_screen.h"

#include <algorithm>

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QTime>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/di/service_locator.h"
#include "core/i18n/app_localizations.h"
#include "core/widgets/app_bar.h"
#include "core/widgets/form_parts.h"
#include "core/widgets/svg_icons.h"
#include "core/widgets/text_field_widget.h"
#include "core/widgets/text_style.h"
#include "domain/entities/store.h"
#include "domain/params/form_params.h"
#include "presentation/account/form_parts.h"
#include "presentation/context/current_context.h"
#include "presentation/currency/store/currency_store.h"
#include "presentation/store/store/store_store.h"
#include "utils/widgets/common_widget.h"

namespace {

// The floor for m_taxDescriptionLimit, used by both fill and the description's textChanged
// handler.
constexpr int descriptionLimit = 1000;

// The tax type box's entry for what the store holds: a code, or none (a null entry).
int taxTypeEntry(QComboBox* box, const std::optional<QString>& code)
{
    // With a code, the first entry whose data is non-null and equal to it matches; with none, the
    // first entry with null data matches. The constructor adds only code entries, so a null entry
    // exists only after fill adds one.
    for (int i = 0; i < box->count(); ++i) {
        const QVariant data = box->itemData(i);
        if (code ? !data.isNull() && data.toString() == *code : data.isNull())
            return i;
    }
    // No match gives -1, which fill takes as the cue to add an entry for the stored value.
    return -1;
}

// The daily report field is made read-only with this, so its text changes only through the picker
// or the clear button.
TextFieldWidget* settingField(const char* name, int maxLength, bool readOnly = false)
{
    TextFieldWidget::Options options;
    options.maxLength = maxLength;
    options.readOnly = readOnly;
    auto* widget = new TextFieldWidget(options);
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

void onlyTyping(TextFieldWidget* widget, const char* pattern)
{
    // The validator is parented to the line edit and goes with it. With "[0-9]*" only digits are
    // accepted, and the empty text still matches, so the field can be cleared.
    widget->lineEdit()->setValidator(new QRegularExpressionValidator(
        QRegularExpression(QString::fromLatin1(pattern)), widget->lineEdit()));
}

QComboBox* choice(const char* name)
{
    auto* box = new QComboBox;
    box->setObjectName(QString::fromLatin1(name));
    // The box sizes to its minimum contents length rather than to its longest item, so a long
    // currency or tax name does not widen the card.
    box->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    FormParts::keepWheelForPage(box);
    return box;
}

QLabel* settingCardTitle()
{
    auto* label = new QLabel;
    setTextStyle(label, TextStyle::TitleMedium);
    // Bold is set on the font that setTextStyle leaves on the label, so the size from TitleMedium
    // is kept.
    QFont bold = label->font();
    bold.setBold(true);
    label->setFont(bold);
    return label;
}

// Adds a frame marked with the dynamic "card" property to the column and returns the frame's inner
// layout, which already holds the title.
QVBoxLayout* settingCard(QVBoxLayout* column, const char* name, QLabel* title)
{
    auto* frame = new QFrame;
    frame->setObjectName(QString::fromLatin1(name));
    frame->setProperty("card", true);
    auto* layout = new QVBoxLayout(frame);
    layout->setContentsMargins(16, 12, 16, 16);
    layout->setSpacing(10);
    layout->addWidget(title);
    column->addWidget(frame);
    return layout;
}

std::optional<QString> settingIdText(const std::shared_ptr<Currency>& currency)
{
    // The id as text is the form the currency boxes carry in their item data, so fill's choices
    // can be found with findData.
    if (!currency || !currency->id)
        return std::nullopt;
    return QString::number(*currency->id);
}

QString rateText(double rate)
{
    // A whole rate keeps one decimal ("10.0"), as the store shows it elsewhere; never in
    // exponent form, so the field reads back what it shows.
    QString text = FormParts::numberText(rate);
    // For example, when numberText gives "10" the field shows "10.0"; "7.5" stays as it is, and an
    // empty text stays empty.
    if (!text.isEmpty() && !text.contains(u'.'))
        text += QStringLiteral(".0");
    return text;
}

// The time the picker starts at: the hour from the text's first part, 18 when it is not a
// whole number; the minute from its last part, 0 when it is not one.
QTime startTime(const QString& text)
{
    // Split on ':' always gives at least one part. "18:30" gives 18:30; "" or "abc" fails both
    // parses and gives 18:00. A text without a colon is both first and last part, so "7" gives
    // 07:07.
    const QStringList parts = text.split(u':');
    bool hourOk = false;
    bool minuteOk = false;
    int hour = parts.first().trimmed().toInt(&hourOk);
    int minute = parts.last().trimmed().toInt(&minuteOk);
    if (!hourOk || hour < 0 || hour > 23)
        hour = 18;
    if (!minuteOk || minute < 0 || minute > 59)
        minute = 0;
    return QTime(hour, minute);
}

} // namespace

SettingScreen::SettingScreen(QWidget* parent)
    : Screen(parent), m_currencies(locator.get<CurrencyStore>()),
      m_stores(locator.get<StoreStore>()), m_context(locator.get<CurrentContext>()),
      m_save(FormParts::saveButton(this)), m_generalTitle(settingCardTitle()),
      m_taxTitle(settingCardTitle()), m_bankTitle(settingCardTitle()),
      m_primary(choice("primaryCurrency")), m_secondary(choice("secondaryCurrency")),
      m_primaryLabel(new QLabel), m_secondaryLabel(new QLabel),
      m_reportAt(settingField("dailyReportField", 25, true)), m_clearTime(new QToolButton),
      m_autoPrint(new QCheckBox), m_showPrintOption(new QCheckBox), m_taxTypeLabel(new QLabel),
      m_taxType(choice("taxType")), m_taxName(settingField("taxNameField", 20)),
      m_taxRate(settingField("taxRateField", 25)), m_taxDescriptionLabel(new QLabel),
      m_taxDescription(new QPlainTextEdit), m_bankName(settingField("bankNameField", 50)),
      m_bankAccountName(settingField("bankAccountNameField", 50)),
      m_bankAccountNumber(settingField("bankAccountNumberField", 25))
{
    showBackButton();
    appBar()->addAction(m_save);
    FormParts::numberField(m_taxRate);
    onlyTyping(m_bankAccountNumber, "[0-9]*");
    m_autoPrint->setObjectName(QStringLiteral("autoPrintSwitch"));
    m_showPrintOption->setObjectName(QStringLiteral("showPrintOptionSwitch"));
    for (QCheckBox* box : {m_autoPrint, m_showPrintOption})
        box->setProperty("variant", QStringLiteral("switch"));
    for (QLabel* label : {m_primaryLabel, m_secondaryLabel, m_taxTypeLabel, m_taxDescriptionLabel})
        label->setProperty("fieldLabel", true);
    m_taxDescription->setObjectName(QStringLiteral("taxDescription"));
    m_taxDescription->setFixedHeight(96);
    m_clearTime->setObjectName(QStringLiteral("clearTimeButton"));
    m_clearTime->setAutoRaise(true);
    m_clearTime->setIcon(AppIcons::icon(QStringLiteral("close")));
    m_clearTime->setCursor(Qt::PointingHandCursor);
    m_reportAt->lineEdit()->setCursor(Qt::PointingHandCursor);
    // The filter opens the picker when the read-only line edit is clicked; see eventFilter.
    m_reportAt->lineEdit()->installEventFilter(this);
    // Tax type entries carry the code as data and no text; retranslate gives them their texts.
    for (const QString& type : taxTypes())
        m_taxType->addItem(QString(), type);

    QVBoxLayout* column = FormParts::scrollingColumn(body(), 760);
    QVBoxLayout* general = settingCard(column, "generalCard", m_generalTitle);
    general->addWidget(m_primaryLabel);
    general->addWidget(m_primary);
    general->addWidget(m_secondaryLabel);
    general->addWidget(m_secondary);
    auto* timeRow = new QHBoxLayout;
    timeRow->addWidget(m_reportAt, 1);
    timeRow->addWidget(m_clearTime, 0, Qt::AlignBottom);
    general->addLayout(timeRow);
    general->addWidget(m_autoPrint);
    general->addWidget(m_showPrintOption);
    QVBoxLayout* tax = settingCard(column, "taxCard", m_taxTitle);
    tax->addWidget(m_taxTypeLabel);
    tax->addWidget(m_taxType);
    tax->addWidget(m_taxName);
    tax->addWidget(m_taxRate);
    tax->addWidget(m_taxDescriptionLabel);
    tax->addWidget(m_taxDescription);
    QVBoxLayout* bank = settingCard(column, "bankCard", m_bankTitle);
    bank->addWidget(m_bankName);
    bank->addWidget(m_bankAccountName);
    bank->addWidget(m_bankAccountNumber);
    column->addStretch();

    watchErrors(m_stores.errorStore());
    connect(m_save, &QPushButton::clicked, this, [this] { save(); });
    connect(m_clearTime, &QToolButton::clicked, this, [this] { m_reportAt->setText(QString()); });
    // Keeps the clear button hidden while the field is empty.
    connect(m_reportAt, &TextFieldWidget::textChanged, this, &SettingScreen::showClearButton);
    // The limit holds typing; a longer stored description is kept whole and may only shrink.
    connect(m_taxDescription, &QPlainTextEdit::textChanged, this, [this] {
        // For example, with a stored text of 1200 characters the limit is 1200. Typing past it
        // cuts the text back to 1200, and deleting down to 1100 lowers the limit to max(1000,
        // 1100) = 1100, so the limit follows the text down until it reaches 1000.
        const QString text = m_taxDescription->toPlainText();
        if (text.size() > m_taxDescriptionLimit)
            m_taxDescription->setPlainText(text.left(m_taxDescriptionLimit));
        else
            m_taxDescriptionLimit = std::max(descriptionLimit, int(text.size()));
    });
    // activated fires only on a user's choice, so the selections made in code by showCurrencies
    // never overwrite the remembered id. An entry without data, such as the secondary box's first
    // entry, gives none.
    connect(m_primary, &QComboBox::activated, this, [this](int index) {
        m_primaryChoice = m_primary->itemData(index).isNull()
            ? std::nullopt
            : std::optional<QString>(m_primary->itemData(index).toString());
    });
    connect(m_secondary, &QComboBox::activated, this, [this](int index) {
        m_secondaryChoice = m_secondary->itemData(index).isNull()
            ? std::nullopt
            : std::optional<QString>(m_secondary->itemData(index).toString());
    });
    // Each new list from the currency store rebuilds both boxes.
    connect(&m_currencies, &CurrencyStore::currenciesResponseChanged, this,
        &SettingScreen::showCurrencies);

    // fill runs before showCurrencies so the remembered choices exist to be selected. retranslate
    // runs last so the first secondary entry and the tax entries get their texts.
    fill();
    showCurrencies();
    // A new request is made only when no load is already running.
    if (!m_currencies.loading())
        m_currencies.getCurrencies();
    retranslate();
}

void SettingScreen::fill()
{
    m_primaryChoice = settingIdText(m_context.primaryCurrency());
    m_secondaryChoice = settingIdText(m_context.secondaryCurrency());
    const auto& store = m_context.store();
    // Without a store in the context, every field reads from a default-constructed StoreModel.
    StoreModel empty;
    const StoreModel& s = store ? *store : empty;
    m_reportAt->setText(s.sendDailyReportAt.value_or(QString()));
    // The switches are optional; none shows as off.
    m_autoPrint->setChecked(s.autoPrintReceipt == true);
    m_showPrintOption->setChecked(s.showPrintOption == true);
    // The box shows what the store holds: a tax type this program does not know by its code,
    // none as not set (an order then adds no tax to its total).
    if (taxTypeEntry(m_taxType, s.taxType) < 0)
        m_taxType->addItem(
            s.taxType.value_or(QString()), s.taxType ? QVariant(*s.taxType) : QVariant());
    // The second lookup finds the entry, since the step above adds it when it is missing.
    m_taxType->setCurrentIndex(taxTypeEntry(m_taxType, s.taxType));
    m_taxName->setText(s.taxName.value_or(QString()));
    m_taxRate->setText(s.taxRate ? rateText(*s.taxRate) : QString());
    const QString taxDescription = s.taxDescription.value_or(QString());
    // The limit must be set before setPlainText, whose textChanged signal checks the text against
    // it; set afterwards, a long stored text would be cut to the previous limit.
    m_taxDescriptionLimit = std::max(descriptionLimit, int(taxDescription.size()));
    m_taxDescription->setPlainText(taxDescription);
    m_bankName->setText(s.bankName.value_or(QString()));
    m_bankAccountName->setText(s.bankAccountName.value_or(QString()));
    m_bankAccountNumber->setText(s.bankAccountNumber.value_or(QString()));
    showClearButton();
}

void SettingScreen::showCurrencies()
{
    const auto& response = m_currencies.currenciesResponse();
    const bool listed = response && response->data && !response->data->empty();
    m_primary->clear();
    m_secondary->clear();
    // The secondary box always starts with the "without" entry at index 0, even with an empty
    // list; retranslate and the default selection below rely on that position.
    m_secondary->addItem(translate("without_secondary_currency"));
    if (listed) {
        for (const auto& currency : *response->data) {
            if (!currency)
                continue;
            // A currency without an id is listed with an empty-string value; save treats an empty
            // secondary choice as no secondary currency.
            const QVariant value
                = currency->id ? QVariant(QString::number(*currency->id)) : QVariant(QString());
            m_primary->addItem(currency->name.value_or(QString()), value);
            m_secondary->addItem(currency->name.value_or(QString()), value);
        }
    }
    // While nothing is listed neither choice shows a selection; the chosen values remain.
    m_primary->setCurrentIndex(
        listed && m_primaryChoice ? m_primary->findData(*m_primaryChoice) : -1);
    // With a list, the secondary box falls back to index 0, the "without" entry, when nothing was
    // chosen. findData gives -1 for an id not in the list, which leaves either box without a
    // selection.
    if (!listed)
        m_secondary->setCurrentIndex(-1);
    else
        m_secondary->setCurrentIndex(
            m_secondaryChoice ? m_secondary->findData(*m_secondaryChoice) : 0);
}

void SettingScreen::showClearButton()
{
    m_clearTime->setVisible(!m_reportAt->text().isEmpty());
}

bool SettingScreen::eventFilter(QObject* watched, QEvent* event)
{
    // Only a mouse release on the field's line edit opens the picker; returning true keeps the
    // event from the line edit.
    if (watched == m_reportAt->lineEdit() && event->type() == QEvent::MouseButtonRelease) {
        pickTime();
        return true;
    }
    return Screen::eventFilter(watched, event);
}

QCoro::Task<void> SettingScreen::pickTime()
{
    // The picker is awaited, and the screen may be deleted meanwhile; self is checked before the
    // field is touched.
    QPointer self(this);
    const FormParts::DateTimeOptions time {.pick = FormParts::DateTimeOptions::Pick::time,
        .titleKey = "send_daily_report_at",
        .firstDay = {},
        .upToToday = false,
        .now = {}};
    // The picker opens on today at the time startTime reads from the field.
    const std::optional<QDateTime> opensOn(
        QDateTime(QDate::currentDate(), startTime(m_reportAt->text())));
    QCoro::Task<std::optional<QDateTime>> picking = FormParts::pickDateTime(this, time, opensOn);
    const std::optional<QDateTime> chosen = co_await std::move(picking);
    // A cancelled picker gives no value and leaves the field as it was.
    if (!self || !chosen)
        co_return;
    m_reportAt->setText(FormParts::dateTimeText(time.pick, chosen));
}

void SettingScreen::retranslate()
{
    appBar()->setTitle(translate("settings"));
    m_save->setText(translate("save"));
    m_generalTitle->setText(translate("general_settings"));
    m_taxTitle->setText(translate("tax_settings"));
    m_bankTitle->setText(translate("bank_info"));
    m_primaryLabel->setText(translate("primary_currency"));
    m_secondaryLabel->setText(translate("secondary_currency"));
    // Index 0 is the "without" entry that showCurrencies always adds first.
    m_secondary->setItemText(0, translate("without_secondary_currency"));
    m_reportAt->setLabel(translate("send_daily_report_at"));
    m_autoPrint->setText(translate("automatically_print_receipt"));
    m_showPrintOption->setText(translate("show_print_option"));
    m_taxTypeLabel->setText(translate("tax_type"));
    // Null data gets the not-set text. A known code c gets the key "tax_" followed by c, and a
    // code only fill added shows as it is.
    for (int i = 0; i < m_taxType->count(); ++i) {
        const QVariant data = m_taxType->itemData(i);
        const QString code = data.toString();
        if (data.isNull())
            m_taxType->setItemText(i, translate("tax_type_not_set"));
        else
            m_taxType->setItemText(
                i, taxTypes().contains(code) ? translate(QStringLiteral("tax_") + code) : code);
    }
    m_taxName->setLabel(translate("tax_name"));
    m_taxRate->setLabel(translate("tax_rate"));
    m_taxDescriptionLabel->setText(translate("tax_description"));
    m_bankName->setLabel(translate("bank_name"));
    m_bankAccountName->setLabel(translate("bank_account_name"));
    m_bankAccountNumber->setLabel(translate("bank_account_number"));
}

QCoro::Task<void> SettingScreen::save()
{
    QPointer self(this);
    // When the rate does not fit, nothing is sent.
    if (!FormParts::numbersFit({m_taxRate}))
        co_return;
    const auto& response = m_currencies.currenciesResponse();
    // Without a loaded list the chosen ids cannot be matched to currencies, so saving stops with a
    // toast.
    if (!response || !response->data) {
        CommonWidget::toast(translate("currencies_not_loaded"));
        co_return;
    }
    const auto& listed = *response->data;
    const auto findListed = [&](const QString& id) -> std::shared_ptr<Currency> {
        for (const auto& currency : listed) {
            if (currency && currency->id && QString::number(*currency->id) == id)
                return currency;
        }
        return nullptr;
    };
    // When no primary currency is chosen, or its id is not in the list, a new currency from
    // Currency::makeNew is sent instead.
    std::shared_ptr<Currency> primary = m_primaryChoice ? findListed(*m_primaryChoice) : nullptr;
    if (!primary)
        primary = std::make_shared<Currency>(Currency::makeNew());
    std::shared_ptr<Currency> secondary;
    // An empty choice, from a listed currency without an id, is sent as no secondary currency. A
    // chosen id missing from the list stops the save with a toast.
    if (m_secondaryChoice && !m_secondaryChoice->isEmpty()) {
        secondary = findListed(*m_secondaryChoice);
        if (!secondary) {
            CommonWidget::toast(translate("secondary_currency_not_listed"));
            co_return;
        }
    }

    UpdateStoreSettingFormData form;
    form.primaryCurrency = primary;
    form.secondaryCurrency = secondary;
    form.store = m_context.store();
    // A switch the store has no value for is sent only once the cashier turned it on.
    const auto& current = m_context.store();
    // So is a text: the field shows none for a value the store does not have, and sends none
    // while it shows that. The tax type goes as the box shows it, none while it says not set.
    const auto keptText = [](const std::optional<QString>& stored, const QString& shown) {
        // Stored none and shown "" gives none; stored none and shown "X" gives "X"; stored "A" and
        // shown "" gives "", which clears the value.
        return stored || !shown.isEmpty() ? std::optional<QString>(shown) : std::nullopt;
    };
    StoreModel none;
    const StoreModel& stored = current ? *current : none;
    form.sendDailyReportAt = keptText(stored.sendDailyReportAt, m_reportAt->text());
    const auto switchValue = [](const std::optional<bool>& stored, QCheckBox* box) {
        // Stored none and off gives none; stored false and off gives false; on always gives true.
        return stored || box->isChecked() ? std::optional<bool>(box->isChecked()) : std::nullopt;
    };
    form.autoPrintReceipt
        = switchValue(current ? current->autoPrintReceipt : std::nullopt, m_autoPrint);
    form.showPrintOption
        = switchValue(current ? current->showPrintOption : std::nullopt, m_showPrintOption);
    const QVariant taxType = m_taxType->currentData();
    // The not-set entry has null data and is sent as none.
    form.taxType = taxType.isNull() ? std::nullopt : std::optional<QString>(taxType.toString());
    form.taxName = keptText(stored.taxName, m_taxName->text());
    form.taxRate = FormParts::numberIn(m_taxRate);
    form.taxDescription = keptText(stored.taxDescription, m_taxDescription->toPlainText());
    form.bankName = keptText(stored.bankName, m_bankName->text());
    form.bankAccountName = keptText(stored.bankAccountName, m_bankAccountName->text());
    form.bankAccountNumber = keptText(stored.bankAccountNumber, m_bankAccountNumber->text());
    // A failure is in the store's error state, shown by this screen; the inputs stay as typed.
    const ActionOutcome<bool> outcome = co_await m_stores.updateSetting(std::move(form));
    // The success toast needs the screen still alive and an outcome that is both ok and true.
    if (self && outcome.ok() && *outcome.value)
        CommonWidget::toast(translate("setting_have_been_updated"), ToastTypes::success);
}
