#pragma once

#include <type_traits>
#include <utility>

#include <QCoro/QCoroTask>

// The shape of every use case: one call that hands its argument to one repository operation
// and returns that operation's task, result and failure unchanged. Each use case is a class
// of its own deriving from this, so the service locator knows it by name.
//
// Op is the repository operation (a pointer to a member function; virtual ones dispatch to the
// implementation). Params is void for an operation that takes no argument.
template <class Repo, class Result, class Params, auto Op> class UseCase {
    static_assert(std::is_same_v<decltype(Op), QCoro::Task<Result> (Repo::*)(Params)>,
        "the operation must take Params and give QCoro::Task<Result>");

public:
    using Repository = Repo;
    using ResultType = Result;
    using ParamsType = Params;

    explicit UseCase(Repo& repository) : m_repository(repository) { }

    QCoro::Task<Result> call(Params params) { return (m_repository.*Op)(std::move(params)); }

protected:
    Repo& repository() const { return m_repository; }

private:
    Repo& m_repository;
};

template <class Repo, class Result, auto Op> class UseCase<Repo, Result, void, Op> {
    static_assert(std::is_same_v<decltype(Op), QCoro::Task<Result> (Repo::*)()>,
        "the operation must take no argument and give QCoro::Task<Result>");

public:
    using Repository = Repo;
    using ResultType = Result;
    using ParamsType = void;

    explicit UseCase(Repo& repository) : m_repository(repository) { }

    QCoro::Task<Result> call() { return (m_repository.*Op)(); }

protected:
    Repo& repository() const { return m_repository; }

private:
    Repo& m_repository;
};
