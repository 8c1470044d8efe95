#pragma once

#include "core/widgets/record_list.h"
#include "core/widgets/screen.h"
#include "domain/entities/user.h"

class QToolButton;
class CurrentContext;
class RecordListBody;
class StoreStore;
class UserStore;

// The members of the current store with their roles. A row opens the role form for that
// member when the signed-in user may change him; the add button (with "create_user") opens it
// to invite someone by e-mail or phone.
class UserListScreen : public Screen {
    Q_OBJECT
public:
    explicit UserListScreen(QWidget* parent = nullptr);

protected:
    void retranslate() override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void showRows();
    void showAddButton();
    void openMember(int row);
    void invite();

    UserStore& m_users;
    CurrentContext& m_context;
    RecordTableModel<User>* m_model;
    RecordTableView* m_list;
    RecordListBody* m_body;
    QToolButton* m_add;
};
