#pragma once

#include <QWidget>

class AppBar;
class QLabel;

// The page of a route whose screen is not part of the program yet: the route's title and a
// short notice, with Back when there is a screen to return to.
class PendingScreen : public QWidget {
    Q_OBJECT
public:
    explicit PendingScreen(const QString& route, QWidget* parent = nullptr);

    const QString& route() const { return m_route; }
    // The translation key of a route's title: "/store_list" -> "store_list".
    static QString titleKey(const QString& route);

protected:
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void retranslate();

    QString m_route;
    AppBar* m_appBar;
    QLabel* m_heading;
    QLabel* m_notice;
};
