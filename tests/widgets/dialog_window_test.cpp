#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

#include "core/widgets/confirm_dialog.h"
#include "support/await.h"
#include "support/window_input.h"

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

    ConfirmDialog* openFilter()
    {
        auto* content = new QLineEdit;
        content->setObjectName(QStringLiteral("filterText"));
        dialog = new ConfirmDialog(content, QStringLiteral("Filter"), std::nullopt, &page);
        dialog->setClosesOnClickOutside(true);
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

} // namespace
