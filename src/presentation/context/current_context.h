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
// the push of what was made here while it was not. Features read these here rather than from
// the store and user stores, which stay with the features that change them (store list,
// sign-in, check-in, settings). It reads through the sources it is given and is told of their
// changes by whoever wires it (the store module), so it depends on no feature. One instance
// lives for the whole process.
class CurrentContext : public QObject {
    Q_OBJECT
public:
    // Where each answer comes from; a source left empty answers nothing (no store, no user,
    // no currency, in reach, nothing to push).
    struct Sources {
        std::function<std::shared_ptr<StoreModel>()> store;
        std::function<std::shared_ptr<User>()> user;
        std::function<std::shared_ptr<Currency>()> primaryCurrency;
        std::function<std::shared_ptr<Currency>()> secondaryCurrency;
        std::function<bool()> hasConnection;
        std::function<QCoro::Task<void>()> pushUnsentRecords;
    };

    explicit CurrentContext(Sources sources, QObject* parent = nullptr);

    // Absent before a store is entered and after a sign-out.
    std::shared_ptr<StoreModel> store() const;
    // Absent while nobody is signed in.
    std::shared_ptr<User> user() const;
    // The current store's role grants the permission; false without a store.
    bool can(const QString& permission) const;
    // The current store is a restaurant (tables, kitchen printing); false without a store.
    bool isRestaurant() const;
    // The current store's currencies; absent until they are loaded or set.
    std::shared_ptr<Currency> primaryCurrency() const;
    std::shared_ptr<Currency> secondaryCurrency() const;
    // The last request reached the back end.
    bool hasConnection() const;
    // Sends the records made while the back end was out of reach; ends when that push ends
    // (one that is running is waited for) and never throws.
    QCoro::Task<void> pushUnsentRecords();

signals:
    void storeChanged();
    void userChanged();
    void primaryCurrencyChanged();
    void secondaryCurrencyChanged();
    void connectionChanged();

private:
    Sources m_sources;
};
