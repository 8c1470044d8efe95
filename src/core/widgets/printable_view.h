#pragma once

#include <vector>

#include <QMargins>
#include <QWidget>

#include "core/printing/print_blocks.h"

// A paper document on screen: its blocks laid out at the widget's width, black on white, with
// margins of white around them. Its height follows its width, so it sits in a scroll area or
// a dialog's column as it is.
class PrintableView : public QWidget {
    Q_OBJECT
public:
    explicit PrintableView(
        std::vector<PrintBlock> blocks, QMargins margins = {}, QWidget* parent = nullptr);

    const BlockLayout& blockLayout() const { return m_layout; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void layOut(int width);

    std::vector<PrintBlock> m_blocks;
    QMargins m_margins;
    BlockLayout m_layout;
};
