#pragma once

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <typeindex>
#include <unordered_map>
#include <vector>

// The process-wide registry of long-lived objects. Every object is registered under one type
// (repositories under their interface) and looked up by that type; a lookup of a type that was
// never registered is a programming error and throws at once. The locator owns its singletons
// and never frees them while the program runs.
class ServiceLocator {
public:
    ServiceLocator() = default;
    ServiceLocator(const ServiceLocator&) = delete;
    ServiceLocator& operator=(const ServiceLocator&) = delete;
    ~ServiceLocator() { reset(); }

    // Registers an instance built by the caller; every get<T>() returns it.
    // registerSingleton<StoreRepository>(std::make_unique<StoreRepositoryImpl>(...)) keys the
    // implementation by its interface.
    template <class T> void registerSingleton(std::unique_ptr<T> instance)
    {
        if (!instance)
            throw std::logic_error("ServiceLocator: null singleton for " + typeName<T>());
        T& reference = *instance;
        claim(typeid(T)).singleton = &reference;
        m_owned.push_back(std::make_unique<Owned<T>>(std::move(instance)));
    }

    // Registers a builder; every create<T>() runs it and hands over a new instance.
    template <class T> void registerFactory(std::function<std::unique_ptr<T>()> build)
    {
        if (!build)
            throw std::logic_error("ServiceLocator: empty factory for " + typeName<T>());
        claim(typeid(T)).factory
            = [build = std::move(build)]() -> void* { return build().release(); };
    }

    // The singleton registered under T.
    template <class T> T& get() const
    {
        const Entry& entry = find(typeid(T));
        if (!entry.singleton)
            throw std::logic_error(
                "ServiceLocator: " + typeName<T>() + " is a factory, use create");
        return *static_cast<T*>(entry.singleton);
    }

    // A new instance from the factory registered under T.
    template <class T> std::unique_ptr<T> create() const
    {
        const Entry& entry = find(typeid(T));
        if (!entry.factory)
            throw std::logic_error("ServiceLocator: " + typeName<T>() + " is a singleton, use get");
        // The entry was claimed under typeid(T), so its factory builds a T.
        return std::unique_ptr<T>(static_cast<T*>(entry.factory()));
    }

    template <class T> bool isRegistered() const { return m_entries.contains(typeid(T)); }

    // Destroys every singleton, the last registered first, and forgets every registration.
    // The program never calls it; tests do, to build a fresh graph for each case.
    void reset();

private:
    struct Entry {
        void* singleton = nullptr;
        std::function<void*()> factory;
    };
    struct OwnedBase {
        virtual ~OwnedBase() = default;
    };
    template <class T> struct Owned final : OwnedBase {
        explicit Owned(std::unique_ptr<T> value) : value(std::move(value)) { }
        std::unique_ptr<T> value;
    };

    // Readable names are made only for the message of a failure: demangling on every look-up
    // cost more than the look-up.
    template <class T> static std::string typeName() { return demangle(typeid(T).name()); }
    static std::string demangle(const char* name);

    Entry& claim(std::type_index type);
    const Entry& find(std::type_index type) const;

    std::unordered_map<std::type_index, Entry> m_entries;
    std::vector<std::unique_ptr<OwnedBase>> m_owned;
};

// The one locator of the process.
extern ServiceLocator& locator;
