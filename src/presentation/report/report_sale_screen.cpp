/*
 * Builds the sale report screen as a scrolling page that holds the bar chart and its legend, four
 * cards of row lists, and a profit card. The ReportStore holds the report. Its change signal, and
 * the primary currency's change signal, both lead to showReport, which refills the chart and every
 * model and then resizes each list to its rows. The filter dialog edits m_filter. Its search asks
 * the store for the dates plus the chosen employee and customer ids, and its reset clears both
 * picks and asks for the dates only. The employee and customer pickers open over the dialog and
 * write the chosen record back into the filter.
 */
#include "presentation/report/report_sale_screen.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/async/detach.h"
#include "core/di/service_locator.h"
#include "core/i18n/app_localizations.h"
#include "core/time/clock.h"
#include "core/widgets/app_bar.h"
#include "core/widgets/plain_label.h"
#include "core/widgets/record_search_page.h"
#include "core/widgets/text_style.h"
#include "presentation/context/current_context.h"
#include "presentation/customer/store/customer_store.h"
#include "presentation/report/store/report_store.h"
#include "presentation/report/widgets/bar_chart_sample.h"
#include "presentation/user/store/user_store.h"
#include "utils/helpers.h"

namespace {

template <class Row>
std::vector<std::shared_ptr<Row>> saleRowsOf(
    const std::optional<std::vector<std::shared_ptr<Row>>>& list)
{
    // An absent list becomes an empty vector, so the chart and models never receive an optional.
    return list ? *list : std::vector<std::shared_ptr<Row>> {};
}

QPixmap square(const QColor& color)
{
    // A 15 by 15 solid swatch serves as the legend's colour box.
    QPixmap pixmap(15, 15);
    pixmap.fill(color);
    return pixmap;
}

QLabel* cardTitle(QWidget* parent, const char* objectName)
{
    QLabel* label = plainLabel(QString(), TextStyle::HeadlineLarge, parent);
    label->setObjectName(QString::fromLatin1(objectName));
    return label;
}

// A list that is exactly as tall as its rows: the page scrolls, not the list.
RecordTableView* fittedList(RecordModelBase* model, const char* objectName, QWidget* parent)
{
    RecordTableView* view = makeReportRowView(model, QString::fromLatin1(objectName), parent);
    view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // The height starts at zero, so an empty list takes no space until fitHeight measures its
    // rows.
    view->setFixedHeight(0);
    return view;
}

void fitHeight(RecordTableView* view)
{
    view->resizeRowsToContents();
    // Example: three rows of 40 pixels in a 1-pixel frame give 120 + 2 = 122 pixels, and the
    // scroll bars stay off.
    view->setFixedHeight(view->verticalHeader()->length() + 2 * view->frameWidth());
}

// A picker over the filter dialog: a search field above a list; a chosen row closes it.
class PickerDialog : public ConfirmDialog {
public:
    // The ConfirmDialog base is given no content widget and no confirm text; the search page is
    // placed into the body instead.
    PickerDialog(RecordModelBase* model, RecordSearchPage::Search search, const QString& title,
        const QString& hint, const QString& text, QWidget* parent)
        : ConfirmDialog(nullptr, title, std::nullopt, parent),
          m_page(new RecordSearchPage(model, std::move(search), this))
    {
        setObjectName(QStringLiteral("pickerDialog"));
        setMinimumSize(400, 480);
        m_page->results()->setItemDelegate(new ReportRowDelegate(m_page->results()));
        m_page->results()->verticalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
        m_page->queryField()->setPlaceholderText(hint);
        m_page->queryField()->setText(text);
        // A choice is made by choosing a row, and closing the page rejects, so the dialog's own
        // buttons are not needed.
        cancelButton()->hide();
        confirmButton()->hide();
        // The page goes where the content would be: between the title and the buttons.
        addToBody(m_page, 1);
        // The search takes the keys as soon as the picker opens.
        m_page->queryField()->setFocus();
        connect(m_page, &RecordSearchPage::closed, this, &QDialog::reject);
        // m_row stays -1 unless a row is chosen, so callers check chosenRow() >= 0 as well as the
        // accepted result.
        connect(m_page, &RecordSearchPage::rowChosen, this, [this](int row) {
            m_row = row;
            accept();
        });
    }
    RecordSearchPage* page() const { return m_page; }
    int chosenRow() const { return m_row; }

private:
    RecordSearchPage* m_page;
    int m_row = -1;
};

} // namespace

ReportSaleScreen::ReportSaleScreen(QWidget* parent)
    : Screen(parent), m_reports(locator.get<ReportStore>()),
      m_context(locator.get<CurrentContext>()), m_users(locator.get<UserStore>()),
      m_customers(locator.get<CustomerStore>()), m_clock(locator.get<Clock>()),
      m_filterButton(new QToolButton(this)), m_refreshButton(new QToolButton(this))
{
    setObjectName(QStringLiteral("reportSaleScreen"));
    showBackButton();
    // Both ends of the filter start at the same moment, and the constructor's last step asks for
    // that range.
    const QDateTime now = m_clock.currentDateTime();
    m_filter.startDate = now;
    m_filter.endDate = now;

    addReportBarButtons(appBar(), m_refreshButton, m_filterButton);

    // The currency is read anew each time a row is built, rather than captured once here.
    const auto currency = [this] { return m_context.primaryCurrency().get(); };
    m_userRows = new ReportRowModel<ReportByUser>(
        [currency](
            const ReportByUser& r) { return reportRows::user(r, currency(), QString(), true); },
        this);
    m_customerRows = new ReportRowModel<ReportByCustomer>(
        [currency](const ReportByCustomer& r) { return reportRows::customer(r, currency()); },
        this);
    m_paymentRows = new ReportRowModel<ReportByPaymentMethod>(
        [currency](const ReportByPaymentMethod& r) {
            ReportRowView view;
            // A payment method without a title shows as "Cash".
            view.title = r.title.value_or(QStringLiteral("Cash"));
            view.amount = helpers::getAmountWithCurrency(r.totalPayment, currency());
            return view;
        },
        this);
    m_productRows = new ReportRowModel<ReportByProduct>(
        [currency](const ReportByProduct& r) {
            ReportRowView view;
            // Only a row that carries its product shows a picture; without it, the picture fields
            // stay empty.
            view.picture = static_cast<bool>(r.product);
            if (r.product) {
                view.pictureUpload = r.product->imageUpload.value_or(QString());
                view.pictureUrl = r.product->imageUrl.value_or(QString());
            }
            view.title = r.name.value_or(QStringLiteral("-"));
            // This amount is the quantity sold, formatted as a plain number and not as money.
            view.amount = helpers::formatNumber(r.totalQuantity);
            // A row without its product has no price to show, and no bare "Price" either.
            if (r.product)
                view.lines.push_back(ReportLine {ReportSpan {translate("price") + QLatin1Char(' ')
                    + helpers::getAmountWithCurrency(r.product->price, currency())}});
            return view;
        },
        this);

    auto* page = new QWidget;
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(12);

    m_chart = new BarChartSample(page);
    m_chart->setFixedHeight(400);
    column->addWidget(m_chart);

    auto* legend = new QHBoxLayout;
    legend->addStretch(1);
    // Each entry writes its text label into the given member pointer, so that retranslate can set
    // the label's text later.
    const auto legendEntry = [&](const QColor& color, QLabel*& text, const char* name) {
        auto* box = new QLabel(page);
        box->setPixmap(square(color));
        text = new QLabel(page);
        text->setObjectName(QString::fromLatin1(name));
        legend->addWidget(box);
        legend->addWidget(text);
        legend->addSpacing(16);
    };
    legendEntry(BarChartSample::totalColor, m_legendTotal, "legendTotal");
    legendEntry(BarChartSample::unpaidColor, m_legendUnpaid, "legendUnpaid");
    legend->addStretch(1);
    column->addLayout(legend);

    // Each card pushes its list onto m_lists, which showReport and retranslate walk to refit the
    // heights. The order of the four calls below sets the order of the cards on the page.
    const auto card
        = [&](QLabel*& title, const char* titleName, RecordModelBase* model, const char* listName) {
              auto* frame = new QFrame(page);
              frame->setProperty("card", true);
              auto* inner = new QVBoxLayout(frame);
              inner->setContentsMargins(12, 12, 12, 12);
              title = cardTitle(frame, titleName);
              inner->addWidget(title);
              RecordTableView* list = fittedList(model, listName, frame);
              inner->addWidget(list);
              m_lists.push_back(list);
              column->addWidget(frame);
          };
    card(m_employeeTitle, "employeeTitle", m_userRows, "employeeRows");
    card(m_customersTitle, "customersTitle", m_customerRows, "customerRows");
    card(m_paymentTitle, "paymentTitle", m_paymentRows, "paymentRows");
    card(m_productsTitle, "productsTitle", m_productRows, "productRows");

    auto* profit = new QFrame(page);
    profit->setProperty("card", true);
    auto* profitRow = new QHBoxLayout(profit);
    profitRow->setContentsMargins(12, 12, 12, 12);
    m_profitTitle = cardTitle(profit, "profitTitle");
    m_profitValue = cardTitle(profit, "profitValue");
    profitRow->addWidget(m_profitTitle, 1);
    profitRow->addWidget(m_profitValue);
    column->addWidget(profit);
    column->addStretch(1);

    auto* scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("reportSaleScroll"));
    // A resizable widget makes the page follow the scroll area's width, while the page's height
    // grows as the lists are fitted.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(page);
    body()->addWidget(scroll, 1);

    watchErrors(m_reports.errorStore());
    watchErrors(m_users.errorStore());
    connect(
        &m_reports, &ReportStore::reportSaleResponseChanged, this, &ReportSaleScreen::showReport);
    connect(
        &m_context, &CurrentContext::primaryCurrencyChanged, this, &ReportSaleScreen::showReport);
    // m_filter is left as it is, so the next search from the filter dialog uses it again.
    connect(m_refreshButton, &QToolButton::clicked, this, [this] { m_reports.getReportSale(); });
    // detach starts the coroutine without waiting for it, so the click handler returns at once.
    connect(m_filterButton, &QToolButton::clicked, this, [this] { detach(openFilter()); });

    // showReport fills the page from whatever the store already holds, which may be nothing.
    // retranslate then sets the texts and refits the lists.
    showReport();
    restyle();
    retranslate();

    // The pickers' lists, and the report for today.
    detach(m_customers.getCustomers());
    detach(m_users.getStoreUsers());
    // The request is skipped while any of the store's reports is loading, because loading() covers
    // all of the store's actions.
    if (!m_reports.loading())
        m_reports.getReportSale(m_filter.startDate, m_filter.endDate);
}

void ReportSaleScreen::showReport()
{
    // With no response, every model is emptied, the chart gets no rows, and the profit shows 0 in
    // the primary currency.
    const auto& response = m_reports.reportSaleResponse();
    m_chart->setRows(
        response ? saleRowsOf(response->dates) : std::vector<std::shared_ptr<ReportByDate>> {},
        m_context.primaryCurrency());
    m_userRows->setRecords(
        response ? saleRowsOf(response->users) : decltype(saleRowsOf(response->users)) {});
    m_customerRows->setRecords(
        response ? saleRowsOf(response->customers) : decltype(saleRowsOf(response->customers)) {});
    m_paymentRows->setRecords(response ? saleRowsOf(response->paymentMethods)
                                       : decltype(saleRowsOf(response->paymentMethods)) {});
    m_productRows->setRecords(
        response ? saleRowsOf(response->products) : decltype(saleRowsOf(response->products)) {});
    // The number of rows can change with each answer, so every list is refitted after its records
    // are set.
    for (RecordTableView* list : m_lists)
        fitHeight(list);
    m_profitValue->setText(helpers::getAmountWithCurrency(
        response ? response->profit.value_or(0) : 0.0, m_context.primaryCurrency().get()));
}

void ReportSaleScreen::retranslate()
{
    appBar()->setTitle(translate("sale_report"));
    m_filterButton->setToolTip(translate("filter"));
    m_refreshButton->setToolTip(translate("refresh"));
    m_legendTotal->setText(translate("orders_total"));
    m_legendUnpaid->setText(translate("orders_total_unpaid"));
    m_employeeTitle->setText(translate("employee"));
    m_customersTitle->setText(translate("customers"));
    m_paymentTitle->setText(translate("payment_method"));
    m_productsTitle->setText(translate("products"));
    m_profitTitle->setText(translate("profit"));
    // The models are refreshed so that rows built with translate, such as the product price line,
    // take the new language. The lists are then refitted because the texts may change the row
    // heights.
    m_userRows->refresh();
    m_customerRows->refresh();
    m_paymentRows->refresh();
    m_productRows->refresh();
    for (RecordTableView* list : m_lists)
        fitHeight(list);
}

void ReportSaleScreen::changeEvent(QEvent* event)
{
    Screen::changeEvent(event);
    // The profit tone depends on the palette, so a theme or style change picks it again.
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange)
        restyle();
    // The back end words some of the report in the request's language: ask again.
    if (event->type() == QEvent::LanguageChange && !m_reports.loading())
        m_reports.getReportSale(m_filter.startDate, m_filter.endDate);
}

void ReportSaleScreen::restyle()
{
    // Blue like the profit lines, in the shade that reads on this theme.
    QPalette palette = m_profitValue->palette();
    // The shade is chosen from the screen's palette, while the palette that is changed starts from
    // the label's own, so the label's other roles stay as they were.
    const QColor blue = reportToneColor(ReportTone::blue, this->palette());
    palette.setColor(QPalette::WindowText, blue);
    m_profitValue->setPalette(palette);
    m_profitTitle->setPalette(palette);
}

void ReportSaleScreen::search()
{
    // Only ids go to the store; an employee or customer that was not picked leaves that filter
    // unset.
    const std::optional<qint64> userId
        = m_filter.employee ? m_filter.employee->id : std::optional<qint64> {};
    const std::optional<qint64> customerId
        = m_filter.customer ? m_filter.customer->id : std::optional<qint64> {};
    m_reports.getReportSale(m_filter.startDate, m_filter.endDate, userId, customerId);
}

QCoro::Task<void> ReportSaleScreen::openFilter()
{
    // self lets the code after the await see whether the screen was destroyed while the dialog was
    // open.
    QPointer self(this);
    ReportFilterMember member;
    // This dialog has no search field and no presets, and it shows the employee and customer
    // pickers.
    member.searchField = false;
    member.presets = false;
    member.pickers = true;
    // A QPointer lets the code after ask() see a dialog that was deleted while it was open.
    QPointer<ReportFilterDialog> dialog = new ReportFilterDialog(member, m_filter, m_clock, this);
    connect(dialog, &ReportFilterDialog::searchRequested, this, &ReportSaleScreen::search);
    connect(dialog, &ReportFilterDialog::resetRequested, this, [this] {
        m_filter.employee.reset();
        m_filter.customer.reset();
        m_employeeSearch.clear();
        m_customerSearch.clear();
        // After a reset, the store is asked for the dates alone, with no user or customer.
        m_reports.getReportSale(m_filter.startDate, m_filter.endDate);
    });
    connect(dialog, &ReportFilterDialog::employeePickRequested, this,
        [this, dialog] { detach(pickEmployee(dialog)); });
    connect(dialog, &ReportFilterDialog::customerPickRequested, this,
        [this, dialog] { detach(pickCustomer(dialog)); });
    // Once ask() returns, the dialog is deleted later if it still exists.
    co_await dialog->ask();
    if (dialog)
        dialog->deleteLater();
    if (!self)
        co_return;
}

QCoro::Task<void> ReportSaleScreen::pickEmployee(QPointer<ReportFilterDialog> dialog)
{
    QPointer self(this);
    // The model has no parent until the picker exists; it is then parented to the picker and goes
    // away with it.
    auto* model = new ReportRowModel<User>([](const User& u) {
        ReportRowView view;
        view.title = u.name.value_or(QString());
        view.lines.push_back(ReportLine {ReportSpan {u.getEmailPhone()}});
        return view;
    });
    // An empty text shows all store users, and any other text shows users->search(text). A missing
    // response or missing data gives an empty list.
    const auto show = [this, model](const QString& text) {
        const auto& users = m_users.storeUsersResponse();
        std::vector<std::shared_ptr<User>> rows;
        if (users && users->data)
            rows = text.isEmpty() ? *users->data : users->search(text);
        model->setRecords(std::move(rows));
    };
    // Starting from the last text means that reopening the picker keeps the previous search.
    show(m_employeeSearch);
    // The employee search is local: it stores the text and refilters the users already loaded,
    // without sending a request.
    RecordSearchPage::Search search = [this, show](QString text) -> QCoro::Task<void> {
        m_employeeSearch = text;
        show(text);
        co_return;
    };
    QPointer<PickerDialog> picker = new PickerDialog(model, std::move(search),
        translate("employee"), translate("search_user"), m_employeeSearch,
        dialog ? static_cast<QWidget*>(dialog.data()) : this);
    model->setParent(picker);
    // The picker is the connection's context, so the connection ends with the picker. Each reload
    // of the users reapplies the current text.
    connect(&m_users, &UserStore::storeUsersResponseChanged, picker,
        [this, show] { show(m_employeeSearch); });
    const bool chosen = co_await picker->ask();
    // If the screen or the picker is gone, the method returns without touching the filter or the
    // model.
    if (!self || !picker)
        co_return;
    if (chosen && picker->chosenRow() >= 0) {
        // The chosen row indexes the model as currently filtered, so it is read before the picker
        // and its model are deleted.
        m_filter.employee = model->recordAt(picker->chosenRow());
        if (dialog)
            dialog->refresh();
    }
    // Deleting the picker also deletes the model parented to it.
    picker->deleteLater();
}

QCoro::Task<void> ReportSaleScreen::pickCustomer(QPointer<ReportFilterDialog> dialog)
{
    QPointer self(this);
    auto* model = new ReportRowModel<Customer>([](const Customer& c) {
        ReportRowView view;
        view.picture = true;
        view.pictureUpload = c.avatarUpload.value_or(QString());
        view.pictureUrl = c.avatarUrl.value_or(QString());
        view.title = c.name.value_or(QString());
        view.lines.push_back(ReportLine {ReportSpan {c.getEmailPhone()}});
        return view;
    });
    // Unlike the employee picker, this shows the whole response and does no local filtering; the
    // text is applied by the CustomerStore request.
    const auto show = [this, model] {
        const auto& customers = m_customers.customersResponse();
        model->setRecords(customers && customers->data ? *customers->data
                                                       : std::vector<std::shared_ptr<Customer>> {});
    };
    show();
    RecordSearchPage::Search search = [this](QString text) -> QCoro::Task<void> {
        m_customerSearch = text;
        // The search asks for page 1 of customers that match the text. The answer reaches the list
        // through customersResponseChanged.
        QCoro::Task<void> loading = m_customers.getCustomers(std::optional<qint64>(1), text);
        co_await std::move(loading);
    };
    QPointer<PickerDialog> picker = new PickerDialog(model, std::move(search),
        translate("customer"), translate("search_customer"), m_customerSearch,
        dialog ? static_cast<QWidget*>(dialog.data()) : this);
    model->setParent(picker);
    // Each new customers response refills the model while the picker is alive.
    connect(&m_customers, &CustomerStore::customersResponseChanged, picker, show);
    const bool chosen = co_await picker->ask();
    if (!self || !picker)
        co_return;
    if (chosen && picker->chosenRow() >= 0) {
        // The same index rule as the employee picker applies: the row is read from the model
        // before deletion.
        m_filter.customer = model->recordAt(picker->chosenRow());
        if (dialog)
            dialog->refresh();
    }
    picker->deleteLater();
}
