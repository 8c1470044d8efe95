/*
 * Lists ProductStore's products one page at a time in a table that has a wide desktop layout and a
 * taller narrow layout. ProductTableModel turns each Product into cells through a column table and
 * adds narrow-only labels, colours for products not yet synced and for low stock, and pictures
 * that load later. ProductListScreen reloads the rows whenever the store's response, loading state
 * or the primary currency changes, asks for the next page when the body wants more, and opens the
 * detail or create screen after setting ProductStore's product and action type. Search text and
 * the low-quantity choice go into the store's query through a filter dialog. Closing the screen
 * clears that query and the response.
 */
#include "presentation/product/product_list_screen.h"

#include <QDateTime>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QStyle>
#include <QToolButton>
#include <QUuid>
#include <QVBoxLayout>

#include "constants/app_theme.h"
#include "core/async/detach.h"
#include "core/di/service_locator.h"
#include "core/i18n/app_localizations.h"
#include "core/widgets/app_bar.h"
#include "core/widgets/confirm_dialog.h"
#include "core/widgets/list_parts.h"
#include "core/widgets/routes.h"
#include "core/widgets/svg_icons.h"
#include "domain/entities/currency.h"
#include "domain/entities/store.h"
#include "domain/entities/user.h"
#include "presentation/context/current_context.h"
#include "presentation/product/store/product_store.h"
#include "presentation/widgets/product_grid.h"
#include "utils/helpers.h"
#include "utils/widgets/responsive.h"

namespace {

using ProductColumn = RecordTableModel<Product>::Column;

// The narrow list's entries are taller, with a larger picture.
int productListPictureSide(bool narrow)
{
    // The picture side in pixels; resizeEvent also sets the picture column to this plus 30, which
    // gives 80 wide and 130 narrow.
    return narrow ? 100 : 50;
}

int productListRowHeight(bool narrow)
{
    return narrow ? 130 : 64;
}

QVariant textOrDash(const std::optional<QString>& value)
{
    // Missing and empty texts both show as "-".
    return value && !value->isEmpty() ? *value : QStringLiteral("-");
}

std::vector<ProductColumn> productColumns(const CurrentContext& context)
{
    // Each column gives its key, a header text function, a cell value function (left empty where
    // data() fills the cell) and a flag. The columns n_o, image, status, unsync and detail have no
    // value function because data() or the row action draws them.
    return {
        {QStringLiteral("n_o"), [] { return translate("n_o"); }, {}, false},
        {QStringLiteral("image"), [] { return translate("image"); }, {}, true},
        {QStringLiteral("name"), [] { return translate("product_name"); },
            [](const Product& p) { return textOrDash(p.name); }, true},
        {QStringLiteral("price"), [] { return translate("product_price"); },
            [&context](const Product& p) {
                return QVariant(
                    helpers::getPriceWithCurrency(p.price, context.primaryCurrency().get()));
            },
            true},
        {QStringLiteral("barcode"),
            [&context] { return translate(context.isRestaurant() ? "code" : "product_barcode"); },
            [](const Product& p) { return textOrDash(p.barcode); }, false},
        {QStringLiteral("quantity"), [] { return translate("quantity"); },
            [](const Product& p) { return QVariant(p.getFormatedQuantity()); }, true},
        {QStringLiteral("status"), [] { return translate("status"); }, {}, true},
        {QStringLiteral("created_at"), [] { return translate("date"); },
            [](const Product& p) { return QVariant(p.formattedCreatedAt()); }, true},
        {QStringLiteral("unsync"), [] { return QString(); }, {}, true},
        {QStringLiteral("detail"), [] { return translate("actions"); }, {}, false},
    };
}

// The picture this program wrote, else the one at the back end's address (loaded once per
// run; onLoaded runs when it arrives), else the placeholder; a square of the given side.
QPixmap pictureOf(const Product& product, int side, const std::function<void()>& onLoaded)
{
    const QImage picture = productPicture(
        product.imageUpload.value_or(QString()), product.imageUrl.value_or(QString()), onLoaded);
    // Scales until the square is covered, then cuts out the centre. For example, a 200×100 picture
    // with side 50 becomes 100×50, and the copy starts at x 25, y 0.
    const QImage cover
        = picture.scaled(side, side, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
    return QPixmap::fromImage(
        cover.copy((cover.width() - side) / 2, (cover.height() - side) / 2, side, side));
}

bool lowOnStock(const Product& product)
{
    // Only products with a notify quantity can be low. A missing quantity counts as 0, so notify 5
    // with no quantity is low, and a quantity of exactly 5 is low too.
    return product.notifyQuantity && product.quantity.value_or(0.0) <= *product.notifyQuantity;
}

QToolButton* appBarButton(const char* name, const char* icon, QWidget* parent)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setIcon(AppIcons::icon(QString::fromLatin1(icon)));
    button->setAutoRaise(true);
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

} // namespace

ProductTableModel::ProductTableModel(const CurrentContext& context, QObject* parent)
    : RecordTableModel<Product>(productColumns(context), parent)
{ }

void ProductTableModel::setNarrow(bool narrow)
{
    // Nothing changes when the layout stays the same. Otherwise every cell is announced as
    // changed, because the narrow texts, colours and picture size depend on the flag.
    if (narrow == m_narrow)
        return;
    m_narrow = narrow;
    if (rowCount() > 0)
        emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
}

QVariant ProductTableModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const QString key = headerData(index.column(), Qt::Horizontal, ColumnKeyRole).toString();
    const std::shared_ptr<Product>& product = recordAt(index.row());
    if (!product)
        return RecordTableModel<Product>::data(index, role);
    const bool unsynced = product->shouldSync();
    // The unsynced background comes before every other role check, so it applies to every cell of
    // the row whatever its column.
    if (role == Qt::BackgroundRole && unsynced)
        return roleColor(m_narrow ? ColorRole::unsentBackground : ColorRole::unsentTint);
    const bool lowQuantityLine
        = m_narrow && key == QLatin1String("quantity") && lowOnStock(*product);
    // The low-stock colour is checked before the unsynced text colour, so in the narrow list a low
    // quantity stays in the danger colour even on an unsynced row.
    if (role == Qt::ForegroundRole && lowQuantityLine)
        return roleColor(ColorRole::dangerText);
    if (role == Qt::ForegroundRole && unsynced && m_narrow)
        return roleColor(ColorRole::onUnsent);
    if (key == QLatin1String("n_o") && role == Qt::DisplayRole)
        return index.row() + 1;
    if ((key == QLatin1String("n_o") || key == QLatin1String("status"))
        && role == Qt::TextAlignmentRole)
        return int(Qt::AlignCenter);
    if (key == QLatin1String("image") && role == Qt::DecorationRole) {
        // The callback may run after this row or the whole model is gone, so it holds a guarded
        // model pointer and a persistent index and repaints only that one cell. The const_cast is
        // needed because data() is const.
        QPointer<const ProductTableModel> self(this);
        const QPersistentModelIndex at(index);
        return pictureOf(*product, productListPictureSide(m_narrow), [self, at] {
            if (self && at.isValid())
                emit const_cast<ProductTableModel*>(self.data())->dataChanged(at, at);
        });
    }
    if (key == QLatin1String("status") && role == Qt::DecorationRole) {
        // Only status 1 counts as active; any other value shows the close icon and "inactive".
        const bool active = product->status == 1;
        return AppIcons::pixmap(active ? QStringLiteral("check") : QStringLiteral("close"),
            roleColor(active ? ColorRole::statusOn : ColorRole::statusOff), 22);
    }
    if (key == QLatin1String("status") && role == Qt::AccessibleTextRole)
        return translate(product->status == 1 ? "active" : "inactive");
    if (key == QLatin1String("quantity") && role == Qt::DisplayRole && m_narrow) {
        // The narrow list has no quantity line for an ingredient-based product.
        if (product->type == 2)
            return QString();
        return translate("qty") + QStringLiteral(": ") + product->getFormatedQuantity();
    }
    if (key == QLatin1String("price") && role == Qt::DisplayRole && m_narrow)
        return translate("price") + QStringLiteral(": ")
            + RecordTableModel<Product>::data(index, role).toString();
    if (key == QLatin1String("created_at") && role == Qt::DisplayRole && m_narrow)
        return translate("date") + QStringLiteral(": ") + product->formattedCreatedAt();
    if (key == QLatin1String("unsync") && role == Qt::DisplayRole)
        return unsynced && m_narrow ? translate("unsync") : QString();
    if (key == QLatin1String("unsync") && role == Qt::TextAlignmentRole)
        return int(Qt::AlignRight | Qt::AlignVCenter);
    return RecordTableModel<Product>::data(index, role);
}

ProductListScreen::ProductListScreen(QWidget* parent)
    : Screen(parent), m_store(locator.get<ProductStore>()),
      m_context(locator.get<CurrentContext>()), m_model(new ProductTableModel(m_context, this)),
      m_view(new RecordTableView(this)), m_body(new PagedListBody(m_view, "accent", this)),
      m_sync(appBarButton("syncButton", "sync_problem", this)),
      m_search(appBarButton("searchButton", "search", this)),
      m_refresh(appBarButton("refreshButton", "refresh", this))
{
    setObjectName(QStringLiteral("productListScreen"));
    showBackButton();
    appBar()->addAction(m_refresh);
    appBar()->addAction(m_sync);
    appBar()->addAction(m_search);

    m_view->setObjectName(QStringLiteral("productTable"));
    m_view->setModel(m_model);
    m_view->setIconSize(QSize(productListPictureSide(false), productListPictureSide(false)));
    m_view->verticalHeader()->setDefaultSectionSize(productListRowHeight(false));
    m_detail = m_view->addRowAction(QStringLiteral("detail"),
        AppIcons::icon(QStringLiteral("visibility"), roleColor(ColorRole::viewAction)), QString());
    // The first two columns, the row number and the picture, have fixed widths; resizeEvent later
    // changes the picture width with the layout.
    m_view->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Fixed);
    m_view->setColumnWidth(0, 50);
    m_view->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Fixed);
    m_view->setColumnWidth(1, 80);
    m_view->setColumnWidth(m_model->columnOf(QStringLiteral("detail")), 110);
    // The "unsync" mark and the status icon take only their room, so the narrow list's date
    // keeps its width.
    m_view->horizontalHeader()->setSectionResizeMode(
        m_model->columnOf(QStringLiteral("unsync")), QHeaderView::ResizeToContents);
    m_view->fitColumn(QStringLiteral("status"));
    body()->addWidget(m_body, 1);

    // The floating add button exists only with the create right, which is why m_add is checked
    // before use.
    if (m_context.can(QStringLiteral("create_product"))) {
        m_add = addFloatingButton(QStringLiteral("addProductButton"));
        AppIcons::setButtonIcon(m_add, QStringLiteral("add"));
        connect(m_add, &QToolButton::clicked, this, &ProductListScreen::addProduct);
    }

    watchErrors(m_store.errorStore());
    connect(&m_store, &ProductStore::productsResponseChanged, this, &ProductListScreen::showRows);
    connect(&m_store, &ProductStore::loadingChanged, this, &ProductListScreen::showRows);
    connect(
        &m_context, &CurrentContext::primaryCurrencyChanged, this, &ProductListScreen::showRows);
    connect(m_sync, &QToolButton::clicked, this, [this] { detach(m_store.syncProducts()); });
    // Page 1 again with the current query.
    connect(m_refresh, &QToolButton::clicked, this, [this] { detach(m_store.getProducts(1)); });
    connect(m_search, &QToolButton::clicked, this, [this] { detach(showFilter()); });
    connect(m_body, &PagedListBody::nextPageWanted, this, &ProductListScreen::loadMore);
    connect(m_detail, &RowActionDelegate::triggered, this,
        [this](int row) { openDetail(m_model->recordAt(row)); });
    connect(m_view, &RecordTableView::rowActivated, this, [this](int row) {
        // In the narrow list a tap loads the product before it opens; in the wide list the row's
        // copy opens directly.
        if (m_view->narrow())
            detach(openFromNarrowList(m_model->recordAt(row)));
        else
            openDetail(m_model->recordAt(row));
    });

    showRows();
    retranslate();
    // A load already running brings its own response, so no second request for page 1 is made.
    if (!m_store.loading())
        detach(m_store.getProducts(1));
}

ProductListScreen::~ProductListScreen()
{
    // Resets the query and drops the loaded rows, so the next list screen starts from page 1 with
    // no search or low-quantity choice.
    m_store.setGetProductsParams(GetProductsParams {});
    m_store.setProductsResponse(std::nullopt);
}

void ProductListScreen::showRows()
{
    const auto& response = m_store.productsResponse();
    std::vector<std::shared_ptr<Product>> rows;
    if (response && response->data)
        rows = *response->data;
    // More pages are offered only while the response has a next link.
    m_body->show(m_model, std::move(rows), m_store.loading(),
        response && response->links && response->links->next);
    // Called after every row change so the title's shown and total counts stay current.
    retranslate();
}

void ProductListScreen::loadMore()
{
    const auto& response = m_store.productsResponse();
    if (!response || !response->links || !response->links->next)
        return;
    // The next page is the current one plus 1; for example, current page 2 asks for page 3.
    // Without meta the current page counts as 0, which asks for page 1.
    const qint64 current = response->meta ? response->meta->currentPage.value_or(0) : 0;
    detach(m_store.getProducts(current + 1));
}

void ProductListScreen::addProduct()
{
    auto product = std::make_shared<Product>();
    // A new product starts active, as type 1, stamped with the current time and a uuid without
    // braces, and is linked to the current store and user when they exist.
    product->status = 1;
    product->type = 1;
    product->createdAt = helpers::getStandardFormattedDateTime(QDateTime::currentDateTime());
    product->uuid = QUuid::createUuid().toString(QUuid::WithoutBraces);
    if (const auto& store = m_context.store())
        product->storeId = store->id;
    if (const auto& me = m_context.user())
        product->userId = me->id;
    m_store.setProduct(std::move(product));
    // The "create" action type is what the form and the recipe screen read to choose their titles.
    m_store.setProductActionType(QStringLiteral("create"));
    navigate(Routes::productCu);
}

void ProductListScreen::openDetail(const std::shared_ptr<Product>& product)
{
    if (!product)
        return;
    m_store.setProduct(product);
    m_store.setProductActionType(QStringLiteral("update"));
    navigate(Routes::productDetail);
}

QCoro::Task<void> ProductListScreen::openFromNarrowList(std::shared_ptr<Product> product)
{
    // Without the update right a tap in the narrow list does nothing.
    if (!product || !m_context.can(QStringLiteral("update_product")))
        co_return;
    QPointer self(this);
    // The product is set before the request, so the store holds the tapped row even when the
    // request fails and the list stays.
    m_store.setProduct(product);
    // The detail opens with the back end's copy; a failure is shown and the list stays.
    try {
        const std::optional<qint64> id = product->id;
        Product fresh = co_await m_store.getProduct(id);
        // The returned copy is not used here.
        Q_UNUSED(fresh);
    } catch (...) {
        co_return;
    }
    if (!self)
        co_return;
    m_store.setProductActionType(QStringLiteral("update"));
    navigate(Routes::productDetail);
}

QCoro::Task<void> ProductListScreen::showFilter()
{
    // The flag keeps a second filter dialog from opening while one is shown; it is cleared after
    // the dialog closes if the screen still exists.
    if (m_filterOpen)
        co_return;
    QPointer self(this);
    auto* content = new QWidget;
    content->setMinimumWidth(360);
    auto* layout = new QVBoxLayout(content);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* query = new QLineEdit(content);
    query->setObjectName(QStringLiteral("filterSearch"));
    query->setMinimumHeight(40);
    query->setPlaceholderText(translate("search") + QStringLiteral("..."));
    // The search text and the low-quantity choice belong to the screen, so they show again the
    // next time the dialog opens.
    query->setText(m_searchText);
    layout->addWidget(query);
    auto* choices = new QHBoxLayout;
    auto* all = new QPushButton(translate("all_products"), content);
    all->setObjectName(QStringLiteral("allProducts"));
    auto* low = new QPushButton(translate("low_quantity_products"), content);
    low->setObjectName(QStringLiteral("lowQuantityProducts"));
    choices->addWidget(all, 1);
    choices->addWidget(low, 1);
    layout->addLayout(choices);
    auto* divider = new QFrame(content);
    divider->setFrameShape(QFrame::HLine);
    layout->addWidget(divider);
    auto* reset = new QPushButton(translate("reset_filter"), content);
    reset->setObjectName(QStringLiteral("resetFilter"));
    reset->setProperty("variant", QStringLiteral("text"));
    layout->addWidget(reset, 0, Qt::AlignLeft);

    all->setProperty("chip", true);
    low->setProperty("chip", true);
    auto showChoice = [this, all, low] {
        all->setProperty("selected", !m_lowQuantity);
        low->setProperty("selected", m_lowQuantity);
        for (QPushButton* button : {all, low}) {
            // Repolishing makes the style sheet apply the changed "selected" property, which it
            // would otherwise ignore until the next polish.
            button->style()->unpolish(button);
            button->style()->polish(button);
        }
    };
    showChoice();
    // The choices change the query in place; the next load of any kind applies them.
    connect(all, &QPushButton::clicked, content, [this, showChoice] {
        m_store.getProductsParams().lowQuantity.reset();
        m_lowQuantity = false;
        showChoice();
    });
    connect(low, &QPushButton::clicked, content, [this, showChoice] {
        m_store.getProductsParams().lowQuantity = true;
        m_lowQuantity = true;
        showChoice();
    });
    // Only typing by the user updates the stored text; the clear() in the reset handler updates it
    // separately.
    connect(query, &QLineEdit::textEdited, content,
        [this](const QString& text) { m_searchText = text; });
    // Reset clears the field, both choices and both query entries, then reloads page 1 right away.
    connect(reset, &QPushButton::clicked, content, [this, query, showChoice] {
        query->clear();
        m_searchText.clear();
        m_lowQuantity = false;
        showChoice();
        GetProductsParams& params = m_store.getProductsParams();
        params.lowQuantity.reset();
        params.search.reset();
        detach(m_store.getProducts(1));
    });

    QPointer<ConfirmDialog> dialog
        = new ConfirmDialog(content, translate("search"), translate("search"), this);
    dialog->setObjectName(QStringLiteral("productFilterDialog"));
    dialog->setClosesOnClickOutside(true);
    dialog->cancelButton()->setText(translate("close"));
    // "search" loads and leaves the dialog open for another query.
    dialog->setConfirmHandler([this]() -> QCoro::Task<bool> {
        // The search is passed explicitly; the low-quantity choice is already in the store's
        // query.
        std::optional<QString> search = m_searchText;
        QCoro::Task<void> load = m_store.getProducts(1, std::move(search));
        co_await std::move(load);
        co_return false;
    });
    query->setFocus();
    m_filterOpen = true;
    co_await dialog->ask();
    if (dialog)
        dialog->deleteLater();
    if (self)
        m_filterOpen = false;
}

void ProductListScreen::retranslate()
{
    const auto& response = m_store.productsResponse();
    // The title shows how many products are loaded against the back end's total, both 0 when there
    // is no response.
    const qint64 shown = response && response->data ? qint64(response->data->size()) : 0;
    const qint64 total = response && response->meta ? response->meta->total.value_or(0) : 0;
    appBar()->setTitle(ListParts::pageTitle(translate("product_list"), shown, total));
    m_sync->setToolTip(translate("sync_products"));
    m_search->setToolTip(translate("search"));
    m_refresh->setToolTip(translate("refresh"));
    m_detail->setToolTip(translate("detail"));
    m_body->retranslate();
    if (m_add)
        m_add->setToolTip(translate("create_product"));
    m_model->retranslate();
}

void ProductListScreen::resizeEvent(QResizeEvent* event)
{
    Screen::resizeEvent(event);
    // Any width that Responsive does not count as desktop uses the narrow layout.
    const bool narrow = !Responsive::isDesktop(this);
    m_view->setNarrow(narrow);
    m_model->setNarrow(narrow);
    m_view->setIconSize(QSize(productListPictureSide(narrow), productListPictureSide(narrow)));
    // The picture column keeps 30 pixels around the picture, so the width follows the picture
    // side.
    m_view->setColumnWidth(1, productListPictureSide(narrow) + 30);
    m_view->verticalHeader()->setDefaultSectionSize(productListRowHeight(narrow));
}
