#pragma once

#include <memory>
#include <vector>

#include <QObject>
#include <QString>
#include <QTimer>

#include <QCoro/QCoroTask>

#include "core/store/error_store.h"
#include "core/store/observable_future.h"
#include "core/store/store_action.h"
#include "domain/entities/store_role.h"
#include "domain/entities/user.h"
#include "domain/usecases/user_use_cases.h"

// The signed-in account, the two flags the first screen depends on (signed in, checked in),
// the network flag, and the staff of the current store. One instance lives for the whole
// process; a restart of the screen tree keeps it.
class UserStore : public QObject {
    Q_OBJECT
public:
    // The collaborators, none owned by the store.
    struct UseCases {
        GetAuthUserUseCase& getAuthUser;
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

    // How long a true `success` lasts before it falls back to false.
    static constexpr int successPulseMsecs = 200;

    UserStore(UseCases useCases, std::unique_ptr<ErrorStore> errorStore, QObject* parent = nullptr);
    ~UserStore() override;

    ErrorStore& errorStore() { return *m_errorStore; }

    const ObservableFuture<UsersResponse>& fetchUsersFuture() const { return m_fetchUsersFuture; }
    const std::optional<UsersResponse>& usersResponse() const { return m_usersResponse; }
    const std::optional<UsersResponse>& storeUsersResponse() const { return m_storeUsersResponse; }
    const std::vector<std::shared_ptr<User>>& filteredUsers() const { return m_filteredUsers; }
    const std::shared_ptr<User>& authUser() const { return m_authUser; }
    const std::shared_ptr<User>& user() const { return m_user; }
    const std::shared_ptr<StoreRole>& role() const { return m_role; }
    bool success() const { return m_success; }
    bool hasConnection() const { return m_hasConnection; }
    const ObservableFuture<LoginResponse>& loginFuture() const { return m_loginFuture; }
    const ObservableFuture<RegisterResponse>& registerFuture() const { return m_registerFuture; }
    // A login or a staff-list request is running; a registration does not count.
    bool isLoading() const { return m_loginFuture.pending() || m_fetchUsersFuture.pending(); }

    bool isLoggedIn() const { return m_isLoggedIn; }
    // The account of the start-up has been read (from the back end or the stored copy).
    bool isAuthUserLoaded() const { return m_authUserLoaded; }
    bool isCheckIn() const { return m_isCheckIn; }

    void setAuthUser(std::shared_ptr<User> user);
    void setUser(std::shared_ptr<User> user);
    void setRole(std::shared_ptr<StoreRole> role);
    void setHasConnection(bool hasConnection);

    // Signs in; true on an answer. A failure is shown, signs out in memory and is rethrown.
    QCoro::Task<bool> login(QString emailOrPhone, QString password);
    // Creates the account and signs it in; a failure is shown and gives false.
    QCoro::Task<bool> registerUser(
        QString confirmPassword, QString email, QString name, QString password, QString phone);
    // The signed-in flag, in memory and stored, and the staff lists; the full sign-out is
    // handleLogout.
    QCoro::Task<void> logout();
    QCoro::Task<bool> checkIn();
    // Holds until the next check-in, in memory and stored.
    QCoro::Task<bool> checkOut();
    // Forgets the staff lists of the account and store in use (sign-out, store switch).
    void clearStoreUsers();
    // Returns before the request ends; the list arrives in storeUsersResponse.
    QCoro::Task<void> getStoreUsers();
    // The people who are not staff of the current store yet; an empty answer after a failure.
    QCoro::Task<UsersResponse> getUsers();
    // The staff forms' requests, each on `user` (an empty record when none is set). A failure
    // puts its text into the error store; the outcome says failed.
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
    QCoro::Task<bool> changePassword(
        QString currentPassword, QString newPassword, QString confirmNewPassword);
    // Sends `authUser`; the answer becomes the stored account, `authUser` stays as it is.
    QCoro::Task<User> updateProfile();

    QString toString() const;

signals:
    void fetchUsersFutureChanged();
    void usersResponseChanged();
    void storeUsersResponseChanged();
    void authUserChanged();
    void userChanged();
    void roleChanged();
    void successChanged();
    void hasConnectionChanged();
    void loginFutureChanged();
    void registerFutureChanged();
    void isLoadingChanged();
    void isLoggedInChanged();
    void isCheckInChanged();
    void authUserLoaded();
    void savingChanged();

private:
    void setSuccess(bool success);
    void setLoggedIn(bool loggedIn);
    void setCheckIn(bool checkIn);
    void onSuccessSettled();
    QCoro::Task<void> loadLoginStatus();
    QCoro::Task<void> loadAuthUser();
    QCoro::Task<void> fetchStoreUsers(std::uint64_t stamp);
    // The three saves of a sign-in, each awaited: login flag, account, token.
    QCoro::Task<void> keepSignIn(std::shared_ptr<User> user, std::optional<QString> token);

    UseCases m_useCases;
    std::unique_ptr<ErrorStore> m_errorStore;
    StoreAction m_saving;

    ObservableFuture<UsersResponse> m_fetchUsersFuture;
    std::optional<UsersResponse> m_usersResponse;
    std::optional<UsersResponse> m_storeUsersResponse;
    std::vector<std::shared_ptr<User>> m_filteredUsers;
    std::shared_ptr<User> m_authUser;
    std::shared_ptr<User> m_user;
    std::shared_ptr<StoreRole> m_role;
    bool m_success = false;
    bool m_hasConnection = true;
    ObservableFuture<LoginResponse> m_loginFuture;
    ObservableFuture<RegisterResponse> m_registerFuture;

    std::uint64_t m_authUserChanges = 0;
    bool m_authUserLoaded = false;
    bool m_isLoggedIn = false;
    bool m_isCheckIn = false;

    // The reaction that ends each success pulse: it looks at `success` 200 ms after the last
    // change and, when the value differs from the one it saw before, sets it to false.
    QTimer m_successTimer;
    bool m_successSeen = false;
};
