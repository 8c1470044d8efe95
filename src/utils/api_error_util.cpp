/*
 * Hands the failed call's exception straight to failureKey, which picks the key.
 */
#include "utils/api_error_util.h"

#include "core/store/failure.h"

QString ApiErrorUtil::handleError(std::exception_ptr error)
{
    return failureKey(error);
}
