#pragma once

#include <QCoro/QCoroTask>

// The state stores: first the factories of the error and form state, then every feature
// store as a singleton, each with a fresh ErrorStore of its own where it has one.
class StoreModule {
public:
    static QCoro::Task<void> configureStoreModuleInjection();

    // The two halves of the above: every store, then the shell's session over them.
    static void registerStores();
    static void registerSession();
    // Parts of registerStores: the error and form state factories, the orders' and the sale's
    // state (after the product and customer stores they read), and printing (the one printer
    // manager, the printer state, and the receiving end of print requests over both).
    static void registerFactories();
    static void registerOrderStores();
    // The owner of who works where, then the store and user stores, which write into it.
    static void registerCurrentContext();
    static void registerPrinting();
};
