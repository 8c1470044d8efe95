#include "utils/api_error_util.h"

#include "core/http/api_exception.h"
#include "core/store/failure.h"

QString ApiErrorUtil::handleError(std::exception_ptr error)
{
    return failureKey(error);
}

bool ApiErrorUtil::isConnectionError(std::exception_ptr error)
{
    if (!error)
        return false;
    try {
        std::rethrow_exception(error);
    } catch (const ApiException& e) {
        return e.kind() == ApiException::Kind::ConnectionError
            || e.kind() == ApiException::Kind::ConnectionTimeout
            || e.kind() == ApiException::Kind::Unknown;
    } catch (...) {
        return false;
    }
}

bool ApiErrorUtil::isOutcomeUnknown(std::exception_ptr error)
{
    if (!error)
        return false;
    try {
        std::rethrow_exception(error);
    } catch (const ApiException& e) {
        return e.kind() == ApiException::Kind::OutcomeUnknown
            || e.kind() == ApiException::Kind::ReceiveTimeout;
    } catch (...) {
        return false;
    }
}
