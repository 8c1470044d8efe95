/*
 * Shows the current store's members in a table fed by UserStore. The constructor wires the store's
 * response and loading signals to showRows, which refills the model and decides the empty state,
 * and starts a fetch unless one is already running. Activating a row runs three checks before
 * putting the member and his role into UserStore and opening the role form; the add button instead
 * puts a new user with only a fresh uuid there. The add button's visibility follows the
 * "create_user" permission and is rechecked whenever the current store changes.
 */
#include "presentation/user/user_list_screen.h"

#include <QHeaderView>
#include <QToolButton>
#include <QUuid>
#include <QVBoxLayout>

#include "constants/app_theme.h"
#include "core/async/detach.h"
#include "core/di/service_locator.h"
#include "core/i18n/app_localizations.h"
#include "core/widgets/app_bar.h"
#include "core/widgets/list_parts.h"
#include "core/widgets/routes.h"
#include "core/widgets/svg_icons.h"
#include "domain/entities/store.h"
#include "presentation/context/current_context.h"
#include "presentation/user/store/user_store.h"
#include "utils/widgets/common_widget.h"
#include "utils/widgets/responsive.h"

namespace {

using UserColumn = RecordTableModel<User>::Column;

// A user without a store role gives translateDisplayName nothing, the same as a role without a
// display name.
QString userListRoleText(const User& user)
{
    const auto& role = user.storeRole;
    return translateDisplayName(role ? role->displayName : std::nullopt);
}

// Numbers its rows from 1 and shows the role in the accent blue.
class UserTableModel final : public RecordTableModel<User> {
public:
    // The n_o column has no value function; data() below supplies its number and alignment. The
    // name column also carries a person icon.
    explicit UserTableModel(QObject* parent)
        : RecordTableModel<User>(
            {
                {QStringLiteral("n_o"), [] { return translate("n_o"); }, {}, false},
                {QStringLiteral("name"), [] { return translate("name"); },
                    [](const User& u) { return QVariant(u.name.value_or(QString())); }, true,
                    [](const User&) { return QVariant(AppIcons::icon(QStringLiteral("person"))); }},
                {QStringLiteral("role"), [] { return translate("role"); },
                    [](const User& u) { return QVariant(userListRoleText(u)); }, true},
                {QStringLiteral("contact"), [] { return translate("email_or_phone"); },
                    [](const User& u) { return QVariant(u.getEmailPhone()); }, true},
            },
            parent)
    { }

    QVariant data(const QModelIndex& index, int role) const override
    {
        // Columns are matched by the key read back through ColumnKeyRole, so these overrides
        // follow the key and not a column position.
        const QString key = headerData(index.column(), Qt::Horizontal, ColumnKeyRole).toString();
        if (key == QLatin1String("n_o") && role == Qt::DisplayRole)
            return index.row() + 1;
        if (key == QLatin1String("n_o") && role == Qt::TextAlignmentRole)
            return int(Qt::AlignCenter);
        if (key == QLatin1String("role") && role == Qt::ForegroundRole)
            return roleColor(ColorRole::infoText);
        // Every other column, and every other role of these columns, falls through to the base
        // model.
        return RecordTableModel<User>::data(index, role);
    }
};

} // namespace

UserListScreen::UserListScreen(QWidget* parent)
    : Screen(parent), m_users(locator.get<UserStore>()), m_context(locator.get<CurrentContext>()),
      m_model(new UserTableModel(this)), m_list(new RecordTableView(this)),
      m_body(new RecordListBody(m_list, this))
{
    setObjectName(QStringLiteral("userListScreen"));
    showBackButton();
    m_list->setObjectName(QStringLiteral("userList"));
    m_list->setModel(m_model);
    m_list->setIconSize({22, 22});
    m_list->verticalHeader()->setDefaultSectionSize(52);
    body()->addWidget(m_body, 1);

    m_add = addFloatingButton(QStringLiteral("addUserButton"));
    AppIcons::setButtonIcon(m_add, QStringLiteral("add"));

    watchErrors(m_users.errorStore());
    connect(m_add, &QToolButton::clicked, this, &UserListScreen::invite);
    connect(m_list, &RecordTableView::rowActivated, this, &UserListScreen::openMember);
    connect(&m_users, &UserStore::storeUsersResponseChanged, this, &UserListScreen::showRows);
    connect(&m_users, &UserStore::isLoadingChanged, this, &UserListScreen::showRows);
    connect(&m_context, &CurrentContext::storeChanged, this, &UserListScreen::showAddButton);
    // Called once directly so the table shows what UserStore already holds before any signal
    // fires.
    showRows();
    showAddButton();
    retranslate();
    // A fetch already running is not started twice; its response reaches showRows through the
    // signals connected above.
    if (!m_users.isLoading())
        detach(m_users.getStoreUsers());
}

void UserListScreen::showRows()
{
    const auto& response = m_users.storeUsersResponse();
    std::vector<std::shared_ptr<User>> rows;
    // No response, or a response without data, empties the table.
    if (response && response->data)
        rows.assign(response->data->begin(), response->data->end());
    m_model->setRecords(std::move(rows));
    // The empty message waits for loading to end, so a first fetch still in flight shows a blank
    // table rather than the empty state.
    m_body->showEmpty(m_model->rowCount() == 0 && !m_users.isLoading());
}

void UserListScreen::showAddButton()
{
    // The permission belongs to the current store, which is why this also runs on storeChanged.
    m_add->setVisible(m_context.can(QStringLiteral("create_user")));
}

void UserListScreen::openMember(int row)
{
    // A row without a record ignores the activation.
    const std::shared_ptr<User>& member = m_model->recordAt(row);
    if (!member)
        return;
    // The refusals, in this order: no permission, oneself, a member above the user's role.
    if (!m_context.can(QStringLiteral("update_user"))) {
        CommonWidget::toast(translate("you_have_no_permission_to_change_user"));
        return;
    }
    const auto& me = m_context.user();
    // Without an id for the signed-in user, no member counts as oneself.
    if (me && me->id && member->id == me->id) {
        CommonWidget::toast(translate("you_cant_change_your_self"));
        return;
    }
    if (!m_context.store()->authUserCanChangeUser(*member)) {
        CommonWidget::toast(translate("you_cant_change_this_user"));
        return;
    }
    // The role form reads both the member and his current role from UserStore, so both are set
    // before navigating.
    m_users.setUser(member);
    m_users.setRole(member->storeRole);
    navigate(Routes::addOrChangeRole);
}

void UserListScreen::invite()
{
    // The role chosen last stays: the next invitation starts from it.
    auto person = std::make_shared<User>();
    // The new user carries nothing but a uuid, formatted without braces.
    person->uuid = QUuid::createUuid().toString(QUuid::WithoutBraces);
    m_users.setUser(std::move(person));
    navigate(Routes::addOrChangeRole);
}

void UserListScreen::retranslate()
{
    appBar()->setTitle(translate("employee_list"));
    m_body->retranslate();
    m_model->retranslate();
}

void UserListScreen::resizeEvent(QResizeEvent* event)
{
    Screen::resizeEvent(event);
    // Checked on every resize, so the table changes form as soon as the width crosses the mobile
    // limit.
    m_list->setNarrow(Responsive::isMobile(this));
}
