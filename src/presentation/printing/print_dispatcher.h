#pragma once

#include <array>
#include <deque>
#include <memory>
#include <optional>

#include <QImage>
#include <QObject>

#include <QCoro/QCoroTask>

#include "core/printing/printable_layout.h"
#include "domain/entities/printer_model.h"
#include "platform/printing/esc_pos_generator.h"
#include "platform/printing/printer_manager.h"

class TerminalPrinters;

enum class PrintKind { receipt, label };

// What a screen submits: the layout, its kind, and the printer to use (none: the first of
// this terminal's printers with automatic receipts).
struct PrintRequest {
    std::shared_ptr<PrintableLayout> view;
    PrintKind kind = PrintKind::receipt;
    std::optional<PrinterModel> printer;
    // The printout as the cashier knows it ("Kitchen ticket for Table 4 #000012"): a job that
    // cannot reach its printer is told under this name (`notPrinted`). Empty: a failure goes to
    // the debug log only.
    QString document;
};

struct RenderResult {
    PrintRequest request;
    QImage image; // null when the capture failed
};

// The receiving end of printing, owned by the root view: renders submitted layouts off screen,
// one at a time per kind, fits each picture to the paper of the printer's own record (560 dots
// on 80 mm, 512 on 72 mm, 384 on 58 mm), turns it into one ESC/POS raster job and sends it
// over the printer's connection. Failures go to the debug log; a named printout (a kitchen
// ticket, a receipt) that cannot reach its printer is also told once through `notPrinted`.
class PrintDispatcher : public QObject {
    Q_OBJECT
public:
    PrintDispatcher(PrinterManager& manager, TerminalPrinters& printers, QObject* parent = nullptr);

    // Queues the request and returns at once.
    void submit(PrintRequest request);

    // Watches the printer status streams: a Bluetooth link that comes up reloads the printers
    // and asks the root view to rebuild, one that goes away asks to rebuild; any USB status
    // reloads the printers. The root view calls it right after starting the printers' first
    // load; only the first call subscribes, so a restarted root view adds nothing.
    void initPrinter();

    void onPictureGenerated(RenderResult result);
    // Builds the raster job of one image and sends it.
    QCoro::Task<PrintJobResult> printReceipt(QImage image, PrinterModel printer);
    // Adds the closing commands for the printer's connection and sends.
    QCoro::Task<PrintJobResult> printEscPos(
        QByteArray bytes, EscPosGenerator& generator, PrinterModel printer);

    std::optional<PrinterStatus> lastBluetoothStatus() const { return m_bluetoothStatus; }
    std::optional<PrinterStatus> lastUsbStatus() const { return m_usbStatus; }

    // The printer as the cashier knows it: its name and where it is ("Counter (10.0.0.5:9100)",
    // the address and port of a network printer, the device of a USB one, the address of a
    // Bluetooth one); empty when the record says nowhere.
    static QString printerText(const PrinterModel& printer);

signals:
    void rootRebuildRequested();
    // A named printout did not reach its printer: the sentence to show, naming both.
    void notPrinted(const QString& message);

private:
    struct Worker {
        std::deque<PrintRequest> pending;
        bool busy = false;
    };

    QCoro::Task<void> drain(PrintKind kind);
    QCoro::Task<void> sendAndTell(
        QCoro::Task<PrintJobResult> job, QString document, QString printer);
    std::optional<PrinterModel> automaticPrinter() const;
    // This terminal's record of the printer: the one with its uuid, else the one of its kind at
    // its address and port (network), device (USB) or address (Bluetooth).
    std::optional<PrinterModel> recordOf(const PrinterModel& printer) const;

    PrinterManager& m_manager;
    TerminalPrinters& m_printers;
    std::array<Worker, 2> m_workers;
    std::optional<PrinterStatus> m_bluetoothStatus;
    std::optional<PrinterStatus> m_usbStatus;
    bool m_initialised = false;
};
