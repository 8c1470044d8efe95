/*
 * Drives a BarcodeKeyboardListener attached to a focusable cart widget with synthetic key events,
 * and checks which codes it hands to its callback. The fixture gives the input owner a manual
 * clock. Each key's gap is set by advancing that clock before the key is sent, which the scan and
 * enter helpers do for every key. Codes land in scans in the order the callback fires. The cases
 * cover the pace limit, keys meant for a focused field or control, modifiers, repeat flags, and
 * listeners whose owner is deleted.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

#include <functional>

#include "core/widgets/input_owner.h"
#include "utils/widgets/barcode_keyboard_listener.h"

class ScannerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Cart and field share one layout in the window, so a test can move the focus between a
        // non-text widget and a text field.
        auto* layout = new QVBoxLayout(&window);
        cart = new QWidget(&window);
        cart->setFocusPolicy(Qt::StrongFocus);
        field = new QLineEdit(&window);
        layout->addWidget(cart);
        layout->addWidget(field);
        window.show();
        QApplication::setActiveWindow(&window);
        // The cart starts with the focus, so keys sent to it reach the listener unless a test
        // moves the focus away.
        cart->setFocus();
        // The pace of keys is read on the input owner's clock, as every rule of keys is.
        InputOwner::instance().setClock(clock);
        // Created after the clock is set, so the listener reads gaps from the manual clock; cart
        // is its owner, and scans collects each code it delivers.
        listener
            = new BarcodeKeyboardListener(cart, [this](const QString& code) { scans << code; });
    }
    // The input owner is a shared instance, so its clock is set back here; otherwise later tests
    // would keep reading a clock this fixture owns and destroys.
    void TearDown() override { InputOwner::instance().setClock(Clock::system()); }

    // Types text on the scanner, one key every gapMsecs.
    void scan(QWidget* target, const QString& text, qint64 gapMsecs = 20)
    {
        for (const QChar c : text) {
            // The clock moves before each key, so the first key also has a gap of gapMsecs behind
            // it.
            clock.advance(gapMsecs);
            QTest::keyClick(target, c.toLatin1());
        }
    }

    void enter(QWidget* target, qint64 gapMsecs = 20)
    {
        clock.advance(gapMsecs);
        QTest::keyClick(target, Qt::Key_Return);
    }

    ManualClock clock;
    QWidget window;
    QWidget* cart = nullptr;
    QLineEdit* field = nullptr;
    BarcodeKeyboardListener* listener = nullptr;
    QStringList scans;
};

TEST_F(ScannerTest, FastKeysFollowedByEnterGiveOneCode)
{
    scan(cart, QStringLiteral("4012"));
    enter(cart);
    EXPECT_EQ(scans, QStringList {QStringLiteral("4012")});
}

TEST_F(ScannerTest, AGapOverTheLimitStartsANewCode)
{
    scan(cart, QStringLiteral("12"));
    // 300 ms plus the 20 ms before the 3 makes a 320 ms gap, so 12 is dropped and only 34 reaches
    // the callback.
    clock.advance(300);
    scan(cart, QStringLiteral("34"));
    enter(cart);
    // Exactly 200 ms still belongs to the code.
    scan(cart, QStringLiteral("5"));
    scan(cart, QStringLiteral("6"), 200);
    enter(cart);
    EXPECT_EQ(scans, QStringList({QStringLiteral("34"), QStringLiteral("56")}));
}

TEST_F(ScannerTest, LateEnterDeliversTheEmptyText)
{
    scan(cart, QStringLiteral("12"));
    // Enter comes 250 ms after the 2, past the limit, so the pending 12 is dropped and an empty
    // code is delivered; the next Enter, 20 ms later with nothing typed, delivers another empty
    // one.
    enter(cart, 250);
    enter(cart);
    EXPECT_EQ(scans, QStringList({QString(), QString()}));
}

TEST_F(ScannerTest, KeysTypedIntoAFocusedTextFieldStayInTheField)
{
    field->setFocus();
    scan(field, QStringLiteral("4012"));
    enter(field);
    // The listener delivers nothing, not even on Enter, and the field keeps every character.
    EXPECT_TRUE(scans.isEmpty());
    EXPECT_EQ(field->text(), QStringLiteral("4012"));
}

TEST_F(ScannerTest, ShiftAddsNothing)
{
    clock.advance(10);
    // Shift is pressed and released as keys of its own around the shifted A; the expected A5 shows
    // that neither Shift event adds a character or breaks the code.
    QTest::keyPress(cart, Qt::Key_Shift);
    QTest::keyClick(cart, 'A', Qt::ShiftModifier);
    QTest::keyRelease(cart, Qt::Key_Shift, Qt::ShiftModifier);
    clock.advance(10);
    QTest::keyClick(cart, Qt::Key_5);
    enter(cart);
    EXPECT_EQ(scans, QStringList {QStringLiteral("A5")});
}

// A scanner's doubled digit may be pressed at the very moment of its own release: the window
// system then marks the release and the press as repeated. Such a digit is read all the same,
// whether the keys arrive at an even pace, in a burst or with a gap within the limit.
TEST_F(ScannerTest, ACodeIsReadWhateverPaceItsKeysArriveAt)
{
    const QString code = QStringLiteral("8840007000014");
    struct Pace {
        const char* name;
        // Gives the milliseconds to advance before key i; index code.size() is the gap before
        // Return.
        std::function<qint64(int)> gapBefore;
    };
    // In the gap pace only the key at index 6 (the 7) waits 180 ms, under the limit; every other
    // key follows after 5 ms.
    const std::vector<Pace> paces {
        {"even", [](int) { return 15; }},
        {"burst", [](int) { return 0; }},
        {"gap", [](int key) { return key == 6 ? 180 : 5; }},
    };
    // Keys go in through the window system's entry point rather than to a widget, so the repeat
    // flag can be set on each press and release.
    QWindow* keyboard = window.windowHandle();
    for (const Pace& pace : paces) {
        SCOPED_TRACE(pace.name);
        // scans is shared across paces, so it is emptied before each one and compared against a
        // single code.
        scans.clear();
        for (int i = 0; i < code.size(); ++i) {
            clock.advance(pace.gapBefore(i));
            // For the 88 at the start, the first 8 is pressed unmarked and its release is marked
            // repeated because the next key is also 8; the second 8's press is then marked
            // repeated.
            const bool repeated = i > 0 && code.at(i) == code.at(i - 1);
            const int key = Qt::Key_0 + code.at(i).digitValue();
            qt_handleKeyEvent(keyboard, QEvent::KeyPress, key, {}, code.mid(i, 1), repeated);
            const bool pressedAgain = i + 1 < code.size() && code.at(i + 1) == code.at(i);
            qt_handleKeyEvent(keyboard, QEvent::KeyRelease, key, {}, code.mid(i, 1), pressedAgain);
        }
        clock.advance(pace.gapBefore(code.size()));
        QTest::keyClick(keyboard, Qt::Key_Return);
        EXPECT_EQ(scans, QStringList {code});
    }
}

TEST_F(ScannerTest, EveryListenerSeesEveryKeyUntilItsOwnerIsGone)
{
    QStringList otherScans;
    auto* otherOwner = new QWidget(&window);
    // No pointer to this listener is kept; deleting otherOwner is what ends it.
    new BarcodeKeyboardListener(otherOwner, [&](const QString& code) { otherScans << code; });
    // Nothing holds the focus: the keys go to the window, which holds both listeners.
    cart->clearFocus();
    scan(&window, QStringLiteral("77"));
    enter(&window);
    // From here only the cart's listener is left, so 88 reaches scans but not otherScans.
    delete otherOwner;
    scan(&window, QStringLiteral("88"));
    enter(&window);
    EXPECT_EQ(scans, QStringList({QStringLiteral("77"), QStringLiteral("88")}));
    EXPECT_EQ(otherScans, QStringList {QStringLiteral("77")});
}

TEST_F(ScannerTest, FocusedControlsAndOtherWindowsKeepTheirKeys)
{
    auto* button = new QPushButton(QStringLiteral("Pay"), &window);
    auto* list = new QListWidget(&window);
    list->addItems({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")});
    window.layout()->addWidget(button);
    window.layout()->addWidget(list);
    button->show();
    list->show();
    QSignalSpy clicks(button, &QPushButton::clicked);

    // Each control below handles its own key; the listener must neither deliver a code nor take
    // the key from it.
    button->setFocus();
    clock.advance(20);
    QTest::keyClick(button, Qt::Key_Space);
    EXPECT_EQ(clicks.count(), 1) << "Space presses the focused button";
    enter(button);
    QTest::keyClick(button, Qt::Key_Tab);
    EXPECT_NE(QApplication::focusWidget(), button) << "Tab moves the focus on";

    list->setFocus();
    list->setCurrentRow(0);
    QTest::keyClick(list, Qt::Key_Down);
    EXPECT_EQ(list->currentRow(), 1) << "arrows move in the focused list";

    // The dialog, made active, becomes the window that gets the keys, and Escape must still reach
    // it.
    QDialog dialog(&window);
    auto* ok = new QPushButton(QStringLiteral("OK"), &dialog);
    dialog.show();
    QApplication::setActiveWindow(&dialog);
    ok->setFocus();
    QTest::keyClick(&dialog, Qt::Key_Escape);
    EXPECT_FALSE(dialog.isVisible()) << "Escape closes the dialog";

    EXPECT_TRUE(scans.isEmpty()) << "none of these keys was a scan";
    // Back on the screen as a whole, scans are read again.
    QApplication::setActiveWindow(&window);
    cart->setFocus();
    scan(cart, QStringLiteral("12"));
    enter(cart);
    EXPECT_EQ(scans, QStringList {QStringLiteral("12")});
}
