#include <gtest/gtest.h>

#include "core/i18n/app_localizations.h"
#include "core/store/failure.h"
#include "utils/widgets/common_widget.h"

namespace {

// The texts a person reads after a failure or beside a role, with the Khmer table installed:
// what this terminal makes is translated, a back end's own wording is shown as it came.
TEST(UserTexts, FailureTextsAndRoleNamesReadInTheInterfaceLanguage)
{
    const auto khmer = AppLocalizations::loadCustomLocale(QStringLiteral("km"));
    AppLocalizations::install(
        std::make_shared<AppLocalizations>(QLocale(QStringLiteral("km")), khmer));
    const auto km = [&](const char* key) { return khmer.value(QString::fromLatin1(key)); };
    const QString invalidStatus = km("invalid_status_code");
    ASSERT_FALSE(invalidStatus.isEmpty());

    const std::pair<QString, QString> failures[] = {
        {QStringLiteral("Unexpected error occurred"), km("Unexpected error occurred")},
        {QStringLiteral("Incorrect certificate"), km("Incorrect certificate")},
        {QStringLiteral("Request to API server was cancelled"),
            km("Request to API server was cancelled")},
        {QStringLiteral("connection_timeout"), km("connection_timeout")},
        {QStringLiteral("Received invalid status code: 422"),
            QString(invalidStatus).replace(QStringLiteral("{{code}}"), QStringLiteral("422"))},
        // A back end's own message, and a status line that is not a bare code, stay as they are.
        {QStringLiteral("These credentials do not match our records."),
            QStringLiteral("These credentials do not match our records.")},
        {QStringLiteral("Received invalid status code: soon"),
            QStringLiteral("Received invalid status code: soon")},
    };
    for (const auto& [text, shown] : failures) {
        SCOPED_TRACE(text.toStdString());
        EXPECT_FALSE(shown.isEmpty());
        EXPECT_EQ(readyText(text), shown);
    }

    const std::pair<std::optional<QString>, QString> roles[] = {
        {QStringLiteral("Store Manager"), km("store_manager")},
        {QStringLiteral("Barista"), km("barista")},
        {QStringLiteral("Owner"), km("owner")},
        // A role the tables do not know keeps the back end's wording, never a key.
        {QStringLiteral(" Night Guard "), QStringLiteral("Night Guard")},
        {std::nullopt, QString()},
    };
    for (const auto& [displayName, shown] : roles) {
        SCOPED_TRACE(displayName.value_or(QStringLiteral("(none)")).toStdString());
        EXPECT_EQ(translateDisplayName(displayName), shown);
    }
    AppLocalizations::install(nullptr);
}

} // namespace
