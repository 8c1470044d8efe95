#include "presentation/store/store_list_screen.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QToolButton>
#include <QUuid>
#include <QVBoxLayout>

#include <QCoro/QCoroSignal>

#include "app/restart_widget.h"
#include "core/async/detach.h"
#include "core/di/service_locator.h"
#include "core/session/app_session.h"
#include "core/widgets/app_bar.h"
#include "core/widgets/svg_icons.h"
#include "core/widgets/text_style.h"
#include "presentation/category/store/category_store.h"
#include "presentation/order/store/order_store.h"
#include "presentation/store/store/store_store.h"
#include "presentation/store/store_switch_flow.h"
#include "presentation/store/widgets/store_list_views.h"
#include "presentation/user/store/user_store.h"
#include "presentation/user/user_helpers.h"
#include "utils/api_error_util.h"
#include "utils/app_localizations.h"
#include "utils/widgets/common_widget.h"
#include "utils/widgets/navigation_service.h"
#include "utils/widgets/navigator.h"
#include "utils/widgets/responsive.h"

namespace {

const QString unsyncedDataKey = QStringLiteral(
    "You have unsync data, please sync all data before switch store.Make sure you connected to "
    "the internet.");
const QString storeFormRoute = QStringLiteral("/store_cu");
const QString updateStore = QStringLiteral("update_store");

QToolButton* barButton(const char* name, const char* icon, QWidget* parent)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setAutoRaise(true);
    button->setIcon(AppIcons::icon(QString::fromLatin1(icon)));
    button->setIconSize({24, 24});
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

std::optional<qint64> idOf(const std::shared_ptr<StoreModel>& store)
{
    return store ? store->id : std::nullopt;
}

} // namespace

StoreSwitchGuardDialog::StoreSwitchGuardDialog(QWidget* parent)
    : QDialog(parent), m_yes(new QPushButton(translate("yes"))),
      m_no(new QPushButton(translate("no")))
{
    setObjectName(QStringLiteral("storeSwitchGuard"));
    setWindowTitle(translate("confirm"));
    auto* title = new QLabel(translate("confirm"));
    setTextStyle(title, TextStyle::TitleLarge);
    auto* text = new QLabel(translate(unsyncedDataKey));
    text->setWordWrap(true);
    text->setTextFormat(Qt::PlainText);

    m_no->setObjectName(QStringLiteral("guardNo"));
    m_no->setFlat(true);
    m_yes->setObjectName(QStringLiteral("guardYes"));
    m_yes->setDefault(true);
    connect(m_no, &QPushButton::clicked, this, [this] {
        m_answer = false;
        accept();
    });
    connect(m_yes, &QPushButton::clicked, this, [this] {
        m_answer = true;
        accept();
    });

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_no);
    buttons->addWidget(m_yes);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 20, 24, 16);
    layout->setSpacing(16);
    layout->addWidget(title);
    layout->addWidget(text);
    layout->addLayout(buttons);
    setMinimumWidth(440);
}

StoreListScreen::StoreListScreen(QWidget* parent)
    : QWidget(parent), m_storeStore(locator.get<StoreStore>()),
      m_userStore(locator.get<UserStore>()), m_orderStore(locator.get<OrderStore>()),
      m_categoryStore(locator.get<CategoryStore>()), m_appBar(new AppBar(this)),
      m_sync(barButton("syncButton", "sync", this)),
      m_search(barButton("searchButton", "search", this)),
      m_menuButton(barButton("userMenuButton", "more_vert", this)), m_menu(new QMenu(this)),
      m_add(new QToolButton(this)), m_body(new QVBoxLayout)
{
    setObjectName(QStringLiteral("storeListScreen"));
    setProperty("page", true);
    setAttribute(Qt::WA_StyledBackground);

    connect(m_appBar, &AppBar::backRequested, this, [] {
        if (Navigator* navigator = NavigationService::navigator())
            navigator->pop();
    });
    connect(m_sync, &QToolButton::clicked, this, [this] { detach(m_storeStore.getStores(true)); });
    connect(m_search, &QToolButton::clicked, this, &StoreListScreen::openSearch);
    m_menuButton->setPopupMode(QToolButton::InstantPopup);
    m_menuButton->setMenu(m_menu);
    m_menuButton->setStyleSheet(QStringLiteral("QToolButton::menu-indicator { image: none; }"));
    m_appBar->addAction(m_sync);
    m_appBar->addAction(m_search);
    m_appBar->addAction(m_menuButton);

    m_add->setObjectName(QStringLiteral("addStoreButton"));
    m_add->setIcon(AppIcons::icon(QStringLiteral("add"), Qt::white));
    m_add->setIconSize({28, 28});
    m_add->setFixedSize(56, 56);
    m_add->setCursor(Qt::PointingHandCursor);
    m_add->setStyleSheet(QStringLiteral("QToolButton { background: #2196F3; border: none;"
                                        " border-radius: 16px; }"
                                        "QToolButton:hover { background: #1E88E5; }"));
    connect(m_add, &QToolButton::clicked, this, &StoreListScreen::addStore);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_appBar);
    layout->addLayout(m_body, 1);

    connect(&m_storeStore.errorStore(), &ErrorStore::errorMessageChanged, this,
        [this](const QString& message) {
            showErrorMessage(this, locator.get<AppSession>(), message);
        });
    connect(&m_storeStore, &StoreStore::storesResponseChanged, this, &StoreListScreen::showStores);
    connect(&m_storeStore, &StoreStore::currentStoreChanged, this, &StoreListScreen::showStores);
    connect(&m_storeStore, &StoreStore::loadingChanged, this, &StoreListScreen::showStores);
    connect(&m_userStore, &UserStore::authUserChanged, this, &StoreListScreen::retranslate);

    retranslate();
    if (!m_storeStore.loading())
        detach(m_storeStore.getStores());
}

void StoreListScreen::showEvent(QShowEvent* event)
{
    const auto* navigator = qobject_cast<const Navigator*>(parentWidget());
    m_appBar->setBackVisible(
        navigator && navigator->canPop() && navigator->currentWidget() == this);
    QWidget::showEvent(event);
}

void StoreListScreen::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    QWidget::changeEvent(event);
}

void StoreListScreen::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    placeAddButton();
    if (m_searchPage)
        m_searchPage->setGeometry(rect());
}

void StoreListScreen::placeAddButton()
{
    m_add->move(width() - m_add->width() - 16, height() - m_add->height() - 16);
    m_add->raise();
}

void StoreListScreen::retranslate()
{
    m_appBar->setTitle(translate("store_list"));
    m_sync->setToolTip(translate("sync"));
    m_search->setToolTip(translate("search"));
    m_add->setToolTip(translate("add"));

    m_menu->clear();
    QAction* profile
        = m_menu->addAction(AppIcons::icon(QStringLiteral("person")), translate("update_profile"));
    profile->setObjectName(QStringLiteral("update_profile"));
    connect(
        profile, &QAction::triggered, this, [this] { push(QStringLiteral("/update_profile")); });
    const auto& user = m_userStore.authUser();
    const bool hasPassword = user && user->hasPassword == true;
    QAction* password = m_menu->addAction(AppIcons::icon(QStringLiteral("password")),
        translate(hasPassword ? "change_password" : "set_password"));
    password->setObjectName(QStringLiteral("change_password"));
    connect(
        password, &QAction::triggered, this, [this] { push(QStringLiteral("/change_password")); });
    QAction* logout
        = m_menu->addAction(AppIcons::icon(QStringLiteral("logout")), translate("logout"));
    logout->setObjectName(QStringLiteral("logout"));
    connect(logout, &QAction::triggered, this,
        [this] { detach(handleLogout(this, m_orderStore, m_storeStore, m_userStore)); });
    showStores();
}

void StoreListScreen::showStores()
{
    if (m_content) {
        m_body->removeWidget(m_content);
        m_content->deleteLater();
    }
    const auto& response = m_storeStore.storesResponse();
    const StoreList stores = response && response->data ? *response->data : StoreList {};
    if (stores.empty() && !m_storeStore.loading()) {
        auto* empty = new QLabel(translate("no_record_found"));
        empty->setObjectName(QStringLiteral("noRecordFound"));
        empty->setAlignment(Qt::AlignCenter);
        setTextStyle(empty, TextStyle::TitleMedium);
        m_content = empty;
    } else {
        const std::optional<qint64> currentId = idOf(m_storeStore.currentStore());
        auto* narrow = new StoreListView(stores, currentId);
        auto* tableScroll = new QScrollArea;
        tableScroll->setObjectName(QStringLiteral("storeTableScroll"));
        tableScroll->setWidgetResizable(true);
        tableScroll->setFrameShape(QFrame::NoFrame);
        auto* wide = new StoreTableView(stores, currentId);
        tableScroll->setWidget(wide);
        connect(narrow, &StoreListView::switchRequested, this,
            [this](std::shared_ptr<StoreModel> store) { detach(switchStore(std::move(store))); });
        connect(wide, &StoreTableView::switchRequested, this,
            [this](std::shared_ptr<StoreModel> store) { detach(switchStore(std::move(store))); });
        connect(narrow, &StoreListView::editRequested, this, &StoreListScreen::openForm);
        connect(wide, &StoreTableView::editRequested, this, &StoreListScreen::openForm);
        connect(narrow, &StoreListView::refreshRequested, this,
            [this] { detach(m_storeStore.getStores()); });
        m_content = new Responsive(narrow, tableScroll);
    }
    m_body->addWidget(m_content);
    placeAddButton();
}

void StoreListScreen::push(const QString& route)
{
    if (Navigator* navigator = NavigationService::navigator())
        navigator->push(route);
}

void StoreListScreen::openForm(std::shared_ptr<StoreModel> store)
{
    m_storeStore.setStore(std::move(store));
    push(storeFormRoute);
}

void StoreListScreen::addStore()
{
    auto store = std::make_shared<StoreModel>();
    store->uuid = QUuid::createUuid().toString(QUuid::WithoutBraces);
    openForm(std::move(store));
}

void StoreListScreen::openSearch()
{
    if (m_searchPage)
        return;
    m_searchPage = new StoreSearchPage(m_storeStore, this);
    m_searchPage->setGeometry(rect());
    connect(m_searchPage, &StoreSearchPage::closed, this, [this] {
        m_searchPage->deleteLater();
        m_searchPage = nullptr;
    });
    connect(m_searchPage, &StoreSearchPage::storeChosen, this, &StoreListScreen::openForm);
    m_searchPage->show();
    m_searchPage->raise();
    m_searchPage->queryField()->setFocus();
}

QCoro::Task<std::optional<bool>> StoreListScreen::askToPush()
{
    // Deleted here, not on close: the awaited signal is delivered after the dialog has closed,
    // and a dialog deleted by then would never deliver it.
    QPointer<StoreSwitchGuardDialog> dialog = new StoreSwitchGuardDialog(this);
    m_guard = dialog;
    dialog->open();
    co_await qCoro(dialog.data(), &QDialog::finished);
    if (!dialog)
        co_return std::nullopt;
    const std::optional<bool> answer = dialog->answer();
    dialog->deleteLater();
    co_return answer;
}

QCoro::Task<void> StoreListScreen::switchStore(std::shared_ptr<StoreModel> store)
{
    if (!store || m_switching)
        co_return;
    QPointer<StoreListScreen> self(this);
    m_switching = true;
    const StoreSwitchFlow flow {m_storeStore, m_userStore, m_orderStore, m_categoryStore};
    StoreSwitchFlow::AskToPush ask = [self]() -> QCoro::Task<std::optional<bool>> {
        if (!self)
            co_return std::nullopt;
        const std::optional<bool> answer = co_await self->askToPush();
        co_return answer;
    };
    // The flow outlives this screen: it goes on after the screen is gone, and only what
    // touches the screen checks for it.
    // Banners belong to the window, so they outlive this screen too.
    StoreSwitchFlow::Tell tell = [](const QString& text, bool success) {
        CommonWidget::toast(text, success ? ToastTypes::success : ToastTypes::error);
    };
    const StoreSwitchResult result
        = co_await flow.run(std::move(store), std::move(ask), std::move(tell));
    if (self)
        m_switching = false;
    if (result == StoreSwitchResult::sameStore) {
        if (self)
            RestartWidget::restartApp(self);
        co_return;
    }
    if (result != StoreSwitchResult::switched)
        co_return;
    // The screen tree this screen belongs to is the one to restart; it may be gone already.
    QWidget* context = self ? static_cast<QWidget*>(self) : NavigationService::navigator();
    if (context)
        QTimer::singleShot(
            restartDelayMsecs, context, [context] { RestartWidget::restartApp(context); });
}

StoreSearchPage::StoreSearchPage(StoreStore& storeStore, QWidget* parent)
    : QWidget(parent), m_storeStore(storeStore), m_back(new QToolButton), m_query(new QLineEdit),
      m_clear(new QToolButton), m_list(new QVBoxLayout), m_listHost(new QWidget)
{
    setObjectName(QStringLiteral("storeSearchPage"));
    setProperty("page", true);
    setAttribute(Qt::WA_StyledBackground);
    setAutoFillBackground(true);

    m_back->setObjectName(QStringLiteral("searchBack"));
    m_back->setAutoRaise(true);
    m_back->setText(QString(QChar(0x2190)));
    m_back->setStyleSheet(QStringLiteral("font-size: 22px; padding: 2px 10px;"));
    m_back->setToolTip(translate("back"));
    connect(m_back, &QToolButton::clicked, this, &StoreSearchPage::closed);

    m_query->setObjectName(QStringLiteral("searchQuery"));
    m_query->setPlaceholderText(translate("search"));
    m_query->setFrame(false);
    m_query->setStyleSheet(QStringLiteral("font-size: 18px; background: transparent;"));
    connect(m_query, &QLineEdit::textChanged, this, &StoreSearchPage::showResults);

    m_clear->setObjectName(QStringLiteral("searchClear"));
    m_clear->setAutoRaise(true);
    m_clear->setIcon(AppIcons::icon(QStringLiteral("close")));
    m_clear->setToolTip(translate("clear"));
    connect(m_clear, &QToolButton::clicked, m_query, &QLineEdit::clear);

    auto* bar = new QWidget;
    bar->setProperty("appBar", true);
    bar->setAttribute(Qt::WA_StyledBackground);
    bar->setFixedHeight(56);
    auto* barLayout = new QHBoxLayout(bar);
    barLayout->setContentsMargins(8, 0, 8, 0);
    barLayout->addWidget(m_back);
    barLayout->addWidget(m_query, 1);
    barLayout->addWidget(m_clear);

    m_list->setContentsMargins(0, 0, 0, 0);
    m_list->setSpacing(0);
    auto* listLayout = new QVBoxLayout(m_listHost);
    listLayout->setContentsMargins(0, 0, 0, 0);
    listLayout->addLayout(m_list);
    listLayout->addStretch();
    auto* scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(m_listHost);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(bar);
    layout->addWidget(scroll, 1);
    showResults();
}

void StoreSearchPage::showResults()
{
    while (QLayoutItem* item = m_list->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    const auto& response = m_storeStore.storesResponse();
    m_results = response ? response->search(m_query->text()) : StoreList {};
    for (const auto& store : m_results) {
        auto* entry = new StoreEntry(
            *store, store->name.value_or(QString()), store->phone.value_or(QString()), false);
        entry->setObjectName(QStringLiteral("searchEntry_%1").arg(store->id.value_or(0)));
        // The form edits the store: it opens only for a user who may update it, as from the
        // list's own edit control.
        const bool mayEdit = store->can(updateStore);
        entry->setEnabled(mayEdit);
        if (mayEdit)
            connect(entry, &StoreEntry::clicked, this, [this, store] { emit storeChosen(store); });
        m_list->addWidget(entry);
    }
}
