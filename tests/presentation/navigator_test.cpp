#include <gtest/gtest.h>

#include <QPointer>
#include <QTest>
#include <QToolButton>

#include "utils/widgets/navigator.h"
#include "utils/widgets/pending_screen.h"
#include "utils/widgets/routes.h"

TEST(RoutesTest, TableHoldsEveryScreenName)
{
    EXPECT_EQ(Routes::routes().size(), 46);
    for (const char* name : {"/login", "/product", "/reportSale", "/report-by-customer",
             "/report-by-customers-unpaid", "/report-stock-ingredients", "/printer", "/user_cu"})
        EXPECT_TRUE(Routes::routes().contains(QString::fromLatin1(name))) << name;
    EXPECT_THROW(Routes::build(QStringLiteral("/nowhere")), std::logic_error);
}

TEST(NavigatorTest, PushPopReplaceAndRemoveUntil)
{
    Navigator navigator;
    navigator.setRoot(new QWidget, QStringLiteral("/home"));
    navigator.push(QStringLiteral("/product_list"));
    QPointer<QWidget> form = navigator.push(QStringLiteral("/product_ingredient"));
    EXPECT_EQ(navigator.currentWidget(), form.data());

    navigator.replace(QStringLiteral("/product_detail"));
    EXPECT_EQ(navigator.routeStack(),
        QStringList({QStringLiteral("/home"), QStringLiteral("/product_list"),
            QStringLiteral("/product_detail")}));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(form.isNull()) << "a replaced screen is deleted";

    EXPECT_TRUE(navigator.pop());
    EXPECT_EQ(navigator.currentRoute(), QStringLiteral("/product_list"));

    navigator.push(QStringLiteral("/stock_list"));
    navigator.pushAndRemoveUntil(QStringLiteral("/stock_adjustment"), QStringLiteral("/home"));
    EXPECT_EQ(navigator.routeStack(),
        QStringList({QStringLiteral("/home"), QStringLiteral("/stock_adjustment")}));

    navigator.pushAndRemoveUntil(QStringLiteral("/report-by-customers-unpaid"));
    EXPECT_EQ(navigator.routeStack(), QStringList {QStringLiteral("/report-by-customers-unpaid")});
    EXPECT_FALSE(navigator.pop());
    EXPECT_EQ(navigator.count(), 1);
}

TEST(NavigatorTest, PendingScreenGoesBackWithItsBackButton)
{
    Navigator navigator;
    navigator.setRoot(new QWidget, QStringLiteral("/home"));
    QWidget* pending = navigator.push(QStringLiteral("/report"));
    navigator.show();
    auto* back = pending->findChild<QToolButton*>(QStringLiteral("backButton"));
    ASSERT_TRUE(back);
    ASSERT_TRUE(back->isVisible());
    QTest::mouseClick(back, Qt::LeftButton);
    EXPECT_EQ(navigator.routeStack(), QStringList {QStringLiteral("/home")});
}
