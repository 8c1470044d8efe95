#include "domain/usecases/user_use_cases.h"

QCoro::Task<User> GetAuthUserUseCase::call()
{
    try {
        co_return co_await m_repository.getAuthUser();
    } catch (...) {
        // The stored account stands in below; a coroutine cannot wait inside a handler.
    }
    co_return co_await m_repository.authUser();
}
