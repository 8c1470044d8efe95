#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

#include <QAbstractListModel>
#include <QListView>
#include <QStyledItemDelegate>

#include "domain/entities/order.h"
#include "domain/entities/product.h"

struct Currency;

// A product's picture at tile size, shared by every view of products: the picture this program
// wrote, else the one at the back end's address (loaded once per run; onLoaded runs when it
// arrives), else the placeholder.
QImage productPicture(
    const QString& imageUpload, const QString& imageUrl, const std::function<void()>& onLoaded);

// The products of the sale screen as tiles: one row per product of the loaded page, with what a
// tile shows (price with the currency, stock, how many are in the cart). Thousands of products
// are one model and one view, not a widget each.
class ProductGridModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role {
        BadgeRole = Qt::UserRole + 1, // quantity in the cart, 0 when none
        PriceRole,
        StockRole,
        LowStockRole, // quantity at or below the notify quantity
        TypeRole,
        ImageUploadRole,
        ImageUrlRole,
        ShowStockRole, // whether the wide tile shows the stock
    };

    explicit ProductGridModel(QObject* parent = nullptr);

    void setProducts(std::vector<std::shared_ptr<Product>> products);
    // Sums the quantities of the lines per product (by uuid, and by id when the product has one).
    void setCart(const std::vector<std::shared_ptr<OrderItem>>& lines);
    // The cart quantities already summed per id and per uuid, for carts of other lines.
    void setCartQuantities(
        std::unordered_map<qint64, double> byId, std::unordered_map<QString, double> byUuid = {});
    // Tiles of a stock count show the cost in place of the price, and the stock on every tile.
    void setStockCount(bool stockCount);
    void setCurrency(std::shared_ptr<Currency> currency);
    // The texts follow the interface language.
    void retranslate();

    std::shared_ptr<Product> product(int row) const;
    double cartQuantity(const Product& product) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

private:
    void badgesChanged();

    std::vector<std::shared_ptr<Product>> m_products;
    std::unordered_map<QString, double> m_byUuid;
    std::unordered_map<qint64, double> m_byId;
    std::shared_ptr<Currency> m_currency;
    QString m_qtyText;
    bool m_stockCount = false;
};

// Paints one tile: the picture filling it, the cart badge at the top left and a band with
// name, price and stock at the bottom. The wide layout shows stock for ready-to-sell products
// only (every product in a stock count) and always a dark band; the narrow one shows stock for
// every product and a red band for products running low. Tiles without pictures are low boxes
// with the name and the caption in the middle.
class ProductTileDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    ProductTileDelegate(bool narrow, QObject* parent = nullptr);

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
        const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    void setTileSize(QSize size) { m_tileSize = size; }
    void setPictures(bool pictures) { m_pictures = pictures; }

signals:
    // A picture finished loading: the tiles showing it are redrawn.
    void pictureLoaded();

private:
    QImage picture(const QModelIndex& index) const;

    void paintBadge(QPainter* painter, const QStyleOptionViewItem& option, const QRectF& tile,
        const QModelIndex& index) const;
    void paintPlain(QPainter* painter, const QStyleOptionViewItem& option, const QRectF& tile,
        const QModelIndex& index) const;

    bool m_narrow;
    bool m_pictures = true;
    QSize m_tileSize {120, 120};
};

// The wrapping, scrolling grid of tiles; a click or Enter on a tile activates its product.
class ProductGrid : public QListView {
    Q_OBJECT
public:
    // Wide: 120 px tiles in wrapping rows. Narrow: three columns filling the width.
    ProductGrid(ProductGridModel* model, bool narrow, QWidget* parent = nullptr);

    ProductGridModel* gridModel() const { return m_model; }
    // The rectangle of the product's tile in viewport coordinates; empty when not shown.
    QRect tileRect(int row) const;
    // Without pictures (records that have none, such as ingredients) the wide tiles are
    // 120 x 70 boxes.
    void setPictures(bool pictures);

signals:
    void productActivated(const std::shared_ptr<Product>& product);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void layoutTiles();

    ProductGridModel* m_model;
    ProductTileDelegate* m_delegate;
    bool m_narrow;
    bool m_pictures = true;
};
