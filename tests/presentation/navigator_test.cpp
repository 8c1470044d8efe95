/*
 * Checks the route table and the Navigator's stack of screens. The route test pins the table size,
 * checks a sample of names and expects an unknown name to throw. The navigator tests walk push,
 * replace, pop and pushAndRemoveUntil over a sorted slice of routes opened as plain widgets. They
 * also check that a PendingScreen's back button pops itself.
 */
#include <gtest/gtest.h>

#include <QPointer>
#include <QTest>
#include <QToolButton>

#include "core/widgets/navigator.h"
#include "core/widgets/pending_screen.h"
#include "core/widgets/routes.h"
#include "support/plain_screens.h"

TEST(RoutesTest, TableHoldsEveryScreenName)
{
    // Pinned: adding or removing a route changes this count.
    EXPECT_EQ(Routes::routes().size(), 46);
    for (const char* name : {"/login", "/product", "/reportSale", "/report-by-customer",
             "/report-by-customers-unpaid", "/report-stock-ingredients", "/printer", "/user_cu"})
        EXPECT_TRUE(Routes::routes().contains(QString::fromLatin1(name))) << name;
    EXPECT_THROW(Routes::build(QStringLiteral("/nowhere")), std::logic_error);
}

namespace {

// Six routes of the table; the tests open them as plain widgets.
QStringList someRoutes()
{
    // "/home" is left out because the tests use it as the root. Sorting fixes the order whatever
    // keys() returns, so each run gets the same six routes.
    QStringList names = Routes::routes().keys();
    names.removeAll(QStringLiteral("/home"));
    names.sort();
    return names.mid(0, 6);
}

} // namespace

TEST(NavigatorTest, PushPopReplaceAndRemoveUntil)
{
    const QStringList pending = someRoutes();
    const test::PlainScreens plain(pending);
    Navigator navigator;
    navigator.setRoot(new QWidget, QStringLiteral("/home"));
    navigator.push(pending[0]);
    QPointer<QWidget> form = navigator.push(pending[1]);
    EXPECT_EQ(navigator.currentWidget(), form.data());

    navigator.replace(pending[2]);
    EXPECT_EQ(
        navigator.routeStack(), QStringList({QStringLiteral("/home"), pending[0], pending[2]}));
    // The replaced screen is deleted later. Flushing deferred deletes here lets the QPointer show
    // that it is gone.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(form.isNull()) << "a replaced screen is deleted";

    EXPECT_TRUE(navigator.pop());
    EXPECT_EQ(navigator.currentRoute(), pending[0]);

    navigator.push(pending[3]);
    navigator.pushAndRemoveUntil(pending[4], QStringLiteral("/home"));
    EXPECT_EQ(navigator.routeStack(), QStringList({QStringLiteral("/home"), pending[4]}));

    // With no route to stop at, everything below the new screen is removed. pop on the last screen
    // returns false and keeps it.
    navigator.pushAndRemoveUntil(pending[5]);
    EXPECT_EQ(navigator.routeStack(), QStringList {pending[5]});
    EXPECT_FALSE(navigator.pop());
    EXPECT_EQ(navigator.count(), 1);
}

TEST(NavigatorTest, PendingScreenGoesBackWithItsBackButton)
{
    const QString route = someRoutes().first();
    Routes::setStandIns({{route, [route] { return new PendingScreen(route); }}});
    Navigator navigator;
    navigator.setRoot(new QWidget, QStringLiteral("/home"));
    QWidget* pending = navigator.push(route);
    // Cleared right after the push, so later tests get the normal screens. The pushed
    // PendingScreen already exists.
    Routes::setStandIns({});
    // Shown so the back button reports itself visible.
    navigator.show();
    auto* back = pending->findChild<QToolButton*>(QStringLiteral("backButton"));
    ASSERT_TRUE(back);
    ASSERT_TRUE(back->isVisible());
    QTest::mouseClick(back, Qt::LeftButton);
    EXPECT_EQ(navigator.routeStack(), QStringList {QStringLiteral("/home")});
}
