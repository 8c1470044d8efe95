/*
 * Builds each record path from a collection prefix and the decimal id that Endpoints::id gives.
 * Nested paths (a store's setting, an order's payments and cooking update) are built on their
 * parent's path, so they share its prefix and its id check. Collection and report paths that take
 * no id are fixed inline constants.
 */
#pragma once

#include <optional>

#include <QString>
#include <QtGlobal>

// Paths of the back end's addresses, relative to the base address (ApiClient::url adds it).
// The API files take every path from here. A record without an id has no address:
// MissingRecordIdError is thrown, so nothing is sent.
class Endpoints {
public:
    // Every id-taking path goes through this, so an absent id throws before any text is built.
    static QString id(std::optional<qint64> id);

    static inline const QString categories = QStringLiteral("/categories");

    // For example, id 7 gives "/stores/7".
    static QString updateStore(std::optional<qint64> id)
    {
        return QStringLiteral("/stores/") + Endpoints::id(id);
    }
    // Takes a plain qint64, which always converts to a present optional, so this never throws.
    static QString getStore(qint64 id) { return updateStore(id); }
    // Id 7 gives "/stores/7/setting"; an absent id throws in updateStore.
    static QString updateStoreSetting(std::optional<qint64> id)
    {
        return updateStore(id) + QStringLiteral("/setting");
    }
    static QString updateUser(std::optional<qint64> id)
    {
        return QStringLiteral("/users/") + Endpoints::id(id);
    }
    // Built from the categories constant: id 3 gives "/categories/3".
    static QString updateCategory(std::optional<qint64> id)
    {
        return categories + QStringLiteral("/") + Endpoints::id(id);
    }
    static QString updateCurrency(std::optional<qint64> id)
    {
        return QStringLiteral("/currencies/") + Endpoints::id(id);
    }
    static QString updateCustomer(std::optional<qint64> id)
    {
        return QStringLiteral("/customers/") + Endpoints::id(id);
    }
    static QString updateIngredient(std::optional<qint64> id)
    {
        return QStringLiteral("/ingredients/") + Endpoints::id(id);
    }
    static QString updateSupplier(std::optional<qint64> id)
    {
        return QStringLiteral("/suppliers/") + Endpoints::id(id);
    }
    static QString updateTable(std::optional<qint64> id)
    {
        return QStringLiteral("/tables/") + Endpoints::id(id);
    }
    static QString updateProduct(std::optional<qint64> id)
    {
        return QStringLiteral("/products/") + Endpoints::id(id);
    }
    // The base of every order path: payments(12) gives "/orders/12/payments" and cookingUpdate(12)
    // gives "/orders/12/cooking-update".
    static QString deleteOrder(std::optional<qint64> id)
    {
        return QStringLiteral("/orders/") + Endpoints::id(id);
    }
    static QString payments(std::optional<qint64> orderId)
    {
        return deleteOrder(orderId) + QStringLiteral("/payments");
    }
    static QString cookingUpdate(std::optional<qint64> orderId)
    {
        return deleteOrder(orderId) + QStringLiteral("/cooking-update");
    }
    static inline const QString stockAdjustment = QStringLiteral("/stock-adjustment");

    // The report paths take no id.
    static inline const QString reportSale = QStringLiteral("/report/sale");
    static inline const QString reportByCustomers = QStringLiteral("/report/by-customers");
    static inline const QString reportByCustomersUnpaid
        = QStringLiteral("/report/by-customers-unpaid");
    static inline const QString reportByDates = QStringLiteral("/report/by-dates");
    static inline const QString reportByUsers = QStringLiteral("/report/by-users");
    static inline const QString reportStockIngredients
        = QStringLiteral("/report/stock-ingredients");
    static inline const QString reportStockProducts = QStringLiteral("/report/stock-products");
};
