#pragma once

#include <QPointer>
#include <QWidget>

#include "core/http/loading_indicator.h"

class BusyIndicator;

// The application-wide loading overlay: a spinner on a small card in the middle of the host
// window (or of the dialog open over it, so that it is seen) while at least one request that
// warrants it is running. It never takes input, so the
// cashier can keep working underneath. Shows and hides are counted: overlapping requests keep
// it up until the last of them has answered, and a hide with nothing shown changes nothing.
class LoadingOverlay final : public QWidget, public LoadingIndicator {
    Q_OBJECT
public:
    // Covers host and follows its size; host owns it. Made before the host's content (the
    // screens), so that it learns of the host's teardown before the dialogs go with it.
    explicit LoadingOverlay(QWidget* host);

    // One more request running; the first one brings the overlay up.
    void show() override;
    // One request fewer; the last one takes the overlay down.
    void hide() override;

    int pending() const { return m_pending; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void coverHost();
    // Lies on the dialog open over the host while there is one, else on the host.
    void followFront();
    void returnFrom(QWidget* dialog);

    QPointer<QWidget> m_host;
    // Gone once the host has begun deleting its children: the overlay then goes with the
    // dialog it lies on instead of being handed back to a window being torn down.
    QPointer<QObject> m_hostAlive;
    BusyIndicator* m_spinner;
    int m_pending = 0;
};
