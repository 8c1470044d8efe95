#include "presentation/printing/print_dispatcher.h"

#include <QDebug>
#include <QLoggingCategory>
#include <QPointer>

#include "core/async/detach.h"
#include "core/i18n/app_localizations.h"
#include "presentation/printing/terminal_printers.h"
#include "utils/helpers.h"

namespace {

// The connectors' status changes come often (every plug, every link); they are shown only when
// this category's debug output is switched on.
Q_LOGGING_CATEGORY(lcPrinterStatus, "pos.printer.status", QtInfoMsg)

// The raw printing port of network printers, used when a record holds no usable port.
constexpr quint16 defaultPrinterPort = 9100;

// The port text as a TCP port; anything unreadable or out of range gives the default port.
quint16 portOf(const std::optional<QString>& text)
{
    const qint64 port = helpers::convertToInteger(text);
    return port > 0 && port <= 0xFFFF ? quint16(port) : defaultPrinterPort;
}

// The dots a print head has across each paper width (8 dots per millimetre).
int paperDots(PrinterModel::PaperSize size)
{
    switch (size) {
    case PrinterModel::PaperSize::Mm58:
        return 384;
    case PrinterModel::PaperSize::Mm72:
        return 512;
    case PrinterModel::PaperSize::Mm80:
        break;
    }
    return 560;
}

// The picture at the paper's width: a layout narrower paper cannot hold is painted again,
// scaled, so text stays sharp and bars stay whole dots; the right edge is never cut off.
QImage fitToPaper(const RenderResult& result, PrinterModel::PaperSize size)
{
    const int dots = paperDots(size);
    if (result.image.width() <= dots)
        return result.image;
    if (result.request.view)
        return renderLayout(*result.request.view, dots);
    return result.image.scaledToWidth(dots, Qt::SmoothTransformation);
}

} // namespace

PrintDispatcher::PrintDispatcher(
    PrinterManager& manager, TerminalPrinters& printers, QObject* parent)
    : QObject(parent), m_manager(manager), m_printers(printers)
{ }

void PrintDispatcher::submit(PrintRequest request)
{
    Worker& worker = m_workers[size_t(request.kind)];
    const PrintKind kind = request.kind;
    worker.pending.push_back(std::move(request));
    if (!worker.busy)
        detach(drain(kind));
}

QCoro::Task<void> PrintDispatcher::drain(PrintKind kind)
{
    QPointer self(this);
    Worker& worker = m_workers[size_t(kind)];
    worker.busy = true;
    while (!worker.pending.empty()) {
        PrintRequest request = std::move(worker.pending.front());
        worker.pending.pop_front();
        QImage image;
        if (request.view) {
            try {
                co_await request.view->prepare();
                image = renderLayout(*request.view);
            } catch (...) {
                qDebug().noquote()
                    << "print layout failed:" << exceptionText(std::current_exception());
            }
        }
        if (!self)
            co_return;
        onPictureGenerated({std::move(request), std::move(image)});
    }
    worker.busy = false;
}

std::optional<PrinterModel> PrintDispatcher::automaticPrinter() const
{
    const auto& printers = m_printers.printers();
    if (!printers)
        return std::nullopt;
    for (const auto& printer : *printers)
        if (printer && printer->autoPrintReceipt.value_or(false))
            return *printer;
    return std::nullopt;
}

std::optional<PrinterModel> PrintDispatcher::recordOf(const PrinterModel& printer) const
{
    const auto& printers = m_printers.printers();
    if (!printers)
        return std::nullopt;
    const auto nonEmpty
        = [](const std::optional<QString>& text) { return text && !text->trimmed().isEmpty(); };
    for (const auto& record : *printers) {
        if (!record)
            continue;
        if (nonEmpty(printer.uuid) && record->uuid == printer.uuid)
            return *record;
    }
    // Without a uuid (a kitchen printer named by its category): the record at the same place.
    for (const auto& record : *printers) {
        if (!record || record->typePrinter != printer.typePrinter)
            continue;
        switch (printer.typePrinter) {
        case PrinterModel::Type::Network:
            if (nonEmpty(printer.address) && record->address == printer.address
                && portOf(record->port) == portOf(printer.port))
                return *record;
            break;
        case PrinterModel::Type::Usb:
            if (nonEmpty(printer.deviceName) && record->deviceName == printer.deviceName)
                return *record;
            break;
        case PrinterModel::Type::Bluetooth:
            if (nonEmpty(printer.address) && record->address == printer.address)
                return *record;
            break;
        }
    }
    return std::nullopt;
}

void PrintDispatcher::onPictureGenerated(RenderResult result)
{
    if (result.image.isNull())
        return;
    std::optional<PrinterModel> printer = result.request.printer;
    if (!printer)
        printer = automaticPrinter();
    if (!printer)
        return;
    // The paper is the printer's own record's, as it stands now: a copy handed in (a kitchen
    // printer made from a category, a label printer chosen when its screen opened) may say
    // otherwise.
    if (const std::optional<PrinterModel> record = recordOf(*printer))
        printer->paperSize = record->paperSize;
    QImage image = fitToPaper(result, printer->paperSize);
    if (image.isNull())
        return;
    QString where = printerText(*printer);
    QString document = std::move(result.request.document);
    QCoro::Task<PrintJobResult> job = printReceipt(std::move(image), std::move(*printer));
    detach(sendAndTell(std::move(job), std::move(document), std::move(where)));
}

QCoro::Task<void> PrintDispatcher::sendAndTell(
    QCoro::Task<PrintJobResult> job, QString document, QString printer)
{
    QPointer self(this);
    const PrintJobResult result = co_await std::move(job);
    if (result == PrintJobResult::sent)
        co_return;
    qDebug().noquote() << "print job not sent:" << toString(result);
    // A ticket with no printer named (kitchen lines whose category has none) was never meant
    // for paper: only one that missed the printer it names is told.
    if (!self || document.isEmpty() || printer.isEmpty())
        co_return;
    emit self->notPrinted(translate("print_not_reached",
        {{QStringLiteral("document"), document}, {QStringLiteral("printer"), printer}}));
}

QString PrintDispatcher::printerText(const PrinterModel& printer)
{
    QString where;
    switch (printer.typePrinter) {
    case PrinterModel::Type::Usb:
        where = printer.deviceName.value_or(QString()).trimmed();
        break;
    case PrinterModel::Type::Bluetooth:
        where = printer.address.value_or(QString()).trimmed();
        break;
    case PrinterModel::Type::Network:
        where = printer.address.value_or(QString()).trimmed();
        if (!where.isEmpty())
            where += QLatin1Char(':') + QString::number(portOf(printer.port));
        break;
    }
    if (where.isEmpty())
        return where;
    const QString name = printer.name.value_or(QString()).trimmed();
    return name.isEmpty() || name == where ? where : name + QStringLiteral(" (") + where + u')';
}

QCoro::Task<PrintJobResult> PrintDispatcher::printReceipt(QImage image, PrinterModel printer)
{
    EscPosGenerator generator;
    const QByteArray bytes = generator.imageRaster(image);
    co_return co_await printEscPos(bytes, generator, std::move(printer));
}

QCoro::Task<PrintJobResult> PrintDispatcher::printEscPos(
    QByteArray bytes, EscPosGenerator& generator, PrinterModel printer)
{
    // Arguments live in locals: temporaries inside an awaited expression are not safe here.
    const QString target = printer.typePrinter == PrinterModel::Type::Usb
        ? printer.deviceName.value_or(QString())
        : printer.address.value_or(QString());
    switch (printer.typePrinter) {
    case PrinterModel::Type::Usb: {
        bytes += generator.feed(2) + generator.cut();
        const PrintJobResult result = co_await m_manager.usb().print(target, bytes);
        co_return result;
    }
    case PrinterModel::Type::Bluetooth: {
        bytes += generator.cut();
        const PrintJobResult result = co_await m_manager.bluetooth().print(target, bytes);
        co_return result;
    }
    case PrinterModel::Type::Network: {
        bytes += generator.feed(2) + generator.cut();
        const quint16 port = portOf(printer.port);
        const PrintJobResult result = co_await m_manager.network().print(target, port, bytes);
        co_return result;
    }
    }
    co_return PrintJobResult::invalidTarget;
}

void PrintDispatcher::initPrinter()
{
    if (m_initialised)
        return;
    m_initialised = true;
    connect(
        &m_manager, &PrinterManager::bluetoothStatusChanged, this, [this](PrinterStatus status) {
            qCDebug(lcPrinterStatus).noquote() << "bluetooth printer status" << toString(status);
            m_bluetoothStatus = status;
            if (status == PrinterStatus::connected)
                detach(m_printers.getPrinters());
            if (status != PrinterStatus::connecting)
                emit rootRebuildRequested();
        });
    connect(&m_manager, &PrinterManager::usbStatusChanged, this, [this](PrinterStatus status) {
        qCDebug(lcPrinterStatus).noquote() << "usb printer status" << toString(status);
        m_usbStatus = status;
        detach(m_printers.getPrinters());
    });
}
