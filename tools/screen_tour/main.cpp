// Signs in to the demo back end (served in this process), enters a demo store and saves a
// picture of each named screen at 1600 and 1000 pixels wide, in one language and theme:
//
//   screen_tour --lang km --dark 1 --store "Demo Restaurant" --out /tmp/shots
//       categories=/category_list category_form=/category_list:row new_table=/table_list:add
//
// With --size 1024x768 each screen is opened in a window of that size, and its dialogs sized
// for it, and pictured at that size alone.
//
// A shot is name=route, optionally followed by ":row" (opens the list's first row; ":row.3" its
// fourth), ":add"
// (presses the round add button) or ":click.<objectName>" (clicks the named widget; repeat the
// suffix to click several in turn) or ":tap.<objectName>" (the first item of the named view),
// e.g. ":tap.productGrid:click.payOrder", or ":trigger.<objectName>" (chooses the named menu
// entry of the screen). Dialogs open over
// the window are drawn where they stand, as on a display without a window manager.
// Pictures are <out>/<name>_<lang>_<light|dark>_<width>.png. With --print-option 1 the demo
// stores ask for the print option, so a receipt opens the invoice preview
// (e.g. invoice=/order_list:row:trigger.showReceiptAction).

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <optional>
#include <vector>

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMainWindow>
#include <QPainter>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include "app/app_entry.h"
#include "app/my_app.h"
#include "app/restart_widget.h"
#include "core/di/dependency_options.h"
#include "core/di/service_locator.h"
#include "core/widgets/navigator.h"
#include "core/widgets/record_list.h"
#include "core/widgets/text_field_widget.h"
#include "data/preferences/preference_store.h"
#include "platform/secret_store.h"
#include "presentation/store/store/store_store.h"
#include "support/fake_backend/demo_seed.h"
#include "support/fake_backend/fake_backend.h"

namespace {

// Outside a running event loop, widgets given to deleteLater are deleted only when asked for.
void pump()
{
    QApplication::processEvents(QEventLoop::AllEvents, 20);
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void wait(int ms)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < ms)
        pump();
}

bool waitFor(const std::function<bool()>& condition, int ms = 10000)
{
    QElapsedTimer timer;
    timer.start();
    while (!condition()) {
        if (timer.elapsed() > ms)
            return false;
        pump();
    }
    return true;
}

Navigator* navigatorOf(QMainWindow& window)
{
    auto* restart = qobject_cast<RestartWidget*>(window.centralWidget());
    auto* app = restart ? qobject_cast<MyApp*>(restart->child()) : nullptr;
    return app ? app->navigator() : nullptr;
}

template <class T> T* child(QWidget* screen, const char* name)
{
    return screen ? screen->findChild<T*>(QString::fromLatin1(name)) : nullptr;
}

bool signIn(QMainWindow& window, const test::DemoAccount& account, const QString& storeName)
{
    if (!waitFor([&] {
            return navigatorOf(window)
                && navigatorOf(window)->currentRoute() == QStringLiteral("/login");
        }))
        return false;
    QWidget* screen = navigatorOf(window)->currentWidget();
    auto* identifier = child<TextFieldWidget>(screen, "identifierField");
    auto* password = child<TextFieldWidget>(screen, "passwordField");
    auto* login = child<QWidget>(screen, "loginButton");
    if (!identifier || !password || !login)
        return false;
    QTest::keyClicks(identifier->lineEdit(), QString::fromStdString(account.email));
    QTest::keyClicks(password->lineEdit(), QString::fromStdString(account.password));
    QTest::mouseClick(login, Qt::LeftButton);
    StoreStore& stores = locator.get<StoreStore>();
    if (!waitFor([&] {
            const auto& response = stores.storesResponse();
            return navigatorOf(window)->currentRoute() == QStringLiteral("/store_list") && response
                && response->data && !stores.loading();
        }))
        return false;
    auto* view = child<RecordTableView>(navigatorOf(window)->currentWidget(), "storeList");
    auto* model = view ? dynamic_cast<RecordTableModel<StoreModel>*>(view->model()) : nullptr;
    if (!model || !waitFor([&] { return model->rowCount() > 0; }))
        return false;
    for (int row = 0; row < model->rowCount(); ++row) {
        if (model->recordAt(row)->name != storeName)
            continue;
        const QRect cell
            = view->visualRect(model->index(row, model->columnOf(QStringLiteral("login"))));
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, cell.center());
        return waitFor([&] {
            Navigator* navigator = navigatorOf(window);
            return navigator && navigator->currentRoute() == QStringLiteral("/home");
        });
    }
    return false;
}

void act(QWidget* screen, const QString& action)
{
    if (action == QStringLiteral("row") || action.startsWith(QStringLiteral("row."))) {
        const int row = action == QStringLiteral("row") ? 0 : action.mid(4).toInt();
        for (auto* view : screen->findChildren<RecordTableView*>()) {
            if (!view->isVisible() || !view->model() || view->model()->rowCount() <= row)
                continue;
            view->setFocus();
            view->setCurrentIndex(view->model()->index(row, 1));
            QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
            QApplication::sendEvent(view, &enter);
            return;
        }
    } else if (action.startsWith(QStringLiteral("tap."))) {
        // The first item of the named view, as a finger would.
        auto* view = screen->findChild<QAbstractItemView*>(action.mid(4));
        if (view && view->model() && view->model()->rowCount() > 0)
            QTest::mouseClick(view->viewport(), Qt::LeftButton, {},
                view->visualRect(view->model()->index(0, 0)).center());
    } else if (action.startsWith(QStringLiteral("click."))) {
        // The newest dialog first: a click meant for a dialog's button must reach it.
        QWidget* target = nullptr;
        const QString name = action.mid(6);
        const QWidgetList windows = QApplication::topLevelWidgets();
        for (auto it = windows.crbegin(); it != windows.crend() && !target; ++it)
            if ((*it)->isVisible())
                target = (*it)->findChild<QWidget*>(name);
        if (!target)
            target = screen->window()->findChild<QWidget*>(name);
        if (target)
            QTest::mouseClick(target, Qt::LeftButton, {}, target->rect().center());
        else
            std::fprintf(stderr, "screen_tour: no widget named %s\n", qPrintable(name));
    } else if (action.startsWith(QStringLiteral("trigger."))) {
        // A menu entry of the screen, as choosing it from its menu would.
        if (auto* entry = screen->findChild<QAction*>(action.mid(8)))
            entry->trigger();
        else
            std::fprintf(
                stderr, "screen_tour: no menu entry named %s\n", qPrintable(action.mid(8)));
    } else if (action == QStringLiteral("add")) {
        for (auto* button : screen->findChildren<QToolButton*>())
            if (button->property("variant") == QStringLiteral("fab") && button->isVisible()) {
                QTest::mouseClick(button, Qt::LeftButton);
                return;
            }
    }
}

// The window with every visible dialog over it drawn at its place.
QImage picture(QMainWindow& window)
{
    QImage image = window.grab().toImage();
    QPainter painter(&image);
    // A dialog opened over another (a picker over a filter) is drawn after it.
    const auto depth = [](const QWidget* widget) {
        int windows = 0;
        for (const QWidget* up = widget->parentWidget(); up; up = up->parentWidget())
            windows += up->isWindow() ? 1 : 0;
        return windows;
    };
    QWidgetList dialogs;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (widget != &window && widget->isVisible() && widget->isWindow())
            dialogs.append(widget);
    }
    std::stable_sort(dialogs.begin(), dialogs.end(),
        [&](const QWidget* a, const QWidget* b) { return depth(a) < depth(b); });
    for (QWidget* widget : dialogs) {
        painter.drawPixmap(
            widget->geometry().topLeft() - window.geometry().topLeft(), widget->grab());
    }
    return image;
}

} // namespace

// "1024x768" as a size; an unreadable one is none.
std::optional<QSize> windowSize(const QString& text)
{
    const QStringList parts = text.split(u'x');
    const int width = parts.value(0).toInt();
    const int height = parts.value(1).toInt();
    if (parts.size() != 2 || width <= 0 || height <= 0)
        return std::nullopt;
    return QSize(width, height);
}

// The offscreen platform's one screen is 800 by 600 unless told otherwise, and dialogs are kept
// inside it: give it the size of a real display (or the one the window is pictured at) so they
// open centred over the window.
void useOffscreenScreen(const QTemporaryDir& folder, const QSize& size)
{
    if (qgetenv("QT_QPA_PLATFORM") != "offscreen")
        return;
    QFile config(folder.filePath(QStringLiteral("offscreen.json")));
    if (!config.open(QIODevice::WriteOnly))
        return;
    config.write(QStringLiteral(R"({"screens": [{"name": "tour", "x": 0, "y": 0, "width": %1,
        "height": %2, "logicalDpi": 96, "logicalBpi": 96, "dpr": 1}]})")
                     .arg(size.width())
                     .arg(size.height())
                     .toUtf8());
    config.close();
    qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + config.fileName().toLocal8Bit());
}

// At each width the window is resized: a dialog that covered it covers it again, any other is
// centred over it again, as it would have opened at that width.
void refitDialogs(QMainWindow& window, const QRect& before)
{
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (widget == &window || !widget->isVisible() || !widget->isWindow())
            continue;
        if (widget->geometry() == before)
            widget->setGeometry(window.geometry());
        else
            widget->move(window.geometry().center() - widget->rect().center());
    }
}

int main(int argc, char** argv)
{
    std::optional<QSize> size;
    for (int i = 1; i + 1 < argc; ++i)
        if (std::strcmp(argv[i], "--size") == 0)
            size = windowSize(QString::fromLocal8Bit(argv[i + 1]));
    const QTemporaryDir screenFolder;
    useOffscreenScreen(screenFolder, size.value_or(QSize(1920, 1080)));
    QApplication application(argc, argv);
    QString language = QStringLiteral("en");
    bool dark = false;
    QString storeName = QStringLiteral("Demo Restaurant");
    QString out = QStringLiteral("/tmp/screen_tour");
    bool printOption = false;
    QStringList shots;
    const QStringList args = application.arguments();
    for (int i = 1; i < args.size(); ++i) {
        const QString& arg = args.at(i);
        if (arg == QStringLiteral("--lang") && i + 1 < args.size())
            language = args.at(++i);
        else if (arg == QStringLiteral("--dark") && i + 1 < args.size())
            dark = args.at(++i) == QStringLiteral("1");
        else if (arg == QStringLiteral("--store") && i + 1 < args.size())
            storeName = args.at(++i);
        else if (arg == QStringLiteral("--print-option") && i + 1 < args.size())
            printOption = args.at(++i) == QStringLiteral("1");
        else if (arg == QStringLiteral("--out") && i + 1 < args.size())
            out = args.at(++i);
        else if (arg == QStringLiteral("--size") && i + 1 < args.size())
            ++i;
        else
            shots << arg;
    }
    QDir().mkpath(out);

    test::FakeBackend backend;
    const test::DemoAccount account = test::seedDemo(backend, DEMO_PICTURES_DIR);
    // The demo's stores are the first few; an id without a store changes nothing.
    for (qint64 store = 1; printOption && store <= 16; ++store)
        backend.setStoreField(store, "show_print_option", true);
    QTemporaryDir folder;
    const QString preferencesFile = folder.filePath(QStringLiteral("preferences.json"));
    {
        PreferenceStore preferences(preferencesFile);
        preferences.setString(QStringLiteral("current_language"), language);
        preferences.setBool(QStringLiteral("is_dark_mode"), dark);
    }
    DependencyOptions& options = dependencyOptions();
    options.baseUrl = backend.baseUrl();
    options.preferencesFile = preferencesFile;
    options.databaseFolder = folder.filePath(QStringLiteral("documents"));
    options.secretStore = [] { return std::make_unique<MemorySecretStore>(); };

    const QSize opening = size.value_or(QSize(1600, 900));
    auto window = std::make_unique<QMainWindow>();
    // Signed in on the wide store list, whatever size the screens are pictured at.
    window->resize(1600, 900);
    startApplication(*window);
    window->show();
    if (!signIn(*window, account, storeName)) {
        std::fprintf(
            stderr, "screen_tour: could not sign in and enter %s\n", qPrintable(storeName));
        return 1;
    }
    const QString theme = dark ? QStringLiteral("dark") : QStringLiteral("light");
    for (const QString& shot : shots) {
        const QString name = shot.section(u'=', 0, 0);
        const QString route = shot.section(u'=', 1).section(u':', 0, 0);
        const QStringList actions
            = shot.section(u'=', 1).section(u':', 1).split(u':', Qt::SkipEmptyParts);
        Navigator* navigator = navigatorOf(*window);
        window->resize(opening);
        navigator->push(route);
        wait(1500);
        for (const QString& action : actions) {
            act(navigator->currentWidget(), action);
            wait(1500);
        }
        const std::vector<QSize> sizes
            = size ? std::vector<QSize> {*size} : std::vector<QSize> {{1600, 900}, {1000, 900}};
        for (const QSize& pictured : sizes) {
            const int width = pictured.width();
            const QRect before = window->geometry();
            window->resize(pictured);
            refitDialogs(*window, before);
            wait(600);
            const QString file
                = QStringLiteral("%1/%2_%3_%4_%5.png").arg(out, name, language, theme).arg(width);
            picture(*window).save(file);
            std::printf("%s\n", qPrintable(file));
        }
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (widget != window.get() && widget->isVisible())
                widget->close();
        wait(300);
        while (navigatorOf(*window)->pop()) { }
        wait(300);
    }
    window.reset();
    locator.reset();
    return 0;
}
