#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

#include "core/widgets/confirm_dialog.h"
#include "core/widgets/screen.h"
#include "core/widgets/screen_dialog.h"
#include "support/await.h"
#include "support/window_input.h"
#include "utils/widgets/notification_banner.h"

namespace {

// A page with a button behind a dialog that closes on a press outside it, every press and key
// going through the window system.
class DialogWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        page.resize(900, 700);
        behind = new QPushButton(QStringLiteral("Delete"), &page);
        behind->setGeometry(10, 10, 120, 40);
        page.show();
        QApplication::setActiveWindow(&page);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));
    }

    ConfirmDialog* openFilter(bool closesOutside = true)
    {
        auto* content = new QLineEdit;
        content->setObjectName(QStringLiteral("filterText"));
        dialog = new ConfirmDialog(content, QStringLiteral("Filter"), std::nullopt, &page);
        dialog->setClosesOnClickOutside(closesOutside);
        asking.emplace(dialog->ask());
        EXPECT_TRUE(test::waitUntil([&] { return dialog->isVisible(); }));
        return dialog;
    }

    QWidget page;
    QPushButton* behind = nullptr;
    QPointer<ConfirmDialog> dialog;
    std::optional<QCoro::Task<bool>> asking;
};

TEST_F(DialogWindowTest, APressOnThePageClosesTheDialogAndPressesNothingThere)
{
    QSignalSpy pressed(behind, &QPushButton::clicked);
    openFilter();
    test::clickThrough(behind);
    ASSERT_TRUE(test::waitUntil([&] { return !dialog->isVisible(); }));
    EXPECT_FALSE(test::await(std::move(*asking)));
    EXPECT_TRUE(dialog->closedOutside());
    EXPECT_EQ(pressed.count(), 0) << "the press only closed the dialog";
    // Once it is gone the page answers presses again.
    test::clickThrough(behind);
    EXPECT_EQ(pressed.count(), 1);
}

TEST_F(DialogWindowTest, EscapeClosesTheDialogWhicheverWindowHasTheKeyboard)
{
    openFilter();
    // Typing goes into the dialog's field.
    auto* field = dialog->findChild<QLineEdit*>(QStringLiteral("filterText"));
    field->setFocus();
    if (QWindow* keyboard = test::keyboardWindow())
        QTest::keyClick(keyboard, 'a');
    test::keysArrived();
    EXPECT_EQ(field->text(), QStringLiteral("a"));
    // A window manager hands the keyboard to the page behind: Escape still closes the dialog.
    QApplication::setActiveWindow(&page);
    QTest::keyClick(page.windowHandle(), Qt::Key_Escape);
    ASSERT_TRUE(test::waitUntil([&] { return !dialog->isVisible(); }));
    EXPECT_FALSE(test::await(std::move(*asking)));
    EXPECT_FALSE(dialog->closedOutside()) << "Escape is an answer";
}

TEST_F(DialogWindowTest, PressesInsideTheDialogAndItsCardStayInIt)
{
    openFilter();
    test::clickThrough(dialog->findChild<QLineEdit*>(QStringLiteral("filterText")));
    test::processPending();
    EXPECT_TRUE(dialog->isVisible());
    test::clickThrough(dialog->confirmButton());
    EXPECT_TRUE(test::await(std::move(*asking)));
}

// Around its card the dialog draws its shadow and nothing else: what lies under the dialog's
// window beyond the shadow stays visible.
TEST_F(DialogWindowTest, NothingIsDrawnOutsideTheCardAndItsShadow)
{
    openFilter();
    const QImage drawn = dialog->grab().toImage();
    auto* card = dialog->findChild<QWidget*>(QStringLiteral("dialogCard"));
    ASSERT_NE(card, nullptr);
    const QRect cardRect = card->geometry();
    // The corners are beyond the shadow's reach.
    for (const QPoint corner : {QPoint(0, 0), QPoint(drawn.width() - 1, 0),
             QPoint(0, drawn.height() - 1), QPoint(drawn.width() - 1, drawn.height() - 1)}) {
        if (cardRect.contains(corner))
            continue; // a dialog without room around its card is the card alone
        EXPECT_EQ(qAlpha(drawn.pixel(corner)), 0) << corner.x() << "," << corner.y();
    }
    test::clickThrough(dialog->cancelButton());
    EXPECT_FALSE(test::await(std::move(*asking)));
}

// Every kind of dialog keeps the keyboard: after a press on the page behind it (which closes
// it only where it says so), and while the window system gives the keyboard to the page (a
// window manager whose focus follows the pointer), keys reach the dialog's field and Escape
// closes it.
TEST_F(DialogWindowTest, TheKeyboardStaysWithTheDialogWhateverWasPressed)
{
    for (const bool closesOutside : {false, true}) {
        SCOPED_TRACE(closesOutside ? "closes on a press outside" : "stays on a press outside");
        QSignalSpy pressed(behind, &QPushButton::clicked);
        openFilter(closesOutside);
        auto* field = dialog->findChild<QLineEdit*>(QStringLiteral("filterText"));
        field->setFocus();
        if (!closesOutside) {
            test::clickThrough(behind);
            test::processPending();
            EXPECT_TRUE(dialog->isVisible());
        }
        QApplication::setActiveWindow(&page);
        // Typed as a person types: keys at a scanner's pace are never typing.
        test::typeAsAPerson(page.windowHandle(), QStringLiteral("75"));
        EXPECT_EQ(field->text(), QStringLiteral("75"));
        QTest::keyClick(page.windowHandle(), Qt::Key_Escape);
        ASSERT_TRUE(test::waitUntil([&] { return !dialog->isVisible(); }));
        EXPECT_FALSE(test::await(std::move(*asking)));
        EXPECT_EQ(pressed.count(), 0) << "nothing behind the dialog was pressed";
        delete dialog.data();
    }
}

// After a refused confirmation (a title missing) the keyboard is back in the field to correct:
// a title typed at once lands there.
TEST_F(DialogWindowTest, ARefusalGivesTheKeyboardBackToTheField)
{
    auto* title = new QLineEdit;
    title->setObjectName(QStringLiteral("titleField"));
    dialog = new ConfirmDialog(title, QStringLiteral("Save"), std::nullopt, &page);
    int refusals = 0;
    dialog->setConfirmHandler([&]() -> QCoro::Task<bool> {
        ++refusals;
        co_return !title->text().isEmpty();
    });
    asking.emplace(dialog->ask());
    ASSERT_TRUE(test::waitUntil([&] { return dialog->isVisible(); }));
    title->setFocus();
    test::clickThrough(dialog->confirmButton());
    ASSERT_TRUE(
        test::waitUntil([&] { return refusals == 1 && dialog->confirmButton()->isEnabled(); }));
    if (QWindow* keyboard = test::keyboardWindow())
        QTest::keyClick(keyboard, 'T');
    test::keysArrived();
    EXPECT_EQ(title->text(), QStringLiteral("T"));
    test::clickThrough(dialog->confirmButton());
    EXPECT_TRUE(test::await(std::move(*asking)));
}

// The shared confirmation (a delete's) is answered "no" by a press beside it, which presses
// nothing behind it.
TEST_F(DialogWindowTest, ThePressBesideTheSharedConfirmationIsANo)
{
    QSignalSpy pressed(behind, &QPushButton::clicked);
    QCoro::Task<bool> confirming = askConfirm(&page, new QLabel(QStringLiteral("Delete it?")));
    ConfirmDialog* shown = nullptr;
    ASSERT_TRUE(test::waitUntil([&] {
        shown = page.findChild<ConfirmDialog*>();
        return shown && shown->isVisible();
    }));
    test::clickThrough(behind);
    EXPECT_FALSE(test::await(std::move(confirming)));
    EXPECT_EQ(pressed.count(), 0);
}

// A form with one field, shown over the page.
class OneFieldScreen final : public Screen {
public:
    OneFieldScreen() : field(new QLineEdit(this)) { body()->addWidget(field); }
    void retranslate() override { }
    QLineEdit* field;
};

// A screen shown over a screen keeps the keyboard in the same way.
TEST_F(DialogWindowTest, AScreenOverAScreenKeepsTheKeyboard)
{
    auto* screen = new OneFieldScreen;
    QLineEdit* field = screen->field;
    page.resize(900, 700);
    QCoro::Task<void> running = ScreenDialog::run(screen, &page);
    ASSERT_TRUE(test::waitUntil([&] { return screen->isVisible(); }));
    field->setFocus();
    QApplication::setActiveWindow(&page);
    QTest::keyClick(page.windowHandle(), 'a');
    // Held while it may still be the start of a scan, then the field's.
    test::keysArrived();
    EXPECT_EQ(field->text(), QStringLiteral("a"));
    QPointer<QWidget> shown(screen->window());
    shown->close();
    test::await(std::move(running));
}

// Where no place is free of the open dialog (a receipt as tall as a window filling the
// screen), a message lies over the dialog, but over none of its buttons, and on the screen.
TEST_F(DialogWindowTest, AMessageOverAWindowTallDialogCoversNoneOfItsButtons)
{
    page.setGeometry(page.screen()->availableGeometry());
    auto* content = new QLabel(QStringLiteral("A long receipt"));
    content->setMinimumHeight(page.height());
    dialog = new ConfirmDialog(content, QStringLiteral("Receipt"), QStringLiteral("Print"), &page);
    asking.emplace(dialog->ask());
    ASSERT_TRUE(test::waitUntil([&] { return dialog->isVisible(); }));
    NotificationBanner* banner = NotificationBanner::show(
        &page, ToastTypes::success, QStringLiteral("Done"), QStringLiteral("Order completed"));
    ASSERT_TRUE(test::waitUntil([&] { return banner->isVisible(); }));
    test::processPending();
    const QRect bannerShown(banner->mapToGlobal(QPoint(0, 0)), banner->size());
    EXPECT_TRUE(page.screen()->availableGeometry().contains(bannerShown));
    for (QWidget* control : std::initializer_list<QWidget*> {dialog->confirmButton(),
             dialog->cancelButton(), dialog->findChild<QWidget*>(QStringLiteral("confirmClose"))}) {
        const QRect shown(control->mapToGlobal(QPoint(0, 0)), control->size());
        EXPECT_FALSE(bannerShown.intersects(shown)) << control->objectName().toStdString();
    }
    test::clickThrough(dialog->confirmButton());
    EXPECT_TRUE(test::await(std::move(*asking)));
}

} // namespace
