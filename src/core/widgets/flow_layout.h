#pragma once

#include <QLayout>
#include <QList>

// Lays its widgets out in rows, as many side by side as the width allows, each row centred;
// the height follows the width, so a scroll area around it scrolls vertically only. Each
// item keeps its size hint.
class FlowLayout : public QLayout {
    Q_OBJECT
public:
    explicit FlowLayout(QWidget* parent = nullptr);
    ~FlowLayout() override;

    void addItem(QLayoutItem* item) override;
    int count() const override { return int(m_items.size()); }
    QLayoutItem* itemAt(int index) const override;
    QLayoutItem* takeAt(int index) override;

    Qt::Orientations expandingDirections() const override { return {}; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize minimumSize() const override;
    QSize sizeHint() const override;
    void setGeometry(const QRect& rect) override;

private:
    // Places the items within rect (only measures when `place` is false); returns the height.
    int arrange(const QRect& rect, bool place) const;

    QList<QLayoutItem*> m_items;
};
