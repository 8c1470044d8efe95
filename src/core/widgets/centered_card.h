#pragma once

#include <QScrollArea>

class QFrame;
class QVBoxLayout;

// A card of fixed width in the middle of the page, scrolling when the page is too low for it:
// the body of the language, sign-in and registration screens.
class CenteredCard : public QScrollArea {
    Q_OBJECT
public:
    explicit CenteredCard(int width, QWidget* parent = nullptr);

    QFrame* card() const { return m_card; }
    // The card's column, with a 24-pixel inset.
    QVBoxLayout* column() const { return m_column; }

private:
    QFrame* m_card;
    QVBoxLayout* m_column;
};
