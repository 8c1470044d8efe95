#include <gtest/gtest.h>

#include <functional>

#include <QApplication>
#include <QCalendarWidget>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/widgets/confirm_dialog.h"
#include "support/await.h"
#include "support/window_input.h"
#include "utils/widgets/barcode_keyboard_listener.h"

namespace {

// Where the dialog's keys go, whichever window the window system gives the keyboard to.
bool holdsTheKeyboard(const QWidget* field)
{
    return field->window()->focusWidget() == field;
}

// A page that reads scans, and dialogs over it with the fields a cashier types into: an amount
// with a line computed from it, a note, a calendar, a password. Every press and key goes
// through the window system.
class DialogTypingTest : public ::testing::Test {
public:
    void SetUp() override
    {
        page.resize(900, 700);
        new BarcodeKeyboardListener(&page, [this](const QString& code) { scans << code; });
        page.show();
        QApplication::setActiveWindow(&page);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));
    }

    void open(QWidget* content, bool closesOutside = false)
    {
        dialog = new ConfirmDialog(content, QStringLiteral("Pay"), std::nullopt, &page);
        dialog->setClosesOnClickOutside(closesOutside);
        asking.emplace(dialog->ask());
        ASSERT_TRUE(test::waitUntil([&] { return dialog->isVisible(); }));
    }
    // The amount (prefilled), the change computed from it, a note and a calendar.
    QWidget* paymentLike()
    {
        auto* content = new QWidget;
        auto* layout = new QVBoxLayout(content);
        caption = new QLabel(QStringLiteral("Received"), content);
        amount = new QLineEdit(QStringLiteral("7.98"), content);
        change = new QLabel(QStringLiteral("Change: $0"), content);
        QObject::connect(amount, &QLineEdit::textChanged, change,
            [this](const QString& text) { change->setText(QStringLiteral("Change: $") + text); });
        note = new QPlainTextEdit(QStringLiteral("hello"), content);
        calendar = new QCalendarWidget(content);
        calendar->setSelectedDate(QDate(2026, 12, 17));
        for (QWidget* part :
            std::initializer_list<QWidget*> {caption, amount, change, note, calendar})
            layout->addWidget(part);
        return content;
    }
    void closeWithEscape()
    {
        test::keyThrough(Qt::Key_Escape);
        ASSERT_TRUE(test::waitUntil([&] { return !dialog->isVisible(); }));
        test::await(std::move(*asking));
        asking.reset();
    }
    // What a scan might change: every text and the calendar's page and date.
    QStringList seen() const
    {
        return {amount->text(), change->text(), note->toPlainText(),
            calendar->selectedDate().toString(Qt::ISODate), QString::number(calendar->monthShown()),
            QString::number(calendar->yearShown()), QString::number(visibleParts())};
    }
    int visibleParts() const
    {
        int visible = 0;
        for (const QWidget* part : dialog->findChildren<QWidget*>())
            visible += part->isVisible() ? 1 : 0;
        return visible;
    }

    QWidget page;
    QStringList scans;
    QPointer<ConfirmDialog> dialog;
    std::optional<QCoro::Task<bool>> asking;
    QLabel* caption = nullptr;
    QLineEdit* amount = nullptr;
    QLabel* change = nullptr;
    QPlainTextEdit* note = nullptr;
    QCalendarWidget* calendar = nullptr;
};

// Whichever field holds the keyboard and whichever key ends the code, a scan while the dialog is
// open changes nothing in it (no digit in a field, no line computed from one, no date or popup
// in the calendar) and is read as a scan once the dialog has closed.
TEST_F(DialogTypingTest, AScanNeverBecomesTextInTheOpenDialog)
{
    const QString code = QStringLiteral("8840009001187");
    struct Target {
        const char* name;
        std::function<QWidget*(DialogTypingTest&)> field;
    };
    const std::vector<Target> targets {
        {"amount", [](DialogTypingTest& t) { return static_cast<QWidget*>(t.amount); }},
        {"note", [](DialogTypingTest& t) { return static_cast<QWidget*>(t.note); }},
        {"calendar", [](DialogTypingTest& t) { return t.calendar->focusProxy(); }},
    };
    const std::vector<std::pair<const char*, test::ScanEnd>> ends {
        {"Return", test::ScanEnd::returnKey}, {"keypad Enter", test::ScanEnd::keypadEnter},
        {"Linefeed", test::ScanEnd::linefeed}};
    for (const Target& target : targets) {
        for (const auto& [endName, end] : ends) {
            SCOPED_TRACE(std::string(target.name) + ", " + endName);
            scans.clear();
            ASSERT_NO_FATAL_FAILURE(open(paymentLike()));
            QWidget* field = target.field(*this);
            ASSERT_TRUE(field);
            // Pressed as the cashier would (a date clicked on the calendar).
            test::clickThrough(field);
            ASSERT_TRUE(test::waitUntil([&] { return field->hasFocus(); }));
            test::processPending();
            const QStringList before = seen();
            test::scanThrough(code, end);
            test::processPending();
            EXPECT_TRUE(dialog->isVisible()) << "the scan's end key answered the dialog";
            EXPECT_EQ(seen(), before);
            EXPECT_TRUE(scans.isEmpty());
            ASSERT_NO_FATAL_FAILURE(closeWithEscape());
            EXPECT_TRUE(test::waitUntil([&] { return scans == QStringList {code}; }))
                << scans.join(QLatin1Char(',')).toStdString();
            delete dialog.data();
        }
    }
}

// What a person types reaches the field, in order, whether slowly or in a quick burst that
// ends with no end key; a scan in between leaves it as typed.
TEST_F(DialogTypingTest, APersonsKeysArriveInOrder)
{
    ASSERT_NO_FATAL_FAILURE(open(paymentLike()));
    amount->setFocus();
    amount->selectAll();
    QWindow* keyboard = test::keyboardWindow();
    test::typeAsAPerson(keyboard, QStringLiteral("12"));
    test::scanThrough(QStringLiteral("8840009001187"), test::ScanEnd::linefeed);
    test::typeAsAPerson(keyboard, QStringLiteral(".5"));
    EXPECT_TRUE(test::waitUntil([&] { return amount->text() == QStringLiteral("12.5"); }))
        << amount->text().toStdString();
    // Two keys at once, then nothing: a scanner's pace, never typing; the cashier is told.
    QSignalSpy told(&InputOwner::instance(), &InputOwner::scanNotReadWhole);
    QTest::keyClick(keyboard, '3');
    QTest::keyClick(keyboard, '4');
    EXPECT_TRUE(test::waitUntil([&] { return told.size() == 1; }));
    EXPECT_EQ(amount->text(), QStringLiteral("12.5"));
    // A person's Backspace, digit and Enter: the dialog is answered with them in the field.
    test::InputClock& clock = test::InputClock::installed();
    clock.hold(1000);
    QTest::keyClick(keyboard, Qt::Key_Backspace);
    clock.advance(150);
    QTest::keyClick(keyboard, '9');
    clock.advance(150);
    QTest::keyClick(keyboard, Qt::Key_Return);
    clock.release();
    EXPECT_TRUE(test::await(std::move(*asking)));
    asking.reset();
    EXPECT_EQ(amount->text(), QStringLiteral("12.9"));
}

// A question with no field (a delete confirmation): a scanner that pauses within its gap is read
// whole once the dialog has closed; one broken off past it is dropped and told. Neither presses
// the dialog's button.
TEST_F(DialogTypingTest, AScannerThatPausesNeverAnswersAQuestion)
{
    const QString code = QStringLiteral("8840009001187");
    struct Case {
        test::ScanPause pause;
        bool whole;
    };
    const std::vector<Case> cases {{{2, 125}, true}, {{7, 150}, true}, {{13, 199}, true},
        {{12, 250}, false}, {{13, 250}, false}};
    for (const test::ScanEnd end : {test::ScanEnd::returnKey, test::ScanEnd::linefeed}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message()
                << c.pause.msecs << " ms before key " << c.pause.before << ", end " << int(end));
            scans.clear();
            QSignalSpy told(&InputOwner::instance(), &InputOwner::scanNotReadWhole);
            dialog = new ConfirmDialog(new QLabel(QStringLiteral("Delete this category?")),
                QStringLiteral("Delete"), QStringLiteral("Delete"), &page);
            asking.emplace(dialog->ask());
            ASSERT_TRUE(test::waitUntil([&] { return dialog->isVisible(); }));
            test::scanThrough(code, end, c.pause);
            test::processPending();
            EXPECT_TRUE(test::waitUntil([&] { return !InputOwner::instance().holdsKeys(); }));
            EXPECT_TRUE(dialog->isVisible()) << "the scan pressed the dialog's button";
            EXPECT_EQ(told.isEmpty(), c.whole);
            ASSERT_NO_FATAL_FAILURE(closeWithEscape());
            test::processPending();
            if (c.whole)
                EXPECT_TRUE(test::waitUntil([&] { return scans == QStringList {code}; }));
            EXPECT_EQ(scans, c.whole ? QStringList {code} : QStringList {});
            delete dialog.data();
        }
    }
}

// A dialog opens with its first field holding the keyboard and its text selected, so the first
// key replaces it; a field the dialog gave the keyboard to keeps it. A press between the
// dialog's controls leaves the keyboard where it was.
TEST_F(DialogTypingTest, TheFirstFieldHoldsTheKeyboard)
{
    auto* content = new QWidget;
    auto* layout = new QVBoxLayout(content);
    auto* label = new QLabel(QStringLiteral("Persons"), content);
    label->setMinimumHeight(60);
    auto* button = new QPushButton(QStringLiteral("Table 1"), content);
    auto* persons = new QLineEdit(QStringLiteral("2"), content);
    auto* second = new QLineEdit(QStringLiteral("x"), content);
    for (QWidget* part : std::initializer_list<QWidget*> {label, button, persons, second})
        layout->addWidget(part);
    ASSERT_NO_FATAL_FAILURE(open(content));
    EXPECT_TRUE(holdsTheKeyboard(persons));
    EXPECT_EQ(persons->selectedText(), QStringLiteral("2"));
    QWindow* keyboard = test::keyboardWindow();
    test::typeAsAPerson(keyboard, QStringLiteral("5"));
    EXPECT_TRUE(test::waitUntil([&] { return persons->text() == QStringLiteral("5"); }));

    test::clickThrough(label);
    test::clickThrough(dialog->findChild<QWidget*>(QStringLiteral("dialogBody")), QPoint(2, 2));
    EXPECT_TRUE(holdsTheKeyboard(persons)) << "a press beside the controls took the keyboard";
    test::typeAsAPerson(test::keyboardWindow(), QStringLiteral("0"));
    EXPECT_TRUE(test::waitUntil([&] { return persons->text() == QStringLiteral("50"); }))
        << persons->text().toStdString();
    ASSERT_NO_FATAL_FAILURE(closeWithEscape());
    delete dialog.data();

    auto* chosen = new QWidget;
    auto* chosenLayout = new QVBoxLayout(chosen);
    auto* first = new QLineEdit(chosen);
    auto* note = new QPlainTextEdit(QStringLiteral("hello"), chosen);
    chosenLayout->addWidget(first);
    chosenLayout->addWidget(note);
    dialog = new ConfirmDialog(chosen, QStringLiteral("Note"), std::nullopt, &page);
    note->setFocus();
    asking.emplace(dialog->ask());
    ASSERT_TRUE(test::waitUntil([&] { return dialog->isVisible(); }));
    EXPECT_TRUE(holdsTheKeyboard(note)) << "the dialog's own choice was kept";
    ASSERT_NO_FATAL_FAILURE(closeWithEscape());
}

// However a dialog with a password closes, the password is gone: the same dialog shown again
// (for the next employee) opens empty.
TEST_F(DialogTypingTest, APasswordNeverOutlivesItsDialog)
{
    auto* password = new QLineEdit;
    password->setEchoMode(QLineEdit::Password);
    ASSERT_NO_FATAL_FAILURE(open(password, true));
    struct Way {
        const char* name;
        std::function<void(DialogTypingTest&)> close;
    };
    const std::vector<Way> ways {
        {"cancel", [](DialogTypingTest& t) { test::clickThrough(t.dialog->cancelButton()); }},
        {"close icon",
            [](DialogTypingTest& t) {
                test::clickThrough(
                    t.dialog->findChild<QToolButton*>(QStringLiteral("confirmClose")));
            }},
        {"Escape", [](DialogTypingTest&) { test::keyThrough(Qt::Key_Escape); }},
        {"press outside",
            [](DialogTypingTest& t) {
                QTest::mouseClick(t.page.windowHandle(), Qt::LeftButton, {}, QPoint(5, 5));
            }},
        {"confirm", [](DialogTypingTest& t) { test::clickThrough(t.dialog->confirmButton()); }},
    };
    for (const Way& way : ways) {
        SCOPED_TRACE(way.name);
        if (!asking)
            asking.emplace(dialog->ask());
        ASSERT_TRUE(test::waitUntil([&] { return dialog->isVisible(); }));
        ASSERT_TRUE(holdsTheKeyboard(password));
        test::typeAsAPerson(test::keyboardWindow(), QStringLiteral("abc"));
        ASSERT_TRUE(test::waitUntil([&] { return password->text() == QStringLiteral("abc"); }));
        way.close(*this);
        ASSERT_TRUE(test::waitUntil([&] { return !dialog->isVisible(); }));
        test::await(std::move(*asking));
        asking.reset();
        EXPECT_TRUE(password->text().isEmpty());
    }
}

} // namespace
