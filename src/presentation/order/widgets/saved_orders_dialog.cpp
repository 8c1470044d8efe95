/*
 * Lists orders in a ConfirmDialog whose confirm and cancel buttons are hidden, so activating a row
 * is the only way to choose. SavedOrderModel serves three columns and picks each cell's content by
 * the column's key, read back through the header, rather than by column index. The orders and the
 * time used for their ages are fixed at construction, so the list does not change while it is
 * open. An activated row is stored in m_chosen, emitted through orderPicked, and the dialog then
 * accepts.
 */
#include "presentation/order/widgets/saved_orders_dialog.h"

#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/i18n/app_localizations.h"
#include "core/widgets/list_parts.h"
#include "utils/helpers.h"
#include "utils/relative_time.h"

namespace {

// This order fixes the indexes the dialog's resize modes use: 0 (label) stretches, while 1
// (status) and 2 (total) fit their contents.
std::vector<RecordTableModel<Order>::Column> savedColumns()
{
    return {
        {QStringLiteral("label"), [] { return translate("name"); }, {}, true},
        {QStringLiteral("status"), [] { return translate("status"); }, {}, true},
        {QStringLiteral("total"), [] { return translate("total"); }, {}, true},
    };
}

} // namespace

SavedOrderModel::SavedOrderModel(
    std::shared_ptr<Currency> currency, bool withStatus, QDateTime now, QObject* parent)
    : RecordTableModel<Order>(savedColumns(), parent), m_currency(std::move(currency)),
      m_withStatus(withStatus), m_now(std::move(now))
{ }

// The first name present wins. A table without a name falls through, so an unnamed table with the
// title "Window" gives "Window".
QString SavedOrderModel::labelOf(const Order& order)
{
    if (order.table && order.table->name)
        return *order.table->name;
    if (order.title)
        return *order.title;
    if (order.customer && order.customer->name)
        return *order.customer->name;
    return QStringLiteral("-");
}

QVariant SavedOrderModel::data(const QModelIndex& index, int role) const
{
    // Out-of-range rows and null records give an empty QVariant instead of being dereferenced.
    if (!index.isValid() || index.row() >= rowCount() || !recordAt(index.row()))
        return {};
    const Order& order = *recordAt(index.row());
    // Dispatching on the key keeps the branches below correct if the columns are reordered.
    const QString key = headerData(index.column(), Qt::Horizontal, ColumnKeyRole).toString();
    if (role == Qt::DisplayRole && key == QLatin1String("label")) {
        // A created_at that is no date-time counts as now.
        const std::optional<QDateTime> created
            = order.createdAt ? helpers::parseDateTime(*order.createdAt) : std::nullopt;
        // When createdAt is missing or unparsable, then equals m_now, so the age shown is that of
        // an order made just now.
        const QDateTime then = created && created->isValid() ? *created : m_now;
        // The label cell holds two lines, the name and the age, which is why the view wraps words
        // and uses 58 px rows.
        return labelOf(order) + QLatin1Char('\n') + relativeTime(then, m_now);
    }
    // Without a restaurant the status column is still there, but its cells are empty.
    if (role == Qt::DisplayRole && key == QLatin1String("status"))
        return m_withStatus ? translate(order.getStatusText()) : QString();
    // A colour is given only for a restaurant and only when the order has a colour role. Otherwise
    // the request falls through to the base model.
    if (role == Qt::ForegroundRole && key == QLatin1String("status") && m_withStatus) {
        if (const std::optional<ColorRole> tone = order.statusColorRole())
            return roleColor(*tone);
    }
    if (role == Qt::DisplayRole && key == QLatin1String("total"))
        return order.getFormatedTotal(m_currency.get());
    // Status and total are right-aligned; the label keeps the base model's alignment.
    if (role == Qt::TextAlignmentRole && key != QLatin1String("label"))
        return int(Qt::AlignRight | Qt::AlignVCenter);
    return RecordTableModel<Order>::data(index, role);
}

// The title counts the orders, so 3 orders give the "saved" text followed by "(3)".
SavedOrdersDialog::SavedOrdersDialog(std::vector<std::shared_ptr<Order>> orders,
    std::shared_ptr<Currency> currency, bool restaurant, QDateTime now, QWidget* parent)
    : ConfirmDialog(new QWidget, translate("saved") + QStringLiteral("(%1)").arg(orders.size()),
        std::nullopt, parent),
      m_model(new SavedOrderModel(std::move(currency), restaurant, std::move(now), this))
{
    setObjectName(QStringLiteral("savedOrdersDialog"));
    setMinimumWidth(400);
    QWidget* content = this->content();
    auto* layout = new QVBoxLayout(content);
    layout->setContentsMargins(0, 0, 0, 0);
    cancelButton()->hide();
    confirmButton()->hide();
    auto* view = new RecordTableView(content);
    auto* body = new RecordListBody(view, content, RecordListBody::Frame::none);
    body->emptyText()->setObjectName(QStringLiteral("noSavedOrders"));
    body->emptyText()->setMinimumHeight(80);
    layout->addWidget(body);
    // An empty list shows the empty text and returns before a model is attached, so the view never
    // gets one.
    body->showEmpty(orders.empty());
    if (orders.empty())
        return;
    view->setObjectName(QStringLiteral("savedOrderRows"));
    view->setModel(m_model);
    view->setNarrow(true);
    view->horizontalHeader()->hide();
    view->verticalHeader()->setDefaultSectionSize(58);
    view->setWordWrap(true);
    view->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    view->horizontalHeader()->setSectionResizeMode(1, QHeaderView::ResizeToContents);
    view->horizontalHeader()->setSectionResizeMode(2, QHeaderView::ResizeToContents);
    m_model->setRecords(std::move(orders));
    // Height is capped at seven rows: 3 orders need 3*58+4 = 178 px, while 10 orders stop at 410
    // px and the rest scroll.
    view->setMinimumHeight(std::min(m_model->rowCount(), 7) * 58 + 4);
    connect(view, &RecordTableView::rowActivated, this, [this](int row) {
        if (row < 0 || row >= m_model->rowCount())
            return;
        // m_chosen is set before the emit, so chosen() already answers inside orderPicked
        // handlers.
        m_chosen = m_model->recordAt(row);
        emit orderPicked(m_chosen);
        accept();
    });
}
