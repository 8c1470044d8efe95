/*
 * Tests the notification banner inside the running app. SetUp builds the graph and shows the app
 * in a main window. Banners are raised through CommonWidget::toast, showErrorMessage and
 * showLastingMessage, and found through NotificationBanner::current on that window. The tests
 * check title, message, the colours it paints, position against dialogs and the screen, how long
 * it lasts, and mouse input. refusedWith makes a task that fails like a refused API call.
 * watchLikeAScreen turns an ErrorStore's failures into banners, as a screen does, so that 401
 * answers run through StoreAction into sign-out and navigation.
 */
#include "presentation/shell_fixture.h"

#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

#include "core/http/api_exception.h"
#include "core/i18n/app_localizations.h"
#include "core/store/error_store.h"
#include "core/store/store_action.h"
#include "core/widgets/routes.h"
#include "support/await.h"
#include "support/plain_screens.h"
#include "utils/widgets/common_widget.h"
#include "utils/widgets/notification_banner.h"

namespace {

// The colour of the banner's left bar and of its background, read from what it paints.
std::pair<QColor, QColor> bannerColors(NotificationBanner* banner)
{
    // Renders the banner into an image and samples two pixels at mid-height. For a 300×60 banner
    // those are (2, 30) for the bar and (296, 30) for the background.
    const QImage image = banner->grab().toImage();
    return {image.pixelColor(2, image.height() / 2),
        image.pixelColor(image.width() - 4, image.height() / 2)};
}

} // namespace

class BannerTest : public ShellTest {
protected:
    void SetUp() override
    {
        // The graph comes first because the app built by showApp reads its stores from the
        // locator.
        buildGraph();
        showApp();
    }

    // A call the back end refuses with the given status and message.
    static QCoro::Task<int> refusedWith(int status, const char* message)
    {
        ApiResponse response;
        response.statusCode = status;
        response.body = Json {{"message", message}};
        // The throw comes before co_return, so the value is never returned. co_return makes the
        // function a coroutine, so the ApiException is delivered when the task is awaited.
        throw ApiException(ApiException::Kind::BadResponse, {}, response);
        co_return 0;
    }

    // The banner a screen watching the store shows.
    void watchLikeAScreen(ErrorStore& errors)
    {
        // The window is the connection's context, so the connection ends when the window is
        // destroyed.
        QObject::connect(
            &errors, &ErrorStore::failed, window.get(), [this](const Failure& failure) {
                // The banner goes on whichever screen is on top when the failure arrives.
                showErrorMessage(navigator()->currentWidget(), failure.text);
            });
    }

    NotificationBanner* waitForBanner()
    {
        NotificationBanner* banner = nullptr;
        // The assignment inside the predicate keeps the last banner found. After two seconds
        // without one, the result is null, and callers assert on it.
        test::waitUntil([&] { return (banner = NotificationBanner::current(window.get())); },
            std::chrono::seconds(2));
        return banner;
    }
};

TEST_F(BannerTest, ToastShowsTitleMessageAndColoursOfItsType)
{
    CommonWidget::toast(QStringLiteral("Saved"), ToastTypes::success);
    NotificationBanner* banner = waitForBanner();
    ASSERT_TRUE(banner);
    EXPECT_EQ(banner->title(), QStringLiteral("Success"));
    EXPECT_EQ(banner->message(), QStringLiteral("Saved"));
    EXPECT_EQ(
        bannerColors(banner), std::make_pair(QColor(0x81, 0xC7, 0x84), QColor(0x30, 0x30, 0x30)));

    // Without a type a toast is an error; it replaces the banner on show and keeps time-out
    // keys as they are.
    CommonWidget::toast(QStringLiteral("receive_timeout"));
    // The success banner stays current until the new one replaces it, so the test waits for the
    // error type rather than for any banner.
    ASSERT_TRUE(test::waitUntil([&] {
        auto* current = NotificationBanner::current(window.get());
        return current && current->type() == ToastTypes::error;
    }));
    banner = NotificationBanner::current(window.get());
    EXPECT_EQ(banner->title(), QStringLiteral("Error"));
    EXPECT_EQ(banner->message(), QStringLiteral("receive_timeout"));
    EXPECT_EQ(
        bannerColors(banner), std::make_pair(QColor(0xE5, 0x73, 0x73), QColor(0x30, 0x30, 0x30)));
    // A single banner among the window's children shows that the new one replaced the old one
    // rather than stacking on it.
    EXPECT_EQ(window->findChildren<NotificationBanner*>().size(), 1);
}

TEST_F(BannerTest, BannerSitsAtTheBottomAndLeavesAfterItsTime)
{
    CommonWidget::toast(QStringLiteral("Saved"), ToastTypes::success);
    NotificationBanner* banner = waitForBanner();
    ASSERT_TRUE(banner);
    // The banner may still be moving in, so the test waits until its bottom lies inside the
    // window. The next check then puts its top in the lower half, past 360 for the default
    // 720-pixel height.
    ASSERT_TRUE(test::waitUntil([&] { return banner->geometry().bottom() < window->height(); }));
    EXPECT_GT(banner->y(), window->height() / 2);
    QPointer<NotificationBanner> watched(banner);
    // QPointer becomes null when the banner is deleted. The six-second limit bounds how long it
    // stays.
    ASSERT_TRUE(test::waitUntil([&] { return watched.isNull(); }, std::chrono::seconds(6)));
}

// A message raised while a window covers the whole main window (the document viewer) shows
// above that window, at the bottom; with a small dialog open it shows clear of the dialog.
TEST_F(BannerTest, AMessageShowsAboveTheWindowsOpenedOverTheMainWindow)
{
    QDialog viewer(window.get(), Qt::Dialog | Qt::FramelessWindowHint);
    // Places the frameless dialog exactly over the main window in global coordinates.
    viewer.setGeometry(QRect(window->mapToGlobal(QPoint(0, 0)), window->size()));
    viewer.show();
    CommonWidget::toast(QStringLiteral("Document printed"), ToastTypes::success);
    NotificationBanner* banner = waitForBanner();
    ASSERT_TRUE(banner);
    // The banner must be a window of its own to show over the viewer, which covers the main window
    // entirely.
    EXPECT_TRUE(banner->isWindow()) << "not a part of the window the viewer covers";
    EXPECT_TRUE(banner->isVisible());
    const QRect shown(banner->mapToGlobal(QPoint(0, 0)), banner->size());
    EXPECT_TRUE(viewer.frameGeometry().contains(shown));
    // Below the viewer's centre, meaning the banner lies in the lower half of the viewer.
    EXPECT_GT(shown.top(), viewer.frameGeometry().center().y());
    viewer.close();

    QDialog small(window.get(), Qt::Dialog | Qt::FramelessWindowHint);
    small.resize(400, 600);
    // In window coordinates, a 400×600 dialog starting at (440, 60) covers the middle of the
    // window down to y = 660. The banner has to be placed outside that area.
    small.move(window->mapToGlobal(QPoint(440, 60)));
    small.show();
    CommonWidget::toast(QStringLiteral("Saved"), ToastTypes::success);
    ASSERT_TRUE(test::waitUntil([&] {
        banner = NotificationBanner::current(window.get());
        return banner && banner->message() == QStringLiteral("Saved");
    }));
    // Lets the banner finish placing itself before its geometry is compared.
    test::processPending();
    EXPECT_FALSE(
        small.frameGeometry().intersects(QRect(banner->mapToGlobal(QPoint(0, 0)), banner->size())));
}

// A window reaching past the screen's bottom (a maximised till's frame) with a dialog as tall
// as the window: the message still lies on the screen.
TEST_F(BannerTest, AMessageIsAlwaysOnTheScreen)
{
    const QRect screen = window->screen()->availableGeometry();
    // The window reaches 120 pixels below the usable screen area, so a banner placed at the
    // window's bottom would be off the screen.
    window->setGeometry(screen.x(), screen.y(), screen.width(), screen.height() + 120);
    QDialog receipt(window.get(), Qt::Dialog | Qt::FramelessWindowHint);
    // The dialog takes the middle half of the width and the full height of the window.
    receipt.setGeometry(QRect(window->mapToGlobal(QPoint(screen.width() / 4, 0)),
        QSize(screen.width() / 2, window->height())));
    receipt.show();
    CommonWidget::toast(QStringLiteral("Order completed"), ToastTypes::success);
    NotificationBanner* banner = waitForBanner();
    ASSERT_TRUE(banner);
    test::processPending();
    const QRect shown(banner->mapToGlobal(QPoint(0, 0)), banner->size());
    EXPECT_TRUE(screen.contains(shown)) << shown.y() << " to " << shown.bottom();
}

// A banner lies over the bottom of the page, where its own buttons are (pay, delete): a press on
// it that is no swipe reaches the button under it, and a swipe still only sends it away.
TEST_F(BannerTest, APressOnTheBannerReachesTheButtonUnderIt)
{
    // As large as the window: no place leaves it uncovered.
    auto* under = new QPushButton(QStringLiteral("Pay"), window.get());
    // Covering the whole window and raised to the top, the button lies under any point the banner
    // can occupy.
    under->setGeometry(0, 0, window->width(), window->height());
    under->show();
    under->raise();
    QSignalSpy clicked(under, &QPushButton::clicked);

    CommonWidget::toast(QStringLiteral("Order completed"), ToastTypes::success);
    NotificationBanner* banner = waitForBanner();
    ASSERT_TRUE(banner);
    test::processPending();
    const QRect buttonShown(under->mapToGlobal(QPoint(0, 0)), under->size());
    ASSERT_TRUE(buttonShown.contains(banner->mapToGlobal(banner->rect().center())));
    QPointer<NotificationBanner> first(banner);
    // The click goes to the banner's own window at its centre, and it must arrive at the button
    // exactly once.
    QTest::mouseClick(banner->windowHandle(), Qt::LeftButton, {}, banner->rect().center());
    EXPECT_EQ(clicked.count(), 1) << "the press meant for the button was lost";
    // Waits for the first banner to go so that the next waitForBanner finds the new one.
    ASSERT_TRUE(test::waitUntil([&] { return first.isNull(); }));

    CommonWidget::toast(QStringLiteral("Saved"), ToastTypes::success);
    banner = waitForBanner();
    ASSERT_TRUE(banner);
    test::processPending();
    QPointer<NotificationBanner> second(banner);
    QWindow* shown = banner->windowHandle();
    const QPoint start = banner->rect().center();
    QTest::mousePress(shown, Qt::LeftButton, {}, start);
    // A 30-pixel drag downward between press and release counts as a swipe. The banner must then
    // leave within three seconds and the button's count must stay at 1.
    QTest::mouseMove(shown, start + QPoint(0, 30));
    QTest::mouseRelease(shown, Qt::LeftButton, {}, start + QPoint(0, 30));
    ASSERT_TRUE(test::waitUntil([&] { return second.isNull(); }, std::chrono::seconds(3)));
    EXPECT_EQ(clicked.count(), 1) << "a swipe presses nothing";
}

// A message the person must be able to read at leisure (where records set aside are kept) stays
// past the time an ordinary banner leaves, under its own title, until it is swiped away.
TEST_F(BannerTest, ALastingMessageStaysUntilItIsSentAway)
{
    QWidget other;
    other.resize(400, 300);
    other.show();
    showLastingMessage(navigator()->currentWidget(), QStringLiteral("Records set aside"),
        QStringLiteral("A copy is kept in /home/till/Documents/unsent.json"));
    NotificationBanner* lasting = waitForBanner();
    ASSERT_TRUE(lasting);
    EXPECT_EQ(lasting->title(), QStringLiteral("Records set aside"));
    // An ordinary error banner on a separate widget; waiting for it to disappear shows that an
    // ordinary banner's time has passed.
    QPointer<NotificationBanner> ordinary
        = NotificationBanner::show(&other, ToastTypes::error, QStringLiteral("Error"), {});
    ASSERT_TRUE(test::waitUntil([&] { return ordinary.isNull(); }, std::chrono::seconds(6)));
    test::processPending();
    // The lasting banner is still the current one on the main window after that time.
    EXPECT_EQ(NotificationBanner::current(window.get()), lasting) << "shown as long";

    QPointer<NotificationBanner> watched(lasting);
    QWindow* shown = lasting->windowHandle();
    const QPoint start = lasting->rect().center();
    QTest::mousePress(shown, Qt::LeftButton, {}, start);
    QTest::mouseMove(shown, start + QPoint(0, 30));
    QTest::mouseRelease(shown, Qt::LeftButton, {}, start + QPoint(0, 30));
    ASSERT_TRUE(test::waitUntil([&] { return watched.isNull(); }, std::chrono::seconds(3)));
}

// A lasting message shows how it goes: a close button on it, which a click sends it away with.
TEST_F(BannerTest, ALastingMessageClosesWithItsVisibleButton)
{
    showLastingMessage(navigator()->currentWidget(), QStringLiteral("Records set aside"),
        QStringLiteral("A copy is kept in /home/till/Documents/unsent.json"));
    NotificationBanner* lasting = waitForBanner();
    ASSERT_TRUE(lasting);
    // Found by object name; the following checks require it to show, to lie within the banner and
    // to carry a tooltip.
    auto* close = lasting->findChild<QToolButton*>(QStringLiteral("bannerClose"));
    ASSERT_TRUE(close);
    ASSERT_TRUE(test::waitUntil([&] { return close->isVisible(); }));
    EXPECT_TRUE(lasting->rect().contains(close->geometry()));
    EXPECT_FALSE(close->toolTip().isEmpty());

    QPointer<NotificationBanner> watched(lasting);
    QTest::mouseClick(
        lasting->windowHandle(), Qt::LeftButton, {}, close->mapTo(lasting, close->rect().center()));
    EXPECT_TRUE(test::waitUntil([&] { return watched.isNull(); }, std::chrono::seconds(3)));
}

TEST_F(BannerTest, ErrorMessageShowsTheFailureTextPlain)
{
    QWidget* screen = navigator()->currentWidget();
    // The failure built from a receive time-out carries translated text. Unlike the raw key a
    // toast keeps, the banner shows the translation, so the message differs from
    // "receive_timeout".
    const Failure timedOut = Failure::of(
        std::make_exception_ptr(ApiException(ApiException::Kind::ReceiveTimeout, {})));
    showErrorMessage(screen, timedOut.text);
    NotificationBanner* banner = waitForBanner();
    ASSERT_TRUE(banner);
    EXPECT_EQ(banner->title(), QStringLiteral("Error"));
    EXPECT_EQ(banner->message(), translate("receive_timeout"));
    EXPECT_NE(banner->message(), QStringLiteral("receive_timeout"));

    const QString markup = QStringLiteral("<b>Stock</b> & <i>price</i>");
    showErrorMessage(screen, markup);
    ASSERT_TRUE(test::waitUntil(
        [&] { return NotificationBanner::current(window.get())->message() == markup; }));
    auto* label = NotificationBanner::current(window.get())
                      ->findChild<QLabel*>(QStringLiteral("bannerMessage"));
    // Plain-text format makes the tags show literally instead of being rendered.
    EXPECT_EQ(label->textFormat(), Qt::PlainText);
}

TEST_F(BannerTest, EmptyMessageShowsNothing)
{
    showErrorMessage(navigator()->currentWidget(), QString());
    CommonWidget::toast(QString());
    test::processPending();
    // Empty text from either path shows no banner and causes no sign-out.
    EXPECT_FALSE(NotificationBanner::current(window.get()));
    EXPECT_EQ(session->logouts, 0);
}

TEST_F(BannerTest, UnauthenticatedAnswerLeavesOnlyTheLoginScreen)
{
    // Run for both casings; each pass resets the session and the route stack first.
    for (const char* message : {"Unauthenticated.", "UNAUTHENTICATED."}) {
        // Marks the session as signed in, with a current store and checked in, so the check after
        // the refusal shows that all of it was cleared.
        session->loggedIn = session->currentStore = session->checkIn = true;
        navigator()->setRoot(new QWidget, QStringLiteral("/home"));
        const test::PlainScreens plain(
            {QStringLiteral("/stock_list"), QStringLiteral("/product_ingredient")});
        navigator()->push(QStringLiteral("/stock_list"));
        navigator()->push(QStringLiteral("/product_ingredient"));
        const int logoutsBefore = session->logouts;

        // Two stores refused at once, as a screen that loads two lists meets it.
        ErrorStore errors;
        watchLikeAScreen(errors);
        // Both actions are parented to the ErrorStore, so they are deleted with it at the end of
        // each pass.
        for (StoreAction* action : {new StoreAction(&errors), new StoreAction(&errors)}) {
            action->setParent(&errors);
            action->start(refusedWith(401, message), [](int) {});
        }
        ASSERT_TRUE(test::waitUntil([&] { return navigator()->currentRoute() == Routes::login; }))
            << message;
        EXPECT_EQ(navigator()->routeStack(), QStringList {Routes::login}) << message;
        // Two refusals arriving together cause a single logout.
        EXPECT_EQ(session->logouts, logoutsBefore + 1) << "one sign-out for the burst";
        EXPECT_FALSE(session->isLoggedIn());
        EXPECT_FALSE(session->hasCurrentStore());
        ASSERT_TRUE(test::waitUntil([&] {
            auto* banner = NotificationBanner::current(window.get());
            // The banner shows the server's message as it came, not a translation.
            return banner && banner->message() == QString::fromLatin1(message);
        }));
    }
}

TEST_F(BannerTest, MessageWithoutTheFullStopDoesNotSignOut)
{
    session->loggedIn = true;
    navigator()->push(QStringLiteral("/stock_list"));
    ErrorStore errors;
    watchLikeAScreen(errors);
    StoreAction action(&errors);
    // Without the full stop the message causes no sign-out: the logout count and the route stay
    // the same, while the banner still shows.
    test::await(action.run(refusedWith(401, "Unauthenticated"), [](int) {}));
    ASSERT_TRUE(waitForBanner());
    EXPECT_EQ(session->logouts, 0);
    EXPECT_EQ(navigator()->currentRoute(), QStringLiteral("/stock_list"));
}
