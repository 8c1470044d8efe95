/*
 * Keeps the fields of the sign-in, registration and forgotten-password forms and checks e-mail,
 * password and confirmation as they change. Each verdict goes as an optional message into the
 * owned FormErrorStore. A FormStore setter stores a differing value and emits its signal. The
 * constructor wires three of those signals to the validate methods, which call the error store's
 * setters. Those setters emit their field signal and errorsChanged only when the message differs.
 * The can-checks combine the error store's flags with non-empty fields.
 */
#include "core/store/form_store.h"

#include <QRegularExpression>
#include <QStringList>

namespace {

QString describe(const std::optional<QString>& value)
{
    // An unset message reads "null"; a set but empty one reads as nothing.
    return value ? *value : QStringLiteral("null");
}

QString describe(bool value)
{
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

QString masked(const QString& secret)
{
    // Any non-empty secret gives the same three stars, so its length is not shown either.
    return secret.isEmpty() ? QString() : QStringLiteral("***");
}

QString joinEntries(const QStringList& entries)
{
    return entries.join(QStringLiteral(",\n"));
}

// An address as mail software accepts it: dot-separated atoms or a quoted string (obsolete
// forms of RFC 5322 included) before the at sign, and a dotted domain whose last label neither
// starts nor ends with a digit. Characters of the wide Unicode ranges count as letters.
const QRegularExpression& emailPattern()
{
    // Built once on first use; each %1 splices the wide Unicode ranges into a character class.
    static const QRegularExpression pattern = [] {
        const QString u
            = QStringLiteral("\\x{00A0}-\\x{D7FF}\\x{F900}-\\x{FDCF}\\x{FDF0}-\\x{FFEF}");
        const QString atom = QStringLiteral("[a-z\\d!#$%&'*+\\-/=?^_`{|}~%1]+").arg(u);
        const QString dotAtom = QStringLiteral("%1(?:\\.%1)*").arg(atom);
        const QString fws = QStringLiteral("(?:(?:[\\x20\\x09]*\\x0d\\x0a)?[\\x20\\x09]+)");
        const QString qtext
            = QStringLiteral("[\\x01-\\x08\\x0b\\x0c\\x0e-\\x1f\\x7f\\x21\\x23-\\x5b\\x5d-\\x7e%1]")
                  .arg(u);
        const QString quotedPair
            = QStringLiteral("\\\\[\\x01-\\x09\\x0b\\x0c\\x0d-\\x7f%1]").arg(u);
        const QString quoted
            = QStringLiteral("\"(?:%1?(?:%2|%3))*%1?\"").arg(fws, qtext, quotedPair);
        const QString alnum = QStringLiteral("[a-z\\d%1]").arg(u);
        const QString inner = QStringLiteral("[a-z\\d\\-._~%1]*").arg(u);
        const QString label = QStringLiteral("(?:%1|%1%2%1)").arg(alnum, inner);
        const QString alpha = QStringLiteral("[a-z%1]").arg(u);
        const QString lastLabel = QStringLiteral("(?:%1|%1%2%1)").arg(alpha, inner);
        return QRegularExpression(
            QStringLiteral("^(?:%1|%2)@(?:%3\\.)+%4$").arg(dotAtom, quoted, label, lastLabel));
    }();
    return pattern;
}

} // namespace

void FormErrorStore::setEmail(const std::optional<QString>& error)
{
    // Comparing the optionals skips a repeat: two nulls or equal texts emit nothing, so validating
    // an unchanged field is silent. The field signal goes out before errorsChanged.
    if (error == m_email)
        return;
    m_email = error;
    emit emailChanged();
    emit errorsChanged();
}

void FormErrorStore::setPassword(const std::optional<QString>& error)
{
    if (error == m_password)
        return;
    m_password = error;
    emit passwordChanged();
    emit errorsChanged();
}

void FormErrorStore::setConfirmPassword(const std::optional<QString>& error)
{
    if (error == m_confirmPassword)
        return;
    m_confirmPassword = error;
    emit confirmPasswordChanged();
    emit errorsChanged();
}

bool FormErrorStore::hasErrorsInRegister() const
{
    // Name and phone errors are left out of the register check.
    return m_email || m_password || m_confirmPassword;
}

// Includes the three computed flags, worked out at call time.
QString FormErrorStore::toString() const
{
    return joinEntries({
        QStringLiteral("name: ") + describe(m_name),
        QStringLiteral("email: ") + describe(m_email),
        QStringLiteral("password: ") + describe(m_password),
        QStringLiteral("confirmPassword: ") + describe(m_confirmPassword),
        QStringLiteral("phone: ") + describe(m_phone),
        QStringLiteral("hasErrorsInLogin: ") + describe(hasErrorsInLogin()),
        QStringLiteral("hasErrorsInRegister: ") + describe(hasErrorsInRegister()),
        QStringLiteral("hasErrorInForgotPassword: ") + describe(hasErrorInForgotPassword()),
    });
}

FormStore::FormStore(std::unique_ptr<FormErrorStore> errorStore, QObject* parent)
    : QObject(parent), m_errorStore(std::move(errorStore))
{
    // Each field is validated only when it changes, never at creation: a fresh form shows no
    // error although its empty fields would fail.
    connect(this, &FormStore::emailChanged, this, [this] { validateEmail(m_email); });
    // Sender and receiver are the same object, so Qt calls these lambdas directly inside the emit.
    // When a setter returns, the error store already holds the new verdict.
    connect(this, &FormStore::passwordChanged, this, [this] { validatePassword(m_password); });
    connect(this, &FormStore::confirmPasswordChanged, this,
        [this] { validateConfirmPassword(m_confirmPassword); });
}

FormStore::~FormStore() = default;

void FormStore::setName(const QString& value)
{
    // An unset name differs from every text, the empty one included, so the first setName always
    // stores and emits.
    if (m_name == value)
        return;
    m_name = value;
    emit nameChanged();
}

void FormStore::setEmail(const QString& value)
{
    if (m_email == value)
        return;
    m_email = value;
    emit emailChanged();
}

void FormStore::setPassword(const QString& value)
{
    if (m_password == value)
        return;
    m_password = value;
    emit passwordChanged();
}

void FormStore::setConfirmPassword(const QString& value)
{
    if (m_confirmPassword == value)
        return;
    m_confirmPassword = value;
    emit confirmPasswordChanged();
}

void FormStore::setPhone(const QString& value)
{
    if (m_phone == value)
        return;
    m_phone = value;
    emit phoneChanged();
}

void FormStore::validateEmail(const QString& value)
{
    if (value.isEmpty())
        m_errorStore->setEmail(QStringLiteral("Email can't be empty"));
    else if (!isEmail(value.toLower()))
        m_errorStore->setEmail(QStringLiteral("Please enter a valid email address"));
    else
        m_errorStore->setEmail(std::nullopt);
}

void FormStore::validatePassword(const QString& value)
{
    // The length counts UTF-16 units: "12345" gets the length message, and "123456" clears the
    // error.
    if (value.isEmpty())
        m_errorStore->setPassword(QStringLiteral("Password can't be empty"));
    else if (value.size() < 6)
        m_errorStore->setPassword(QStringLiteral("Password must be at-least 6 characters long"));
    else
        m_errorStore->setPassword(std::nullopt);
}

void FormStore::validateConfirmPassword(const QString& value)
{
    // Compared exactly, case included, with the password held at the time of the check.
    if (value.isEmpty())
        m_errorStore->setConfirmPassword(QStringLiteral("Confirm password can't be empty"));
    else if (value != m_password)
        m_errorStore->setConfirmPassword(QStringLiteral("Password doesn't match"));
    else
        m_errorStore->setConfirmPassword(std::nullopt);
}

bool FormStore::canLogin() const
{
    // A fresh form has no errors yet, so only the emptiness checks below keep it from passing.
    if (m_errorStore->hasErrorsInLogin())
        return false;
    return !m_email.isEmpty() && !m_password.isEmpty();
}

bool FormStore::canRegister() const
{
    if (m_errorStore->hasErrorsInRegister())
        return false;
    return !m_email.isEmpty() && !m_password.isEmpty() && !m_confirmPassword.isEmpty();
}

bool FormStore::canForgetPassword() const
{
    if (m_errorStore->hasErrorInForgotPassword())
        return false;
    return !m_email.isEmpty();
}

bool FormStore::isEmail(const QString& text)
{
    // Matches the text as given; callers with capitals must lower it first, as validateEmail does.
    return emailPattern().match(text).hasMatch();
}

QString FormStore::toString() const
{
    // Name and phone read "null" until set; the e-mail is shown as typed.
    return joinEntries({
        QStringLiteral("name: ") + describe(m_name),
        QStringLiteral("email: ") + m_email,
        // Debug texts end up in logs: the passwords are masked.
        QStringLiteral("password: ") + masked(m_password),
        QStringLiteral("confirmPassword: ") + masked(m_confirmPassword),
        QStringLiteral("phone: ") + describe(m_phone),
        QStringLiteral("success: ") + describe(m_success),
        QStringLiteral("canLogin: ") + describe(canLogin()),
        QStringLiteral("canRegister: ") + describe(canRegister()),
        QStringLiteral("canForgetPassword: ") + describe(canForgetPassword()),
    });
}
