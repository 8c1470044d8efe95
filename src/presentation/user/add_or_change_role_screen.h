#pragma once

#include <memory>
#include <vector>

#include <QCoro/QCoroTask>

#include "core/widgets/form_parts.h"
#include "core/widgets/screen.h"

class CurrentContext;
class QComboBox;
class QLabel;
class QPushButton;
class StoreStore;
struct StorePermission;
class TextFieldWidget;
class UserStore;

// Invites a person to the current store by e-mail or phone with a role (UserStore::user() new),
// or changes the role of the member in UserStore::user() and may take him out of the store.
// The roles offered are those the signed-in user's role may hand out; the chosen role's
// abilities are listed under the choice.
class AddOrChangeRoleScreen : public Screen {
    Q_OBJECT
public:
    explicit AddOrChangeRoleScreen(QWidget* parent = nullptr);

protected:
    void retranslate() override;

private:
    bool isNew() const;
    void showRoles();
    void showAbilities();
    void showRemoveButton();
    void chooseRole(int index);
    QCoro::Task<void> save();
    QCoro::Task<void> removeFromStore();

    UserStore& m_users;
    StoreStore& m_stores;
    CurrentContext& m_context;
    // The permissions of the role chosen in the dropdown; empty until a choice is made.
    std::vector<std::shared_ptr<StorePermission>> m_permissions;

    QPushButton* m_save;
    TextFieldWidget* m_emailOrPhone;
    QLabel* m_roleLabel;
    QComboBox* m_role;
    QLabel* m_abilityTitle;
    QLabel* m_abilities;
    QPushButton* m_remove;
    FormParts::Writes m_writes;
};
