#pragma once

#include <QImage>
#include <QWidget>

// A QR code (error correction H, byte mode, no text under it), scaled to the widget.
class QrCodeWidget : public QWidget {
    Q_OBJECT
public:
    explicit QrCodeWidget(const QString& content, QWidget* parent = nullptr);

    const QString& content() const { return m_content; }
    // One pixel per module, black on white, without quiet zone.
    static QImage encode(const QString& content);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_content;
    QImage m_modules;
};
