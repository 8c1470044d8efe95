#include "presentation/user/user_helpers.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <QCoro/QCoroSignal>

#include "constants/app_colors.h"
#include "core/di/service_locator.h"
#include "core/session/app_session.h"
#include "core/widgets/svg_icons.h"
#include "core/widgets/text_style.h"
#include "data/preferences/preference_store.h"
#include "presentation/order/store/order_store.h"
#include "presentation/store/store/store_store.h"
#include "presentation/user/sign_out_flow.h"
#include "presentation/user/store/user_store.h"
#include "utils/app_localizations.h"
#include "utils/widgets/common_widget.h"
#include "utils/widgets/navigation_service.h"
#include "utils/widgets/navigator.h"
#include "utils/widgets/routes.h"

namespace {

const QString syncAndLogoutAnswer = QStringLiteral("sync_and_logout");
const QString logoutWithoutSyncAnswer = QStringLiteral("logout_without_sync");

QPushButton* answerButton(const QString& key, const QColor& color, QWidget* parent)
{
    auto* button = new QPushButton(translate(key), parent);
    button->setObjectName(key);
    button->setMinimumHeight(40);
    button->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white; border: none;"
                                         " border-radius: 4px; padding: 0px 16px; }"
                                         "QPushButton:hover { background: %2; }")
                              .arg(color.name(), color.lighter(110).name()));
    return button;
}

QCoro::Task<std::optional<UnsentRecordsChoice>> askWhatToDo(QPointer<QWidget> context)
{
    QPointer<LogoutGuardDialog> dialog
        = new LogoutGuardDialog(context ? context->window() : nullptr);
    dialog->open();
    co_await qCoro(dialog.data(), &QDialog::finished);
    if (!dialog)
        co_return std::nullopt;
    const std::optional<QString> answer = dialog->answer();
    dialog->deleteLater();
    if (answer == syncAndLogoutAnswer)
        co_return UnsentRecordsChoice::syncAndLogout;
    if (answer == logoutWithoutSyncAnswer)
        co_return UnsentRecordsChoice::logoutWithoutSync;
    co_return std::nullopt;
}

SignOutFlow signOutFlow(OrderStore& orderStore, StoreStore& storeStore, UserStore& userStore)
{
    return SignOutFlow {storeStore, userStore, orderStore, locator.get<PreferenceStore>()};
}

void showLoginAlone()
{
    // The whole stack goes, so Back cannot return to a screen of the signed-out account.
    if (Navigator* navigator = NavigationService::navigator())
        navigator->pushAndRemoveUntil(Routes::login);
}

} // namespace

LogoutGuardDialog::LogoutGuardDialog(QWidget* parent)
    : QDialog(parent),
      m_syncAndLogout(answerButton(syncAndLogoutAnswer, QColor(0x4C, 0xAF, 0x50), this)),
      m_logoutWithoutSync(answerButton(logoutWithoutSyncAnswer, AppColors::blue, this))
{
    setObjectName(QStringLiteral("logoutGuardDialog"));
    setModal(true);

    auto* title = new QLabel(translate("confirm"), this);
    title->setObjectName(QStringLiteral("logoutGuardTitle"));
    setTextStyle(title, TextStyle::TitleLarge);
    auto* close = new QToolButton(this);
    close->setObjectName(QStringLiteral("logoutGuardClose"));
    close->setIcon(AppIcons::icon(QStringLiteral("close"), palette().color(QPalette::WindowText)));
    close->setAutoRaise(true);
    connect(close, &QToolButton::clicked, this, &QDialog::reject);

    auto* description = new QLabel(this);
    description->setObjectName(QStringLiteral("logoutGuardDescription"));
    description->setTextFormat(Qt::RichText);
    description->setWordWrap(true);
    description->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    description->setText(
        QStringLiteral("<p style='font-size: 16px;'>%1</p>").arg(translate("confirm_logout_desc")));
    description->setFixedSize(300, 200);

    connect(
        m_syncAndLogout, &QPushButton::clicked, this, [this] { answerWith(syncAndLogoutAnswer); });
    connect(m_logoutWithoutSync, &QPushButton::clicked, this,
        [this] { answerWith(logoutWithoutSyncAnswer); });

    auto* titleRow = new QHBoxLayout;
    titleRow->addWidget(title, 1);
    titleRow->addWidget(close, 0, Qt::AlignTop);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 16, 20, 20);
    layout->setSpacing(10);
    layout->addLayout(titleRow);
    layout->addWidget(description);
    layout->addWidget(m_syncAndLogout);
    layout->addWidget(m_logoutWithoutSync);
}

void LogoutGuardDialog::answerWith(const QString& answer)
{
    m_answer = answer;
    accept();
}

QCoro::Task<void> handleLogout(
    QWidget* context, OrderStore& orderStore, StoreStore& storeStore, UserStore& userStore)
{
    QPointer<QWidget> screen(context);
    const SignOutFlow flow = signOutFlow(orderStore, storeStore, userStore);
    SignOutFlow::AskWhatToDo ask = [screen] { return askWhatToDo(screen); };
    // Through the one error display: an "Unauthenticated." push signs out there.
    SignOutFlow::Tell tell = [screen](const QString& text) {
        showErrorMessage(screen, locator.get<AppSession>(), text);
    };
    const SignOutResult result = co_await flow.run(std::move(ask), std::move(tell));
    if (result == SignOutResult::signedOut)
        showLoginAlone();
}

QCoro::Task<void> logout(
    QWidget* context, OrderStore& orderStore, StoreStore& storeStore, UserStore& userStore)
{
    Q_UNUSED(context);
    const SignOutFlow flow = signOutFlow(orderStore, storeStore, userStore);
    co_await flow.signOut();
    showLoginAlone();
}
