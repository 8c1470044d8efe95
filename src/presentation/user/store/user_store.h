#pragma once

#include <memory>
#include <vector>

#include <QObject>
#include <QString>

#include <QCoro/QCoroTask>

#include "core/store/error_store.h"
#include "core/store/store_action.h"
#include "domain/entities/store_role.h"
#include "domain/entities/user.h"
#include "domain/usecases/user_use_cases.h"

class CurrentContext;

// The collaborators of UserStore, none owned by the store.
struct UserUseCases {
    GetAuthUserUseCase& getAuthUser;
    GetStoredAuthUserUseCase& getStoredAuthUser;
    GetUsersUseCase& getUsers;
    GetStoreUsersUseCase& getStoreUsers;
    IsLoggedInUseCase& isLoggedIn;
    SaveLoginStatusUseCase& saveLoginStatus;
    SaveAuthUserUseCase& saveAuthUser;
    SaveTokenUseCase& saveToken;
    LoginUseCase& login;
    RegisterUseCase& registerUser;
    InsertUserUseCase& insertUser;
    UpdateUserUseCase& updateUser;
    UpdateUserProfileUseCase& updateUserProfile;
    ChangePasswordUseCase& changePassword;
    DeleteUserUseCase& deleteUser;
    AddOrChangeRoleUseCase& addOrChangeRole;
    SetUserCheckInUseCase& setUserCheckIn;
    IsCheckInUseCase& isCheckIn;
};

// The signed-in account, the two flags the first screen depends on (signed in, checked in),
// the network flag, and the staff of the current store. One instance lives for the whole
// process; a restart of the screen tree keeps it.
//
// Every request runs through a StoreAction and tells its caller the outcome; a failure goes
// into the store's error state (check-in and check-out excepted: their callers say what
// failed), and a screen shows it through its error watch.
class UserStore : public QObject {
    Q_OBJECT
public:
    UserStore(UserUseCases useCases, CurrentContext& context,
        std::unique_ptr<ErrorStore> errorStore, QObject* parent = nullptr);
    ~UserStore() override;

    ErrorStore& errorStore() { return *m_errorStore; }

    const std::optional<UsersResponse>& usersResponse() const { return m_usersResponse; }
    const std::optional<UsersResponse>& storeUsersResponse() const { return m_storeUsersResponse; }
    const std::vector<std::shared_ptr<User>>& filteredUsers() const { return m_filteredUsers; }
    const std::shared_ptr<User>& user() const { return m_user; }
    const std::shared_ptr<StoreRole>& role() const { return m_role; }
    // A sign-in runs.
    bool signingIn() const { return m_signingIn.loading(); }
    // A registration runs.
    bool registering() const { return m_registering.loading(); }
    // A sign-in or a staff-list request is running; a registration does not count.
    bool isLoading() const { return m_signingIn.loading() || m_fetchingStaff.loading(); }

    bool isLoggedIn() const { return m_isLoggedIn; }
    // The account of the start-up has been read (from the back end or the stored copy), or
    // nobody was signed in at the start.
    bool isAuthUserLoaded() const { return m_authUserLoaded; }
    bool isCheckIn() const { return m_isCheckIn; }

    // The signed-in account, written into the context, which holds it.
    void setAuthUser(std::shared_ptr<User> user);
    void setUser(std::shared_ptr<User> user);
    void setRole(std::shared_ptr<StoreRole> role);

    // Signs in and keeps the sign-in (login flag, account, token); the value is true when
    // done. A failure signs out in memory.
    QCoro::Task<ActionOutcome<bool>> login(QString emailOrPhone, QString password);
    // Creates the account and signs it in, as login does.
    QCoro::Task<ActionOutcome<bool>> registerUser(
        QString confirmPassword, QString email, QString name, QString password, QString phone);
    // The signed-in and checked-in flags in memory, the stored login flag, the token and the
    // staff lists; the whole sign-out is SignOutFlow.
    QCoro::Task<void> logout();
    // Records the check-in at the back end and holds it, stored and in memory. A failure stays
    // out of the error state: the caller says that the check-in failed.
    QCoro::Task<ActionOutcome<bool>> checkIn();
    // Holds until the next check-in, in memory at once and stored; failures as for checkIn.
    QCoro::Task<ActionOutcome<bool>> checkOut();
    // Forgets the staff lists of the account and store in use, and the staff record and role
    // the staff forms hold (sign-out, store switch).
    void clearStoreUsers();
    // The staff of the current store into storeUsersResponse; the newest request wins. A
    // screen that must not wait detaches it.
    QCoro::Task<ActionOutcome<UsersResponse>> getStoreUsers();
    // The people who are not staff of the current store yet, into usersResponse.
    QCoro::Task<ActionOutcome<UsersResponse>> getUsers();
    // The staff forms' requests, each on `user` (an empty record when none is set).
    QCoro::Task<ActionOutcome<User>> insert();
    QCoro::Task<ActionOutcome<User>> update();
    // Takes `user` out of the current store; the account itself stays.
    QCoro::Task<ActionOutcome<bool>> remove();
    // Invites a person to the current store by e-mail or phone (`user` new), or changes the
    // role of the member in `user`; the value is the back end's success flag.
    QCoro::Task<ActionOutcome<bool>> addOrChangeRole(
        std::shared_ptr<StoreRole> role, std::optional<QString> emailOrPhone);
    // One of the staff forms' requests runs.
    bool saving() const { return m_saving.loading(); }
    QCoro::Task<ActionOutcome<bool>> changePassword(
        QString currentPassword, QString newPassword, QString confirmNewPassword);
    // Sends the signed-in account (the context's user); the answer becomes the stored account,
    // the context's user stays as it is.
    QCoro::Task<ActionOutcome<User>> updateProfile();
    // A password or profile request runs.
    bool updatingAccount() const { return m_account.loading(); }

    QString toString() const;

signals:
    void usersResponseChanged();
    void storeUsersResponseChanged();
    void userChanged();
    void roleChanged();
    void isLoadingChanged();
    void registeringChanged();
    void isLoggedInChanged();
    void isCheckInChanged();
    void authUserLoaded();
    void savingChanged();
    void updatingAccountChanged();

private:
    void setLoggedIn(bool loggedIn);
    void setCheckIn(bool checkIn);
    // A sign-in or registration has been kept: the account and the flag in memory.
    void signedIn(const std::shared_ptr<User>& user);
    QCoro::Task<void> loadLoginStatus();
    QCoro::Task<void> loadAuthUser();

    UserUseCases m_useCases;
    CurrentContext& m_context;
    std::unique_ptr<ErrorStore> m_errorStore;
    StoreAction m_signingIn {m_errorStore.get()};
    StoreAction m_registering {m_errorStore.get()};
    StoreAction m_fetchingStaff {m_errorStore.get(), StoreAction::Runs::newestWins};
    StoreAction m_fetchingUsers {m_errorStore.get()};
    StoreAction m_saving {m_errorStore.get()};
    StoreAction m_account {m_errorStore.get()};
    StoreAction m_checking {nullptr};
    StoreAction m_starting {nullptr};

    std::optional<UsersResponse> m_usersResponse;
    std::optional<UsersResponse> m_storeUsersResponse;
    std::vector<std::shared_ptr<User>> m_filteredUsers;
    std::shared_ptr<User> m_user;
    std::shared_ptr<StoreRole> m_role;

    std::uint64_t m_authUserChanges = 0;
    bool m_authUserLoaded = false;
    bool m_isLoggedIn = false;
    bool m_isCheckIn = false;
};
