/*
 * Registers every use case as a singleton in the service locator, grouped by the repository each
 * one is built over. For each group the repository is looked up once, and a fold expression
 * constructs each listed use case with it and registers it. The repositories must therefore
 * already be in the locator before this runs, which configureDependencies ensures by running the
 * data layer first. Adding a use case means listing it in the group whose repository its
 * constructor takes.
 */
#include "domain/di/use_case_module.h"

#include "core/di/service_locator.h"
#include "domain/usecases/category_use_cases.h"
#include "domain/usecases/currency_use_cases.h"
#include "domain/usecases/customer_use_cases.h"
#include "domain/usecases/ingredient_use_cases.h"
#include "domain/usecases/order_use_cases.h"
#include "domain/usecases/printer_use_cases.h"
#include "domain/usecases/product_use_cases.h"
#include "domain/usecases/report_use_cases.h"
#include "domain/usecases/setting_use_cases.h"
#include "domain/usecases/store_use_cases.h"
#include "domain/usecases/supplier_use_cases.h"
#include "domain/usecases/table_use_cases.h"
#include "domain/usecases/user_use_cases.h"

namespace {

// Registers each use case over the one repository its group works on.
template <class Repository, class... UseCases> void registerGroup()
{
    // Looked up once per group, so every use case of the group shares this same repository object.
    auto& repository = locator.get<Repository>();
    (locator.registerSingleton(std::make_unique<UseCases>(repository)), ...);
}

} // namespace

QCoro::Task<void> UseCaseModule::configureUseCaseModuleInjection()
{
    // Each type in this list must be constructible from a UserRepository reference, or this call
    // does not compile.
    registerGroup<UserRepository, LoginUseCase, RegisterUseCase, IsLoggedInUseCase,
        SaveLoginStatusUseCase, SaveTokenUseCase, SaveAuthUserUseCase, GetAuthUserUseCase,
        GetStoredAuthUserUseCase, IsCheckInUseCase, SetUserCheckInUseCase, GetUsersUseCase,
        GetStoreUsersUseCase, InsertUserUseCase, UpdateUserUseCase, UpdateUserProfileUseCase,
        ChangePasswordUseCase, AddOrChangeRoleUseCase, DeleteUserUseCase>();
    registerGroup<StoreRepository, GetStoresUseCase, GetStoreUseCase, GetLocalStoreUseCase,
        SaveLocalStoreUseCase, ForgetLocalStoreUseCase, InsertStoreUseCase, UpdateStoreUseCase,
        UpdateStoreSettingUseCase, DeleteStoreUseCase, GetStoreRolesUseCase, HasUnsyncDataUseCase,
        ClearLocalDataUseCase, CountUnsentRecordsUseCase, SetAsideUnsentRecordsUseCase>();
    registerGroup<ProductRepository, GetProductsUseCase, GetProductsLocalUseCase,
        FindProductByIdUseCase, FindProductByBarcodeUseCase, GetGlobalProductByBarcodeUseCase,
        InsertProductUseCase, UpdateProductUseCase, UpdateProductIngredientUseCase,
        DeleteProductUseCase, SendTempProductsUseCase, SyncProductsUseCase, GetStocksUseCase,
        StockAdjustmentUseCase>();
    registerGroup<CurrencyRepository, GetCurrenciesUseCase, InsertCurrencyUseCase,
        UpdateCurrencyUseCase, DeleteCurrencyUseCase>();
    // Order use cases, including those that manage writes in doubt, all share the one
    // OrderRepository.
    registerGroup<OrderRepository, GetOrdersUseCase, GetTempOrdersUseCase, InsertOrderUseCase,
        DeleteOrderUseCase, AddPaymentUseCase, CookingUpdateUseCase, SendTempOrdersUseCase,
        GetWritesInDoubtUseCase, KeepPaymentNotFoundUseCase, ForgetWriteInDoubtUseCase>();
    registerGroup<CustomerRepository, GetCustomersUseCase, GetCustomersLocalUseCase,
        InsertCustomerUseCase, UpdateCustomerUseCase, DeleteCustomerUseCase,
        SendTempCustomersUseCase, SyncCustomersUseCase>();
    registerGroup<IngredientRepository, GetIngredientsUseCase, InsertIngredientUseCase,
        UpdateIngredientUseCase, DeleteIngredientUseCase>();
    registerGroup<SupplierRepository, GetSuppliersUseCase, InsertSupplierUseCase,
        UpdateSupplierUseCase, DeleteSupplierUseCase>();
    registerGroup<CategoryRepository, GetCategoriesUseCase, GetCategoriesLocalUseCase,
        InsertCategoryUseCase, UpdateCategoryUseCase, DeleteCategoryUseCase>();
    registerGroup<TableRepository, GetTablesUseCase, GetTablesLocalUseCase, InsertTableUseCase,
        UpdateTableUseCase, DeleteTableUseCase>();
    // Printer settings are kept through SettingRepository, while printer records further down use
    // PrinterRepository.
    registerGroup<SettingRepository, SavePrinterUseCase, GetPrinterUseCase>();
    registerGroup<ReportRepository, GetReportSaleUseCase, GetReportByCustomersUseCase,
        GetReportByCustomersUnpaidUseCase, GetReportByDatesUseCase, GetReportByUsersUseCase,
        GetReportStockProductsUseCase, GetReportStockIngredientsUseCase>();
    registerGroup<PrinterRepository, GetPrintersUseCase, GetPrintersFromApiUseCase,
        InsertPrinterUseCase, UpdatePrinterUseCase, DeletePrinterUseCase>();
    // Nothing above awaits; co_return only makes this a coroutine like the other layers' setup
    // functions.
    co_return;
}
