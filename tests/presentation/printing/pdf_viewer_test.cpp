/*
 * Tests the PDF invoice viewer inside a shown host widget. Each test builds the app graph and
 * installs a recording document service over a temporary folder, so saved and shared files land
 * there and every opened path is appended to opened. It then opens a viewer whose build function
 * is replaced by one that logs each format and language it is asked for. Tests drive the viewer's
 * combo boxes, check box and tool buttons with QTest, then wait on the event loop until the
 * recorded calls, the opened list or the widget tree show the expected result. Preferences are
 * written before a viewer opens so it reads them at start.
 */
#include <gtest/gtest.h>

#include <QAbstractScrollArea>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPdfDocument>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QWindow>

#include "core/async/detach.h"
#include "core/widgets/app_bar.h"
#include "core/widgets/screen_dialog.h"
#include "data/preferences/shared_preference_helper.h"
#include "domain/entities/order.h"
#include "platform/document_services.h"
#include "presentation/app_graph.h"
#include "presentation/context/current_context.h"
#include "presentation/order/printables_fixture.h"
#include "presentation/printing/pdf_viewer.h"
#include "presentation/store/store/store_store.h"
#include "support/await.h"
#include "support/recorded_documents.h"

namespace {

// One request the viewer made of its build function; requests are kept in arrival order in calls,
// so calls.back() is always the latest build.
struct BuildCall {
    PdfPageFormat format;
    QString lang;
};

class PdfViewerTest : public ::testing::Test {
protected:
    // The host is shown at 1000 x 700 so the viewer's dialog has a visible window to cover and
    // follow.
    void SetUp() override
    {
        graph.build({});
        DocumentServices::install(
            std::make_unique<test::RecordedDocuments>(documents.path(), opened));
        host.resize(1000, 700);
        host.show();
    }
    void TearDown() override
    {
        // Undoes the install from SetUp and clears any InvoiceSettings a test set, so the next
        // test starts from the defaults.
        DocumentServices::install(nullptr);
        InvoiceSettings::setCurrent({});
    }

    PreferenceStore& preferences() { return locator.get<SharedPreferenceHelper>().preferences(); }

    // A viewer over a build function that records its calls and answers a one-page PDF.
    PdfViewer* open(const QString& fileName = QStringLiteral("invoice-123"))
    {
        PdfViewer::Build build = [this](PdfPageFormat format, QString lang) {
            return record(std::move(format), std::move(lang));
        };
        // detach lets the dialog's task run on while the test continues. The viewer is then found
        // by its object name, and the wait ends only once it shows a document, so open returns
        // after the first build has finished. If the wait times out, the result may be null or
        // still empty, which is why every caller asserts on it.
        detach(ScreenDialog::run(new PdfViewer(std::move(build), fileName), &host));
        PdfViewer* viewer = nullptr;
        test::waitUntil([&] {
            viewer = host.findChild<PdfViewer*>(QStringLiteral("pdfViewer"));
            return viewer && viewer->showsDocument();
        });
        return viewer;
    }

    // The call is recorded before the failure check, so failing builds are still counted. A throw
    // inside the coroutine reaches the viewer through the awaited task, which is how the
    // error-label test gets its text.
    QCoro::Task<QByteArray> record(PdfPageFormat format, QString lang)
    {
        calls.push_back({format, lang});
        if (failure)
            throw std::runtime_error(failure->toStdString());
        Order order = Order::fromJson(test::paidOrderJson());
        const Currency dollar = test::dollar();
        QByteArray bytes = buildInvoicePdf(format, order, &dollar, nullptr, lang);
        co_return bytes;
    }

    // EXPECT rather than ASSERT, because ASSERT cannot be used in a function that returns a value;
    // a missing widget is reported with its name, and null is still returned.
    template <class T> T* find(PdfViewer* viewer, const char* name)
    {
        T* widget = viewer->findChild<T*>(QString::fromLatin1(name));
        EXPECT_TRUE(widget) << name;
        return widget;
    }

    AppGraph graph;
    QTemporaryDir documents;
    QStringList opened;
    QWidget host;
    std::vector<BuildCall> calls;
    // When set, every build throws with this text instead of answering a PDF.
    std::optional<QString> failure;
};

// The saved code "km" is shown as "Khmer" in the combo, and the very first build already uses both
// saved values.
TEST_F(PdfViewerTest, OpensWithTheSavedFormatAndLanguage)
{
    preferences().setString(QStringLiteral("pdf_page_format"), QStringLiteral("A4"));
    preferences().setString(QStringLiteral("pdf_page_lang"), QStringLiteral("km"));
    PdfViewer* viewer = open();
    ASSERT_TRUE(viewer);
    EXPECT_EQ(find<QComboBox>(viewer, "pdfPageFormat")->currentText(), QStringLiteral("A4"));
    EXPECT_EQ(find<QComboBox>(viewer, "pdfLanguage")->currentText(), QStringLiteral("Khmer"));
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(calls.back().format.name, QStringLiteral("A4"));
    EXPECT_EQ(calls.back().lang, QStringLiteral("km"));
    EXPECT_EQ(viewer->document()->pageCount(), 1);
}

// "Folio" is not a known format, so it falls back to Letter; no language is saved, so it falls
// back to "en".
TEST_F(PdfViewerTest, WithoutSavedChoicesOrWithAnUnknownFormatItIsLetterInEnglish)
{
    preferences().setString(QStringLiteral("pdf_page_format"), QStringLiteral("Folio"));
    PdfViewer* viewer = open();
    ASSERT_TRUE(viewer);
    EXPECT_EQ(calls.back().format.name, QStringLiteral("Letter"));
    EXPECT_EQ(calls.back().lang, QStringLiteral("en"));
}

// The current store's id 44 matches specialInvoiceStoreId, so the matrix format wins even over the
// saved A4.
TEST_F(PdfViewerTest, TheSpecialStoreOpensInTheMatrixFormat)
{
    InvoiceSettings settings;
    settings.specialInvoiceStoreId = 44;
    InvoiceSettings::setCurrent(settings);
    auto store = std::make_shared<StoreModel>();
    store->id = 44;
    locator.get<CurrentContext>().setStore(store);
    preferences().setString(QStringLiteral("pdf_page_format"), QStringLiteral("A4"));
    PdfViewer* viewer = open();
    ASSERT_TRUE(viewer);
    EXPECT_EQ(calls.back().format, PdfPageFormat::matrix());
}

TEST_F(PdfViewerTest, ALanguageChangeIsSavedAtOnceAndRebuilds)
{
    PdfViewer* viewer = open();
    ASSERT_TRUE(viewer);
    auto* languages = find<QComboBox>(viewer, "pdfLanguage");
    languages->setFocus();
    // One step down from English lands on Khmer. The preference is checked straight after, without
    // waiting, so it must be saved as the selection changes; only the rebuild is awaited.
    QTest::keyClick(languages, Qt::Key_Down);
    EXPECT_EQ(languages->currentText(), QStringLiteral("Khmer"));
    EXPECT_EQ(locator.get<SharedPreferenceHelper>().pdfPageLang(), QStringLiteral("km"));
    ASSERT_TRUE(test::waitUntil([&] { return calls.back().lang == QStringLiteral("km"); }));
    // Read again as the next viewer will.
    PreferenceStore reread(graph.preferencesFile());
    EXPECT_EQ(reread.getString(QStringLiteral("pdf_page_lang")), QStringLiteral("km"));
}

TEST_F(PdfViewerTest, FormatAndOrientationRebuildAndRollsCannotTurn)
{
    PdfViewer* viewer = open();
    ASSERT_TRUE(viewer);
    auto* landscape = find<QCheckBox>(viewer, "pdfLandscape");
    // Letter is 612 x 792 points; landscape swaps the sides, which the wait and the next check
    // confirm.
    QTest::mouseClick(landscape, Qt::LeftButton);
    ASSERT_TRUE(test::waitUntil([&] { return calls.back().format.width == 792; }));
    EXPECT_EQ(calls.back().format.height, 612);

    auto* formats = find<QComboBox>(viewer, "pdfPageFormat");
    formats->setCurrentText(QStringLiteral("58mm"));
    ASSERT_TRUE(
        test::waitUntil([&] { return calls.back().format.name == QStringLiteral("58mm"); }));
    // A 58mm roll has endless height, so it has no orientation to turn, and the landscape check
    // box is disabled.
    EXPECT_TRUE(calls.back().format.height == pdfUnits::endless);
    EXPECT_FALSE(landscape->isEnabled());
    ASSERT_TRUE(test::waitUntil([&] { return viewer->showsDocument(); }));
    EXPECT_EQ(viewer->document()->pageCount(), 1);
}

TEST_F(PdfViewerTest, SaveWritesTheSanitisedFileReplacingAnOlderOneAndOpensIt)
{
    // The slash in "invoice-ORD/7" is expected to become an underscore in the file name.
    const QString path = documents.filePath(QStringLiteral("invoice-ORD_7.pdf"));
    {
        QFile older(path);
        ASSERT_TRUE(older.open(QIODevice::WriteOnly));
        // An older, longer file already sits at the target path; after saving, its contents start
        // with "%PDF", so it was replaced.
        older.write("an older invoice, much longer than nothing at all");
    }
    PdfViewer* viewer = open(QStringLiteral("invoice-ORD/7"));
    ASSERT_TRUE(viewer);
    QTest::mouseClick(find<QToolButton>(viewer, "pdfSave"), Qt::LeftButton);
    ASSERT_TRUE(test::waitUntil([&] { return opened.contains(path); }));
    QFile saved(path);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    EXPECT_TRUE(saved.readAll().startsWith("%PDF"));
    // No "invoice-ORD" entry is made, so the slash was not taken as a folder separator.
    EXPECT_FALSE(QFile::exists(documents.filePath(QStringLiteral("invoice-ORD"))));
}

TEST_F(PdfViewerTest, AFailingBuildShowsItsErrorInPlaceOfThePages)
{
    failure = QStringLiteral("font not installed: NotoSansKhmer-Regular");
    PdfViewer::Build build = [this](PdfPageFormat format, QString lang) {
        return record(std::move(format), std::move(lang));
    };
    // The viewer is built here rather than through open, because open waits for a document that a
    // failing build never shows.
    detach(ScreenDialog::run(new PdfViewer(std::move(build), QStringLiteral("x")), &host));
    QLabel* error = nullptr;
    ASSERT_TRUE(test::waitUntil([&] {
        error = host.findChild<QLabel*>(QStringLiteral("pdfError"));
        return error && error->isVisible();
    }));
    EXPECT_EQ(error->text(), *failure);
    auto* viewer = host.findChild<PdfViewer*>(QStringLiteral("pdfViewer"));
    EXPECT_FALSE(viewer->showsDocument());
    // Saving needs a document: nothing is written or opened.
    QTest::mouseClick(find<QToolButton>(viewer, "pdfSave"), Qt::LeftButton);
    // Lets any save the click started run before checking that nothing was written or opened.
    test::processPending();
    EXPECT_TRUE(opened.isEmpty());
    EXPECT_TRUE(QDir(documents.path()).isEmpty());
}

TEST_F(PdfViewerTest, OpenInvoiceShowsTheOrderAndClosesWithBack)
{
    Order order = Order::fromJson(test::paidOrderJson());
    // openInvoice builds from the order itself, so the saved name comes from the order number,
    // giving invoice-ORD-0042.pdf.
    detach(openInvoice(&host, order));
    PdfViewer* viewer = nullptr;
    ASSERT_TRUE(test::waitUntil([&] {
        viewer = host.findChild<PdfViewer*>(QStringLiteral("pdfViewer"));
        return viewer && viewer->showsDocument();
    }));
    EXPECT_GE(viewer->document()->pageCount(), 1);
    QTest::mouseClick(find<QToolButton>(viewer, "pdfSave"), Qt::LeftButton);
    const QString path = documents.filePath(QStringLiteral("invoice-ORD-0042.pdf"));
    ASSERT_TRUE(test::waitUntil([&] { return opened.contains(path); }));
    auto* dialog = host.findChild<QDialog*>(QStringLiteral("pdfViewerDialog"));
    ASSERT_TRUE(dialog);
    QTest::mouseClick(viewer->appBar()->backButton(), Qt::LeftButton);
    EXPECT_TRUE(test::waitUntil(
        [&] { return !host.findChild<QDialog*>(QStringLiteral("pdfViewerDialog")); }));
}

// Counts the times a widget is shown or hidden.
class VisibilityChanges : public QObject {
public:
    // The filter returns false, so Show and Hide still reach the watched widget; only the count
    // changes.
    explicit VisibilityChanges(QWidget* watched) { watched->installEventFilter(this); }
    int count = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Show || event->type() == QEvent::Hide)
            ++count;
        return false;
    }
};

// The page is fitted to the width: at some window height its fitted height meets the height
// of the view. Around it, at every size, the layout comes to rest: the scroll bar is not shown
// and hidden again and again (which kept the window busy and unanswering).
TEST_F(PdfViewerTest, TheLayoutComesToRestAtEverySize)
{
    PdfViewer* viewer = open();
    ASSERT_TRUE(viewer);
    auto* pages = find<QAbstractScrollArea>(viewer, "pdfPages");
    QWindow* window = viewer->window()->windowHandle();
    ASSERT_TRUE(pages && window);
    VisibilityChanges changes(pages->verticalScrollBar());
    // The fitted page of a Letter invoice in the 700 px column is about 900 px high; the sizes
    // run across it, a pixel at a time.
    for (int height = 840; height <= 1060; ++height) {
        window->setGeometry(QRect(0, 0, 1600, height));
        // Two passes let the resize and its first relayout settle. The count is then reset, and
        // four more passes must bring no show or hide at all.
        test::processPending();
        test::processPending();
        changes.count = 0;
        for (int round = 0; round < 4; ++round)
            test::processPending();
        ASSERT_EQ(changes.count, 0) << "the layout did not rest at 1600 x " << height;
    }
    // Saving still answers.
    QTest::mouseClick(find<QToolButton>(viewer, "pdfSave"), Qt::LeftButton);
    EXPECT_TRUE(test::waitUntil([&] { return !opened.isEmpty(); }));
}

// The viewer covers the main window in a window of its own; it keeps covering it when the main
// window is resized or moved.
TEST_F(PdfViewerTest, FollowsTheMainWindowsSizeAndPlace)
{
    PdfViewer* viewer = open();
    ASSERT_TRUE(viewer);
    QWidget* dialog = viewer->window();
    ASSERT_NE(dialog, &host);
    EXPECT_EQ(dialog->geometry(), host.geometry());
    // The host is first shrunk below its 1000 x 700 start and then grown above it, moving it each
    // time; the dialog must match its geometry after both.
    for (const QRect& wanted : {QRect(40, 30, 900, 560), QRect(60, 50, 1500, 950)}) {
        host.windowHandle()->setGeometry(wanted);
        ASSERT_TRUE(test::waitUntil([&] { return host.size() == wanted.size(); }));
        EXPECT_TRUE(test::waitUntil([&] { return dialog->geometry() == host.geometry(); }))
            << "the viewer stayed at " << dialog->width() << " x " << dialog->height();
    }
}

} // namespace

// A shared document leaves from a folder made for this run and open to this account alone,
// never from a fixed name in the shared temporary folder, which another account could have
// made first to read or replace what is shared.
TEST_F(PdfViewerTest, ShareLeavesFromAPrivateFolderOfTheRun)
{
    // A fixed name in the system temporary folder; the shared file's folder must not be this one.
    const QString fixed = QDir::tempPath() + QStringLiteral("/sarvelinto_pos-share");
    PdfViewer* viewer = open();
    ASSERT_TRUE(viewer);
    QTest::mouseClick(find<QToolButton>(viewer, "pdfShare"), Qt::LeftButton);
    ASSERT_TRUE(test::waitUntil(
        [&] { return !opened.isEmpty() && opened.back().startsWith(QStringLiteral("shared:")); }));
    // Share requests reach opened as "shared:" followed by the file path; the prefix is cut off to
    // get the path.
    const QFileInfo shared(opened.back().mid(QStringLiteral("shared:").size()));
    EXPECT_EQ(shared.fileName(), QStringLiteral("document.pdf"));
    const QFileInfo folder(shared.absolutePath());
    EXPECT_NE(folder.absoluteFilePath(), QFileInfo(fixed).absoluteFilePath());
    // The current-user bits are masked out, leaving the owner, group and other bits; the folder
    // must give read, write and execute to its owner and nothing to anyone else.
    EXPECT_EQ(folder.permissions() & ~(QFile::ReadUser | QFile::WriteUser | QFile::ExeUser),
        QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner)
        << "folder permissions " << std::hex << folder.permissions();
    QFile file(shared.filePath());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(file.readAll().startsWith("%PDF"));
}
