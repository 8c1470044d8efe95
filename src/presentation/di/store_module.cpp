/*
 * Builds the presentation stores and registers them in the global service locator, taking use
 * cases and shared services that must already be registered there. Each maker in the anonymous
 * namespace gathers a store's use cases into one struct and gives the store an ErrorStore made by
 * the factory, plus shared singletons such as the current context, clock or bell. The order of
 * registration matters, because later steps look up earlier ones: the clock and bell come before
 * the stores that take them, the context comes before the store and user stores, and products and
 * customers come before the sale. Options from dependencyOptions can replace the clock, bell,
 * image picker, printer manager and kitchen poll interval with their own.
 */
#include "presentation/di/store_module.h"

#include "core/di/dependency_options.h"
#include "core/di/service_locator.h"
#include "core/session/app_session.h"
#include "core/store/error_store.h"
#include "core/store/form_store.h"
#include "core/time/clock.h"
#include "data/preferences/preference_store.h"
#include "domain/repositories/device_settings.h"
#include "domain/usecases/category_use_cases.h"
#include "domain/usecases/customer_use_cases.h"
#include "domain/usecases/ingredient_use_cases.h"
#include "domain/usecases/order_use_cases.h"
#include "domain/usecases/printer_use_cases.h"
#include "domain/usecases/product_use_cases.h"
#include "domain/usecases/report_use_cases.h"
#include "domain/usecases/store_use_cases.h"
#include "domain/usecases/supplier_use_cases.h"
#include "domain/usecases/table_use_cases.h"
#include "domain/usecases/user_use_cases.h"
#include "platform/bell.h"
#include "platform/widgets/image_picker.h"
#include "presentation/category/store/category_store.h"
#include "presentation/context/current_context.h"
#include "presentation/currency/store/currency_store.h"
#include "presentation/customer/store/customer_store.h"
#include "presentation/home/store/home_store.h"
#include "presentation/ingredient/store/ingredient_store.h"
#include "presentation/kitchen/store/kitchen_display_store.h"
#include "presentation/order/store/orders_store.h"
#include "presentation/order/store/sale_store.h"
#include "presentation/printer/store/printer_store.h"
#include "presentation/printing/print_dispatcher.h"
#include "presentation/product/store/product_store.h"
#include "presentation/report/store/report_store.h"
#include "presentation/setting/store/language_store.h"
#include "presentation/setting/store/setting_store.h"
#include "presentation/setting/store/theme_store.h"
#include "presentation/stock/store/stock_store.h"
#include "presentation/store/store/store_store.h"
#include "presentation/supplier/store/supplier_store.h"
#include "presentation/table/store/table_store.h"
#include "presentation/user/store/user_store.h"
#include "presentation/user/user_session.h"

namespace {

// The context's push: the store's push of the records made offline, whatever it answers.
QCoro::Task<void> pushUnsentRecordsOf(StoreStore& stores)
{
    // Awaited, so the task the context gets back ends only once the store's send has finished.
    co_await stores.sendTempData();
}

// Looks up the registered instance of T in the global locator, so anything a maker asks for must
// already be registered when that maker runs.
template <class T> T& use()
{
    return locator.get<T>();
}

// The user store writes into the shared current context, so it can only be built after the context
// is registered.
std::unique_ptr<UserStore> makeUserStore()
{
    // Each locator.create call runs the registered ErrorStore factory, so this store's error state
    // is its own and not shared with other stores.
    return std::make_unique<UserStore>(
        UserUseCases {
            .getAuthUser = use<GetAuthUserUseCase>(),
            .getStoredAuthUser = use<GetStoredAuthUserUseCase>(),
            .getUsers = use<GetUsersUseCase>(),
            .getStoreUsers = use<GetStoreUsersUseCase>(),
            .isLoggedIn = use<IsLoggedInUseCase>(),
            .saveLoginStatus = use<SaveLoginStatusUseCase>(),
            .saveAuthUser = use<SaveAuthUserUseCase>(),
            .saveToken = use<SaveTokenUseCase>(),
            .login = use<LoginUseCase>(),
            .registerUser = use<RegisterUseCase>(),
            .insertUser = use<InsertUserUseCase>(),
            .updateUser = use<UpdateUserUseCase>(),
            .updateUserProfile = use<UpdateUserProfileUseCase>(),
            .changePassword = use<ChangePasswordUseCase>(),
            .deleteUser = use<DeleteUserUseCase>(),
            .addOrChangeRole = use<AddOrChangeRoleUseCase>(),
            .setUserCheckIn = use<SetUserCheckInUseCase>(),
            .isCheckIn = use<IsCheckInUseCase>(),
        },
        use<CurrentContext>(), locator.create<ErrorStore>());
}

// Besides the store records, this store takes the offline-record, sync and clear-data use cases,
// and it shares the product and customer sync use cases with the product and customer stores.
std::unique_ptr<StoreStore> makeStoreStore()
{
    return std::make_unique<StoreStore>(
        StoreUseCases {
            .getStores = use<GetStoresUseCase>(),
            .getStore = use<GetStoreUseCase>(),
            .getLocalStore = use<GetLocalStoreUseCase>(),
            .saveLocalStore = use<SaveLocalStoreUseCase>(),
            .forgetLocalStore = use<ForgetLocalStoreUseCase>(),
            .insertStore = use<InsertStoreUseCase>(),
            .updateStore = use<UpdateStoreUseCase>(),
            .updateStoreSetting = use<UpdateStoreSettingUseCase>(),
            .deleteStore = use<DeleteStoreUseCase>(),
            .getStoreRoles = use<GetStoreRolesUseCase>(),
            .hasUnsyncData = use<HasUnsyncDataUseCase>(),
            .sendTempProducts = use<SendTempProductsUseCase>(),
            .sendTempCustomers = use<SendTempCustomersUseCase>(),
            .sendTempOrders = use<SendTempOrdersUseCase>(),
            .clearLocalData = use<ClearLocalDataUseCase>(),
            .countUnsentRecords = use<CountUnsentRecordsUseCase>(),
            .setAsideUnsentRecords = use<SetAsideUnsentRecordsUseCase>(),
            .syncProducts = use<SyncProductsUseCase>(),
            .syncCustomers = use<SyncCustomersUseCase>(),
        },
        use<CurrentContext>(), locator.create<ErrorStore>());
}

// Like most makers below, this takes no context: only its use cases and an ErrorStore of its own.
std::unique_ptr<CategoryStore> makeCategoryStore()
{
    return std::make_unique<CategoryStore>(
        CategoryUseCases {
            .getCategories = use<GetCategoriesUseCase>(),
            .getCategoriesLocal = use<GetCategoriesLocalUseCase>(),
            .insert = use<InsertCategoryUseCase>(),
            .update = use<UpdateCategoryUseCase>(),
            .remove = use<DeleteCategoryUseCase>(),
        },
        locator.create<ErrorStore>());
}

std::unique_ptr<PrinterStore> makePrinterStore()
{
    return std::make_unique<PrinterStore>(
        PrinterUseCases {
            .getPrinters = use<GetPrintersUseCase>(),
            .getPrintersFromApi = use<GetPrintersFromApiUseCase>(),
            .insert = use<InsertPrinterUseCase>(),
            .update = use<UpdatePrinterUseCase>(),
            .remove = use<DeletePrinterUseCase>(),
        },
        locator.create<ErrorStore>());
}

// Takes the same product sync use case that the store store holds, so a sync can be started from
// either one.
std::unique_ptr<ProductStore> makeProductStore()
{
    return std::make_unique<ProductStore>(
        ProductUseCases {
            .getProducts = use<GetProductsUseCase>(),
            .getProductsLocal = use<GetProductsLocalUseCase>(),
            .syncProducts = use<SyncProductsUseCase>(),
            .insert = use<InsertProductUseCase>(),
            .update = use<UpdateProductUseCase>(),
            .remove = use<DeleteProductUseCase>(),
            .getGlobalProductByBarcode = use<GetGlobalProductByBarcodeUseCase>(),
            .findProductByBarcode = use<FindProductByBarcodeUseCase>(),
            .findProductById = use<FindProductByIdUseCase>(),
            .updateProductIngredient = use<UpdateProductIngredientUseCase>(),
        },
        locator.create<ErrorStore>());
}

std::unique_ptr<TableStore> makeTableStore()
{
    return std::make_unique<TableStore>(
        TableUseCases {
            .getTables = use<GetTablesUseCase>(),
            .getTablesLocal = use<GetTablesLocalUseCase>(),
            .insert = use<InsertTableUseCase>(),
            .update = use<UpdateTableUseCase>(),
            .remove = use<DeleteTableUseCase>(),
        },
        locator.create<ErrorStore>());
}

std::unique_ptr<CurrencyStore> makeCurrencyStore()
{
    return std::make_unique<CurrencyStore>(
        CurrencyUseCases {
            .getCurrencies = use<GetCurrenciesUseCase>(),
            .insert = use<InsertCurrencyUseCase>(),
            .update = use<UpdateCurrencyUseCase>(),
            .remove = use<DeleteCurrencyUseCase>(),
        },
        locator.create<ErrorStore>());
}

std::unique_ptr<CustomerStore> makeCustomerStore()
{
    return std::make_unique<CustomerStore>(
        CustomerUseCases {
            .getCustomers = use<GetCustomersUseCase>(),
            .getCustomersLocal = use<GetCustomersLocalUseCase>(),
            .sync = use<SyncCustomersUseCase>(),
            .insert = use<InsertCustomerUseCase>(),
            .update = use<UpdateCustomerUseCase>(),
            .remove = use<DeleteCustomerUseCase>(),
        },
        locator.create<ErrorStore>());
}

std::unique_ptr<IngredientStore> makeIngredientStore()
{
    return std::make_unique<IngredientStore>(
        IngredientUseCases {
            .getIngredients = use<GetIngredientsUseCase>(),
            .insert = use<InsertIngredientUseCase>(),
            .update = use<UpdateIngredientUseCase>(),
            .remove = use<DeleteIngredientUseCase>(),
        },
        locator.create<ErrorStore>());
}

std::unique_ptr<StockStore> makeStockStore()
{
    return std::make_unique<StockStore>(
        StockUseCases {
            .getStocks = use<GetStocksUseCase>(),
            .stockAdjustment = use<StockAdjustmentUseCase>(),
            .getProducts = use<GetProductsUseCase>(),
            .getSuppliers = use<GetSuppliersUseCase>(),
            .getIngredients = use<GetIngredientsUseCase>(),
        },
        locator.create<ErrorStore>());
}

std::unique_ptr<SupplierStore> makeSupplierStore()
{
    return std::make_unique<SupplierStore>(
        SupplierUseCases {
            .getSuppliers = use<GetSuppliersUseCase>(),
            .insert = use<InsertSupplierUseCase>(),
            .update = use<UpdateSupplierUseCase>(),
            .remove = use<DeleteSupplierUseCase>(),
        },
        locator.create<ErrorStore>());
}

// The clock comes from the locator, so it must be registered first; registerStores does this
// before it calls this maker.
std::unique_ptr<ReportStore> makeReportStore()
{
    return std::make_unique<ReportStore>(
        ReportUseCases {
            .sale = use<GetReportSaleUseCase>(),
            .byCustomers = use<GetReportByCustomersUseCase>(),
            .byDates = use<GetReportByDatesUseCase>(),
            .byUsers = use<GetReportByUsersUseCase>(),
            .byCustomersUnpaid = use<GetReportByCustomersUnpaidUseCase>(),
            .stockIngredients = use<GetReportStockIngredientsUseCase>(),
            .stockProducts = use<GetReportStockProductsUseCase>(),
        },
        locator.create<ErrorStore>(), use<Clock>());
}

// Needs the Bell singleton registered before it runs, and the order use cases for its polling.
std::unique_ptr<KitchenDisplayStore> makeKitchenDisplayStore()
{
    const DependencyOptions& options = dependencyOptions();
    return std::make_unique<KitchenDisplayStore>(
        KitchenDisplayUseCases {
            .getOrders = use<GetOrdersUseCase>(),
            .cookingUpdate = use<CookingUpdateUseCase>(),
        },
        locator.create<ErrorStore>(), use<Bell>(),
        options.displayPollInterval.value_or(KitchenDisplayStore::defaultPollInterval));
}

} // namespace

// The orders already made, then the sale in progress over them and over the product and
// customer stores, whose lists the sale screen shows.
void StoreModule::registerOrderStores()
{
    // Registered before the sale store, because the sale's neighbours below look up this very
    // instance.
    locator.registerSingleton(std::make_unique<OrdersStore>(
        OrdersUseCases {
            .getOrders = use<GetOrdersUseCase>(),
            .getTempOrders = use<GetTempOrdersUseCase>(),
            .sendTempOrders = use<SendTempOrdersUseCase>(),
            .addPayment = use<AddPaymentUseCase>(),
            .getWritesInDoubt = use<GetWritesInDoubtUseCase>(),
            .keepPaymentNotFound = use<KeepPaymentNotFoundUseCase>(),
            .forgetWriteInDoubt = use<ForgetWriteInDoubtUseCase>(),
        },
        use<CurrentContext>(), use<Clock>(), locator.create<ErrorStore>()));
    // The product and customer stores must already be registered; registerStores calls this only
    // after both.
    locator.registerSingleton(std::make_unique<SaleStore>(
        SaleUseCases {
            .getOrders = use<GetOrdersUseCase>(),
            .insertOrder = use<InsertOrderUseCase>(),
            .deleteOrder = use<DeleteOrderUseCase>(),
            .getTempOrders = use<GetTempOrdersUseCase>(),
            .getWritesInDoubt = use<GetWritesInDoubtUseCase>(),
            .forgetWriteInDoubt = use<ForgetWriteInDoubtUseCase>(),
        },
        SaleNeighbours {
            .orders = use<OrdersStore>(),
            .products = use<ProductStore>(),
            .customers = use<CustomerStore>(),
        },
        use<CurrentContext>(), use<Clock>(), locator.create<ErrorStore>()));
}

// The stores go first, because the session built afterwards reads the user, store and context
// singletons; nothing here is awaited, and co_return is what makes the body a coroutine.
QCoro::Task<void> StoreModule::configureStoreModuleInjection()
{
    registerStores();
    registerSession();
    co_return;
}

// Only factories are registered here, and they run later on each create; this is why
// registerStores calls it before any maker asks for an ErrorStore.
void StoreModule::registerFactories()
{
    locator.registerFactory<ErrorStore>([] { return std::make_unique<ErrorStore>(); });
    locator.registerFactory<FormErrorStore>([] { return std::make_unique<FormErrorStore>(); });
    // The FormStore factory itself calls create on FormErrorStore, so that factory must exist by
    // the time a FormStore is made, not by the time this one is registered.
    locator.registerFactory<FormStore>(
        [] { return std::make_unique<FormStore>(locator.create<FormErrorStore>()); });
}

// Expects the use cases and DeviceSettings to be registered already; the order of the steps below
// follows who reads whom.
void StoreModule::registerStores()
{
    registerFactories();
    const DependencyOptions& options = dependencyOptions();
    // A clock callable in the options is called once and its result owned by the locator; without
    // one, the system clock is used.
    locator.registerSingleton<Clock>(
        options.clock ? options.clock() : std::make_unique<SystemClock>());
    // The bell is registered before the kitchen display store, which takes it on the next line.
    locator.registerSingleton<Bell>(options.bell ? options.bell() : std::make_unique<MediaBell>());
    locator.registerSingleton(makeKitchenDisplayStore());
    registerCurrentContext();
    locator.registerSingleton(makeCategoryStore());
    locator.registerSingleton(makeProductStore());
    locator.registerSingleton(makeIngredientStore());
    locator.registerSingleton(makeCustomerStore());
    registerOrderStores();
    locator.registerSingleton(makeSupplierStore());
    locator.registerSingleton(makeStockStore());
    {
        const DependencyOptions& options = dependencyOptions();
        // A test can supply its own picker; otherwise a file-dialog picker is registered.
        locator.registerSingleton<ImagePicker>(options.imagePicker
                ? options.imagePicker()
                : std::make_unique<FileDialogImagePicker>());
    }
    locator.registerSingleton(makeCurrencyStore());
    locator.registerSingleton(makeTableStore());
    locator.registerSingleton(makeReportStore());

    // The theme, language and setting stores are handed this same settings instance.
    auto& settings = locator.get<DeviceSettings>();
    locator.registerSingleton(std::make_unique<HomeStore>());
    locator.registerSingleton(std::make_unique<ThemeStore>(settings));
    locator.registerSingleton(std::make_unique<LanguageStore>(settings));
    locator.registerSingleton(std::make_unique<SettingStore>(settings));
    // Printing comes last, and the printer store and dispatcher are made inside it.
    registerPrinting();
}

void StoreModule::registerCurrentContext()
{
    // The session's owner comes first: the store and user stores write into it.
    locator.registerSingleton(std::make_unique<CurrentContext>());
    // Built after the context, whose registered instance the maker passes in.
    locator.registerSingleton(makeStoreStore());
    locator.registerSingleton(makeUserStore());
    // The lambda keeps a reference to the store store, which the locator owns once it is
    // registered as a singleton; the context can then push unsent records without knowing this
    // type.
    StoreStore& stores = use<StoreStore>();
    use<CurrentContext>().setUnsentRecordsPush([&stores] { return pushUnsentRecordsOf(stores); });
}

void StoreModule::registerPrinting()
{
    const DependencyOptions& options = dependencyOptions();
    // The printer manager is registered first, because the dispatcher below takes it together with
    // the printer store.
    locator.registerSingleton(
        options.printerManager ? options.printerManager() : std::make_unique<PrinterManager>());
    locator.registerSingleton(makePrinterStore());
    locator.registerSingleton(
        std::make_unique<PrintDispatcher>(use<PrinterManager>(), use<PrinterStore>()));
}

void StoreModule::registerSession()
{
    // Registered under the AppSession type, while the object is a UserSession made from four
    // singletons that must already exist, PreferenceStore among them.
    locator.registerSingleton<AppSession>(std::make_unique<UserSession>(locator.get<UserStore>(),
        locator.get<StoreStore>(), locator.get<CurrentContext>(), locator.get<PreferenceStore>()));
}
