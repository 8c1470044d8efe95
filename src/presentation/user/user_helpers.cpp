/*
 * Logout helpers shared by user screens. handleLogout runs a SignOutFlow with two callbacks: one
 * that counts unsent records and asks through LogoutGuardDialog whether to push them first, and
 * one that shows the flow's messages as lasting banners or as errors. On signedOut it leaves only
 * the login route on the navigation stack. logout signs out without asking and always shows login
 * afterwards. LogoutGuardDialog maps its two buttons, and any other way of closing, to
 * syncAndLogout, logoutWithoutSync or no choice.
 */
#include "presentation/user/user_helpers.h"
#include "presentation/context/current_context.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QPointer>
#include <QPushButton>

#include "core/di/service_locator.h"
#include "core/i18n/app_localizations.h"
#include "core/widgets/navigation_service.h"
#include "core/widgets/navigator.h"
#include "core/widgets/routes.h"
#include "data/preferences/preference_store.h"
#include "presentation/order/store/sale_store.h"
#include "presentation/store/store/store_store.h"
#include "presentation/user/sign_out_flow.h"
#include "presentation/user/store/user_store.h"
#include "utils/widgets/notification_banner.h"

namespace {

// Counts the unsent records, then asks on the context's window, or with no parent once the context
// is gone; closing the dialog without an answer yields no choice.
QCoro::Task<std::optional<UnsentRecordsChoice>> askWhatToDo(
    QPointer<QWidget> context, StoreStore& storeStore)
{
    const UnsentRecords unsent = co_await storeStore.countUnsentRecords();
    QPointer<LogoutGuardDialog> dialog
        = new LogoutGuardDialog(unsent, context ? context->window() : nullptr);
    const std::optional<UnsentRecordsChoice> choice = co_await dialog->choose();
    if (dialog)
        dialog->deleteLater();
    co_return choice;
}

// The preference store and current context come from the service locator; the other three stores
// come from the caller.
SignOutFlow signOutFlow(SaleStore& saleStore, StoreStore& storeStore, UserStore& userStore)
{
    return SignOutFlow {storeStore, userStore, saleStore, locator.get<PreferenceStore>(),
        locator.get<CurrentContext>()};
}

void showLoginAlone()
{
    // The whole stack goes, so Back cannot return to a screen of the signed-out account.
    if (Navigator* navigator = NavigationService::navigator())
        navigator->pushAndRemoveUntil(Routes::login);
}

} // namespace

// The content is a bare QLabel, cast back from content() below to fill in the question.
LogoutGuardDialog::LogoutGuardDialog(const UnsentRecords& unsent, QWidget* parent)
    : ConfirmDialog(new QLabel, translate("confirm"), translate("sync_and_logout"), parent)
{
    setObjectName(QStringLiteral("logoutGuardDialog"));
    auto* description = static_cast<QLabel*>(content());
    description->setObjectName(QStringLiteral("logoutGuardDescription"));
    description->setTextFormat(Qt::RichText);
    description->setWordWrap(true);
    description->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    const QString question = translate("unsent_records_logout_question",
        {{QStringLiteral("records"), unsentRecordsCountText(unsent)}});
    description->setText(
        QStringLiteral("<p style='font-size: 16px;'>%1</p>").arg(question.toHtmlEscaped()));
    // The counts make the question long: it takes the height its text needs.
    constexpr int questionWidth = 360;
    description->setFixedWidth(questionWidth);
    // The minimum height is what the wrapped text needs at 360 px, so a long count list is never
    // clipped.
    description->setMinimumHeight(description->heightForWidth(questionWidth));

    // Pushing first is the default: it loses nothing. The two answers stand one above the
    // other, as wide as the text.
    confirmButton()->setObjectName(QStringLiteral("sync_and_logout"));
    confirmButton()->setProperty("variant", QStringLiteral("success"));
    cancelButton()->setObjectName(QStringLiteral("logout_without_sync"));
    cancelButton()->setText(translate("logout_without_sync"));
    cancelButton()->setProperty("variant", QStringLiteral("primary"));
    if (auto* buttons = findChild<QDialogButtonBox*>())
        buttons->setOrientation(Qt::Vertical);
    // The flag lets choose tell the cancel button apart from the dialog closing any other way,
    // since both reject.
    setCancelHandler([this] {
        m_withoutSync = true;
        done(QDialog::Rejected);
    });
}

// Confirm gives syncAndLogout, cancel gives logoutWithoutSync, and any other close or a deleted
// dialog gives no choice.
QCoro::Task<std::optional<UnsentRecordsChoice>> LogoutGuardDialog::choose()
{
    QPointer<LogoutGuardDialog> self(this);
    const bool sync = co_await ask();
    if (!self)
        co_return std::nullopt;
    if (sync)
        co_return UnsentRecordsChoice::syncAndLogout;
    if (m_withoutSync)
        co_return UnsentRecordsChoice::logoutWithoutSync;
    co_return std::nullopt;
}

QCoro::Task<void> handleLogout(
    QWidget* context, SaleStore& saleStore, StoreStore& storeStore, UserStore& userStore)
{
    QPointer<QWidget> screen(context);
    const SignOutFlow flow = signOutFlow(saleStore, storeStore, userStore);
    // storeStore is captured by reference, so it must outlive the flow's run.
    SignOutFlow::AskWhatToDo ask
        = [screen, &storeStore] { return askWhatToDo(screen, storeStore); };
    // An "Unauthenticated." push has already signed out through SessionExpiry; the banner
    // still tells why.
    SignOutFlow::Tell tell = [screen](const QString& text, Telling how) {
        if (how == Telling::setAside)
            showLastingMessage(screen, translate("records_set_aside"), text);
        else if (how == Telling::inDoubt)
            showLastingMessage(screen, translate("kept_in_doubt_title"), text);
        else
            showErrorMessage(screen, text);
    };
    // Any result other than signedOut leaves the current screen in place.
    const SignOutResult result = co_await flow.run(std::move(ask), std::move(tell));
    if (result == SignOutResult::signedOut)
        showLoginAlone();
}

QCoro::Task<void> logout(
    QWidget* context, SaleStore& saleStore, StoreStore& storeStore, UserStore& userStore)
{
    // The context is not used: this path never asks and goes to login whatever the sign-out did.
    Q_UNUSED(context);
    const SignOutFlow flow = signOutFlow(saleStore, storeStore, userStore);
    co_await flow.signOut();
    showLoginAlone();
}
