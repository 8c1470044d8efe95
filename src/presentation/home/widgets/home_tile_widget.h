#pragma once

#include <QAbstractButton>

#include "presentation/home/home_tiles.h"

// One feature of the home grid: a card with the feature's icon in its colour and the label on
// a band of that colour along the bottom. The whole card takes the tap.
class HomeTileWidget : public QAbstractButton {
    Q_OBJECT
public:
    explicit HomeTileWidget(HomeTile tile, QWidget* parent = nullptr);

    const HomeTile& tile() const { return m_tile; }
    QSize sizeHint() const override { return {180, 180}; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void retranslate();

    HomeTile m_tile;
};
