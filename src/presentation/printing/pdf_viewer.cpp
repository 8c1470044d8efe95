/*
 * Shows a generated PDF in a screen with a stacked preview (busy, pages or error), choosers for
 * document language, page format and landscape, and print, share and save buttons. The caller
 * supplies a Build function that turns a format and a language into PDF bytes. Refresh, save,
 * share and print each call it again with the choices current at that moment. Page display and
 * printing come from an optional "pdf" module that is looked up once; without it the preview ends
 * on an error and the print button is hidden. Refreshes carry a generation number, so only the
 * newest build reaches the screen.
 */
#include "presentation/printing/pdf_viewer.h"

#include <stdexcept>

#include <QCheckBox>
#include <QComboBox>
#include <QDebug>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/async/detach.h"
#include "core/di/service_locator.h"
#include "core/i18n/app_localizations.h"
#include "core/modules/optional_module.h"
#include "core/widgets/app_bar.h"
#include "core/widgets/busy_indicator.h"
#include "core/widgets/screen_dialog.h"
#include "core/widgets/svg_icons.h"
#include "domain/entities/order.h"
#include "domain/repositories/device_settings.h"
#include "platform/document_services.h"
#include "presentation/context/current_context.h"
#include "utils/shared_files.h"
#include "utils/widgets/common_widget.h"

namespace {

// Width cap, in pixels, for the page view in the preview.
constexpr int previewWidth = 700;

struct DocumentLanguage {
    const char* label; // fixed English names, as the chooser shows them
    const char* code;
};
// The order matters: index 0, English, is the fallback for any unknown code.
constexpr DocumentLanguage languages[] = {{"English", "en"}, {"Khmer", "km"}, {"Chinese", "zh"}};

// Gives the chooser index for a code; an unknown or empty code gives 0.
int languageIndex(const QString& code)
{
    for (int i = 0; i < int(std::size(languages)); ++i)
        if (code == QLatin1String(languages[i].code))
            return i;
    return 0;
}

QToolButton* viewerActionButton(const char* name, const char* icon, QWidget* parent)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setIcon(AppIcons::icon(QString::fromLatin1(icon)));
    button->setIconSize({22, 22});
    button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

PdfModule* loadPdfModule()
{
    // The lookup runs only on the first call. A missing module stays nullptr for every later
    // viewer as well, without a second lookup.
    static PdfModule* const module = [] {
        auto* entry = optional_module::function<PdfModuleEntry>("pdf", "pos_pdf_module");
        return entry ? entry() : nullptr;
    }();
    return module;
}

} // namespace

PdfViewer::PdfViewer(Build build, QString fileName, QWidget* parent)
    : Screen(parent), m_build(std::move(build)), m_fileName(std::move(fileName)),
      m_format(PdfPageFormat::letter()), m_langChooser(new QComboBox(this)),
      m_stack(new QStackedWidget(this)), m_busy(new BusyIndicator(this)), m_error(new QLabel(this)),
      m_print(viewerActionButton("pdfPrint", "printer", this)),
      m_share(viewerActionButton("pdfShare", "share", this)), m_formatChooser(new QComboBox(this)),
      m_landscape(new QCheckBox(this)), m_save(viewerActionButton("pdfSave", "save", this)),
      m_module(loadPdfModule()), m_pages(nullptr)
{
    setObjectName(QStringLiteral("pdfViewer"));
    showBackButton();
    m_langChooser->setObjectName(QStringLiteral("pdfLanguage"));
    for (const DocumentLanguage& language : languages)
        m_langChooser->addItem(
            QString::fromLatin1(language.label), QString::fromLatin1(language.code));
    appBar()->addAction(m_langChooser);

    m_stack->setObjectName(QStringLiteral("pdfPreview"));
    auto* busyPage = new QWidget(m_stack);
    auto* busyLayout = new QVBoxLayout(busyPage);
    m_busy->setFixedSize(40, 40);
    busyLayout->addWidget(m_busy, 0, Qt::AlignCenter);
    auto* pagesPage = new QWidget(m_stack);
    auto* pagesLayout = new QHBoxLayout(pagesPage);
    pagesLayout->setContentsMargins(0, 0, 0, 0);
    // Without the module, the pages page stays empty and m_pages stays null; refresh checks for
    // this before showing anything.
    if (m_module) {
        m_pages = m_module->makePages(pagesPage);
        QWidget* view = m_pages->view();
        view->setObjectName(QStringLiteral("pdfPages"));
        view->setMaximumWidth(previewWidth);
        // The pages take up to their maximum width; the rest is shared out on both sides.
        pagesLayout->addStretch(1);
        pagesLayout->addWidget(view, 10);
        pagesLayout->addStretch(1);
    }
    m_error->setObjectName(QStringLiteral("pdfError"));
    m_error->setTextFormat(Qt::PlainText);
    m_error->setWordWrap(true);
    m_error->setAlignment(Qt::AlignCenter);
    m_error->setProperty("variant", QStringLiteral("danger"));
    m_error->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // The order of these three calls fixes the stack indices: 0 is busy, 1 is pages and 2 is the
    // error. showsDocument, refresh and showError rely on these numbers.
    m_stack->addWidget(busyPage);
    m_stack->addWidget(pagesPage);
    m_stack->addWidget(m_error);
    body()->addWidget(m_stack, 1);
    buildActionBar();

    // init sets the choosers before their signals are connected, so restoring the saved choices
    // starts no refresh and saves nothing. The single initial refresh comes last.
    init();
    connect(m_langChooser, &QComboBox::currentIndexChanged, this, &PdfViewer::changeLang);
    connect(m_formatChooser, &QComboBox::currentIndexChanged, this, &PdfViewer::changeFormat);
    connect(m_landscape, &QCheckBox::toggled, this, &PdfViewer::changeFormat);
    connect(m_print, &QToolButton::clicked, this, [this] { detach(print()); });
    connect(m_share, &QToolButton::clicked, this, [this] { detach(share()); });
    connect(m_save, &QToolButton::clicked, this, [this] { detach(save()); });
    retranslate();
    detach(refresh());
}

PdfViewer::~PdfViewer() = default;

QPdfDocument* PdfViewer::document() const
{
    return m_pages ? m_pages->document() : nullptr;
}

void PdfViewer::buildActionBar()
{
    auto* bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("pdfActions"));
    auto* layout = new QHBoxLayout(bar);
    layout->setContentsMargins(12, 6, 12, 6);
    layout->addStretch(1);
    // Printing needs a printer the system knows; sharing what the desktop layer offers.
    m_print->setVisible(m_module && m_module->canPrint());
    m_share->setVisible(DocumentServices::current().canShare());
    layout->addWidget(m_print);
    layout->addWidget(m_share);
    m_formatChooser->setObjectName(QStringLiteral("pdfPageFormat"));
    for (const PdfPageFormat& format : PdfPageFormat::all())
        m_formatChooser->addItem(format.name);
    layout->addWidget(m_formatChooser);
    m_landscape->setObjectName(QStringLiteral("pdfLandscape"));
    layout->addWidget(m_landscape);
    layout->addWidget(m_save);
    layout->addStretch(1);
    body()->addWidget(bar);
}

void PdfViewer::init()
{
    const DeviceSettings& settings = locator.get<DeviceSettings>();
    const auto& store = locator.get<CurrentContext>().store();
    // A special store always gets the matrix format, whatever was saved. Otherwise a missing or
    // unknown saved name falls back to letter.
    if (InvoiceSettings::current().isSpecial(store.get()))
        m_format = PdfPageFormat::matrix();
    else
        m_format = PdfPageFormat::byName(settings.pdfPageFormat().value_or(QString()))
                       .value_or(PdfPageFormat::letter());
    // The saved code is passed through the table, so an unknown code such as "fr" becomes "en".
    m_lang = QString::fromLatin1(
        languages[languageIndex(settings.pdfPageLanguage().value_or(QStringLiteral("en")))].code);
    m_langChooser->setCurrentIndex(languageIndex(m_lang));
    // Selects the entry by its name, which matches the names that buildActionBar added from all().
    m_formatChooser->setCurrentText(m_format.name);
    m_landscape->setEnabled(!m_format.isRoll());
}

void PdfViewer::retranslate()
{
    appBar()->setTitle(translate("pdf_viewer"));
    m_print->setText(translate("print"));
    m_share->setText(translate("share"));
    m_save->setText(translate("save"));
    m_landscape->setText(translate("landscape"));
    m_formatChooser->setToolTip(translate("page_format"));
    m_langChooser->setToolTip(translate("language"));
}

PdfPageFormat PdfViewer::formatInUse() const
{
    // For a roll, landscape() returns the format unchanged, so a box left checked from a wider
    // format has no effect.
    return m_landscape->isChecked() ? m_format.landscape() : m_format;
}

bool PdfViewer::showsDocument() const
{
    return m_stack->currentIndex() == 1;
}

void PdfViewer::changeLang(int index)
{
    // Index -1 (an empty chooser) or empty item data gives "en". The choice is saved to the device
    // settings before the rebuild.
    const QString code = index >= 0 ? m_langChooser->itemData(index).toString() : QString();
    m_lang = code.isEmpty() ? QStringLiteral("en") : code;
    locator.get<DeviceSettings>().savePdfPageLanguage(m_lang);
    detach(refresh());
}

void PdfViewer::changeFormat()
{
    // A name that is not in the list keeps the previous format, but the landscape state and the
    // preview are still updated.
    if (const auto format = PdfPageFormat::byName(m_formatChooser->currentText()))
        m_format = *format;
    // An endless roll has no orientation.
    m_landscape->setEnabled(!m_format.isRoll());
    detach(refresh());
}

QCoro::Task<void> PdfViewer::refresh()
{
    // The viewer may be destroyed while the build is awaited; the QPointer turns null in that
    // case.
    QPointer<PdfViewer> self(this);
    // For example, a language change starts build 5 and a format change starts build 6 before 5
    // finishes. When 5 returns, it sees 6, leaves the busy indicator running and drops its bytes.
    const int generation = ++m_generation;
    m_stack->setCurrentIndex(0);
    m_busy->setRunning(true);
    // The format and language are copied before the await, so changes made during the build do not
    // alter it.
    const PdfPageFormat format = formatInUse();
    const QString lang = m_lang;
    QByteArray bytes;
    QString failure;
    try {
        QCoro::Task<QByteArray> work = m_build(format, lang);
        bytes = co_await std::move(work);
    } catch (const std::exception& error) {
        failure = QString::fromUtf8(error.what());
    }
    // A later change started a newer build: its result is the one to show.
    if (!self || generation != m_generation)
        co_return;
    m_busy->setRunning(false);
    // A thrown message is shown as it is. An empty result with no exception gets the generic "not
    // readable" text.
    if (!failure.isEmpty() || bytes.isEmpty()) {
        showError(failure.isEmpty() ? translate("pdf_not_readable") : failure);
        co_return;
    }
    if (!m_pages) {
        showError(translate("feature_not_installed"));
        co_return;
    }
    if (!m_pages->show(bytes)) {
        showError(translate("pdf_not_readable"));
        co_return;
    }
    m_stack->setCurrentIndex(1);
    emit previewChanged();
}

void PdfViewer::showError(const QString& message)
{
    m_error->setText(message);
    m_stack->setCurrentIndex(2);
    emit previewChanged();
}

// Builds again rather than reusing the preview's bytes, so the file matches the current choices.
// It returns the written path, or an empty string when the build throws or the write gives no
// path. If no application opens the file, this is only logged, and the path is still returned.
QCoro::Task<QString> PdfViewer::saveAsFile()
{
    QPointer<PdfViewer> self(this);
    const PdfPageFormat format = formatInUse();
    const QString lang = m_lang;
    // safeFileName keeps the name a bare file name inside the documents folder before ".pdf" is
    // added.
    const QString fileName = safeFileName(m_fileName) + QStringLiteral(".pdf");
    QByteArray bytes;
    try {
        QCoro::Task<QByteArray> work = m_build(format, lang);
        bytes = co_await std::move(work);
    } catch (const std::exception& error) {
        qWarning().noquote() << "document not saved:" << error.what();
        co_return QString();
    }
    DocumentServices& services = DocumentServices::current();
    const QString path = sharedFiles::writeFile(services.documentsFolder(), fileName, bytes);
    if (path.isEmpty())
        co_return QString();
    if (!services.open(path))
        qWarning().noquote() << "no application opened" << path;
    co_return path;
}

QCoro::Task<void> PdfViewer::save()
{
    const QString path = co_await saveAsFile();
    Q_UNUSED(path)
}

QCoro::Task<void> PdfViewer::share()
{
    QPointer<PdfViewer> self(this);
    const PdfPageFormat format = formatInUse();
    const QString lang = m_lang;
    QByteArray bytes;
    try {
        QCoro::Task<QByteArray> work = m_build(format, lang);
        bytes = co_await std::move(work);
    } catch (const std::exception& error) {
        qWarning().noquote() << "document not shared:" << error.what();
        co_return;
    }
    // The file is written to the private folder under a fixed name, and only its path is handed to
    // the share service.
    const QString path = sharedFiles::writeFile(
        sharedFiles::privateFolder(), QStringLiteral("document.pdf"), bytes);
    if (path.isEmpty())
        co_return;
    DocumentServices::current().share(path);
}

QCoro::Task<void> PdfViewer::print()
{
    QPointer<PdfViewer> self(this);
    if (!m_module)
        co_return;
    // The printer is chosen first. A null job, as when no printer is chosen, ends the task without
    // a message.
    QCoro::Task<std::unique_ptr<PdfPrintJob>> choosing = m_module->choosePrinter(window());
    std::unique_ptr<PdfPrintJob> job = co_await std::move(choosing);
    if (!self || !job)
        co_return;
    // The document is built for the paper the job reports, not for the viewer's format or
    // landscape choice.
    const PdfPageFormat paper = job->paper();
    const QString lang = m_lang;
    QByteArray bytes;
    try {
        QCoro::Task<QByteArray> work = m_build(paper, lang);
        bytes = co_await std::move(work);
    } catch (const std::exception& error) {
        qWarning().noquote() << "document not printed:" << error.what();
        co_return;
    }
    if (!job->print(bytes))
        co_return;
    // The toast appears only when the job reports success.
    CommonWidget::toast(translate("document_printed_successfully"), ToastTypes::success);
}

QCoro::Task<void> openInvoice(QWidget* parent, Order order)
{
    // The store and currency are read once, when the viewer opens. If either is absent, nullopt is
    // passed down and the invoice is built without it.
    const CurrentContext& context = locator.get<CurrentContext>();
    std::optional<StoreModel> store;
    if (context.store())
        store = *context.store();
    std::optional<Currency> currency;
    if (context.primaryCurrency())
        currency = *context.primaryCurrency();
    // Every copy of the build function shares this one order instead of copying it again.
    auto shared = std::make_shared<const Order>(std::move(order));
    // The order, store and currency are copied: the document does not change while the
    // viewer is open, whatever the stores do meanwhile.
    PdfViewer::Build build = [shared, store, currency](PdfPageFormat format, QString lang) {
        return generateInvoice(std::move(format), *shared, currency, store, std::move(lang));
    };
    auto* viewer = new PdfViewer(std::move(build), invoiceFileName(*shared));
    // Returns only when the dialog closes; the dialog runs the viewer.
    QCoro::Task<void> open = ScreenDialog::run(viewer, parent, QStringLiteral("pdfViewerDialog"));
    co_await std::move(open);
}
