#pragma once

#include <exception>

#include <QMetaType>
#include <QObject>
#include <QString>

// One failure as the person at the terminal meets it, classified once where it is caught: its
// kind and the text a banner shows as it is (translated where this terminal made it, the back
// end's own message where it answered with one).
struct Failure {
    enum class Kind {
        // The call never reached the back end (refused, no network, a connection time-out): where
        // a feature says so, local data stands in for it.
        connection,
        // The call went out and its answer never came (lost after sending, a receive time-out):
        // the back end may have applied it.
        outcomeUnknown,
        // No usable answer, and not known whether the call reached the back end: a send
        // time-out, a refused certificate, a cancelled call.
        noAnswer,
        unauthenticated, // the back end no longer knows the sign-in
        serverMessage, // the back end answered with an error status, usually its own reason
        local, // this terminal failed (its disk, a record without an id, a refusal it made)
    };

    Kind kind = Kind::local;
    QString text;

    static Failure of(std::exception_ptr error);
    // The kind alone, as `of` gives it.
    static Kind kindOf(std::exception_ptr error);
    // A text made on this terminal, already the sentence to show.
    static Failure local(const QString& text) { return {Kind::local, text}; }

    bool operator==(const Failure&) const = default;
};
Q_DECLARE_METATYPE(Failure)

// The one text of a failure before translation: a translation key for what this terminal
// makes ("connection_timeout", "local_storage_full", ...), the back end's message as it came.
QString failureKey(std::exception_ptr error);

// The key of the text that tells the cashier a sale may or may not have been stored, by what
// happened to its answer: it did not come in time ("order_outcome_unknown"), the connection broke
// ("order_connection_broke"), or it came and could not be read ("order_answer_unreadable").
QString saleOutcomeUnknownKey(std::exception_ptr error);
// The same for a later payment: "payment_outcome_unknown" (no answer in time),
// "payment_connection_broke" or "payment_answer_unreadable".
QString paymentOutcomeUnknownKey(std::exception_ptr error);

// The one answer to which failures of a write (a sale, a payment) leave it in doubt: it may
// have reached the back end and been applied there, so it is kept as it went out, with its
// uuids, until the back end's copy settles it. Every other failure is known: never sent, or
// answered (refused, or the session ended).
bool leavesWriteInDoubt(Failure::Kind kind);

// The text to show for failureKey's answer: the keys and fixed fallbacks this terminal makes
// become their translation; a back end's own message stays as it is.
QString readyText(const QString& key);

// The one way an "unauthenticated" answer reaches whoever keeps the session. Whatever classifies
// a failure tells it here (StoreAction does for every store); the session's keeper signs out on
// expired().
class SessionExpiry : public QObject {
    Q_OBJECT
public:
    static SessionExpiry& instance();
    // Emits expired() for an unauthenticated failure; any other kind passes unnoticed.
    static void tell(const Failure& failure);

signals:
    void expired();

private:
    SessionExpiry() = default;
};
