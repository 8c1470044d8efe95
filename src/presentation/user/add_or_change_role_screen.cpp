#include "presentation/user/add_or_change_role_screen.h"

#include <QComboBox>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/async/detach.h"
#include "core/di/service_locator.h"
#include "core/widgets/app_bar.h"
#include "core/widgets/confirm_dialog.h"
#include "core/widgets/svg_icons.h"
#include "core/widgets/text_field_widget.h"
#include "core/widgets/text_style.h"
#include "domain/entities/store.h"
#include "domain/entities/user.h"
#include "presentation/account/form_parts.h"
#include "presentation/store/store/store_store.h"
#include "presentation/user/store/user_store.h"
#include "utils/app_localizations.h"
#include "utils/widgets/common_widget.h"

namespace {

std::vector<std::shared_ptr<StoreRole>> listedRoles(const StoreStore& stores)
{
    const auto& response = stores.storeRolesResponse();
    if (!response || !response->data)
        return {};
    return *response->data;
}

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
    : Screen(parent), m_users(locator.get<UserStore>()), m_stores(locator.get<StoreStore>())
{
    setObjectName(QStringLiteral("addOrChangeRoleScreen"));
    showBackButton();
    m_save = FormParts::saveButton(this);
    appBar()->addAction(m_save);

    QVBoxLayout* column = FormParts::scrollingColumn(body(), 560);
    TextFieldWidget::Options options;
    options.icon = AppIcons::icon(QStringLiteral("person"));
    options.maxLength = 25;
    options.readOnly = !isNew();
    m_emailOrPhone = new TextFieldWidget(options);
    m_emailOrPhone->setObjectName(QStringLiteral("emailOrPhoneField"));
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
    m_abilities = new QLabel;
    m_abilities->setObjectName(QStringLiteral("abilityList"));
    m_abilities->setTextFormat(Qt::PlainText);
    m_abilities->setWordWrap(true);
    column->addSpacing(8);
    column->addWidget(m_abilityTitle);
    column->addWidget(m_abilities);
    column->addSpacing(32);

    m_remove = new QPushButton;
    m_remove->setObjectName(QStringLiteral("removeEmployeeButton"));
    m_remove->setProperty("variant", QStringLiteral("red"));
    AppIcons::setButtonIcon(m_remove, QStringLiteral("delete"));
    m_remove->setCursor(Qt::PointingHandCursor);
    column->addWidget(m_remove);
    column->addStretch(1);

    if (!isNew())
        m_emailOrPhone->setText(m_users.user()->name.value_or(QString()));

    watchErrors(m_users.errorStore());
    watchErrors(m_stores.errorStore());
    connect(m_save, &QPushButton::clicked, this, [this] { detach(save()); });
    connect(m_remove, &QPushButton::clicked, this, [this] { detach(removeFromStore()); });
    connect(m_role, &QComboBox::activated, this, &AddOrChangeRoleScreen::chooseRole);
    connect(
        &m_stores, &StoreStore::storeRolesResponseChanged, this, &AddOrChangeRoleScreen::showRoles);
    connect(&m_stores, &StoreStore::currentStoreChanged, this, [this] {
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
    return !user || !user->id;
}

void AddOrChangeRoleScreen::showRoles()
{
    const auto& store = m_stores.currentStore();
    m_role->clear();
    if (store) {
        for (const auto& role : store->getDownRoles(listedRoles(m_stores))) {
            if (role)
                m_role->addItem(translateDisplayName(role->displayName),
                    QVariant::fromValue(role->id.value_or(-1)));
        }
    }
    const auto& chosen = m_users.role();
    const std::optional<qint64> chosenId = chosen ? chosen->id : std::nullopt;
    m_role->setCurrentIndex(chosenId ? m_role->findData(QVariant::fromValue(*chosenId)) : -1);
    showAbilities();
}

void AddOrChangeRoleScreen::chooseRole(int index)
{
    if (index < 0)
        return;
    const qint64 id = m_role->itemData(index).toLongLong();
    std::shared_ptr<StoreRole> role = listedRole(m_stores, id);
    m_permissions.clear();
    if (role && role->permissions)
        m_permissions = *role->permissions;
    m_users.setRole(std::move(role));
}

void AddOrChangeRoleScreen::showAbilities()
{
    const auto& chosen = m_users.role();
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
        if (sale && name.contains(QStringLiteral("delete")))
            line += QStringLiteral("(") + translate("only_created_by_him") + QStringLiteral(")");
        lines << line;
    }
    m_abilities->setText(lines.join(u'\n'));
}

void AddOrChangeRoleScreen::showRemoveButton()
{
    const auto& store = m_stores.currentStore();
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
    showRoles();
}

void AddOrChangeRoleScreen::setBusy(bool busy)
{
    m_busy = busy;
    m_save->setEnabled(!busy);
    m_remove->setEnabled(!busy);
}

QCoro::Task<void> AddOrChangeRoleScreen::save()
{
    QPointer self(this);
    if (m_busy)
        co_return;
    // Nothing is checked here: the back end says what is wrong with an invitation. Only a role
    // the dropdown offers goes out; one held from another store or account is not this
    // person's to give.
    std::shared_ptr<StoreRole> role = m_users.role();
    if (role && (!role->id || m_role->findData(QVariant::fromValue(*role->id)) < 0))
        role = nullptr;
    std::optional<QString> emailOrPhone
        = isNew() ? std::optional<QString>(m_emailOrPhone->text()) : std::nullopt;
    setBusy(true);
    QCoro::Task<ActionOutcome<bool>> sending
        = m_users.addOrChangeRole(std::move(role), std::move(emailOrPhone));
    ActionOutcome<bool> outcome = co_await std::move(sending);
    if (!self)
        co_return;
    setBusy(false);
    // The list is read again whatever the answer.
    detach(m_users.getStoreUsers());
    if (!outcome.ok())
        co_return;
    if (outcome.value != true) {
        // A refusal without a failure status: the form stays open and says so.
        CommonWidget::toast(translate("employee_not_changed"));
        co_return;
    }
    closeScreen();
}

QCoro::Task<void> AddOrChangeRoleScreen::removeFromStore()
{
    QPointer self(this);
    if (m_busy)
        co_return;
    const std::shared_ptr<User>& member = m_users.user();
    const QString memberName = member ? member->name.value_or(QString()) : QString();
    auto* content = new QLabel(translate(
        "are_you_sure_remove_employee_from_store", {{QStringLiteral("user_name"), memberName}}));
    content->setObjectName(QStringLiteral("removeQuestion"));
    content->setTextFormat(Qt::PlainText);
    content->setWordWrap(true);
    const QString title = translate("are_you_sure");
    const QString confirmText = translate("delete");
    const bool confirmed = co_await askConfirm(this, content, title, confirmText);
    if (!self || !confirmed)
        co_return;
    setBusy(true);
    QCoro::Task<ActionOutcome<bool>> removing = m_users.remove();
    ActionOutcome<bool> outcome = co_await std::move(removing);
    if (!self)
        co_return;
    setBusy(false);
    if (!outcome.ok())
        co_return;
    detach(m_users.getStoreUsers());
    closeScreen();
}
