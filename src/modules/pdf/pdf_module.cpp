// The "pdf" module: the document viewer's pages (Qt Pdf) and printing (Qt Print Support).

#include <cmath>
#include <memory>

#include <QBuffer>
#include <QDialog>
#include <QPainter>
#include <QPdfDocument>
#include <QPdfView>
#include <QPointer>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>

#include <QCoro/QCoroSignal>

#include "core/widgets/screen_dialog.h"
#include "presentation/printing/pdf_viewer.h"

namespace {

// The view draws from the document, which reads from the buffer, which holds the bytes.
class PdfPagesView final : public QPdfView, public PdfPages {
public:
    explicit PdfPagesView(QWidget* parent)
        : QPdfView(parent), m_document(new QPdfDocument(this)), m_buffer(new QBuffer(this))
    {
        setDocument(m_document);
        setPageMode(QPdfView::PageMode::MultiPage);
        setZoomMode(QPdfView::ZoomMode::FitToWidth);
        // The pages fit the width left beside the scroll bar, so the bar stays: were it shown
        // only when needed, a page whose fitted height lies at the viewport's height would
        // show the bar (narrower, so shorter pages: no bar needed), hide it (wider, taller:
        // needed) and so on without end, and the window would stop answering.
        setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    }

    ~PdfPagesView() override
    {
        // Close them in order before the children go.
        setDocument(nullptr);
        m_document->close();
    }

    QWidget* view() override { return this; }
    QPdfDocument* document() const override { return m_document; }

    bool show(const QByteArray& pdf) override
    {
        setDocument(nullptr);
        m_document->close();
        m_buffer->close();
        m_bytes = pdf;
        m_buffer->setData(m_bytes);
        m_buffer->open(QIODevice::ReadOnly);
        m_document->load(m_buffer);
        if (m_document->status() == QPdfDocument::Status::Error)
            return false;
        setDocument(m_document);
        return true;
    }

private:
    QPdfDocument* m_document;
    QBuffer* m_buffer;
    QByteArray m_bytes;
};

class PrinterJob final : public PdfPrintJob {
public:
    QPrinter& printer() { return m_printer; }

    PdfPageFormat paper() const override
    {
        const QPageLayout layout = m_printer.pageLayout();
        const QRectF full = layout.fullRectPoints();
        const QMarginsF margins = layout.marginsPoints();
        const double margin
            = std::max({margins.left(), margins.top(), margins.right(), margins.bottom(), 0.0});
        return {QStringLiteral("printer"), full.width(), full.height(), margin};
    }

    bool print(const QByteArray& pdf) override
    {
        QByteArray bytes = pdf;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::ReadOnly);
        QPdfDocument document;
        document.load(&buffer);
        QPainter painter;
        if (document.pageCount() == 0 || !painter.begin(&m_printer))
            return false;
        const QRect page = m_printer.pageLayout().fullRectPixels(m_printer.resolution());
        for (int i = 0; i < document.pageCount(); ++i) {
            if (i > 0 && !m_printer.newPage())
                return false;
            const QSizeF points = document.pagePointSize(i);
            const QSize pixels(int(std::lround(points.width() * m_printer.resolution() / 72.0)),
                int(std::lround(points.height() * m_printer.resolution() / 72.0)));
            painter.drawImage(QRect(page.topLeft(), pixels), document.render(i, pixels));
        }
        return painter.end();
    }

private:
    QPrinter m_printer {QPrinter::HighResolution};
};

class QtPdfModule final : public PdfModule {
public:
    PdfPages* makePages(QWidget* parent) override { return new PdfPagesView(parent); }

    bool canPrint() const override { return !QPrinterInfo::availablePrinterNames().isEmpty(); }

    QCoro::Task<std::unique_ptr<PdfPrintJob>> choosePrinter(QWidget* window) override
    {
        auto job = std::make_unique<PrinterJob>();
        job->printer().setDocName(QStringLiteral("Document"));
        job->printer().setFullPage(true);
        QPointer<QPrintDialog> dialog = new QPrintDialog(&job->printer(), window);
        QCoro::Task<int> running = runOwnedDialog(dialog);
        const int answer = co_await std::move(running);
        if (dialog)
            delete dialog.data();
        std::unique_ptr<PdfPrintJob> chosen;
        if (answer == QDialog::Accepted)
            chosen = std::move(job);
        co_return std::move(chosen);
    }
};

} // namespace

extern "C" Q_DECL_EXPORT PdfModule* pos_pdf_module()
{
    static QtPdfModule module;
    return &module;
}
