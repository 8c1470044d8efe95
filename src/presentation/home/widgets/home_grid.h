#pragma once

#include <vector>

#include <QWidget>

#include "presentation/home/home_tiles.h"

class HomeTileWidget;

// The feature tiles of the home screen. On narrow windows two equal square columns inside a
// 15-pixel margin; otherwise fixed 180-pixel tiles, 15 pixels apart, wrapping from the left.
// Its height follows its width, so the page around it scrolls.
class HomeGrid : public QWidget {
    Q_OBJECT
public:
    static constexpr int tileSide = 180;
    static constexpr int gap = 15;

    explicit HomeGrid(const std::vector<HomeTile>& tiles, QWidget* parent = nullptr);

    const std::vector<HomeTileWidget*>& tiles() const { return m_tiles; }
    // Whether the two-column form is in use.
    bool twoColumns() const;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

signals:
    void tileChosen(const QString& route);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void place();
    // Tile side and columns for a width.
    std::pair<int, int> geometryFor(int width) const;

    std::vector<HomeTileWidget*> m_tiles;
};
