/*
 * One process-wide options object, built on first use and edited in place.
 */
#include "core/di/dependency_options.h"

DependencyOptions& dependencyOptions()
{
    static DependencyOptions options;
    return options;
}
