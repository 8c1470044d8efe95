/*
 * Lets the cashier pick a customer for the sale, and shows a chosen customer's card.
 * CustomerPicker shows CustomerStore's sale customers through CustomerPickModel and reports each
 * search edit as searchEdited, leaving the search itself to whoever listens. It reloads the list
 * whenever the store says the sale customers changed. Activating a row, or chooseCreated, keeps a
 * Choice through ScreenDialog::keep and then closes the screen; the Choice's flag tells whether
 * the customer was just created. CustomerCardDialog lists one customer's details, and askRemove is
 * true only when its repurposed cancel button was pressed.
 */
#include "presentation/order/widgets/customer_picker.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/i18n/app_localizations.h"
#include "core/widgets/app_bar.h"
#include "core/widgets/plain_label.h"
#include "core/widgets/record_image.h"
#include "core/widgets/screen_dialog.h"
#include "core/widgets/svg_icons.h"
#include "presentation/customer/store/customer_store.h"
#include "presentation/order/widgets/amount_field.h"
#include "presentation/widgets/product_grid.h"

namespace {

// Avatar side in pixels; row height, icon size and the first column's width are derived from it.
constexpr int avatarSize = 50;

std::vector<RecordTableModel<Customer>::Column> pickColumns()
{
    // The avatar column has no value function; its picture comes from data() under DecorationRole.
    // The name cell is two lines: the name, then email and phone with a space between, so a
    // customer with only a phone shows the name over " " followed by the phone.
    return {
        {QStringLiteral("avatar"), [] { return translate("avatar"); }, {}, true},
        {QStringLiteral("name"), [] { return translate("name"); },
            [](const Customer& c) {
                return QVariant(c.name.value_or(QString()) + QLatin1Char('\n')
                    + c.email.value_or(QString()) + QLatin1Char(' ') + c.phone.value_or(QString()));
            },
            true},
    };
}

} // namespace

CustomerPickModel::CustomerPickModel(QObject* parent)
    : RecordTableModel<Customer>(pickColumns(), parent)
{ }

QVariant CustomerPickModel::data(const QModelIndex& index, int role) const
{
    if (index.isValid() && index.column() == 0 && role == Qt::DecorationRole
        && index.row() < rowCount() && recordAt(index.row())) {
        const Customer& customer = *recordAt(index.row());
        // A guarded pointer and a persistent index: a picture that loads later refreshes just that
        // cell, and only if the model and the row still exist.
        QPointer<const CustomerPickModel> self(this);
        const QPersistentModelIndex at(index);
        const QImage picture = productPicture(customer.avatarUpload.value_or(QString()),
            customer.avatarUrl.value_or(QString()), [self, at] {
                if (self && at.isValid())
                    emit const_cast<CustomerPickModel*>(self.data())->dataChanged(at, at);
            });
        // Expanding keeps the aspect ratio and makes both sides at least 50 px: a 100×50 image
        // stays 100×50.
        return QPixmap::fromImage(picture.scaled(
            avatarSize, avatarSize, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation));
    }
    return RecordTableModel<Customer>::data(index, role);
}

CustomerPicker::CustomerPicker(CustomerStore& customers, const QString& search, QWidget* parent)
    : Screen(parent), m_customers(customers), m_search(new QLineEdit(search, this)),
      m_create(new QToolButton(this)), m_model(new CustomerPickModel(this)),
      m_view(new RecordTableView(this))
{
    setObjectName(QStringLiteral("customerPicker"));
    showBackButton();
    m_search->setObjectName(QStringLiteral("customerSearch"));
    m_search->setClearButtonEnabled(true);
    m_search->setMinimumWidth(260);
    selectAllOnClick(m_search);
    m_create->setObjectName(QStringLiteral("createCustomer"));
    m_create->setIcon(AppIcons::icon(QStringLiteral("person_add")));
    m_create->setIconSize({24, 24});
    m_create->setAutoRaise(true);
    auto* top = new QHBoxLayout;
    top->setContentsMargins(15, 0, 15, 10);
    top->addWidget(m_search, 1);
    top->addWidget(m_create);
    body()->addLayout(top);
    m_view->setObjectName(QStringLiteral("customerRows"));
    m_view->setModel(m_model);
    m_view->setNarrow(true);
    // Rows are the avatar plus 14 px; the avatar column is fixed at the avatar plus 20 px.
    m_view->verticalHeader()->setDefaultSectionSize(avatarSize + 14);
    m_view->setIconSize({avatarSize, avatarSize});
    m_view->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Fixed);
    m_view->horizontalHeader()->resizeSection(0, avatarSize + 20);
    // Needed for the two-line name cell to show both lines.
    m_view->setWordWrap(true);
    body()->addWidget(m_view, 1);

    // textEdited fires only for user edits, so the starting search text given to the constructor
    // is not emitted.
    connect(m_search, &QLineEdit::textEdited, this,
        [this](const QString& text) { emit searchEdited(text); });
    connect(m_create, &QToolButton::clicked, this, &CustomerPicker::createRequested);
    connect(m_view, &RecordTableView::rowActivated, this, [this](int row) {
        if (row >= 0 && row < m_model->rowCount())
            choose({m_model->recordAt(row), false});
    });
    connect(
        &m_customers, &CustomerStore::saleCustomersChanged, this, &CustomerPicker::showCustomers);
    // The list is filled once now, and again on each change signal.
    showCustomers();
    retranslate();
}

void CustomerPicker::chooseCreated(std::shared_ptr<Customer> customer)
{
    // true marks a customer that was just created.
    choose({std::move(customer), true});
}

void CustomerPicker::choose(Choice choice)
{
    // The choice is kept before the screen closes, so it is there when whoever opened the screen
    // reads the result.
    ScreenDialog::keep(this, std::move(choice));
    closeScreen();
}

void CustomerPicker::showEvent(QShowEvent* event)
{
    Screen::showEvent(event);
    // Focus goes to the search field each time the screen is shown, so typing starts a search at
    // once.
    m_search->setFocus();
}

void CustomerPicker::showCustomers()
{
    const auto& response = m_customers.saleCustomers();
    std::vector<std::shared_ptr<Customer>> rows;
    // A missing response or missing data gives an empty list.
    if (response && response->data)
        rows = *response->data;
    m_model->setRecords(std::move(rows));
}

void CustomerPicker::retranslate()
{
    appBar()->setTitle(translate("customer"));
    m_search->setPlaceholderText(translate("search_customer"));
    m_create->setToolTip(translate("create_customer"));
    m_model->retranslate();
}

CustomerCardDialog::CustomerCardDialog(const Customer& customer, QWidget* parent)
    : ConfirmDialog(new QWidget, translate("customer"), translate("ok"), parent)
{
    setObjectName(QStringLiteral("customerCard"));
    setMinimumWidth(400);
    QWidget* content = this->content();
    auto* layout = new QVBoxLayout(content);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* avatar = new RecordImage(customer.avatarUpload, customer.avatarUrl, {80, 80}, content);
    layout->addWidget(avatar, 0, Qt::AlignHCenter);
    layout->addSpacing(10);
    // Each line is the translated key, a colon and the value; a missing value leaves the text
    // after the colon empty.
    const std::pair<const char*, std::optional<QString>> lines[] = {{"name", customer.name},
        {"email", customer.email}, {"phone", customer.phone}, {"address", customer.address}};
    for (const auto& [key, value] : lines) {
        QLabel* label = plainLabel(
            translate(key) + QStringLiteral(": ") + value.value_or(QString()), content);
        label->setObjectName(QStringLiteral("card_") + QString::fromLatin1(key));
        label->setWordWrap(true);
        layout->addWidget(label);
    }
    // The cancel button becomes "remove from cart"; only its click sets m_remove, so closing the
    // dialog any other way leaves it false.
    cancelButton()->setText(translate("remove_from_cart"));
    cancelButton()->setObjectName(QStringLiteral("removeCustomer"));
    cancelButton()->setProperty("variant", QStringLiteral("red"));
    confirmButton()->setProperty("variant", QStringLiteral("success"));
    connect(cancelButton(), &QPushButton::clicked, this, [this] { m_remove = true; });
}

QCoro::Task<bool> CustomerCardDialog::askRemove()
{
    QPointer<CustomerCardDialog> self(this);
    co_await ask();
    // If the dialog was destroyed while waiting, the guard fails first and m_remove is not read.
    co_return self&& m_remove;
}
