#pragma once

#include <optional>

#include <QFrame>

// The card that holds the body of list and form screens. With a width the card has exactly
// that width; centred, it sits at the top of the page, centred horizontally.
class ContentWrapper : public QWidget {
    Q_OBJECT
public:
    explicit ContentWrapper(QWidget* content, std::optional<int> width = std::nullopt,
        bool centered = false, QWidget* parent = nullptr);

    QFrame* card() const { return m_card; }

private:
    QFrame* m_card;
};
