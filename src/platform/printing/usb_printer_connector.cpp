/*
 * Drives Linux USB printer device nodes with POSIX calls. It lists the lp* nodes of one directory,
 * keeps at most one open for non-blocking writes, and writes each job in a loop that yields to the
 * event loop while the printer's buffer is full. connectPrinter and print both pass m_gate, so one
 * job's open, write and close never interleave with another's. open() and close() move the status
 * through connecting, connected and none.
 */
#include "platform/printing/usb_printer_connector.h"

#include <cerrno>

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <QDeadlineTimer>
#include <QDebug>
#include <QDir>

#include <QCoro/QCoroTimer>

void UsbPrinterConnector::setStatus(PrinterStatus status)
{
    if (status == m_status)
        return;
    m_status = status;
    emit statusChanged(status);
}

LinuxUsbPrinterConnector::LinuxUsbPrinterConnector(
    QString deviceDirectory, std::chrono::milliseconds stallTimeout, QObject* parent)
    : UsbPrinterConnector(parent), m_directory(std::move(deviceDirectory)),
      m_stallTimeout(stallTimeout)
{ }

LinuxUsbPrinterConnector::~LinuxUsbPrinterConnector()
{
    // Closes directly rather than through close(), so no status signal is emitted during
    // destruction.
    if (m_fd >= 0)
        ::close(m_fd);
}

QStringList LinuxUsbPrinterConnector::devices() const
{
    QDir dir(m_directory);
    // QDir::System is needed because device nodes are not regular files, and Files alone would not
    // list them.
    dir.setNameFilters({QStringLiteral("lp*")});
    dir.setFilter(QDir::Files | QDir::System);
    dir.setSorting(QDir::Name);
    return dir.entryList();
}

bool LinuxUsbPrinterConnector::open(const QString& deviceName)
{
    // The same name already open is reused, so consecutive jobs to one printer do not reopen it.
    if (m_fd >= 0 && m_openName == deviceName)
        return true;
    // Closing first sets the status to none even if the new name then fails to open.
    close();
    // Only a name from the listing is opened: "../x" or "/etc/x" match nothing there.
    if (!devices().contains(deviceName))
        return false;
    const QByteArray path = QFile::encodeName(QDir(m_directory).filePath(deviceName));
    setStatus(PrinterStatus::connecting);
    // O_NONBLOCK makes a full buffer return EAGAIN instead of blocking the event loop; O_CLOEXEC
    // keeps the descriptor out of child processes.
    m_fd = ::open(path.constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (m_fd < 0) {
        qDebug().noquote() << "usb printer" << deviceName << "cannot be opened:" << errno;
        setStatus(PrinterStatus::none);
        return false;
    }
    m_openName = deviceName;
    setStatus(PrinterStatus::connected);
    return true;
}

void LinuxUsbPrinterConnector::close()
{
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
    m_openName.clear();
    setStatus(PrinterStatus::none);
}

QCoro::Task<bool> LinuxUsbPrinterConnector::connectPrinter(QString deviceName)
{
    const AsyncGate::Pass pass = co_await m_gate.enter();
    co_return open(deviceName);
}

void LinuxUsbPrinterConnector::disconnectPrinter()
{
    // A job in progress keeps its device until it ends; the next job opens it again.
    if (!m_gate.busy())
        close();
}

QCoro::Task<PrintJobResult> LinuxUsbPrinterConnector::print(QString deviceName, QByteArray bytes)
{
    const AsyncGate::Pass pass = co_await m_gate.enter();
    // Separates a name not listed now (invalidTarget) from one that is listed but will not open
    // (connectFailed).
    if (!devices().contains(deviceName))
        co_return PrintJobResult::invalidTarget;
    if (!open(deviceName))
        co_return PrintJobResult::connectFailed;
    const PrintJobResult result = co_await writeAll(std::move(bytes));
    if (result != PrintJobResult::sent) {
        qDebug().noquote() << "usb printer" << deviceName << toString(result);
        // Closed after a failure, so the next job reopens the device from scratch.
        close();
    }
    co_return result;
}

QCoro::Task<bool> LinuxUsbPrinterConnector::waitUntilWritable()
{
    // Polled rather than watched with a socket notifier: a stalled printer is rare, and the
    // notifier's private signal cannot be awaited cleanly.
    const QDeadlineTimer deadline(m_stallTimeout);
    // One deadline covers the whole wait: with 10 s and 10 ms sleeps, that is about a thousand
    // checks at most.
    while (!deadline.hasExpired()) {
        pollfd device {m_fd, POLLOUT, 0};
        // A zero timeout makes poll answer at once instead of blocking.
        if (::poll(&device, 1, 0) > 0 && (device.revents & POLLOUT))
            co_return true;
        co_await QCoro::sleepFor(std::chrono::milliseconds(10));
    }
    co_return false;
}

QCoro::Task<PrintJobResult> LinuxUsbPrinterConnector::writeAll(QByteArray bytes)
{
    qsizetype offset = 0;
    while (offset < bytes.size()) {
        // Partial writes advance the offset: with 5000 bytes and 4096 taken, the next write offers
        // the remaining 904.
        const ssize_t n = ::write(m_fd, bytes.constData() + offset, size_t(bytes.size() - offset));
        if (n > 0) {
            offset += n;
            continue;
        }
        // An interrupted write is retried at once.
        if (n < 0 && errno == EINTR)
            continue;
        // A return of 0 or EAGAIN/EWOULDBLOCK falls through to the wait below; any other error
        // ends the job.
        if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK)
            co_return PrintJobResult::writeFailed;
        // The printer's buffer is full: wait until the driver takes more, or give up.
        const bool writable = co_await waitUntilWritable();
        if (!writable)
            co_return PrintJobResult::timedOut;
    }
    // An empty stream is reported as sent without any write.
    co_return PrintJobResult::sent;
}
