#pragma once

#include <QCoro/QCoroTask>

#include "core/widgets/screen.h"

class PrinterDevicePicker;
class QPushButton;

// A page for trying a printer out without storing it: choose a USB printer or type a network
// address, connect, disconnect and print the test ticket. Only the "printer" preference is
// written, on each device chosen.
class PrinterScreen : public Screen {
    Q_OBJECT
public:
    explicit PrinterScreen(QWidget* parent = nullptr);

    bool connected() const { return m_connected; }
    // Tries the chosen device's link; the page counts it as connected once the attempt is over,
    // so that it can always be disconnected again.
    QCoro::Task<void> connectDevice();
    void disconnectDevice();

protected:
    void retranslate() override;

private:
    void setConnected(bool connected);
    void showButtons();

    PrinterDevicePicker* m_picker;
    QPushButton* m_connect;
    QPushButton* m_disconnect;
    bool m_connected = false;
    bool m_connecting = false;
};
