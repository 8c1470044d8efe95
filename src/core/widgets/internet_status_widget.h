#pragma once

#include <QLabel>

// A full-width band telling whether the terminal is online; the style sheet colours it by its
// "connection" property (online, offline).
class InternetStatusWidget : public QLabel {
    Q_OBJECT
public:
    explicit InternetStatusWidget(bool hasConnection, QWidget* parent = nullptr);

    bool hasConnection() const { return m_hasConnection; }

protected:
    void changeEvent(QEvent* event) override;

private:
    void retranslate();

    bool m_hasConnection;
};
