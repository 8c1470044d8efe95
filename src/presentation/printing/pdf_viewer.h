#pragma once

#include <functional>
#include <memory>

#include <QByteArray>
#include <QString>

#include <QCoro/QCoroTask>

#include "core/widgets/screen.h"
#include "presentation/printing/invoice.h"

class BusyIndicator;
class QCheckBox;
class QComboBox;
class QLabel;
class QPdfDocument;
class QStackedWidget;
class QToolButton;

// What the "pdf" module provides to the viewer: pages on screen and printing, through Qt Pdf
// and Qt Print Support.
class PdfPages {
public:
    virtual ~PdfPages() = default;
    // The pages' widget, a child of the parent it was made with.
    virtual QWidget* view() = 0;
    // Shows the document; false when it cannot be read (the pages are then empty).
    virtual bool show(const QByteArray& pdf) = 0;
    virtual QPdfDocument* document() const = 0;
};

// One print: the printer and paper the user chose.
class PdfPrintJob {
public:
    virtual ~PdfPrintJob() = default;
    // The paper the printer was set up with, as a page format.
    virtual PdfPageFormat paper() const = 0;
    // Prints the document's pages; false when nothing was printed.
    virtual bool print(const QByteArray& pdf) = 0;
};

class PdfModule {
public:
    virtual ~PdfModule() = default;
    virtual PdfPages* makePages(QWidget* parent) = 0;
    // Whether the system knows a printer.
    virtual bool canPrint() const = 0;
    // Asks for a printer in the system's dialog over window; null when the user cancels.
    virtual QCoro::Task<std::unique_ptr<PdfPrintJob>> choosePrinter(QWidget* window) = 0;
};

// The module's entry "pos_pdf_module": its one PdfModule, living as long as the module.
using PdfModuleEntry = PdfModule*();

// Previews a PDF made on demand by a build function, in a document language and a page
// format the user picks; prints, shares and saves it. The build function is called with the
// format in use (orientation applied) and the language whenever the document is needed: on
// opening, on each change of format, orientation or language, and for printing, sharing and
// saving. When it fails, its error's text stands in place of the pages. The pages and printing
// come from the "pdf" module, loaded with the first viewer; without it a line saying so
// stands in place of the pages, and saving and sharing still work.
//
// The language choice is kept in the preferences ("pdf_page_lang"); the format starts from
// "pdf_page_format" (or Letter), except for the special invoice store, which always starts in
// the dot-matrix format. The format and orientation chosen here last while the viewer is open.
class PdfViewer : public Screen {
    Q_OBJECT
public:
    using Build = std::function<QCoro::Task<QByteArray>(PdfPageFormat format, QString lang)>;

    PdfViewer(Build build, QString fileName, QWidget* parent = nullptr);
    ~PdfViewer() override;

    QString lang() const { return m_lang; }
    // The chosen format with the orientation applied.
    PdfPageFormat formatInUse() const;
    // Null without the module.
    QPdfDocument* document() const;
    // Whether the preview shows a document (and not its error or the progress).
    bool showsDocument() const;

    // Builds the document and writes it to "<documents>/<file name>.pdf", replacing an older
    // file, then opens it. Answers the path written, or an empty text when nothing was.
    QCoro::Task<QString> saveAsFile();

signals:
    // The preview shows a newly built document or the error of a failed build.
    void previewChanged();

protected:
    void retranslate() override;

private:
    void init();
    void buildActionBar();
    void changeLang(int index);
    void changeFormat();
    QCoro::Task<void> refresh();
    QCoro::Task<void> print();
    QCoro::Task<void> share();
    QCoro::Task<void> save();
    void showError(const QString& message);

    Build m_build;
    QString m_fileName;
    QString m_lang;
    PdfPageFormat m_format;
    int m_generation = 0;

    QComboBox* m_langChooser;
    QStackedWidget* m_stack;
    BusyIndicator* m_busy;
    QLabel* m_error;
    QToolButton* m_print;
    QToolButton* m_share;
    QComboBox* m_formatChooser;
    QCheckBox* m_landscape;
    QToolButton* m_save;
    PdfModule* m_module;
    PdfPages* m_pages; // null without the module; its view is a child of this screen
};

// The invoice of an order in the viewer, over the window of parent: the current store and its
// primary currency, saved as "invoice-" and the order's number (its uuid without one). What a
// paid sale and the order detail open when the store asks for the print option. Ends when the
// viewer is closed.
QCoro::Task<void> openInvoice(QWidget* parent, Order order);
