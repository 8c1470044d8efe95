/*
 * Exercises the shared list, screen, dialog and theme widgets with a three-column RowModel over
 * shared Row records. The tests cover RecordTableView's wide and narrow modes and its paging
 * through appendRecords and PagedListBody. They also cover RecordListBody's empty state, row
 * activation next to row-action delegates, and a RecordSearchPage opened over a list. The
 * remaining tests check Screen retranslation and its floating button, ConfirmDialog through
 * askConfirm and a confirm handler, and button colours. Several tests show a window and wait for
 * it to be exposed before measuring, because column widths and visibility are only settled once
 * the view is laid out.
 */
#include <memory>

#include <gtest/gtest.h>

#include <QApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

#include <QCoro/QCoroTimer>

#include "constants/app_colors.h"
#include "constants/app_theme.h"
#include "core/i18n/app_localizations.h"
#include "core/widgets/app_bar.h"
#include "core/widgets/confirm_dialog.h"
#include "core/widgets/list_parts.h"
#include "core/widgets/record_list.h"
#include "core/widgets/record_search_page.h"
#include "core/widgets/screen.h"
#include "support/await.h"

namespace {

// One record: name feeds the Name column and count the Count column.
struct Row {
    QString name;
    int count = 0;
};

using RowModel = RecordTableModel<Row>;

// Builds records for the half-open range [from, to). For example, rows(30, 60) gives 30 rows named
// row 30 to row 59 with counts 30 to 59. Each record is a fresh shared_ptr, so a new page never
// shares records with an earlier one.
std::vector<std::shared_ptr<Row>> rows(int from, int to)
{
    std::vector<std::shared_ptr<Row>> result;
    for (int i = from; i < to; ++i)
        result.push_back(std::make_shared<Row>(Row {QStringLiteral("row %1").arg(i), i}));
    return result;
}

// Three columns, each given as key, header text, value getter and a flag. Name and edit carry true
// and count false, and the narrow view keeps exactly name and edit. Edit has no getter and an
// empty header; it is the column that the activation test puts a row action on.
RowModel* makeModel(QObject* parent)
{
    return new RowModel(
        {
            {QStringLiteral("name"), [] { return QStringLiteral("Name"); },
                [](const Row& r) { return QVariant(r.name); }, true},
            {QStringLiteral("count"), [] { return QStringLiteral("Count"); },
                [](const Row& r) { return QVariant(r.count); }, false},
            {QStringLiteral("edit"), [] { return QString(); }, nullptr, true},
        },
        parent);
}

// Counts retranslate() calls and titles the app bar with the count: title 1 after construction,
// title 2 after one LanguageChange.
class TitledScreen : public Screen {
public:
    TitledScreen()
    {
        body()->addWidget(new QLabel(QStringLiteral("body")));
        // A virtual call made in Screen's constructor cannot reach this override, so the subclass
        // makes the first call itself.
        retranslate();
    }
    int retranslations = 0;

protected:
    void retranslate() override
    {
        ++retranslations;
        appBar()->setTitle(QStringLiteral("title %1").arg(retranslations));
    }

public:
    using Screen::addFloatingButton;
};

// Answers after a 5 ms single-shot timer, so the confirm handler is still running when the test
// looks at the button right after a click.
QCoro::Task<bool> later(bool answer)
{
    QTimer timer;
    timer.setSingleShot(true);
    timer.start(5);
    co_await timer;
    co_return answer;
}

} // namespace

TEST(RecordListTest, OneModelServesTheWideTableAndTheNarrowList)
{
    QWidget window;
    RowModel* model = makeModel(&window);
    model->setRecords(rows(0, 3));
    RecordTableView view(&window);
    view.setModel(model);
    view.resize(600, 400);
    window.show();

    EXPECT_EQ(model->index(1, 0).data().toString(), QStringLiteral("row 1"));
    EXPECT_EQ(
        model->headerData(1, Qt::Horizontal, Qt::DisplayRole).toString(), QStringLiteral("Count"));
    EXPECT_FALSE(view.isColumnHidden(1));
    EXPECT_TRUE(view.horizontalHeader()->isVisible());

    // Narrow mode hides Count and the horizontal header but keeps Name and the edit column, all
    // from the one model.
    view.setNarrow(true);
    EXPECT_TRUE(view.isColumnHidden(1));
    EXPECT_FALSE(view.isColumnHidden(0));
    EXPECT_FALSE(view.isColumnHidden(2));
    EXPECT_FALSE(view.horizontalHeader()->isVisible());
}

TEST(RecordListTest, SummaryColumnsStayNarrowAndSmallColumnsFitTheirContents)
{
    QWidget window;
    // Summary has a sixth field set to false and is hidden wide but shown narrow. N_o is flagged
    // false, so it is shown wide and hidden narrow. Actions has no getter.
    auto* model = new RowModel(
        {
            {QStringLiteral("n_o"), [] { return QStringLiteral("No."); },
                [](const Row& r) { return QVariant(r.count); }, false},
            {QStringLiteral("name"), [] { return QStringLiteral("Name"); },
                [](const Row& r) { return QVariant(r.name); }, true},
            {QStringLiteral("summary"), [] { return QString(); },
                [](const Row& r) { return QVariant(r.name + QStringLiteral(", more")); }, true, {},
                false},
            {QStringLiteral("actions"), [] { return QStringLiteral("A long actions header"); }, {},
                false},
        },
        &window);
    model->setRecords(rows(0, 3));
    RecordTableView view(&window);
    view.setModel(model);
    // The action delegate sits on the actions column, whose width must still cover its long header
    // text.
    view.addRowAction(QStringLiteral("actions"), QIcon(), QStringLiteral("edit"));
    view.resize(900, 400);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

    EXPECT_TRUE(view.isColumnHidden(2)) << "a narrow-only summary is not a wide column";
    EXPECT_LT(view.columnWidth(0), view.columnWidth(1)) << "the row number fits its contents";
    const int headerText = view.horizontalHeader()->fontMetrics().horizontalAdvance(
        QStringLiteral("A long actions header"));
    EXPECT_GE(view.columnWidth(3), headerText) << "an action column shows its whole header";

    view.setNarrow(true);
    EXPECT_FALSE(view.isColumnHidden(2));
    EXPECT_TRUE(view.isColumnHidden(0));
}

TEST(RecordListTest, LoadMoreAppendsAndKeepsTheSelection)
{
    QWidget window;
    RowModel* model = makeModel(&window);
    model->setRecords(rows(0, 30));
    RecordTableView view(&window);
    view.setModel(model);
    view.resize(400, 300);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QCoreApplication::processEvents();
    // The spies are attached after layout and event processing, so only signals caused by the
    // scrolling below are counted.
    QSignalSpy end(&view, &RecordTableView::endReached);
    QSignalSpy reset(model, &QAbstractItemModel::modelReset);

    view.selectRow(2);
    view.verticalScrollBar()->setValue(view.verticalScrollBar()->maximum());
    ASSERT_EQ(end.size(), 1);
    // Stepping up one and back to the bottom leaves one endReached; the page already asked for is
    // not asked for again here.
    view.verticalScrollBar()->setValue(view.verticalScrollBar()->maximum() - 1);
    view.verticalScrollBar()->setValue(view.verticalScrollBar()->maximum());
    EXPECT_EQ(end.size(), 1); // one page is asked for once

    // appendRecords inserts rows without a model reset; a reset would drop the current index,
    // which must stay at row 2.
    model->appendRecords(rows(30, 60));
    EXPECT_EQ(model->rowCount(), 60);
    EXPECT_EQ(reset.size(), 0);
    EXPECT_EQ(view.currentIndex().row(), 2);
    EXPECT_EQ(model->recordAt(59)->count, 59);
}

// The row numbers' column takes the width of the last number however many pages came in, while a
// column fitted to its contents measures only the rows around those in view.
TEST(RecordListTest, RowNumbersStayWholeAsPagesComeIn)
{
    QWidget window;
    auto* model = new RowModel(
        {
            {QStringLiteral("n_o"), [] { return QStringLiteral("#"); }, {}, false},
            {QStringLiteral("name"), [] { return QStringLiteral("Name"); },
                [](const Row& r) { return QVariant(r.name); }, true},
        },
        &window);
    // Nine rows give the one-digit numbers 1 to 9.
    model->setRecords(rows(0, 9));
    RecordTableView view(&window);
    view.setModel(model);
    view.resize(600, 300);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QCoreApplication::processEvents();
    const int oneDigit = view.columnWidth(0);
    EXPECT_GE(oneDigit, view.sizeHintForIndex(model->index(8, 0)).width());

    // Twelve pages start at 9, 1009 and so on up to 11009. The min clamps the last page to
    // 11009..12000, which is 991 rows.
    for (int page = 9; page < 12'000; page += 1'000)
        model->appendRecords(rows(page, std::min(page + 1'000, 12'000)));
    QCoreApplication::processEvents();
    // N_o has no getter, yet row 11'999 reads 12'000, so the model numbers rows from 1 by itself.
    ASSERT_EQ(model->index(11'999, 0).data().toInt(), 12'000);
    EXPECT_GE(view.columnWidth(0), view.sizeHintForIndex(model->index(11'999, 0)).width())
        << "the last row's number is shown whole";
    // It is wider than the one-digit width because it follows the five-digit last number, not only
    // the rows in view.
    EXPECT_GT(view.columnWidth(0), oneDigit);

    // setRecords replaces the rows, and the width returns exactly to the nine-row value.
    model->setRecords(rows(0, 9));
    QCoreApplication::processEvents();
    EXPECT_EQ(view.columnWidth(0), oneDigit) << "a new short list narrows it again";
}

// The paged body: a page coming in, or the same rows shown again while it loads, keeps the
// selection; the next page is asked for in the way the screen chose.
TEST(RecordListTest, PagedBodyKeepsTheSelectionAndAsksForPagesAsChosen)
{
    using By = PagedListBody::NextPageBy;
    // Field by is the screen's choice and narrow the view mode. Button says whether the load-more
    // button shows, and endAsks whether reaching the bottom emits nextPageWanted. For example,
    // ButtonOrNarrowEnd shows the button in both modes but asks at the end only when narrow.
    struct Case {
        By by;
        bool narrow;
        bool button;
        bool endAsks;
    };
    const Case cases[] = {
        {By::ButtonOrNarrowEnd, false, true, false},
        {By::ButtonOrNarrowEnd, true, true, true},
        {By::Button, false, true, false},
        {By::Button, true, true, false},
        {By::End, false, false, true},
        {By::End, true, false, true},
    };
    for (const Case& c : cases) {
        QWidget window;
        auto* layout = new QVBoxLayout(&window);
        RowModel* model = makeModel(&window);
        auto* view = new RecordTableView;
        view->setModel(model);
        auto* body = new PagedListBody(view, "accent");
        body->setNextPageBy(c.by);
        layout->addWidget(body);
        window.resize(400, 300);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        view->setNarrow(c.narrow);
        QSignalSpy wanted(body, &PagedListBody::nextPageWanted);
        const auto page = rows(0, 30);
        body->show(model, page, false, true);
        // Created after the first show, so only the later shows and appends are counted as resets.
        QSignalSpy reset(model, &QAbstractItemModel::modelReset);
        QCoreApplication::processEvents();
        view->selectRow(2);
        auto* more = body->findChild<QPushButton*>(QStringLiteral("loadMoreButton"));
        EXPECT_EQ(more->isVisible(), c.button) << int(c.by) << c.narrow;
        view->verticalScrollBar()->setValue(view->verticalScrollBar()->maximum());
        EXPECT_EQ(wanted.size(), c.endAsks ? 1 : 0) << int(c.by) << c.narrow;
        // A click asks once more on top of any end-of-list request, giving 2 for ButtonOrNarrowEnd
        // when narrow.
        if (c.button) {
            QTest::mouseClick(more, Qt::LeftButton);
            EXPECT_EQ(wanted.size(), c.endAsks ? 2 : 1) << int(c.by) << c.narrow;
        }

        // The same page is shown again with the third argument true, then the 60-row list with
        // both false. The model grows without a reset, row 2 stays current, and the button ends
        // hidden.
        body->show(model, page, true, true);
        auto next = page;
        const auto more30 = rows(30, 60);
        next.insert(next.end(), more30.begin(), more30.end());
        body->show(model, next, false, false);
        EXPECT_EQ(model->rowCount(), 60);
        EXPECT_EQ(reset.size(), 0) << int(c.by) << c.narrow;
        EXPECT_EQ(view->currentIndex().row(), 2) << int(c.by) << c.narrow;
        EXPECT_FALSE(more->isVisible());
    }
}

// A list body stands as big as what it shows: a dialog holding a list that turns out empty is
// only as tall as the empty text, and grows back to the list's height when rows come.
TEST(RecordListTest, ListBodyIsAsBigAsWhatItShows)
{
    QWidget dialog;
    auto* layout = new QVBoxLayout(&dialog);
    auto* view = new RecordTableView;
    view->setMinimumHeight(300);
    // The view's 300-pixel minimum height is what the dialog must honour once rows are shown
    // again.
    auto* body = new RecordListBody(view, nullptr, RecordListBody::Frame::none);
    layout->addWidget(body);

    // While empty, both size hints stay under 150 though the view inside asks for 300, so the
    // hidden view's minimum does not count.
    body->showEmpty(true);
    EXPECT_TRUE(body->showsEmpty());
    EXPECT_EQ(body->emptyText()->text(), translate("no_record_found"));
    EXPECT_LT(dialog.sizeHint().height(), 150);
    EXPECT_LT(dialog.minimumSizeHint().height(), 150);

    body->showEmpty(false);
    EXPECT_FALSE(body->showsEmpty());
    EXPECT_GE(dialog.minimumSizeHint().height(), 300);
}

TEST(RecordListTest, RowsActivateByClickOrEnterAndActionsByTheirDelegate)
{
    QWidget window;
    RowModel* model = makeModel(&window);
    model->setRecords(rows(0, 3));
    RecordTableView view(&window);
    view.setModel(model);
    view.resize(600, 300);
    // Returns the delegate whose triggered signal carries the row; here it is on the edit column,
    // index 2.
    RowActionDelegate* edit
        = view.addRowAction(QStringLiteral("edit"), QIcon(), QStringLiteral("Edit"));
    ASSERT_NE(edit, nullptr);
    window.show();
    QSignalSpy activated(&view, &RecordTableView::rowActivated);
    QSignalSpy edits(edit, &RowActionDelegate::triggered);

    // Clicking the centre of row 1's Name cell activates row 1.
    QTest::mouseClick(
        view.viewport(), Qt::LeftButton, {}, view.visualRect(model->index(1, 0)).center());
    ASSERT_EQ(activated.size(), 1);
    EXPECT_EQ(activated.back().front().toInt(), 1);

    view.setFocus();
    // Down moves from the clicked row 1 to row 2, and Return activates the current row.
    QTest::keyClick(&view, Qt::Key_Down);
    QTest::keyClick(&view, Qt::Key_Return);
    ASSERT_EQ(activated.size(), 2);
    EXPECT_EQ(activated.back().front().toInt(), 2);

    // Clicking row 0's edit cell fires the delegate with row 0.
    QTest::mouseClick(
        view.viewport(), Qt::LeftButton, {}, view.visualRect(model->index(0, 2)).center());
    ASSERT_EQ(edits.size(), 1);
    EXPECT_EQ(edits.back().front().toInt(), 0);
    EXPECT_EQ(activated.size(), 2); // the action's click is not the row's
}

TEST(RecordSearchPageTest, OpensOverTheListFollowsItsSizeAndGoesAwayWhenClosed)
{
    QWidget list;
    list.resize(600, 400);
    list.show();
    RowModel* model = makeModel(&list);
    QStringList asked;
    // The query handler is a coroutine; here it only records each query so the test can read the
    // last one.
    const QPointer<RecordSearchPage> page
        = RecordSearchPage::openOver(&list, model, [&asked](QString query) -> QCoro::Task<void> {
              asked << query;
              co_return;
          });
    ASSERT_TRUE(page);
    EXPECT_TRUE(page->isVisible());
    EXPECT_EQ(page->geometry(), list.rect());
    EXPECT_EQ(page->results()->model(), model) << "the list's own rows";

    // By the time keyClicks returns, the handler has seen the whole text ab.
    QTest::keyClicks(page->queryField(), QStringLiteral("ab"));
    EXPECT_EQ(asked.last(), QStringLiteral("ab"));

    // The page follows the list's resizes and keeps covering it from its origin.
    list.resize(320, 500);
    EXPECT_EQ(page->geometry(), QRect(0, 0, 320, 500));

    QTest::mouseClick(page->findChild<QToolButton*>(QStringLiteral("searchBack")), Qt::LeftButton);
    // Deleted later, as by the application's event loop.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(page.isNull());
    EXPECT_EQ(model->parent(), &list) << "the model stays with the list";
}

TEST(ScreenTest, RetranslatesAfterConstructionAndOnLanguageChange)
{
    // Construction retranslates once; sendEvent delivers LanguageChange synchronously, which makes
    // the second call.
    TitledScreen screen;
    EXPECT_EQ(screen.appBar()->title(), QStringLiteral("title 1"));
    QEvent change(QEvent::LanguageChange);
    QCoreApplication::sendEvent(&screen, &change);
    EXPECT_EQ(screen.retranslations, 2);
    EXPECT_EQ(screen.appBar()->title(), QStringLiteral("title 2"));
    EXPECT_EQ(screen.property("page").toBool(), true);
}

TEST(ScreenTest, FloatingButtonStaysAtTheBottomRight)
{
    TitledScreen screen;
    QToolButton* add = screen.addFloatingButton(QStringLiteral("addThing"));
    screen.resize(800, 600);
    screen.show();
    EXPECT_EQ(screen.findChild<QToolButton*>(QStringLiteral("addThing")), add);
    // The button's bottom-right sits 16 pixels in from both edges. At 800x600 that is (783, 583),
    // because a QRect's bottomRight is one less than its far edge.
    EXPECT_EQ(add->geometry().bottomRight(), QPoint(800 - 16 - 1, 600 - 16 - 1));
    // The button follows resizes, e.g. to (483, 383) at 500x400.
    screen.resize(500, 400);
    EXPECT_EQ(add->geometry().bottomRight(), QPoint(500 - 16 - 1, 400 - 16 - 1));
}

TEST(AwaitedDialogTest, EnterConfirmsAndEscapeCancels)
{
    QWidget parent;
    parent.show();
    // Each round opens a fresh dialog; Return must answer true and Escape false.
    for (const auto& [key, expected] :
        {std::pair {Qt::Key_Return, true}, std::pair {Qt::Key_Escape, false}}) {
        SCOPED_TRACE(expected);
        QCoro::Task<bool> asking = askConfirm(&parent, new QLabel(QStringLiteral("Delete?")));
        // The previous round's dialog may still wait for its deferred deletion.
        ConfirmDialog* dialog = nullptr;
        for (auto* open : parent.findChildren<ConfirmDialog*>(QStringLiteral("confirmDialog")))
            if (open->isVisible())
                dialog = open;
        ASSERT_NE(dialog, nullptr);
        QTest::keyClick(dialog, key);
        // test::await runs the task to its answer after the key press.
        EXPECT_EQ(test::await(std::move(asking)), expected);
        EXPECT_FALSE(dialog->isVisible());
    }
}

TEST(AwaitedDialogTest, ConfirmHandlerKeepsTheDialogOpenUntilItSucceeds)
{
    QWidget parent;
    parent.show();
    ConfirmDialog dialog(new QLabel(QStringLiteral("Password")), QStringLiteral("Check in"),
        QStringLiteral("Confirm"), &parent);
    // The handler answers false on the first call and true on the second; at() would throw on a
    // third call.
    std::vector<bool> answers {false, true};
    size_t calls = 0;
    // Each call starts a later() coroutine, so the answer arrives 5 ms after the click.
    dialog.setConfirmHandler([&] { return later(answers.at(calls++)); });
    QCoro::Task<bool> asking = dialog.ask();

    auto* confirm = dialog.findChild<QPushButton*>(QStringLiteral("confirmAccept"));
    QTest::mouseClick(confirm, Qt::LeftButton);
    // Right after the click the timer has not fired, so the button is disabled. It comes back
    // enabled once the false answer arrives, and the dialog stays open.
    EXPECT_FALSE(confirm->isEnabled()); // the handler runs
    ASSERT_TRUE(test::waitUntil([&] { return confirm->isEnabled(); }));
    EXPECT_TRUE(dialog.isVisible());

    // The second click gets true, which completes ask() with true and hides the dialog after two
    // calls.
    QTest::mouseClick(confirm, Qt::LeftButton);
    EXPECT_TRUE(test::await(std::move(asking)));
    EXPECT_EQ(calls, 2u);
    EXPECT_FALSE(dialog.isVisible());
}

TEST(ThemeTest, TextOnColouredButtonsIsReadable)
{
    // Each of these backgrounds must reach at least 4.5:1 contrast against the text colour that
    // readableOn picks for it.
    for (const QColor& background :
        {AppColorScheme::lightScheme().primary, AppColorScheme::darkScheme().primary,
            AppColors::red, AppColors::orangeAccent, AppColors::blue}) {
        SCOPED_TRACE(background.name().toStdString());
        EXPECT_GE(contrastRatio(readableOn(background), background), 4.5);
    }
    // The hardest background: mid-grey between the two text colours.
    for (int grey = 0; grey < 256; ++grey)
        ASSERT_GE(
            contrastRatio(readableOn(QColor(grey, grey, grey)), QColor(grey, grey, grey)), 4.5)
            << grey;
    // White on light orange does not read.
    EXPECT_LT(contrastRatio(Qt::white, AppColors::orangeAccent), 4.5);
    // Black on white is the top of the WCAG contrast scale, 21:1, a fixed point for contrastRatio.
    EXPECT_NEAR(contrastRatio(Qt::black, Qt::white), 21.0, 0.01);
}

TEST(ThemeTest, DangerButtonsAreRedInBothThemes)
{
    const AppThemeData theme(QStringLiteral("Roboto"));
    // The shared application style sheet is saved and restored, since qApp outlives this test.
    const QString before = qApp->styleSheet();
    for (const bool dark : {false, true}) {
        qApp->setStyleSheet(theme.styleSheet(AppColorScheme::of(dark)));
        QPushButton button(QStringLiteral("Delete"));
        button.setProperty("variant", QStringLiteral("danger"));
        button.resize(120, 40);
        const QImage picture = button.grab().toImage();
        // Samples 8 px in from the left at mid-height; the fill there must be strongly red, with
        // red above 150 and green below 90.
        const QColor middle = picture.pixelColor(8, picture.height() / 2);
        EXPECT_GT(middle.red(), 150) << "dark " << dark;
        EXPECT_LT(middle.green(), 90) << "dark " << dark;
    }
    qApp->setStyleSheet(before);
}
