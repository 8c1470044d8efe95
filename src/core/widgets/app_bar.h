#pragma once

#include <QWidget>

class QHBoxLayout;
class QLabel;
class QToolButton;

// The bar at the top of a screen: an optional back button, the title and actions at the right.
class AppBar : public QWidget {
    Q_OBJECT
public:
    explicit AppBar(QWidget* parent = nullptr);

    void setTitle(const QString& title);
    QString title() const;
    void setBackVisible(bool visible);
    void addAction(QWidget* action);

    QToolButton* backButton() const { return m_back; }

signals:
    void backRequested();

private:
    QToolButton* m_back;
    QLabel* m_title;
    QHBoxLayout* m_actions;
};

// An app bar that draws nothing, for screens without a visible bar.
class EmptyAppBar : public QWidget {
    Q_OBJECT
public:
    explicit EmptyAppBar(QWidget* parent = nullptr);
};
