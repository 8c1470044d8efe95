// Every endpoint of the fake back end, area by area. An area with more than the plain list,
// insert, update and delete has its own <area>_routes.cpp; a plain collection is one
// collectionRoutes call here. The fallback comes last: the first pattern that matches answers.

#include "support/fake_backend/routing.h"

namespace test {

void registerRoutes(FakeBackend::Impl& impl)
{
    accountRoutes(impl);
    storeRoutes(impl);
    productRoutes(impl);
    customerRoutes(impl);
    orderRoutes(impl);
    categoryRoutes(impl);
    collectionRoutes(impl, {.name = "currencies", .insertAnswersRecord = true});
    // The sale screen asks "for_sale": only the tables in service.
    collectionRoutes(
        impl, {.name = "tables", .paged = true, .keep = [](const Call& call, const Json& table) {
                   const Json status = table.value("status", Json());
                   return call.query("for_sale") != "true" || status == true || status == 1;
               }});
    collectionRoutes(impl, {.name = "ingredients", .paged = true, .updateByPost = true});
    // The back end's suppliers carry no uuid.
    collectionRoutes(impl, {.name = "suppliers", .paged = true, .dropped = {"uuid"}});
    printerRoutes(impl);
    reportRoutes(impl);
    fallbackRoutes(impl);
}

} // namespace test
