/*
 * Tests a form's write helper by sending each save or delete through a StoreAction whose answer
 * waits on a single-shot timer until the test fires it with gate.start(0). The fixture logs
 * "sent", "closed" and "told …" into a shared events vector, so each test can check the order in
 * which the helper sends, closes and tells. A second press while a write runs ends with nullopt
 * and sends nothing. A delete first asks a ConfirmDialog, which the test finds among the form's
 * visible children. closeGate must re-arm the timer before every press whose answer should wait.
 */
#include <memory>
#include <stdexcept>
#include <vector>

#include <gtest/gtest.h>

#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>

#include <QCoro/QCoroTimer>

#include "core/store/error_store.h"
#include "core/store/store_action.h"
#include "core/widgets/confirm_dialog.h"
#include "core/widgets/form_parts.h"
#include "core/widgets/text_field_widget.h"
#include "support/await.h"

namespace form_writes_test {

// The store's answer, sent once the gate's timer fires: the value, or a failure.
template <class T> QCoro::Task<T> answerAt(QTimer& gate, T value, bool fail)
{
    // The coroutine stays suspended until the timer's timeout fires, so the test alone decides
    // when the store answers. A failure is thrown only after that wait.
    co_await gate;
    if (fail)
        throw std::runtime_error("refused");
    co_return value;
}

// A form with a name, a save button and the writes; what happens is written into `events`,
// which outlives the form.
class Form : public QWidget {
public:
    // The close callback handed to writes logs "closed"; the first test expects it between the
    // sender's "sent" and the save's "told".
    explicit Form(std::vector<QString>& events)
        : name(new TextFieldWidget(this)), save(new QPushButton(this)),
          writes(this, [&events] { events.push_back(QStringLiteral("closed")); })
    {
        auto* layout = new QVBoxLayout(this);
        layout->addWidget(name);
        layout->addWidget(save);
        // Keeps the save button disabled while any write is busy; the first and second tests check
        // it is enabled again afterwards.
        writes.disableWhileBusy(save);
    }

    TextFieldWidget* name;
    QPushButton* save;
    FormParts::Writes writes;
};

class FormWritesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        form = new Form(events);
        form->show();
        // Arms the gate before any test presses, so no answer can arrive on its own.
        closeGate();
    }
    // form is a QPointer, so after a test has deleted the form, data() is null and this delete
    // does nothing.
    void TearDown() override { delete form.data(); }

    // One hour is far beyond any wait in these tests, so the answer is held until a restart with 0
    // releases it on the next event-loop turn.
    void closeGate()
    {
        gate.setSingleShot(true);
        gate.start(std::chrono::hours(1));
    }

    // The save as a form runs it: the store's action on what the name field holds.
    QCoro::Task<std::optional<ActionOutcome<QString>>> pressSave(bool fail = false)
    {
        // The sender reads the name field when writes calls it, so the text set before the press
        // is both sent and echoed back in "told".
        return form->writes.save(
            [this, fail] {
                events.push_back(QStringLiteral("sent"));
                return saving.run(answerAt(gate, form->name->text(), fail));
            },
            [this](const QString& saved) { events.push_back(QStringLiteral("told ") + saved); });
    }

    QCoro::Task<std::optional<ActionOutcome<bool>>> pressDelete(bool answer)
    {
        // The given answer becomes the store's verdict: false means nothing was deleted, and the
        // form is not closed.
        return form->writes.remove("category_item", [this, answer] {
            events.push_back(QStringLiteral("sent"));
            return saving.run(answerAt(gate, answer, false));
        });
    }

    // Polls until a visible ConfirmDialog child exists and keeps the last one found. If none
    // appears before waitUntil gives up, it returns nullptr, which the caller asserts against.
    ConfirmDialog* question() const
    {
        ConfirmDialog* shown = nullptr;
        test::waitUntil([&] {
            for (auto* dialog : form->findChildren<ConfirmDialog*>())
                if (dialog->isVisible())
                    shown = dialog;
            return shown != nullptr;
        });
        return shown;
    }

    std::vector<QString> events;
    QPointer<Form> form;
    ErrorStore errors;
    StoreAction saving {&errors};
    QTimer gate;
};

TEST_F(FormWritesTest, NothingElseIsSentWhileASaveRunsAndTheFormClosesBeforeItTells)
{
    form->name->setText(QStringLiteral("Tea"));
    QCoro::Task<std::optional<ActionOutcome<QString>>> first = pressSave();
    EXPECT_TRUE(form->writes.busy());
    EXPECT_FALSE(form->save->isEnabled());

    // A second save and a delete pressed meanwhile end at once, sending nothing and asking
    // nothing.
    EXPECT_EQ(test::await(pressSave()), std::nullopt);
    EXPECT_EQ(test::await(pressDelete(true)), std::nullopt);
    EXPECT_TRUE(form->findChildren<ConfirmDialog*>().isEmpty());

    // Fires the held answer only after both rejected presses have already ended.
    gate.start(0);
    const std::optional<ActionOutcome<QString>> outcome = test::await(std::move(first));
    ASSERT_TRUE(outcome);
    EXPECT_TRUE(outcome->ok());
    EXPECT_EQ(events,
        (std::vector<QString> {
            QStringLiteral("sent"), QStringLiteral("closed"), QStringLiteral("told Tea")}));
    EXPECT_FALSE(form->writes.busy());
    EXPECT_TRUE(form->save->isEnabled());
}

TEST_F(FormWritesTest, AFailedSaveKeepsTheFormOpenWithItsTextAndTheNextPressSendsAgain)
{
    form->name->setText(QStringLiteral("Cold drinks"));
    QCoro::Task<std::optional<ActionOutcome<QString>>> failing = pressSave(true);
    gate.start(0);
    const std::optional<ActionOutcome<QString>> failed = test::await(std::move(failing));
    ASSERT_TRUE(failed);
    EXPECT_EQ(failed->status, ActionStatus::failed);
    EXPECT_EQ(events, std::vector<QString> {QStringLiteral("sent")});
    EXPECT_EQ(form->name->text(), QStringLiteral("Cold drinks"));
    EXPECT_FALSE(failed->error.isEmpty());
    EXPECT_EQ(errors.errorMessage(), failed->error);
    EXPECT_TRUE(form->save->isEnabled());

    // The gate has already fired once, so it is re-armed to hold the second save's answer as well.
    closeGate();
    QCoro::Task<std::optional<ActionOutcome<QString>>> again = pressSave();
    gate.start(0);
    const std::optional<ActionOutcome<QString>> saved = test::await(std::move(again));
    ASSERT_TRUE(saved && saved->ok());
    EXPECT_EQ(events,
        (std::vector<QString> {QStringLiteral("sent"), QStringLiteral("sent"),
            QStringLiteral("closed"), QStringLiteral("told Cold drinks")}));
}

TEST_F(FormWritesTest, ADeleteIsSentOnlyOnYesAndClosesOnlyWhenTheStoreSaysDeleted)
{
    struct Case {
        bool confirm;
        bool deleted;
        std::vector<QString> events;
    };
    // Cancel sends nothing and yields nullopt; yes with false logs only "sent"; yes with true logs
    // "sent" and then "closed".
    const Case cases[] = {
        {false, true, {}},
        {true, false, {QStringLiteral("sent")}},
        {true, true, {QStringLiteral("sent"), QStringLiteral("closed")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.confirm << c.deleted);
        events.clear();
        // Each case re-arms the gate, since the previous case fired it.
        closeGate();
        QCoro::Task<std::optional<ActionOutcome<bool>>> removing = pressDelete(c.deleted);
        ConfirmDialog* dialog = question();
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->findChild<QLabel*>(QStringLiteral("deleteQuestion"))->text(),
            QStringLiteral("Are you sure you want to delete this category?"));
        QTest::mouseClick(
            c.confirm ? dialog->confirmButton() : dialog->cancelButton(), Qt::LeftButton);
        gate.start(0);
        const std::optional<ActionOutcome<bool>> outcome = test::await(std::move(removing));
        EXPECT_EQ(outcome.has_value(), c.confirm);
        EXPECT_EQ(events, c.events);
        EXPECT_FALSE(form->writes.busy());
    }
}

TEST_F(FormWritesTest, AFormClosedWhileItsSaveRunsIsLeftAlone)
{
    QCoro::Task<std::optional<ActionOutcome<QString>>> saving = pressSave();
    // With the form gone before the answer, the outcome is nullopt and neither "closed" nor "told"
    // is logged.
    delete form.data();
    gate.start(0);
    EXPECT_EQ(test::await(std::move(saving)), std::nullopt);
    EXPECT_EQ(events, std::vector<QString> {QStringLiteral("sent")});
}

} // namespace form_writes_test
