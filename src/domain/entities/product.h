#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "core/json/json.h"
#include "domain/entities/category.h"
#include "domain/entities/ingredient.h"
#include "domain/entities/pagination.h"

struct Currency;
struct Product;
struct Variant;

// One recipe line: how much of an ingredient one product or variant uses.
struct ProductIngredient {
    std::optional<qint64> id;
    std::optional<QString> ingredientName;
    std::optional<qint64> productId;
    std::optional<qint64> variantId;
    std::optional<qint64> ingredientId;
    std::optional<double> quantity;
    std::optional<QString> createdAt;
    std::optional<QString> updatedAt;
    std::shared_ptr<Product> product;
    std::shared_ptr<Variant> variant;
    std::shared_ptr<Ingredient> ingredient;

    static ProductIngredient fromJson(const Json& j);
    // The same, read in place from a parsed answer (a page of a download).
    static ProductIngredient fromJson(const json::Parsed& j);
    Json toJson() const;
    // Its members, listed once for reading, writing and copying (record_members.h).
    template <class Members> static void listMembers(Members& members);
    // Its members written, for toJson and for writing its text straight.
    template <class Members> void writeMembers(Members& out) const;

    // "product-variant-ingredient" ids, an absent id written as "null".
    QString keyCheck() const;
};

// A size or kind of a product with its own price, barcode, stock and recipe.
struct Variant {
    std::optional<qint64> id;
    std::optional<QString> uuid;
    std::optional<QString> name;
    std::optional<QString> barcode;
    std::optional<double> price;
    std::optional<double> cost;
    std::optional<double> qtyConversion;
    std::optional<double> quantity;
    std::optional<bool> isSale;
    std::optional<bool> isPurchase;
    std::optional<std::vector<std::shared_ptr<ProductIngredient>>> productIngredients;

    static Variant fromJson(const Json& j);
    // The same, read in place from a parsed answer (a page of a download).
    static Variant fromJson(const json::Parsed& j);
    Json toJson() const;
    // Its members, listed once for reading, writing and copying (record_members.h).
    template <class Members> static void listMembers(Members& members);
    // Its members written, for toJson and for writing its text straight.
    template <class Members> void writeMembers(Members& out) const;
};

// An item of the catalogue. Products made or changed on the terminal carry a sync mark until
// the back end accepts them.
struct Product {
    std::optional<qint64> id;
    std::optional<QString> name;
    std::optional<QString> description;
    std::optional<QString> image;
    std::optional<QString> imageUpload; // local image file to upload
    std::optional<QString> imageUrl;
    std::optional<QString> barcode;
    std::optional<double> price;
    std::optional<double> cost;
    std::optional<double> quantity;
    std::optional<double> notifyQuantity;
    std::optional<qint64> status; // 1 active, 0 inactive
    std::optional<qint64> type; // 1 ready to sell, 2 ingredient based
    std::optional<QString> createdAt;
    std::optional<QString> updatedAt;
    std::optional<QString> deletedAt;
    std::optional<QString> uuid;
    std::optional<qint64> storeId;
    std::optional<qint64> userId;
    std::optional<qint64> categoryId;
    std::optional<qint64> extractFromId;
    std::optional<double> itemsPerBox;
    std::shared_ptr<Category> category;
    std::shared_ptr<Product> extractFrom;
    std::optional<QString> syncType; // "create", "update" or "delete" while unsent
    // Why the back end refused the record when it was last sent (this terminal's note).
    std::optional<QString> syncError;
    std::optional<std::vector<std::shared_ptr<Variant>>> variants;
    std::optional<std::vector<std::shared_ptr<ProductIngredient>>> productIngredients;

    static Product fromJson(const Json& j);
    // The same, read in place from a parsed answer (a page of a download).
    static Product fromJson(const json::Parsed& j);
    Json toJson() const;
    // Its members, listed once for reading, writing and copying (record_members.h).
    template <class Members> static void listMembers(Members& members);
    // Its members written, for toJson and for writing its text straight.
    template <class Members> void writeMembers(Members& out) const;

    // "-" for ingredient-based products, whose stock is kept in their ingredients.
    QString getFormatedQuantity() const;
    QString getFormatedPrice(const Currency* currency) const;
    QString formattedCreatedAt() const;
    bool shouldSync() const;
    // The ingredients of the plain product's recipe, 0 for a line without one.
    std::vector<qint64> getIngredientIds() const;
};

using ProductsResponse = PagedResponse<Product, true>;
using SendTempProductsResponse = SendTempResponse<Product>;
