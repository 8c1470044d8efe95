#pragma once

#include <functional>

#include <QWidget>

// Holds the whole screen tree and can throw it away and build it anew; the objects of the
// service locator keep their state across a restart, the navigation stack does not. The newest
// one is the restart of NavigationService::restartApp(), which screens call.
class RestartWidget : public QWidget {
    Q_OBJECT
public:
    // Builds the tree inside the widget it is given, so that it is styled once, in place.
    using Builder = std::function<QWidget*(QWidget* parent)>;

    explicit RestartWidget(Builder buildChild, QWidget* parent = nullptr);

    QWidget* child() const { return m_child; }

signals:
    void restarted();

private:
    void scheduleRestart();
    void rebuild();

    Builder m_buildChild;
    QWidget* m_child = nullptr;
    bool m_restartPending = false;
};
