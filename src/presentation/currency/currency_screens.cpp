/*
 * The list screen fills a record table from CurrencyStore's response and redraws it on every
 * response or loading change. A row or the add button places a currency in the store and navigates
 * to the form route. The form reads that currency when built and writes symbol and position into
 * it live for the preview. On save it copies the fields in and runs update or insert through the
 * Writes helper, whose callback closes the screen. Rates go through currencyRateText so the field
 * reads back what it shows.
 */
#include "presentation/currency/currency_screens.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/async/detach.h"
#include "core/di/service_locator.h"
#include "core/i18n/app_localizations.h"
#include "core/widgets/app_bar.h"
#include "core/widgets/form_parts.h"
#include "core/widgets/list_parts.h"
#include "core/widgets/plain_label.h"
#include "core/widgets/routes.h"
#include "core/widgets/svg_icons.h"
#include "core/widgets/text_field_widget.h"
#include "domain/entities/store.h"
#include "presentation/context/current_context.h"
#include "presentation/currency/store/currency_store.h"
#include "utils/helpers.h"

namespace {

// Passed to scrollingColumn as the width of the form's column.
constexpr int currencyFormWidth = 500;

} // namespace

QString currencyRateText(const std::optional<double>& rate)
{
    // No rate gives empty text: the list then shows "-" and the form an empty field.
    if (!rate)
        return {};
    // Never in exponent form, so the form reads back what it shows.
    QString text = FormParts::numberText(rate);
    // ".0" is added only when there is no dot: "4100" becomes "4100.0", while "4100.5" stays as it
    // is.
    if (!text.isEmpty() && !text.contains(u'.'))
        text += QStringLiteral(".0");
    return text;
}

CurrencyListScreen::CurrencyListScreen(QWidget* parent)
    : Screen(parent), m_store(locator.get<CurrencyStore>()),
      m_model(new RecordTableModel<Currency>(
          {
              {QStringLiteral("name"), [] { return translate("currency_name"); },
                  [](const Currency& c) { return QVariant(c.name.value_or(QString())); }, true,
                  [](const Currency&) {
                      // Every row's name column carries the money icon.
                      return QVariant(AppIcons::icon(QStringLiteral("money")));
                  }},
              {QStringLiteral("rate"), [] { return translate("currency_rate"); },
                  [](const Currency& c) {
                      // The rate cell holds the translated label as well, for example "<label>:
                      // 4100.0" or "<label>: -".
                      const QString rate = currencyRateText(c.rate);
                      return QVariant(translate("currency_rate") + QStringLiteral(": ")
                          + (rate.isEmpty() ? QStringLiteral("-") : rate));
                  },
                  true},
          },
          this)),
      m_list(new RecordTableView(this)), m_body(new RecordListBody(m_list, this))
{
    setObjectName(QStringLiteral("currencyListScreen"));
    showBackButton();
    m_list->setObjectName(QStringLiteral("currencyList"));
    m_list->setModel(m_model);
    m_list->setNarrow(true);
    m_list->setIconSize({22, 22});
    body()->addWidget(m_body);

    QToolButton* add = addFloatingButton(QStringLiteral("addCurrency"));
    AppIcons::setButtonIcon(add, QStringLiteral("add"));
    // Currency::makeNew has no id, so the form treats it as a creation.
    connect(add, &QToolButton::clicked, this,
        [this] { open(std::make_shared<Currency>(Currency::makeNew())); });
    // The form edits a copy: the row, and the amounts shown with it, change only when the back
    // end has stored the edit.
    connect(m_list, &RecordTableView::rowActivated, this, [this](int row) {
        // Nothing opens when recordAt gives no record for the row.
        if (const std::shared_ptr<Currency> listed = m_model->recordAt(row))
            open(std::make_shared<Currency>(*listed));
    });

    watchErrors(m_store.errorStore());
    connect(&m_store, &CurrencyStore::currenciesResponseChanged, this,
        &CurrencyListScreen::showCurrencies);
    connect(&m_store, &CurrencyStore::loadingChanged, this, &CurrencyListScreen::showCurrencies);
    // A fetch already running is not restarted; its answer still arrives through
    // currenciesResponseChanged.
    if (!m_store.loading())
        m_store.getCurrencies();
    // Called at once so that a list already held by the store appears before any new answer.
    showCurrencies();
    retranslate();
}

void CurrencyListScreen::showCurrencies()
{
    const auto& response = m_store.currenciesResponse();
    // A missing response, or one without data, shows an empty table.
    m_model->setRecords(
        response && response->data ? *response->data : std::vector<std::shared_ptr<Currency>> {});
    // The empty placeholder waits until loading ends, so a first load does not show "empty" before
    // its answer.
    m_body->showEmpty(m_model->rowCount() == 0 && !m_store.loading());
    retranslate();
}

void CurrencyListScreen::open(std::shared_ptr<Currency> currency)
{
    m_store.setCurrency(std::move(currency));
    // The form reads the store's currency in its constructor, so setCurrency must come before
    // navigate.
    navigate(Routes::currencyCu);
}

void CurrencyListScreen::retranslate()
{
    // The title carries the row count, which is why showCurrencies calls retranslate after every
    // setRecords.
    appBar()->setTitle(ListParts::countTitle(translate("currency_list"), m_model->rowCount()));
    m_body->retranslate();
    m_model->retranslate();
}

CurrencyCUScreen::CurrencyCUScreen(QWidget* parent)
    : Screen(parent), m_store(locator.get<CurrencyStore>()),
      m_context(locator.get<CurrentContext>()),
      m_name(FormParts::textField("currencyNameField", "edit", this)),
      m_code(FormParts::textField("currencyCodeField", "list", this, 3)),
      m_symbol(FormParts::textField("currencySymbolField", "qr_code", this, 1)),
      m_rate(FormParts::textField("currencyRateField", "money", this)),
      m_positionLabel(new QLabel(this)), m_position(new QComboBox(this)),
      m_preview(plainLabel(QString(), this)), m_delete(FormParts::deleteButton(this)),
      m_save(FormParts::saveButton(this)), m_writes(this, [this] { closeScreen(); })
{
    setObjectName(QStringLiteral("currencyCUScreen"));
    showBackButton();
    appBar()->addAction(m_save);
    m_writes.disableWhileBusy(m_save);
    FormParts::numberField(m_rate);
    m_position->setObjectName(QStringLiteral("positionChoice"));
    FormParts::keepWheelForPage(m_position);
    // The item data "before" and "after" are what goes into the record. retranslate sets their
    // texts by index 0 and 1, so this order must stay.
    m_position->addItem(QString(), QStringLiteral("before"));
    m_position->addItem(QString(), QStringLiteral("after"));
    m_preview->setObjectName(QStringLiteral("preview"));

    QVBoxLayout* column = FormParts::scrollingColumn(body(), currencyFormWidth);
    column->addWidget(m_name);
    column->addWidget(m_code);
    column->addWidget(m_symbol);
    column->addWidget(m_rate);
    column->addWidget(m_positionLabel);
    column->addWidget(m_position);
    column->addWidget(m_preview);
    column->addSpacing(24);
    column->addWidget(m_delete, 0, Qt::AlignLeft);
    column->addStretch(1);

    const std::shared_ptr<Currency>& currency = m_store.currency();
    // Only a currency with an id fills the fields; a new one starts blank.
    if (isUpdate()) {
        m_name->setText(currency->name.value_or(QString()));
        m_code->setText(currency->code.value_or(QString()));
        m_symbol->setText(currency->symbol.value_or(QString()));
        m_rate->setText(currencyRateText(currency->rate));
    }
    // findData gives -1 for an absent or unknown position, and index -1 leaves the combo box with
    // nothing selected.
    const int position
        = currency ? m_position->findData(currency->position.value_or(QString())) : -1;
    m_position->setCurrentIndex(position);
    // Deleting needs both an existing currency and the "delete_currency" permission in the current
    // store.
    m_delete->setVisible(isUpdate() && m_context.can(QStringLiteral("delete_currency")));

    // The symbol and its place reach the record at once, so the preview follows them.
    connect(m_symbol, &TextFieldWidget::textChanged, this, [this](const QString& symbol) {
        // This edits the store's record directly. For an existing currency that record is the copy
        // made when the row was opened, so the list row stays unchanged.
        if (const std::shared_ptr<Currency>& edited = m_store.currency())
            edited->symbol = symbol;
        showPreview();
    });
    connect(m_position, &QComboBox::activated, this, [this](int index) {
        // activated fires only on a user's choice, not on the setCurrentIndex above, so opening
        // the form never rewrites the position.
        m_store.setCurrencyPosition(m_position->itemData(index).toString());
        showPreview();
    });
    // detach starts the coroutine without the click handler waiting for it.
    connect(m_save, &QPushButton::clicked, this, [this] { detach(save()); });
    connect(m_delete, &QPushButton::clicked, this, [this] { detach(handleDeleteCurrency()); });
    watchErrors(m_store.errorStore());
    showPreview();
    retranslate();
}

bool CurrencyCUScreen::isUpdate() const
{
    const std::shared_ptr<Currency>& currency = m_store.currency();
    // The id alone decides between editing and creating here and in save.
    return currency && currency->id.has_value();
}

void CurrencyCUScreen::showPreview()
{
    const std::shared_ptr<Currency>& currency = m_store.currency();
    // With no record, the preview formats against a fresh Currency::makeNew.
    const Currency shown = currency ? *currency : Currency::makeNew();
    m_preview->setVisible(!m_symbol->text().isEmpty());
    // The sample amount is 100.0, shown with the record's symbol on its chosen side; the preview
    // is hidden while the symbol field is empty.
    m_preview->setText(translate("example") + QStringLiteral(": ")
        + helpers::getAmountWithCurrency(100.0, &shown));
}

QCoro::Task<void> CurrencyCUScreen::save()
{
    // A rate that does not fit stops the save before anything is written into the record.
    if (!FormParts::numbersFit({m_rate}))
        co_return;
    // writeCurrency runs inside the lambda, when Writes calls it. After it, the store's currency
    // is never null, so the id test below is sound.
    QCoro::Task<std::optional<ActionOutcome<Currency>>> saving = m_writes.save([this] {
        writeCurrency();
        return m_store.currency()->id ? m_store.update() : m_store.insert();
    });
    co_await std::move(saving);
}

void CurrencyCUScreen::writeCurrency()
{
    // A form opened without a currency gets a new one here.
    if (!m_store.currency())
        m_store.setCurrency(std::make_shared<Currency>(Currency::makeNew()));
    Currency& currency = *m_store.currency();
    currency.name = m_name->text();
    currency.code = m_code->text();
    currency.symbol = m_symbol->text();
    currency.rate = FormParts::numberIn(m_rate);
}

QCoro::Task<void> CurrencyCUScreen::handleDeleteCurrency()
{
    QCoro::Task<std::optional<ActionOutcome<bool>>> removing
        = m_writes.remove("currency_item", [this] { return m_store.remove(); });
    co_await std::move(removing);
}

void CurrencyCUScreen::retranslate()
{
    // The title follows isUpdate at the moment of translation.
    appBar()->setTitle(translate(isUpdate() ? "edit_currency" : "create_currency"));
    m_name->setLabel(translate("currency_name"));
    m_code->setLabel(translate("currency_code"));
    m_symbol->setLabel(translate("currency_symbol"));
    m_rate->setLabel(translate("currency_rate"));
    m_positionLabel->setText(translate("symbol_position"));
    m_position->setItemText(0, translate("before"));
    m_position->setItemText(1, translate("after"));
    m_delete->setText(translate("delete_item"));
    m_save->setText(translate("save"));
    // The preview text contains a translated word, so it is rebuilt on every language change.
    showPreview();
}
