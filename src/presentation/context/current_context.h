#pragma once

#include <functional>
#include <memory>

#include <QObject>
#include <QString>

#include <QCoro/QCoroTask>

struct Currency;
struct StoreModel;
struct User;

// Who works where: the store this terminal has entered, the person signed in and what their
// role in that store lets them do, the store's currencies, whether the back end is in reach, and
// the push of what was made here while it was not. It holds each of these itself: the sign-in,
// the store switch, the check-in and the sign-out write them (through the stores that carry
// those out), and every feature reads them here. The store and user stores only list and edit
// stores and people. It depends on no feature. One instance lives for the whole process.
class CurrentContext : public QObject {
    Q_OBJECT
public:
    explicit CurrentContext(QObject* parent = nullptr);

    // Absent before a store is entered and after a sign-out.
    std::shared_ptr<StoreModel> store() const { return m_store; }
    // Absent while nobody is signed in.
    std::shared_ptr<User> user() const { return m_user; }
    // The current store's role grants the permission; false without a store.
    bool can(const QString& permission) const;
    // The current store is a restaurant (tables, kitchen printing); false without a store.
    bool isRestaurant() const;
    // The current store's currencies; absent until they are loaded or set.
    std::shared_ptr<Currency> primaryCurrency() const { return m_primaryCurrency; }
    std::shared_ptr<Currency> secondaryCurrency() const { return m_secondaryCurrency; }
    // The last request reached the back end.
    bool hasConnection() const { return m_hasConnection; }
    // Sends the records made while the back end was out of reach; ends when that push ends
    // (one that is running is waited for) and never throws.
    QCoro::Task<void> pushUnsentRecords();

    // The store entered and its two currencies, in one step.
    void selectStore(std::shared_ptr<StoreModel> store);
    // The store alone; its currencies stay as they are (the sign-out forgets the store).
    void setStore(std::shared_ptr<StoreModel> store);
    void setUser(std::shared_ptr<User> user);
    void setConnection(bool hasConnection);
    // How the records made offline are pushed; given once by whoever wires the context.
    void setUnsentRecordsPush(std::function<QCoro::Task<void>()> push);

signals:
    void storeChanged();
    void userChanged();
    void primaryCurrencyChanged();
    void secondaryCurrencyChanged();
    void connectionChanged();

private:
    std::shared_ptr<StoreModel> m_store;
    std::shared_ptr<User> m_user;
    std::shared_ptr<Currency> m_primaryCurrency;
    std::shared_ptr<Currency> m_secondaryCurrency;
    bool m_hasConnection = true;
    std::function<QCoro::Task<void>()> m_push;
};
