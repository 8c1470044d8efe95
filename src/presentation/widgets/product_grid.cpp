/*
 * Shows products as painted tiles in one QListView. ProductGridModel holds the product list and
 * per-product cart sums and exposes them through custom roles; ProductTileDelegate paints each
 * tile only from those roles; ProductGrid sizes the grid cells and turns clicks and Enter into
 * productActivated. Pictures come from the process-wide TilePictures cache: a network picture
 * still loading paints the placeholder, and when it arrives the delegate's pictureLoaded repaints
 * the whole viewport. Changes of cart, stock-count mode, currency or language emit dataChanged
 * over all rows, naming only the roles they affect.
 */
#include "presentation/widgets/product_grid.h"

#include <functional>

#include <QCache>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QResizeEvent>
#include <QScrollBar>
#include <QSet>
#include <QUrl>

#include "constants/app_theme.h"
#include "core/di/service_locator.h"
#include "core/files/local_pictures.h"
#include "core/http/picture_fetcher.h"
#include "core/i18n/app_localizations.h"
#include "domain/entities/currency.h"
#include "utils/helpers.h"

namespace {

// Wide cells are the tile plus a 10 px gap: 130 x 130 with pictures, 130 x 80 without. Narrow
// grids with pictures use three columns inside 20 px margins.
constexpr int wideTile = 120;
constexpr int plainTileHeight = 70;
constexpr int tileGap = 10;
constexpr int narrowColumns = 3;
constexpr int narrowMargin = 20;

// Pictures of the tiles, shared by every grid: the network pictures once per run, the pictures
// this program wrote read once, the placeholder for the rest.
class TilePictures : public QObject {
public:
    // Created on first use and kept for the rest of the run, so every grid shares one cache and
    // one set of pending and failed addresses.
    static TilePictures& instance()
    {
        static TilePictures pictures;
        return pictures;
    }

    // The picture when it is at hand; a network picture not yet loaded starts loading and
    // `onLoaded` runs when it arrives.
    std::optional<QImage> get(
        const QString& key, const QString& url, bool local, const std::function<void()>& onLoaded)
    {
        // Own pictures are cached under their name, network pictures under their address.
        if (const QImage* cached = m_cache.object(key))
            return *cached;
        if (local) {
            QImage image;
            if (const auto bytes = localPictures::readOwnPicture(key))
                image.loadFromData(*bytes);
            // An own picture that cannot be read is not recorded as failed, so it is read again on
            // every paint that asks for it.
            if (image.isNull())
                return std::nullopt;
            m_cache.insert(key, new QImage(scaled(image)));
            // The cached, scaled copy is returned, not the image as read.
            return *m_cache.object(key);
        }
        // An address that failed once is not requested again during this run.
        if (m_failed.contains(url))
            return std::nullopt;
        // Without a registered fetcher nothing loads and the placeholder stays. A request already
        // pending is not repeated, so only the first asker's onLoaded is kept; the viewport-wide
        // repaint still reaches every tile.
        if (!m_pending.contains(url) && locator.isRegistered<PictureFetcher>()) {
            m_pending.insert(url);
            // An address that cannot load answers at once: it counts as failed, and the tile
            // asking for it paints the placeholder without being told again.
            m_asking = true;
            locator.get<PictureFetcher>().fetch(
                QUrl(url), this, [this, url, onLoaded](const std::optional<QByteArray>& bytes) {
                    m_pending.remove(url);
                    QImage image;
                    if (bytes)
                        image.loadFromData(*bytes);
                    if (image.isNull())
                        m_failed.insert(url);
                    else
                        m_cache.insert(url, new QImage(scaled(image)));
                    // m_asking is still set only while fetch() itself is running, so an answer
                    // given during the call is stored but notifies nobody; this get() then returns
                    // nothing.
                    if (!m_asking)
                        onLoaded();
                });
            m_asking = false;
        }
        return std::nullopt;
    }

    static const QImage& placeholder()
    {
        // Read from the resources once, on first use, and scaled like every other picture.
        static const QImage image
            = scaled(QImage(QStringLiteral(":/assets/images/image-holder.jpeg")));
        return image;
    }

private:
    // Tiles are small: pictures are kept at tile size so painting stays cheap.
    static QImage scaled(const QImage& image)
    {
        if (image.isNull())
            return image;
        // The shorter side reaches 240 and the other follows the aspect: an 800 x 600 picture
        // becomes 320 x 240, ready for the cover painting in paint().
        return image.scaled(
            2 * wideTile, 2 * wideTile, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
    }

    // Each insert costs 1, so at most 400 pictures are kept and the least recently used are
    // dropped; object() pointers are copied out at once because a later insert may delete them.
    QCache<QString, QImage> m_cache {400};
    bool m_asking = false;
    QSet<QString> m_pending;
    QSet<QString> m_failed;
};

} // namespace

ProductGridModel::ProductGridModel(QObject* parent) : QAbstractListModel(parent)
{
    retranslate();
}

void ProductGridModel::setProducts(std::vector<std::shared_ptr<Product>> products)
{
    beginResetModel();
    m_products = std::move(products);
    // Null products are removed, so every row has a product to show.
    std::erase(m_products, nullptr);
    endResetModel();
}

void ProductGridModel::setCart(const std::vector<std::shared_ptr<OrderItem>>& lines)
{
    // Both maps are rebuilt from scratch: a product missing from the new lines drops back to 0.
    m_byUuid.clear();
    m_byId.clear();
    for (const auto& line : lines) {
        if (!line)
            continue;
        const double quantity = line->quantity.value_or(0);
        // A line with both keys goes into both maps; cartQuantity reads one map per product, so it
        // is not counted twice. Two lines for product id 7 with quantities 2 and 1.5 give
        // m_byId[7] = 3.5.
        if (line->uuid)
            m_byUuid[*line->uuid] += quantity;
        if (line->productId)
            m_byId[*line->productId] += quantity;
    }
    badgesChanged();
}

void ProductGridModel::setCartQuantities(
    std::unordered_map<qint64, double> byId, std::unordered_map<QString, double> byUuid)
{
    m_byId = std::move(byId);
    m_byUuid = std::move(byUuid);
    badgesChanged();
}

void ProductGridModel::badgesChanged()
{
    // An empty model has no index(0), so nothing is emitted then.
    if (!m_products.empty())
        emit dataChanged(index(0), index(rowCount() - 1), {BadgeRole});
}

void ProductGridModel::setStockCount(bool stockCount)
{
    // An unchanged mode returns early and spares a repaint of every tile.
    if (stockCount == m_stockCount)
        return;
    m_stockCount = stockCount;
    // Stock count swaps the price for the cost and puts stock on every wide tile, so both roles
    // change.
    if (!m_products.empty())
        emit dataChanged(index(0), index(rowCount() - 1), {PriceRole, ShowStockRole});
}

void ProductGridModel::setCurrency(std::shared_ptr<Currency> currency)
{
    m_currency = std::move(currency);
    if (!m_products.empty())
        emit dataChanged(index(0), index(rowCount() - 1), {PriceRole});
}

void ProductGridModel::retranslate()
{
    // StockRole reads this label; the constructor calls retranslate so the label is set before any
    // data() call.
    m_qtyText = translate("qty");
    if (!m_products.empty())
        emit dataChanged(index(0), index(rowCount() - 1), {StockRole});
}

std::shared_ptr<Product> ProductGridModel::product(int row) const
{
    if (row < 0 || row >= rowCount())
        return {};
    return m_products[size_t(row)];
}

double ProductGridModel::cartQuantity(const Product& product) const
{
    // A line counts once: by its product's id when the product has one, else by uuid.
    if (product.id) {
        const auto byId = m_byId.find(*product.id);
        if (byId != m_byId.end())
            return byId->second;
    }
    // A product whose id has no entry still falls through to its uuid.
    if (product.uuid) {
        const auto byUuid = m_byUuid.find(*product.uuid);
        if (byUuid != m_byUuid.end())
            return byUuid->second;
    }
    return 0;
}

int ProductGridModel::rowCount(const QModelIndex& parent) const
{
    // A flat list: only the invisible root has children.
    return parent.isValid() ? 0 : int(m_products.size());
}

QVariant ProductGridModel::data(const QModelIndex& index, int role) const
{
    const std::shared_ptr<Product> p = product(index.row());
    if (!p)
        return {};
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        return p->name.value_or(QString());
    case BadgeRole:
        return cartQuantity(*p);
    case PriceRole:
        // The currency may be null; both helpers receive it as a raw pointer.
        return m_stockCount ? helpers::getAmountWithCurrency(p->cost, m_currency.get())
                            : helpers::getPriceWithCurrency(p->price, m_currency.get());
    case StockRole:
        // The translated label, a colon and the quantity, with no space between them.
        return m_qtyText + QLatin1Char(':') + helpers::formatNumber(p->quantity);
    case LowStockRole:
        // False when the product has no notify quantity; a missing quantity counts as 0, so it is
        // low against a notify quantity of 5.
        return p->notifyQuantity && p->quantity.value_or(0) <= *p->notifyQuantity;
    case TypeRole:
        return p->type.value_or(1);
    case ImageUploadRole:
        return p->imageUpload.value_or(QString());
    case ImageUrlRole:
        return p->imageUrl.value_or(QString());
    case ShowStockRole:
        // Type 1, also the default for a product without a type, always shows stock; other types
        // show it only in a stock count.
        return m_stockCount || p->type.value_or(1) == 1;
    default:
        return {};
    }
}

ProductTileDelegate::ProductTileDelegate(bool narrow, QObject* parent)
    : QStyledItemDelegate(parent), m_narrow(narrow)
{ }

// The own picture wins. If it cannot be read the address is tried, and with neither the
// placeholder is returned; a network picture still loading also gives the placeholder until
// onLoaded.
QImage productPicture(
    const QString& imageUpload, const QString& imageUrl, const std::function<void()>& onLoaded)
{
    if (!imageUpload.isEmpty()) {
        if (auto image = TilePictures::instance().get(imageUpload, {}, true, onLoaded))
            return *image;
    }
    if (!imageUrl.isEmpty()) {
        if (auto image = TilePictures::instance().get(imageUrl, imageUrl, false, onLoaded))
            return *image;
    }
    return TilePictures::placeholder();
}

QImage ProductTileDelegate::picture(const QModelIndex& index) const
{
    // The callback may run after the delegate is gone, so it holds a QPointer; the const_cast is
    // needed because picture() is const but the signal is not.
    auto loaded = [self = QPointer<const ProductTileDelegate>(this)] {
        if (self)
            emit const_cast<ProductTileDelegate*>(self.data())->pictureLoaded();
    };
    return productPicture(index.data(ProductGridModel::ImageUploadRole).toString(),
        index.data(ProductGridModel::ImageUrlRole).toString(), loaded);
}

void ProductTileDelegate::paint(
    QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    // A 3 px inset on every side makes the gap between neighbours; the rounded clip then trims
    // picture, band and badge to the tile's corners.
    const QRectF tile = QRectF(option.rect).adjusted(3, 3, -3, -3);
    QPainterPath clip;
    clip.addRoundedRect(tile, 6, 6);
    painter->setClipPath(clip);
    // The plain path returns early, so it restores the painter itself.
    if (!m_pictures) {
        paintPlain(painter, option, tile, index);
        painter->restore();
        return;
    }

    const QImage image = picture(index);
    // Expanding and then centring covers the whole tile and lets the clip cut the overflow: a 320
    // x 240 picture in a 124 x 124 tile is drawn about 165 x 124, overhanging roughly 20 px on
    // each side.
    const QSizeF cover = QSizeF(image.size()).scaled(tile.size(), Qt::KeepAspectRatioByExpanding);
    painter->drawImage(QRectF(tile.center().x() - cover.width() / 2,
                           tile.center().y() - cover.height() / 2, cover.width(), cover.height()),
        image);

    // The band: name, then price (and stock) in white on translucent black, or red when low.
    const bool low = m_narrow && index.data(ProductGridModel::LowStockRole).toBool();
    // The narrow tile shows stock for every product; the wide one asks ShowStockRole.
    const bool showStock = m_narrow || index.data(ProductGridModel::ShowStockRole).toBool();
    QString priceLine = index.data(ProductGridModel::PriceRole).toString();
    if (showStock)
        priceLine += QLatin1Char(' ') + index.data(ProductGridModel::StockRole).toString();
    QFont nameFont = option.font;
    nameFont.setPixelSize(13);
    QFont priceFont = option.font;
    priceFont.setPixelSize(m_narrow ? 12 : 14);
    const QFontMetrics nameMetrics(nameFont);
    const QFontMetrics priceMetrics(priceFont);
    // One line of each font plus 6 px: 2 above the name and 4 below the price.
    const qreal bandHeight = nameMetrics.height() + priceMetrics.height() + 6;
    const QRectF band(tile.left(), tile.bottom() - bandHeight, tile.width(), bandHeight);
    painter->fillRect(band, roleColor(low ? ColorRole::lowStockBand : ColorRole::pictureBand));
    painter->setPen(roleColor(ColorRole::onFill));
    painter->setFont(nameFont);
    const QRectF nameRect(band.left() + 3, band.top() + 2, band.width() - 6, nameMetrics.height());
    painter->drawText(nameRect, Qt::AlignCenter,
        nameMetrics.elidedText(
            index.data(Qt::DisplayRole).toString(), Qt::ElideRight, int(nameRect.width())));
    painter->setFont(priceFont);
    const QRectF priceRect(
        band.left() + 3, nameRect.bottom(), band.width() - 6, priceMetrics.height());
    painter->drawText(priceRect, Qt::AlignCenter,
        priceMetrics.elidedText(priceLine, Qt::ElideRight, int(priceRect.width())));

    paintBadge(painter, option, tile, index);
    if (option.state & QStyle::State_HasFocus) {
        // Clipping is turned off so the 2 px ring, centred on the tile's edge, is not half cut
        // away by the rounded clip.
        painter->setClipping(false);
        painter->setPen(QPen(option.palette.color(QPalette::Highlight), 2));
        painter->setBrush(Qt::NoBrush);
        painter->drawRoundedRect(tile, 6, 6);
    }
    painter->restore();
}

void ProductTileDelegate::paintBadge(QPainter* painter, const QStyleOptionViewItem& option,
    const QRectF& tile, const QModelIndex& index) const
{
    const double inCart = index.data(ProductGridModel::BadgeRole).toDouble();
    // Products not in the cart get no badge. The badge is at least 24 px wide and otherwise the
    // count's width plus 10.
    if (inCart > 0) {
        const QString count = helpers::formatNumber(inCart);
        QFont badgeFont = option.font;
        badgeFont.setPixelSize(13);
        badgeFont.setBold(true);
        const QFontMetrics badgeMetrics(badgeFont);
        const QRectF badge(tile.left(), tile.top(),
            std::max<qreal>(24, badgeMetrics.horizontalAdvance(count) + 10),
            badgeMetrics.height() + 4);
        painter->fillRect(badge, roleColor(ColorRole::danger));
        painter->setFont(badgeFont);
        painter->drawText(badge, Qt::AlignCenter, count);
    }
}

void ProductTileDelegate::paintPlain(QPainter* painter, const QStyleOptionViewItem& option,
    const QRectF& tile, const QModelIndex& index) const
{
    // A light box in the window's colours: name, then the caption with price and stock.
    painter->fillRect(tile, option.palette.color(QPalette::Base));
    QFont nameFont = option.font;
    nameFont.setPixelSize(13);
    QFont captionFont = option.font;
    captionFont.setPixelSize(12);
    const QFontMetrics nameMetrics(nameFont);
    const QFontMetrics captionMetrics(captionFont);
    const QString caption = index.data(ProductGridModel::PriceRole).toString() + QLatin1Char(' ')
        + index.data(ProductGridModel::StockRole).toString();
    // Name and caption are centred together as one block.
    const qreal height = nameMetrics.height() + captionMetrics.height();
    const QRectF nameRect(
        tile.left() + 4, tile.center().y() - height / 2, tile.width() - 8, nameMetrics.height());
    painter->setPen(option.palette.color(QPalette::Text));
    painter->setFont(nameFont);
    painter->drawText(nameRect, Qt::AlignCenter,
        nameMetrics.elidedText(
            index.data(Qt::DisplayRole).toString(), Qt::ElideRight, int(nameRect.width())));
    const QRectF captionRect(
        nameRect.left(), nameRect.bottom(), nameRect.width(), captionMetrics.height());
    painter->setPen(option.palette.color(QPalette::PlaceholderText));
    painter->setFont(captionFont);
    painter->drawText(captionRect, Qt::AlignCenter,
        captionMetrics.elidedText(caption, Qt::ElideRight, int(captionRect.width())));
    paintBadge(painter, option, tile, index);
    // The border is always drawn, unclipped: 2 px in the highlight colour on focus, else 1 px in
    // Mid.
    painter->setClipping(false);
    painter->setPen(
        QPen(option.state & QStyle::State_HasFocus ? option.palette.color(QPalette::Highlight)
                                                   : option.palette.color(QPalette::Mid),
            option.state & QStyle::State_HasFocus ? 2 : 1));
    painter->setBrush(Qt::NoBrush);
    painter->drawRoundedRect(tile, 6, 6);
}

QSize ProductTileDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const
{
    // Every tile reports the same size, the one layoutTiles last set.
    return m_tileSize;
}

ProductGrid::ProductGrid(ProductGridModel* model, bool narrow, QWidget* parent)
    : QListView(parent), m_model(model), m_delegate(new ProductTileDelegate(narrow, this)),
      m_narrow(narrow)
{
    setModel(model);
    setItemDelegate(m_delegate);
    setViewMode(QListView::IconMode);
    setFlow(QListView::LeftToRight);
    setWrapping(true);
    setResizeMode(QListView::Adjust);
    setMovement(QListView::Static);
    setUniformItemSizes(true);
    // A tap adds a product and leaves the focus where it was: a scanner's keys that follow are
    // a scan, never a search or an Enter on the tapped tile.
    setFocusPolicy(Qt::NoFocus);
    // The view lays out 200 items per batch, so a long product list shows without waiting for all
    // of them.
    setLayoutMode(QListView::Batched);
    setBatchSize(200);
    setSelectionMode(QAbstractItemView::NoSelection);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFrameShape(QFrame::NoFrame);
    setMouseTracking(true);
    setCursor(Qt::PointingHandCursor);
    viewport()->setAutoFillBackground(false);
    // The gap between tiles already comes from tileGap and the delegate's inset, so the view adds
    // none.
    setSpacing(0);
    if (m_narrow)
        setContentsMargins(narrowMargin, narrowMargin, narrowMargin, narrowMargin);
    // Any arriving picture repaints the whole viewport; tiles showing it take it from the cache on
    // that paint.
    connect(
        m_delegate, &ProductTileDelegate::pictureLoaded, viewport(), qOverload<>(&QWidget::update));
    connect(this, &QListView::clicked, this, [this](const QModelIndex& index) {
        if (auto p = m_model->product(index.row()))
            emit productActivated(p);
    });
    layoutTiles();
}

void ProductGrid::setPictures(bool pictures)
{
    m_delegate->setPictures(pictures);
    m_pictures = pictures;
    // Clearing the grid size makes layoutTiles' no-change check fail, so the size always reaches
    // the delegate again.
    setGridSize({});
    layoutTiles();
    viewport()->update();
}

QRect ProductGrid::tileRect(int row) const
{
    return visualRect(m_model->index(row));
}

void ProductGrid::keyPressEvent(QKeyEvent* event)
{
    // Enter activates the current tile's product and is not passed on; other keys keep the list
    // view's handling.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        if (auto p = m_model->product(currentIndex().row()))
            emit productActivated(p);
        return;
    }
    QListView::keyPressEvent(event);
}

void ProductGrid::resizeEvent(QResizeEvent* event)
{
    QListView::resizeEvent(event);
    // Only narrow tiles depend on the width; wide cells stay fixed and the view rewraps them.
    if (m_narrow)
        layoutTiles();
}

void ProductGrid::layoutTiles()
{
    // Narrow grids without pictures keep these wide sizes too.
    QSize tile(wideTile + tileGap, (m_pictures ? wideTile : plainTileHeight) + tileGap);
    if (m_narrow && m_pictures) {
        // Room for the scroll bar is kept whether or not it shows, so that its coming and
        // going never changes the number of columns.
        const int bar = verticalScrollBar()->isVisible()
            ? 0
            : style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
        // A viewport 400 px wide with a hidden 16 px scroll bar gives usable 383 and side 127:
        // three 127 px cells per row.
        const int usable = viewport()->width() - bar - 1;
        // Never below 60 px, even when three such columns then overflow a very narrow viewport.
        const int side = std::max(60, usable / narrowColumns);
        tile = QSize(side, side);
    }
    // An unchanged size returns early, sparing a relayout on every resize.
    if (tile == gridSize())
        return;
    m_delegate->setTileSize(tile);
    setGridSize(tile);
}
