#pragma once

#include <optional>

#include <QColor>
#include <QPushButton>

class BusyIndicator;

// The main button of the sign-in, registration and language screens: stadium-shaped, in the
// given colour, with regular text in white or black, whichever reads on that colour.
class RoundedButtonWidget : public QPushButton {
    Q_OBJECT
public:
    RoundedButtonWidget(const QString& text, const QColor& color, int fontSize,
        std::optional<int> height = std::nullopt, QWidget* parent = nullptr);

    // Measured in the font the label is drawn in, not in the push buttons' font of the style
    // sheet: loading a font that nothing draws with is a cost of its own before the first paint.
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QFont labelFont() const;

    QColor m_color;
    int m_fontSize;
};

// A raised button that turns into a small progress indicator and ignores presses while its
// action runs.
class CustomButton : public QPushButton {
    Q_OBJECT
public:
    explicit CustomButton(const QString& text, QWidget* parent = nullptr);

    void setLoading(bool loading);
    bool isLoading() const { return m_loading; }

private:
    BusyIndicator* m_indicator;
    QString m_text;
    bool m_loading = false;
};

// The product title of the sign-in and registration screens.
class AppIconWidget : public QWidget {
    Q_OBJECT
public:
    explicit AppIconWidget(QWidget* parent = nullptr);
};

// Stands where a camera QR scanner would be: this platform has none.
class QRWidget : public QWidget {
    Q_OBJECT
public:
    explicit QRWidget(QWidget* parent = nullptr);
};
