#pragma once

#include <string>
#include <vector>

#include "core/json/json.h"

namespace test {

class FakeBackend;

struct DemoAccount {
    std::string email;
    std::string password;
};

// Fills the back end with a believable demo: an owner with a "mart", a "restaurant" and a
// "coffee" store, their currencies, catalogue, customers, suppliers, tables and staff, and
// the open orders of the restaurant's kitchen and the coffee counter. Answers the owner's
// sign-in. With a pictures folder, the products whose picture it holds (named after the
// product: "Orange Juice" is "orange-juice.png") show it, served by the back end.
DemoAccount seedDemo(FakeBackend& backend, const std::string& picturesFolder = {});

// The open orders of the two kitchens, taken by the given waiters in turn.
void seedOpenOrders(
    FakeBackend& backend, qint64 restaurantId, qint64 coffeeId, const std::vector<Json>& waiters);

// Past sales of a store, `days` days back until earlier today, taken by the given staff; order
// numbers follow `firstNumber`.
void seedSalesHistory(FakeBackend& backend, qint64 storeId, const std::vector<Json>& staff,
    int firstNumber, int days = 42);
// Stock movements of a store's products (or ingredients), `days` days back until today.
void seedStockHistory(FakeBackend& backend, qint64 storeId, bool ingredients, int days = 42,
    const std::vector<Json>& staff = {});
// The mart's past sales over the last days: paid in cash or by bank, in dollars and riel,
// partly paid and unpaid, with and without customers and discounts.
void seedPastSales(FakeBackend& backend, qint64 martId, const std::vector<Json>& cashiers);

} // namespace test
