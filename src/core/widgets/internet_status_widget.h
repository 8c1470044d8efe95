#pragma once

#include <QLabel>

// A full-width band telling whether the terminal is online.
class InternetStatusWidget : public QLabel {
    Q_OBJECT
public:
    explicit InternetStatusWidget(bool hasConnection, QWidget* parent = nullptr);

    bool hasConnection() const { return m_hasConnection; }
    QColor bandColor() const;

protected:
    void changeEvent(QEvent* event) override;

private:
    void retranslate();

    bool m_hasConnection;
};
