/*
 * Keeps the locator's bookkeeping: claiming and finding entries by type, readable type names for
 * error messages, and the teardown of owned singletons.
 */
#include "core/di/service_locator.h"

#include <cstdlib>

#include <cxxabi.h>

// Made with new and never deleted, so its destructor never runs at exit and the registry outlives
// other statics.
ServiceLocator& locator = *new ServiceLocator;

void ServiceLocator::reset()
{
    // Popping from the back destroys the singletons newest first, before their entries are
    // forgotten.
    while (!m_owned.empty())
        m_owned.pop_back();
    m_entries.clear();
}

std::string ServiceLocator::demangle(const char* name)
{
    int status = 0;
    char* readable = abi::__cxa_demangle(name, nullptr, nullptr, &status);
    std::string result = status == 0 && readable ? readable : name;
    std::free(readable);
    return result;
}

ServiceLocator::Entry& ServiceLocator::claim(std::type_index type)
{
    auto [it, inserted] = m_entries.try_emplace(type);
    if (!inserted)
        throw std::logic_error(
            "ServiceLocator: " + demangle(type.name()) + " is already registered");
    return it->second;
}

const ServiceLocator::Entry& ServiceLocator::find(std::type_index type) const
{
    const auto it = m_entries.find(type);
    if (it == m_entries.end())
        throw std::logic_error(
            "ServiceLocator: nothing is registered for " + demangle(type.name()));
    return it->second;
}
