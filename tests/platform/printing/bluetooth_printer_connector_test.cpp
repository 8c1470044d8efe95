#include <gtest/gtest.h>

#include <QSignalSpy>

#include "platform/printing/bluetooth_printer_connector.h"
#include "support/await.h"

namespace {

// This machine has no Bluetooth radio: nothing links, the status stays none, jobs are dropped.
TEST(QtBluetoothPrinterConnector, WithoutARadioJobsAreDropped)
{
    QtBluetoothPrinterConnector connector;
    QSignalSpy status(&connector, &BluetoothPrinterConnector::statusChanged);

    EXPECT_FALSE(test::await(connector.connectPrinter(QStringLiteral("00:11:22:33:44:55"))));
    EXPECT_EQ(test::await(connector.print(QStringLiteral("00:11:22:33:44:55"), "job")),
        PrintJobResult::notConnected);
    EXPECT_EQ(test::await(connector.print(QString(), "job")), PrintJobResult::invalidTarget);
    EXPECT_EQ(connector.status(), PrinterStatus::none);
    EXPECT_TRUE(status.isEmpty());
}

} // namespace
