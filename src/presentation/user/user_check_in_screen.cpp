/*
 * Shows the current store's staff as a two-line list beside a welcome panel, and checks a chosen
 * member in with a password. The constructor wires the refresh button, the logout menu entry, the
 * add button and row activation. The user store's response and loading signals drive showStaff,
 * and the context's store signal drives showAddButton. Activating a row runs askPassword, whose
 * dialog handler validates the typed text and awaits checkIn, which runs a CheckInFlow and
 * schedules an app restart on success. m_password and m_busy are shared by the dialog, its handler
 * and checkIn, and m_busy keeps a second dialog from opening.
 */
#include "presentation/user/user_check_in_screen.h"
#include "presentation/context/current_context.h"

#include <QApplication>
#include <QDesktopServices>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPointer>
#include <QStyledItemDelegate>
#include <QTimer>
#include <QToolButton>
#include <QUrl>
#include <QUuid>
#include <QVBoxLayout>

#include "build_settings.h"
#include "constants/app_theme.h"
#include "core/async/detach.h"
#include "core/di/service_locator.h"
#include "core/i18n/app_localizations.h"
#include "core/widgets/app_bar.h"
#include "core/widgets/confirm_dialog.h"
#include "core/widgets/list_parts.h"
#include "core/widgets/navigation_service.h"
#include "core/widgets/plain_label.h"
#include "core/widgets/routes.h"
#include "core/widgets/svg_icons.h"
#include "core/widgets/text_field_widget.h"
#include "presentation/order/store/sale_store.h"
#include "presentation/store/store/store_store.h"
#include "presentation/user/check_in_flow.h"
#include "presentation/user/store/user_store.h"
#include "presentation/user/user_helpers.h"
#include "utils/widgets/common_widget.h"

namespace {

const QString appName = QStringLiteral("Sarvelinto POS");
// Row height in pixels, used by both the delegate's size hint and the view's default section size
// so the two agree.
constexpr int staffRowHeight = 60;

// Builds the bracketed suffix drawn after a name, such as " (Cashier)" when the role's display
// name translates to Cashier; a user with no store role still gets the brackets, around whatever
// an empty name translates to.
QString roleText(const User& user)
{
    const QString roleName
        = user.storeRole ? user.storeRole->displayName.value_or(QString()) : QString();
    return QStringLiteral(" (") + translateDisplayName(roleName) + QStringLiteral(")");
}

// One staff member on two lines: the name with the role in blue, and the e-mail address or
// phone under it.
class StaffRowDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // Lets the style draw background, selection and focus, then paints the name, the role and the
    // contact itself, taking them from DisplayRole, Qt::UserRole + 10 and ToolTipRole as
    // StaffModel supplies them.
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
        const QModelIndex& index) const override
    {
        QStyleOptionViewItem plain = option;
        initStyleOption(&plain, index);
        // Clearing the text stops the style from drawing the name a second time under the custom
        // text.
        plain.text.clear();
        const QWidget* view = option.widget;
        // Falls back to the application style when the option carries no widget.
        QStyle* style = view ? view->style() : QApplication::style();
        style->drawControl(QStyle::CE_ItemViewItem, &plain, painter, view);

        const QString name = index.data(Qt::DisplayRole).toString();
        const QString role = index.data(Qt::UserRole + 10).toString();
        const QString contact = index.data(Qt::ToolTipRole).toString();
        const QColor text = option.palette.color(QPalette::Text);
        // Padding of 16 px at the sides and 8 px above and below; in a 60 px row that leaves 44
        // px, so each of the two lines gets 22 px.
        const QRect area = option.rect.adjusted(16, 8, -16, -8);
        const int half = area.height() / 2;

        // Font and pen changes below are undone by restore, so they do not leak into the painting
        // of other items.
        painter->save();
        QFont title = option.font;
        title.setPixelSize(16);
        title.setWeight(QFont::Medium);
        painter->setFont(title);
        const QFontMetrics titleMetrics(title);
        const QRect top(area.left(), area.top(), area.width(), half);
        // The name takes at most two thirds of the width, e.g. 200 px of a 300 px area, so that
        // room is left for the role.
        const QString shownName
            = titleMetrics.elidedText(name, Qt::ElideRight, area.width() * 2 / 3);
        painter->setPen(text);
        painter->drawText(top, Qt::AlignLeft | Qt::AlignVCenter, shownName);
        // The role starts where the drawn, possibly elided, name ends, measured with the same
        // title font, and is itself elided to the remaining width.
        const int roleLeft = top.left() + titleMetrics.horizontalAdvance(shownName);
        painter->setPen(roleColor(ColorRole::infoText, option.palette));
        painter->drawText(QRect(roleLeft, top.top(), top.right() - roleLeft, top.height()),
            Qt::AlignLeft | Qt::AlignVCenter,
            titleMetrics.elidedText(role, Qt::ElideRight, top.right() - roleLeft));

        QFont small = option.font;
        small.setPixelSize(14);
        painter->setFont(small);
        painter->setPen(text);
        // The contact line uses the full width and the smaller 14 px font.
        painter->drawText(QRect(area.left(), area.top() + half, area.width(), half),
            Qt::AlignLeft | Qt::AlignVCenter,
            QFontMetrics(small).elidedText(contact, Qt::ElideRight, area.width()));
        painter->restore();
    }

    // Every row reports the same size whatever its content, matching the view's section size.
    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override
    {
        return {240, staffRowHeight};
    }
};

// A one-column user model whose extra roles feed the delegate and accessibility.
class StaffModel final : public RecordTableModel<User> {
public:
    explicit StaffModel(QObject* parent)
        : RecordTableModel<User>(
            {{QStringLiteral("staff"), [] { return translate("name"); },
                [](const User& u) { return QVariant(u.name.value_or(QString())); }, true}},
            parent)
    { }

    // Custom roles are answered only for a valid in-range row with a record; any other role or
    // index goes to the base model.
    QVariant data(const QModelIndex& index, int role) const override
    {
        if (index.isValid() && index.row() < rowCount() && recordAt(index.row())) {
            const User& user = *recordAt(index.row());
            if (role == Qt::UserRole + 10)
                return roleText(user);
            if (role == Qt::ToolTipRole)
                return user.getEmailPhone();
            // Screen readers get name and role as one string, since the delegate paints them as
            // separate pieces.
            if (role == Qt::AccessibleTextRole)
                return user.name.value_or(QString()) + roleText(user);
        }
        return RecordTableModel<User>::data(index, role);
    }
};

// Builds a flat, link-styled button with an accent-coloured icon that opens target through the
// desktop services when clicked.
QToolButton* contactButton(
    const QString& icon, const QString& text, const QUrl& target, QWidget* parent)
{
    auto* button = new QToolButton(parent);
    button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    button->setAutoRaise(true);
    button->setIcon(AppIcons::icon(icon, roleColor(ColorRole::accent)));
    button->setText(text);
    button->setCursor(Qt::PointingHandCursor);
    button->setProperty("variant", QStringLiteral("link"));
    // The URL is captured by value and the button is the connection's context, so the connection
    // ends with the button.
    QObject::connect(button, &QToolButton::clicked, button, [target] {
        // A system without a handler for the address simply does nothing.
        QDesktopServices::openUrl(target);
    });
    return button;
}

} // namespace

// Stores and context come from the service locator; m_welcomeText stays null until
// buildWelcomePanel runs, which must happen before retranslate.
UserCheckInScreen::UserCheckInScreen(QWidget* parent)
    : Screen(parent), m_userStore(locator.get<UserStore>()),
      m_storeStore(locator.get<StoreStore>()), m_context(locator.get<CurrentContext>()),
      m_saleStore(locator.get<SaleStore>()), m_refresh(new QToolButton(this)),
      m_model(new StaffModel(this)), m_list(new RecordTableView(this)),
      m_body(new RecordListBody(m_list, this, RecordListBody::Frame::none)), m_welcomeText(nullptr)
{
    setObjectName(QStringLiteral("userCheckInScreen"));
    m_refresh->setObjectName(QStringLiteral("refreshButton"));
    m_refresh->setAutoRaise(true);
    // Uncoloured icons follow the palette, so a theme change repaints them in place.
    m_refresh->setIcon(AppIcons::icon(QStringLiteral("refresh")));
    m_refresh->setIconSize({24, 24});
    appBar()->addAction(m_refresh);
    m_menu = addMenuButton(QStringLiteral("userMenuButton"));
    m_logout = m_menu->addAction(AppIcons::icon(QStringLiteral("logout")), QString());
    m_logout->setObjectName(QStringLiteral("logout"));

    m_list->setObjectName(QStringLiteral("staffList"));
    m_list->setModel(m_model);
    m_list->setNarrow(true);
    // The delegate is parented to the list, so it is deleted with it.
    m_list->setItemDelegate(new StaffRowDelegate(m_list));
    // Keeps the view's row height equal to the delegate's size hint.
    m_list->verticalHeader()->setDefaultSectionSize(staffRowHeight);

    // The staff list and its empty text share the one card.
    auto* listCard = new QFrame(this);
    listCard->setProperty("card", true);
    auto* listLayout = new QVBoxLayout(listCard);
    listLayout->setContentsMargins(1, 1, 1, 1);
    listLayout->addWidget(m_body, 1);

    m_welcome = buildWelcomePanel();
    auto* row = new QHBoxLayout;
    row->setContentsMargins(8, 8, 8, 8);
    // Stretch factors 2 to 1: when shown, the welcome panel takes two thirds of the row width.
    row->addWidget(m_welcome, 2);
    row->addWidget(listCard, 1);
    body()->addLayout(row, 1);
    m_add = addFloatingButton(QStringLiteral("addStaffButton"));

    watchErrors(m_userStore.errorStore());
    connect(
        m_refresh, &QToolButton::clicked, this, [this] { detach(m_userStore.getStoreUsers()); });
    connect(m_logout, &QAction::triggered, this,
        [this] { detach(handleLogout(this, m_saleStore, m_storeStore, m_userStore)); });
    connect(m_add, &QToolButton::clicked, this, &UserCheckInScreen::addStaff);
    // The row is checked against the model's count, so an index that no longer exists opens
    // nothing.
    connect(m_list, &RecordTableView::rowActivated, this, [this](int row) {
        if (row >= 0 && row < m_model->rowCount())
            detach(askPassword(m_model->recordAt(row)));
    });
    connect(
        &m_userStore, &UserStore::storeUsersResponseChanged, this, &UserCheckInScreen::showStaff);
    // Reacting to loading changes too lets the empty text appear only once a load has ended.
    connect(&m_userStore, &UserStore::isLoadingChanged, this, &UserCheckInScreen::showStaff);
    connect(&m_context, &CurrentContext::storeChanged, this, &UserCheckInScreen::showAddButton);
    // These calls paint whatever the stores already hold before any signal fires; retranslate
    // needs m_logout, m_add and m_welcomeText, all built above.
    showStaff();
    showAddButton();
    retranslate();
    // The staff of this store, loaded afresh each time the screen opens (after a check-out
    // too): a list loaded earlier in the run may be another store's, or none at all.
    detach(m_userStore.getStoreUsers());
}

// Builds a centred column with the launcher icon, the welcome text and one contact button for each
// non-empty support phone, e-mail and chat setting from the build settings.
QWidget* UserCheckInScreen::buildWelcomePanel()
{
    auto* panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("welcomePanel"));
    auto* column = new QWidget(panel);
    column->setMaximumWidth(500);
    auto* columnLayout = new QVBoxLayout(column);
    columnLayout->setSpacing(16);

    auto* icon = new QLabel(column);
    icon->setPixmap(QPixmap(QStringLiteral(":/assets/icons/ic_launcher.png"))
                        .scaled(100, 100, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    icon->setFixedSize(100, 100);
    columnLayout->addWidget(icon, 0, Qt::AlignHCenter);

    m_welcomeText = new QLabel(column);
    m_welcomeText->setObjectName(QStringLiteral("checkInMessage"));
    m_welcomeText->setTextFormat(Qt::RichText);
    m_welcomeText->setWordWrap(true);
    m_welcomeText->setAlignment(Qt::AlignCenter);
    columnLayout->addWidget(m_welcomeText);

    const QString phone = QStringLiteral(POS_SUPPORT_PHONE);
    const QString email = QStringLiteral(POS_SUPPORT_EMAIL);
    const QString chat = QStringLiteral(POS_SUPPORT_CHAT_URL);
    if (!phone.isEmpty()) {
        // Only the first comma-separated number is dialled, while the button shows them all: for a
        // setting of "111, 222" it reads both and opens tel:111.
        const QString first = phone.section(QLatin1Char(','), 0, 0).trimmed();
        columnLayout->addWidget(contactButton(QStringLiteral("phone"), phone,
                                    QUrl(QStringLiteral("tel:") + first), column),
            0, Qt::AlignHCenter);
    }
    if (!email.isEmpty()) {
        columnLayout->addWidget(contactButton(QStringLiteral("email"), email,
                                    QUrl(QStringLiteral("mailto:") + email), column),
            0, Qt::AlignHCenter);
    }
    if (!chat.isEmpty()) {
        columnLayout->addWidget(
            contactButton(QStringLiteral("chat"), chat, QUrl(chat), column), 0, Qt::AlignHCenter);
    }

    // Stretches rather than an alignment: an aligned widget loses the height its wrapped text
    // needs.
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    // The column takes four of the six stretch parts of the row, capped at 500 px by its maximum
    // width.
    row->addWidget(column, 4);
    row->addStretch(1);
    auto* layout = new QVBoxLayout(panel);
    layout->addStretch(1);
    layout->addLayout(row);
    layout->addStretch(1);
    return panel;
}

void UserCheckInScreen::resizeEvent(QResizeEvent* event)
{
    Screen::resizeEvent(event);
    // The welcome panel shows only from desktopWidth up: at 1200 px it stands beside the list, at
    // 1000 px only the staff card remains.
    m_welcome->setVisible(width() >= desktopWidth);
}

void UserCheckInScreen::retranslate()
{
    appBar()->setTitle(translate("check_in"));
    m_refresh->setToolTip(translate("refresh"));
    m_logout->setText(translate("logout"));
    m_add->setToolTip(translate("add"));
    m_body->retranslate();
    // The translated welcome message gets the application name as its app_name argument and is
    // wrapped in a 22 px paragraph.
    m_welcomeText->setText(
        QStringLiteral("<p style='font-size: 22px;'>%1</p>")
            .arg(translate("check_in_msg", {{QStringLiteral("app_name"), appName}})));
    // Role names are translated texts.
    m_model->updateRecords(m_model->records());
}

// Copies the user store's current staff into the model, or empties it when there is no response or
// no data.
void UserCheckInScreen::showStaff()
{
    const auto& response = m_userStore.storeUsersResponse();
    std::vector<std::shared_ptr<User>> rows;
    if (response && response->data)
        rows.assign(response->data->begin(), response->data->end());
    m_model->setRecords(std::move(rows));
    // The empty text shows only when the list is empty and no load runs, so it does not flash
    // during a first load.
    m_body->showEmpty(m_model->rowCount() == 0 && !m_userStore.isLoading());
}

void UserCheckInScreen::showAddButton()
{
    const auto& store = m_context.store();
    // A null store hides the button, as does a store that does not grant create_user.
    m_add->setVisible(store && store->can(QStringLiteral("create_user")));
}

void UserCheckInScreen::addStaff()
{
    // A fresh record with a new braceless UUID and no id is placed in the user store before
    // navigating, so the next route finds it there.
    auto user = std::make_shared<User>();
    user->uuid = QUuid::createUuid().toString(QUuid::WithoutBraces);
    m_userStore.setUser(std::move(user));
    navigate(Routes::addOrChangeRole);
}

// Opens the password dialog for one member and waits until it closes; a null user or an already
// busy screen returns at once.
QCoro::Task<void> UserCheckInScreen::askPassword(std::shared_ptr<User> user)
{
    if (!user || m_busy)
        co_return;
    // The guarded pointer tells, after each await, whether the screen still exists.
    QPointer<UserCheckInScreen> self(this);
    m_busy = true;
    auto* content = new QWidget;
    QLabel* label = plainLabel(
        translate("employee") + QStringLiteral(": ") + user->name.value_or(QString()), content);
    label->setObjectName(QStringLiteral("checkInEmployee"));
    TextFieldWidget::Options options;
    options.label = translate("password");
    options.icon = AppIcons::icon(QStringLiteral("lock"), palette().color(QPalette::WindowText));
    options.obscure = true;
    // One past the longest password the back end takes, so that a longer one is told, never
    // cut without a word.
    options.maxLength = TextFieldWidget::passwordMaxLength + 1;
    auto* password = new TextFieldWidget(options, content);
    password->setObjectName(QStringLiteral("checkInPassword"));
    // Every keystroke writes back to m_password, so the confirm handler and checkIn both read the
    // text as typed.
    password->setText(m_password);
    connect(password, &TextFieldWidget::textChanged, this,
        [this](const QString& text) { m_password = text; });
    auto* layout = new QVBoxLayout(content);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(label);
    layout->addWidget(password);
    content->setMinimumWidth(320);

    // Guarded, since the dialog may be deleted while this coroutine waits on it.
    QPointer<ConfirmDialog> dialog
        = new ConfirmDialog(content, translate("check_in"), translate("confirm"), this);
    dialog->setObjectName(QStringLiteral("checkInDialog"));
    dialog->setClosesOnClickOutside(true);
    // The dialog stays open, with the typed password, until the member is checked in.
    QPointer<TextFieldWidget> field(password);
    // The handler captures only guarded pointers and the user, because it can run after the screen
    // or the field is gone; returning false keeps the dialog open.
    dialog->setConfirmHandler([self, user, field]() -> QCoro::Task<bool> {
        if (!self)
            co_return false;
        // Asked again, never sent: an empty password or one longer than the back end takes.
        const QString typed = self->m_password;
        // Emptiness is checked before length: with a limit of N, an entry of N + 1 characters
        // gives password_too_long and an empty one the empty-password text.
        const char* fault = typed.isEmpty()                     ? "Password can't be empty"
            : typed.size() > TextFieldWidget::passwordMaxLength ? "password_too_long"
                                                                : nullptr;
        if (fault) {
            if (field)
                field->setErrorText(translate(fault));
            co_return false;
        }
        // checkIn reads m_password itself; only its result is passed on to the dialog.
        const bool done = co_await self->checkIn(user);
        co_return done;
    });
    password->lineEdit()->setFocus();
    // checkedIn is the dialog's result, used below to decide whether the screen stays busy.
    const bool checkedIn = co_await dialog->ask();
    // The dialog is deleted only if nothing deleted it during the wait.
    if (dialog)
        dialog->deleteLater();
    if (!self)
        co_return;
    // The password typed for this employee is never sent for the next one, however the dialog
    // closed (the dialog empties its field too). After a check-in the screen stays busy until
    // the restart replaces it.
    m_password.clear();
    // Without a check-in the screen is released, so another row can open the dialog again.
    if (!checkedIn)
        m_busy = false;
}

// Copies m_password and runs the CheckInFlow with the user and store stores; errors the flow tells
// are shown on this screen.
QCoro::Task<bool> UserCheckInScreen::checkIn(std::shared_ptr<User> user)
{
    QPointer<UserCheckInScreen> self(this);
    const CheckInFlow flow {m_userStore, m_storeStore};
    QString password = m_password;
    // A failed sign-in is in the user store's error state, shown by this screen.
    CheckInFlow::Tell tell = [self](const QString& text) { showErrorMessage(self, text); };
    const CheckInResult result = co_await flow.run(std::move(user), std::move(password), tell);
    if (!self || result != CheckInResult::checkedIn)
        co_return false;
    // The screen is the timer's context, so if it is destroyed within the delay the restart never
    // fires.
    QTimer::singleShot(restartDelayMsecs, this, [] { NavigationService::restartApp(); });
    co_return true;
}
