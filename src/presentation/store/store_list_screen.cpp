/*
 * Shows the signed-in user's stores in a table fed from StoreStore's stores response, marks the
 * current store from CurrentContext, and offers sync, a local search, a user menu, adding and
 * editing stores, and switching into one. The table redraws on every new response, on every change
 * of the loading flag and on every change of the current store. A failed load keeps its error text
 * in m_loadFailure until the next response arrives, and that text is shown in place of the empty
 * message. Add and edit both place a record in StoreStore and open the store form route. A switch
 * runs StoreSwitchFlow, refuses a second switch while one runs, and restarts the app afterwards.
 */
#include "presentation/store/store_list_screen.h"

#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QTimer>
#include <QToolButton>
#include <QUuid>
#include <QVBoxLayout>

#include "constants/app_theme.h"
#include "core/async/detach.h"
#include "core/di/service_locator.h"
#include "core/i18n/app_localizations.h"
#include "core/widgets/app_bar.h"
#include "core/widgets/list_parts.h"
#include "core/widgets/navigation_service.h"
#include "core/widgets/navigator.h"
#include "core/widgets/record_list.h"
#include "core/widgets/record_search_page.h"
#include "core/widgets/routes.h"
#include "core/widgets/svg_icons.h"
#include "core/widgets/text_style.h"
#include "domain/repositories/device_settings.h"
#include "presentation/category/store/category_store.h"
#include "presentation/context/current_context.h"
#include "presentation/order/store/sale_store.h"
#include "presentation/store/store/store_store.h"
#include "presentation/store/store_switch_flow.h"
#include "presentation/store/widgets/store_list_views.h"
#include "presentation/user/store/user_store.h"
#include "presentation/user/user_helpers.h"
#include "utils/widgets/common_widget.h"

namespace {

// Permission name that mayEdit checks, both for the row edit action and for rows chosen in search.
const QString updateStore = QStringLiteral("update_store");

QToolButton* storeListBarButton(const char* name, const char* icon, QWidget* parent)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setAutoRaise(true);
    button->setIcon(AppIcons::icon(QString::fromLatin1(icon)));
    button->setIconSize({24, 24});
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

// A null record is never editable.
bool mayEdit(const std::shared_ptr<StoreModel>& store)
{
    return store && store->can(updateStore);
}

} // namespace

// m_body is built from m_list, so m_list must stay declared before m_body for this initializer
// order to hold.
StoreListScreen::StoreListScreen(QWidget* parent)
    : Screen(parent), m_storeStore(locator.get<StoreStore>()),
      m_userStore(locator.get<UserStore>()), m_context(locator.get<CurrentContext>()),
      m_saleStore(locator.get<SaleStore>()), m_categoryStore(locator.get<CategoryStore>()),
      m_sync(storeListBarButton("syncButton", "sync", this)),
      m_search(storeListBarButton("searchButton", "search", this)),
      m_model(new StoreTableModel(StoreTableModel::Use::list, this)),
      m_list(new RecordTableView(this)), m_body(new RecordListBody(m_list, this))
{
    setObjectName(QStringLiteral("storeListScreen"));
    appBar()->addAction(m_sync);
    appBar()->addAction(m_search);
    // The menu actions start without text; retranslate fills it in, including the password entry,
    // whose text depends on the user.
    m_menu = addMenuButton(QStringLiteral("userMenuButton"));
    m_profile = m_menu->addAction(AppIcons::icon(QStringLiteral("person")), QString());
    m_profile->setObjectName(QStringLiteral("update_profile"));
    m_password = m_menu->addAction(AppIcons::icon(QStringLiteral("password")), QString());
    m_password->setObjectName(QStringLiteral("change_password"));
    m_logout = m_menu->addAction(AppIcons::icon(QStringLiteral("logout")), QString());
    m_logout->setObjectName(QStringLiteral("logout"));

    m_list->setObjectName(QStringLiteral("storeList"));
    m_list->setModel(m_model);
    m_list->setIconSize({StoreTableModel::pictureSide, StoreTableModel::pictureSide});
    // Each row is 14 pixels taller than the picture it shows.
    m_list->verticalHeader()->setDefaultSectionSize(StoreTableModel::pictureSide + 14);
    m_list->setWordWrap(true);
    m_list->fitColumn(QStringLiteral("image"));
    RowActionDelegate* login = m_list->addRowAction(QStringLiteral("login"),
        AppIcons::icon(QStringLiteral("login"), roleColor(ColorRole::enterAction)),
        translate("login"));
    RowActionDelegate* edit = m_list->addRowAction(QStringLiteral("edit"),
        AppIcons::icon(QStringLiteral("edit"), roleColor(ColorRole::editAction)),
        translate("edit"));
    // The form opens only for a user who may update that store.
    edit->setShownWhen([this](int row) { return mayEdit(m_model->recordAt(row)); });
    auto* pull = new PullToRefresh(m_list);
    setTextStyle(m_body->emptyText(), TextStyle::TitleMedium);
    body()->addWidget(m_body, 1);
    m_add = addFloatingButton(QStringLiteral("addStoreButton"));

    watchErrors(m_storeStore.errorStore());
    // Sync passes true to getStores, while pull-to-refresh and the first load pass no value.
    connect(m_sync, &QToolButton::clicked, this, [this] { detach(loadStores(true)); });
    connect(m_search, &QToolButton::clicked, this, &StoreListScreen::openSearch);
    connect(m_add, &QToolButton::clicked, this, &StoreListScreen::addStore);
    connect(m_profile, &QAction::triggered, this, [] { navigate(Routes::updateProfile); });
    connect(m_password, &QAction::triggered, this, [] { navigate(Routes::changePassword); });
    connect(m_logout, &QAction::triggered, this,
        [this] { detach(handleLogout(this, m_saleStore, m_storeStore, m_userStore)); });
    // A row activation and the login action both lead to switchToRow, which checks the row range.
    connect(m_list, &RecordTableView::rowActivated, this, &StoreListScreen::switchToRow);
    connect(login, &RowActionDelegate::triggered, this, &StoreListScreen::switchToRow);
    connect(edit, &RowActionDelegate::triggered, this,
        [this](int row) { openForm(m_model->recordAt(row)); });
    connect(pull, &PullToRefresh::pulled, this, [this] { detach(loadStores(std::nullopt)); });
    // Only an arriving response clears the failure text; loading changes and store changes redraw
    // it as it is.
    connect(&m_storeStore, &StoreStore::storesResponseChanged, this, [this] {
        m_loadFailure.clear();
        showStores();
    });
    connect(&m_context, &CurrentContext::storeChanged, this, &StoreListScreen::showStores);
    connect(&m_storeStore, &StoreStore::loadingChanged, this, &StoreListScreen::showStores);
    // The password entry's text depends on the user, so a user change retranslates the screen.
    connect(&m_context, &CurrentContext::userChanged, this, &StoreListScreen::retranslate);
    showStores();
    retranslate();
    // No second request is started while one is loading; loadingChanged redraws the list when that
    // load ends.
    if (!m_storeStore.loading())
        detach(loadStores(std::nullopt));
}

void StoreListScreen::showEvent(QShowEvent* event)
{
    // The first screen after signing in has no way back.
    const auto* navigator = NavigationService::navigator();
    // The back button shows only when the navigator can pop and this screen is on top.
    appBar()->setBackVisible(
        navigator && navigator->canPop() && navigator->currentWidget() == this);
    Screen::showEvent(event);
}

void StoreListScreen::resizeEvent(QResizeEvent* event)
{
    Screen::resizeEvent(event);
    // Below 1100 pixels the view switches to its narrow list form; the check runs on every resize.
    m_list->setNarrow(width() < desktopWidth);
}

void StoreListScreen::retranslate()
{
    appBar()->setTitle(translate("store_list"));
    m_sync->setToolTip(translate("sync"));
    m_search->setToolTip(translate("search"));
    m_add->setToolTip(translate("add"));
    m_profile->setText(translate("update_profile"));
    const auto& user = m_context.user();
    m_password->setText(
        translate(user && user->hasPassword == true ? "change_password" : "set_password"));
    m_logout->setText(translate("logout"));
    showEmptyText();
    m_model->retranslate();
    // Roles and store types are translated texts.
    m_model->updateRecords(m_model->records());
}

void StoreListScreen::showStores()
{
    const auto& response = m_storeStore.storesResponse();
    // A missing response or a response without data shows as an empty list.
    StoreList stores = response && response->data ? *response->data : StoreList {};
    const auto& current = m_context.store();
    // With no current store the id is empty and no row is marked.
    m_model->setCurrentId(current ? current->id : std::nullopt);
    m_model->updateRecords(std::move(stores));
    // While the first answer is on its way the list stays, empty, rather than saying there is
    // nothing.
    m_body->showEmpty(m_model->rowCount() == 0 && !m_storeStore.loading());
    showEmptyText();
}

void StoreListScreen::showEmptyText()
{
    // With the back end out of reach and no stores kept here, the list says so rather than
    // that the user has no stores.
    if (m_loadFailure.isEmpty())
        m_body->retranslate();
    else
        m_body->emptyText()->setText(m_loadFailure);
}

QCoro::Task<void> StoreListScreen::loadStores(std::optional<bool> save)
{
    QPointer<StoreListScreen> self(this);
    const ActionOutcome<StoresResponse> outcome = co_await m_storeStore.getStores(save);
    // Only a failed status keeps its error; any other outcome is drawn through
    // storesResponseChanged. For example, a failure with text T sets m_loadFailure to T, and
    // showStores then shows T in place of the empty message.
    if (!self || outcome.status != ActionStatus::failed)
        co_return;
    m_loadFailure = outcome.error;
    showStores();
}

void StoreListScreen::switchToRow(int row)
{
    // Out-of-range rows are ignored, so a stale row index cannot reach recordAt.
    if (row >= 0 && row < m_model->rowCount())
        detach(switchStore(m_model->recordAt(row)));
}

void StoreListScreen::openForm(std::shared_ptr<StoreModel> store)
{
    if (!store)
        return;
    // The form reads this record from StoreStore when it is built, so it must be set before
    // navigating.
    m_storeStore.setStore(std::move(store));
    navigate(Routes::storeCu);
}

void StoreListScreen::addStore()
{
    auto store = std::make_shared<StoreModel>();
    // The new record has a uuid but no id, so the form opens in create mode.
    store->uuid = QUuid::createUuid().toString(QUuid::WithoutBraces);
    openForm(std::move(store));
}

void StoreListScreen::openSearch()
{
    // While a search page is open, a second tap does nothing.
    if (m_searchPage)
        return;
    // The search reads the stores loaded already and sends no request; its rows go with it.
    m_results = new StoreTableModel(StoreTableModel::Use::search, this);
    m_searchPage
        = RecordSearchPage::openOver(this, m_results, [this](QString query) -> QCoro::Task<void> {
              const auto& response = m_storeStore.storesResponse();
              m_results->setRecords(response ? response->search(query) : StoreList {});
              co_return;
          });
    m_results->setParent(m_searchPage);
    m_searchPage->results()->setIconSize(
        {StoreTableModel::pictureSide, StoreTableModel::pictureSide});
    m_searchPage->results()->verticalHeader()->setDefaultSectionSize(
        StoreTableModel::pictureSide + 14);
    m_searchPage->results()->fitColumn(QStringLiteral("image"));
    // The form edits the store: it opens only for a user who may update it, as from the list's
    // own edit control.
    connect(m_searchPage, &RecordSearchPage::rowChosen, this, [this](int row) {
        // Choosing a row in the search opens the form only for an editable store; it never
        // switches store.
        if (const auto& store = m_results->recordAt(row); mayEdit(store))
            openForm(store);
    });
    const auto& response = m_storeStore.storesResponse();
    // The page opens showing what an empty query returns from the loaded response.
    m_results->setRecords(response ? response->search(QString()) : StoreList {});
}

QCoro::Task<void> StoreListScreen::switchStore(std::shared_ptr<StoreModel> store)
{
    // Returns at once for a null record or while another switch is running.
    if (!store || m_switching)
        co_return;
    QPointer<StoreListScreen> self(this);
    m_switching = true;
    const StoreSwitchFlow flow {m_storeStore, m_userStore, m_saleStore, m_categoryStore,
        locator.get<DeviceSettings>(), m_context};
    // If the screen is gone, the answer is nullopt, which run treats as keeping the current store.
    StoreSwitchFlow::AskToPush ask = [self]() -> QCoro::Task<std::optional<bool>> {
        if (!self)
            co_return std::nullopt;
        const UnsentRecords unsent = co_await self->m_storeStore.countUnsentRecords();
        if (!self)
            co_return std::nullopt;
        // The dialog is a child of the screen, so it may be deleted with it while the answer is
        // awaited; the QPointer is checked before deleteLater.
        QPointer<StoreSwitchGuardDialog> dialog = new StoreSwitchGuardDialog(unsent, self);
        const std::optional<bool> answer = co_await dialog->answer();
        if (dialog)
            dialog->deleteLater();
        co_return answer;
    };
    // The flow outlives this screen: it goes on after the screen is gone, and only what
    // touches the screen checks for it.
    // Banners belong to the window, so they outlive this screen too.
    StoreSwitchFlow::Tell tell = [](const QString& text, Telling how) {
        if (how == Telling::setAside)
            showLastingMessage(
                NavigationService::navigator(), translate("records_set_aside"), text);
        else
            CommonWidget::toast(
                text, how == Telling::success ? ToastTypes::success : ToastTypes::error);
    };
    const StoreSwitchResult result
        = co_await flow.run(std::move(store), std::move(ask), std::move(tell));
    // m_switching is reset only on a live screen; a destroyed screen has no flag left to reset.
    if (self)
        m_switching = false;
    // Choosing the current store restarts at once, but only if the screen still exists.
    if (result == StoreSwitchResult::sameStore) {
        if (self)
            NavigationService::restartApp();
        co_return;
    }
    // A kept or failed switch ends here without a restart.
    if (result != StoreSwitchResult::switched)
        co_return;
    // The screen tree this screen belongs to is the one to restart; it may be gone already.
    QWidget* context = self ? static_cast<QWidget*>(self) : NavigationService::navigator();
    if (context)
        QTimer::singleShot(restartDelayMsecs, context, [] { NavigationService::restartApp(); });
}
