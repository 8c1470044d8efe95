/*
 * Lets the user add a person to the current store by email or phone, or change the role of the
 * member held in UserStore::user(), and remove that member. The role dropdown is built from
 * StoreStore's role list filtered by the current store's getDownRoles, and is refilled whenever
 * that list, the current store or UserStore's role changes; picking a role sets UserStore's role
 * and the permissions shown under it. Save and remove both run through m_writes, which closes the
 * form on success, and each then asks UserStore to reload the store's users.
 */
#include "presentation/user/add_or_change_role_screen.h"
#include "presentation/context/current_context.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/async/detach.h"
#include "core/di/service_locator.h"
#include "core/i18n/app_localizations.h"
#include "core/widgets/app_bar.h"
#include "core/widgets/confirm_dialog.h"
#include "core/widgets/form_parts.h"
#include "core/widgets/plain_label.h"
#include "core/widgets/text_field_widget.h"
#include "core/widgets/text_style.h"
#include "domain/entities/store.h"
#include "domain/entities/user.h"
#include "presentation/store/store/store_store.h"
#include "presentation/user/store/user_store.h"
#include "utils/widgets/common_widget.h"

namespace {

// A copy of the loaded roles, or empty when no response or no data has arrived.
std::vector<std::shared_ptr<StoreRole>> listedRoles(const StoreStore& stores)
{
    const auto& response = stores.storeRolesResponse();
    if (!response || !response->data)
        return {};
    return *response->data;
}

// No id, an id matching no listed role, or only null entries give nullptr; the first role with
// that id wins.
std::shared_ptr<StoreRole> listedRole(const StoreStore& stores, std::optional<qint64> id)
{
    if (!id)
        return nullptr;
    for (const auto& role : listedRoles(stores)) {
        if (role && role->id == id)
            return role;
    }
    return nullptr;
}

} // namespace

AddOrChangeRoleScreen::AddOrChangeRoleScreen(QWidget* parent)
    : Screen(parent), m_users(locator.get<UserStore>()), m_stores(locator.get<StoreStore>()),
      m_context(locator.get<CurrentContext>()), m_writes(this, [this] { closeScreen(); })
{
    setObjectName(QStringLiteral("addOrChangeRoleScreen"));
    showBackButton();
    m_save = FormParts::saveButton(this);
    appBar()->addAction(m_save);

    QVBoxLayout* column = FormParts::scrollingColumn(body(), 560);
    m_emailOrPhone = FormParts::textField("emailOrPhoneField", "person", this);
    // An existing member's contact cannot be edited; only a new invitation takes typed input.
    m_emailOrPhone->lineEdit()->setReadOnly(!isNew());
    column->addWidget(m_emailOrPhone);

    m_roleLabel = new QLabel;
    m_roleLabel->setProperty("fieldLabel", true);
    m_role = new QComboBox;
    m_role->setObjectName(QStringLiteral("roleChoice"));
    FormParts::keepWheelForPage(m_role);
    column->addWidget(m_roleLabel);
    column->addWidget(m_role);

    m_abilityTitle = new QLabel;
    m_abilityTitle->setObjectName(QStringLiteral("abilityTitle"));
    setTextStyle(m_abilityTitle, TextStyle::TitleMedium);
    QFont bold = m_abilityTitle->font();
    bold.setBold(true);
    m_abilityTitle->setFont(bold);
    m_abilities = plainLabel(QString());
    m_abilities->setObjectName(QStringLiteral("abilityList"));
    m_abilities->setWordWrap(true);
    column->addSpacing(8);
    column->addWidget(m_abilityTitle);
    column->addWidget(m_abilities);
    column->addSpacing(32);

    m_remove = FormParts::deleteButton(this);
    m_remove->setObjectName(QStringLiteral("removeEmployeeButton"));
    column->addWidget(m_remove);
    column->addStretch(1);

    // An existing member's field shows the user's name instead of an email or phone; isNew() being
    // false means user() is set.
    if (!isNew())
        m_emailOrPhone->setText(m_users.user()->name.value_or(QString()));

    // Both buttons are handed to m_writes, since save and removal both run as its writes.
    m_writes.disableWhileBusy(m_save);
    m_writes.disableWhileBusy(m_remove);
    watchErrors(m_users.errorStore());
    watchErrors(m_stores.errorStore());
    connect(m_save, &QPushButton::clicked, this, [this] { detach(save()); });
    connect(m_remove, &QPushButton::clicked, this, [this] { detach(removeFromStore()); });
    // activated fires only on a user's pick, not on the setCurrentIndex call in showRoles, so
    // refilling the list does not change the held role.
    connect(m_role, &QComboBox::activated, this, &AddOrChangeRoleScreen::chooseRole);
    connect(
        &m_stores, &StoreStore::storeRolesResponseChanged, this, &AddOrChangeRoleScreen::showRoles);
    // Switching store changes both which roles may be given and whether delete_user is held.
    connect(&m_context, &CurrentContext::storeChanged, this, [this] {
        showRoles();
        showRemoveButton();
    });
    connect(&m_users, &UserStore::roleChanged, this, &AddOrChangeRoleScreen::showRoles);
    showRoles();
    showRemoveButton();
    retranslate();
    // The roles are asked for unless the store list is being fetched.
    if (!m_stores.loading())
        detach(m_stores.getStoreRoles());
}

bool AddOrChangeRoleScreen::isNew() const
{
    const std::shared_ptr<User>& user = m_users.user();
    // A user without an id counts as new, as does no user at all.
    return !user || !user->id;
}

void AddOrChangeRoleScreen::showRoles()
{
    const auto& store = m_context.store();
    // Rebuilt from scratch each time, which also drops the current selection.
    m_role->clear();
    if (store) {
        for (const auto& role : store->getDownRoles(listedRoles(m_stores))) {
            // The item data is the role id, or -1 for a role without one.
            if (role)
                m_role->addItem(translateDisplayName(role->displayName),
                    QVariant::fromValue(role->id.value_or(-1)));
        }
    }
    const auto& chosen = m_users.role();
    const std::optional<qint64> chosenId = chosen ? chosen->id : std::nullopt;
    // The held role is selected by id; when the list does not offer it, findData gives -1 and
    // nothing is selected.
    m_role->setCurrentIndex(chosenId ? m_role->findData(QVariant::fromValue(*chosenId)) : -1);
    showAbilities();
}

void AddOrChangeRoleScreen::chooseRole(int index)
{
    if (index < 0)
        return;
    // The role is looked up again among all listed roles by id, so the held role is the listed
    // object itself.
    const qint64 id = m_role->itemData(index).toLongLong();
    std::shared_ptr<StoreRole> role = listedRole(m_stores, id);
    // Reset first so a role without permissions shows none rather than the previous pick's.
    m_permissions.clear();
    if (role && role->permissions)
        m_permissions = *role->permissions;
    m_users.setRole(std::move(role));
}

void AddOrChangeRoleScreen::showAbilities()
{
    const auto& chosen = m_users.role();
    // The last pick's permissions come first; only when there are none does it fall back to the
    // listed role matching the held role's id.
    std::vector<std::shared_ptr<StorePermission>> shown = m_permissions;
    if (shown.empty() && chosen) {
        const std::shared_ptr<StoreRole> listed = listedRole(m_stores, chosen->id);
        if (listed && listed->permissions)
            shown = *listed->permissions;
    }
    m_abilityTitle->setVisible(!shown.empty());
    m_abilities->setVisible(!shown.empty());
    if (shown.empty()) {
        m_abilities->clear();
        return;
    }
    // An owner's list is replaced by the single ability_all_features text.
    if (chosen && chosen->isOwner()) {
        m_abilities->setText(translate("ability_all_features"));
        return;
    }
    // Sale staff may delete only what they created themselves; the list says so.
    const bool sale = chosen && chosen->name == QStringLiteral("sale");
    QStringList lines;
    for (const auto& permission : shown) {
        const QString name = permission ? permission->name.value_or(QString()) : QString();
        QString line = translate(name);
        // For the sale role, any permission whose name contains delete gets its translation
        // followed by the only_created_by_him text in parentheses; other roles get the bare
        // translation.
        if (sale && name.contains(QStringLiteral("delete")))
            line += QStringLiteral("(") + translate("only_created_by_him") + QStringLiteral(")");
        lines << line;
    }
    m_abilities->setText(lines.join(u'\n'));
}

void AddOrChangeRoleScreen::showRemoveButton()
{
    const auto& store = m_context.store();
    // Shown only for an existing member and only when the current store grants delete_user.
    m_remove->setVisible(!isNew() && store && store->can(QStringLiteral("delete_user")));
}

void AddOrChangeRoleScreen::retranslate()
{
    appBar()->setTitle(translate(isNew() ? "add_employee_to_store" : "change_employee_role"));
    m_save->setText(translate("save"));
    m_emailOrPhone->setHint(translate("email_or_phone"));
    m_emailOrPhone->setLabel(translate(isNew() ? "email_or_phone" : "user"));
    m_roleLabel->setText(translate("role"));
    m_abilityTitle->setText(translate("ability") + QStringLiteral(":"));
    m_remove->setText(translate("remove_employee_from_store"));
    // Role names are translated as items are added, so the dropdown is refilled to change
    // language.
    showRoles();
}

QCoro::Task<void> AddOrChangeRoleScreen::save()
{
    // Taken before the await: once a successful save closes the form, only this reference is used.
    UserStore& users = m_users;
    // Nothing is checked here: the back end says what is wrong with an invitation.
    QCoro::Task<std::optional<ActionOutcome<bool>>> sending = m_writes.save([this] {
        // Only a role the dropdown offers goes out; one held from another store or account is
        // not this person's to give.
        std::shared_ptr<StoreRole> role = m_users.role();
        // A role with no id, or one not among the dropdown's items, goes out as no role.
        if (role && (!role->id || m_role->findData(QVariant::fromValue(*role->id)) < 0))
            role = nullptr;
        // The typed contact goes out only for a new member; an existing one is sent with no
        // contact.
        std::optional<QString> emailOrPhone
            = isNew() ? std::optional<QString>(m_emailOrPhone->text()) : std::nullopt;
        return m_users.addOrChangeRole(std::move(role), std::move(emailOrPhone));
    });
    const std::optional<ActionOutcome<bool>> outcome = co_await std::move(sending);
    // Without an outcome, neither the reload nor the toast happens.
    if (!outcome)
        co_return;
    // The list is read again whatever the answer. On a yes the form has closed and may be gone.
    detach(users.getStoreUsers());
    // An ok outcome with value false shows the toast; a failed outcome shows nothing here.
    if (outcome->ok() && outcome->value != true) {
        // A refusal without a failure status: the form stays open and says so.
        CommonWidget::toast(translate("employee_not_changed"));
    }
}

QCoro::Task<void> AddOrChangeRoleScreen::removeFromStore()
{
    // A write already running means no question is asked.
    if (m_writes.busy())
        co_return;
    // The dialog awaits the user's answer, during which the screen may be closed; self turns null
    // if so.
    QPointer self(this);
    const std::shared_ptr<User>& member = m_users.user();
    const QString memberName = member ? member->name.value_or(QString()) : QString();
    QLabel* content = plainLabel(translate(
        "are_you_sure_remove_employee_from_store", {{QStringLiteral("user_name"), memberName}}));
    content->setObjectName(QStringLiteral("removeQuestion"));
    content->setWordWrap(true);
    const QString title = translate("are_you_sure");
    const QString confirmText = translate("delete");
    const bool confirmed = co_await askConfirm(this, content, title, confirmText);
    // A closed screen or a declined question ends here without removing anything.
    if (!self || !confirmed)
        co_return;
    // The question names the member, so it is asked here; the removal itself is one of the
    // form's writes and closes it on a yes, after which the list is read again.
    QCoro::Task<std::optional<ActionOutcome<bool>>> removing
        = m_writes.save([this] { return m_users.remove(); },
            [&users = m_users](bool) { detach(users.getStoreUsers()); });
    // The reload callback captures the user store by reference, not this, since a successful
    // removal closes the form.
    co_await std::move(removing);
}
