#pragma once

#include <functional>
#include <memory>

#include <QObject>
#include <QString>

struct StoreModel;
struct User;

// Who works where: the store this terminal has entered, the person signed in and what their
// role in that store lets them do. Features read these here rather than from the store and user
// stores, which stay with the features that change them (store list, sign-in, check-in). It
// reads through the sources it is given and is told of their changes by whoever wires it (the
// store module), so it depends on no feature. One instance lives for the whole process.
class CurrentContext : public QObject {
    Q_OBJECT
public:
    using StoreSource = std::function<std::shared_ptr<StoreModel>()>;
    using UserSource = std::function<std::shared_ptr<User>()>;

    CurrentContext(StoreSource store, UserSource user, QObject* parent = nullptr);

    // Absent before a store is entered and after a sign-out.
    std::shared_ptr<StoreModel> store() const { return m_store(); }
    // Absent while nobody is signed in.
    std::shared_ptr<User> user() const { return m_user(); }
    // The current store's role grants the permission; false without a store.
    bool can(const QString& permission) const;
    // The current store is a restaurant (tables, kitchen printing); false without a store.
    bool isRestaurant() const;

signals:
    void storeChanged();
    void userChanged();

private:
    StoreSource m_store;
    UserSource m_user;
};
