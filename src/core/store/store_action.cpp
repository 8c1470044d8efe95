#include "core/store/store_action.h"

#include "core/store/error_store.h"
#include "core/store/failure.h"

StoreAction::StoreAction(ErrorStore* errors, Runs runs, QObject* parent)
    : QObject(parent), m_errors(errors), m_runs(runs)
{ }

quint64 StoreAction::begin()
{
    const bool wasLoading = loading();
    // A newest-wins action counts only its latest run: the earlier ones no longer end it.
    m_running = m_runs == Runs::newestWins ? 1 : m_running + 1;
    if (!wasLoading)
        emit loadingChanged();
    return ++m_latest;
}

bool StoreAction::finish(quint64 run)
{
    if (m_runs == Runs::newestWins && run != m_latest)
        return false;
    if (m_runs == Runs::newestAppliedWins) {
        // Runs that supersede() ended no longer count as running.
        if (run <= m_endedUpTo)
            return false;
        --m_running;
        if (!loading())
            emit loadingChanged();
        if (run < m_applied)
            return false;
        m_applied = run;
        return true;
    }
    --m_running;
    if (!loading())
        emit loadingChanged();
    return true;
}

void StoreAction::supersede()
{
    Q_ASSERT(m_runs != Runs::every);
    ++m_latest;
    m_endedUpTo = m_latest;
    if (m_running > 0) {
        m_running = 0;
        emit loadingChanged();
    }
}

void StoreAction::report(const Failure& failure)
{
    if (m_errors && !(m_quiet && m_quiet(failure)))
        m_errors->report(failure);
    // Quiet or not, an answer that the sign-in is gone ends the session.
    SessionExpiry::tell(failure);
}
