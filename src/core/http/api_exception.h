#pragma once

#include <exception>
#include <optional>
#include <stdexcept>
#include <string>

#include <QString>

#include "core/http/api_response.h"

// A request refused before it was sent: its address needs the id of a record that has none
// (a record the back end has not stored yet). Never a connection failure.
class MissingRecordIdError : public std::invalid_argument {
public:
    using std::invalid_argument::invalid_argument;
};

// A failure that is already the sentence the user reads (translated by whoever throws it),
// such as a request the back end answered with an explicit refusal.
class UserMessageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A write that went out and whose outcome is not known (its answer was lost or could not be
// read), told in this terminal's own words (a translation key): a failure of the unknown-outcome
// kind, as a lost answer is, so its callers ask one question.
class OutcomeUnknownError : public UserMessageError {
public:
    using UserMessageError::UserMessageError;
};

// An answer that reads as JSON but cannot be believed: a page other than the one asked for, an
// empty page before the last, more pages than the first one counted, an answer past a size
// limit. Nothing of it is kept.
class MalformedAnswerError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The back end no longer knew the sign-in ("unauthenticated.") when it was asked to record
// something this terminal keeps: a failure of the unauthenticated kind (the session ends) whose
// text, a translation key, says where the record is now. `keptHere` when it is stored on this
// terminal as an unsent record; otherwise it stays where it was made (the cart).
class SessionEndedError : public UserMessageError {
public:
    SessionEndedError(const char* key, bool keptHere) : UserMessageError(key), m_keptHere(keptHere)
    { }
    bool keptHere() const { return m_keptHere; }

private:
    bool m_keptHere = false;
};

// The failure of an HTTP call made through ApiClient.
class ApiException : public std::exception {
public:
    enum class Kind {
        ConnectionTimeout,
        SendTimeout,
        ReceiveTimeout,
        BadCertificate,
        // The back end answered with a status outside 200..299 (a redirect too, which is never
        // followed); response() holds the answer.
        BadResponse,
        Cancelled,
        ConnectionError,
        // A request that changes data went out, and the connection broke before its answer
        // came, or the answer that came cannot be read or was a redirect this terminal does not
        // follow (response() then holds what arrived): the back end may or may not have
        // applied it. Never sent again on its own.
        OutcomeUnknown,
        Unknown,
    };

    ApiException(Kind kind, QString message, std::optional<ApiResponse> response = std::nullopt);

    Kind kind() const { return m_kind; }
    const QString& message() const { return m_message; }
    const std::optional<ApiResponse>& response() const { return m_response; }
    // The status of the answer, 0 when none arrived.
    int statusCode() const { return m_response ? m_response->statusCode : 0; }

    const char* what() const noexcept override { return m_what.c_str(); }

    static QString kindName(Kind kind);

private:
    Kind m_kind;
    QString m_message;
    std::optional<ApiResponse> m_response;
    std::string m_what;
};
