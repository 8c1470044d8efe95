#pragma once

#include <functional>

#include "core/printing/print_blocks.h"
#include "core/widgets/confirm_dialog.h"
#include "domain/entities/order.h"

class PrintableView;
class QScrollArea;
struct Currency;
struct StoreModel;

// Prints through `print` under the loading overlay, which stays for a few seconds whatever the
// printer does: the cashier sees that the press was taken.
void printUnderOverlay(const std::function<void()>& print);

// The receipt of an order on screen, with "share" (a picture of it in the documents folder,
// opened at once) and "print" (the printed receipt, to the automatic receipt printer). The
// dialog stays open after either.
class ReceiptDialog : public ConfirmDialog {
    Q_OBJECT
public:
    using Print = std::function<void()>;

    ReceiptDialog(const StoreModel* store, const Order& order, const Currency* currency,
        const QString& lang, Print print, QWidget* parent);

    // Writes the picture as "order-<milliseconds>.png" in the documents folder and opens it;
    // answers its path, or an empty text when it could not be written.
    QString share();

    void setVisible(bool visible) override;

private:
    // Tall enough for the whole receipt, or for as much as the window holds: the rest scrolls.
    void fitToWindow();

    std::vector<PrintBlock> m_blocks;
    QScrollArea* m_scroll = nullptr;
    PrintableView* m_view = nullptr;
};
