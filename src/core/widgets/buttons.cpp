#include "core/widgets/buttons.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "constants/app_colors.h"
#include "core/widgets/busy_indicator.h"

RoundedButtonWidget::RoundedButtonWidget(const QString& text, const QColor& color, int fontSize,
    std::optional<int> height, QWidget* parent)
    : QPushButton(text, parent)
{
    const int h = height.value_or(fontSize * 3);
    setFixedHeight(h);
    setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white; border: none;"
                                 " border-radius: %2px; font-size: %3px; font-weight: 400;"
                                 " padding: 0px 16px; }"
                                 "QPushButton:hover { background: %4; }")
                      .arg(color.name())
                      .arg(h / 2)
                      .arg(fontSize)
                      .arg(color.lighter(110).name()));
}

CustomButton::CustomButton(const QString& text, QWidget* parent)
    : QPushButton(text, parent), m_indicator(new BusyIndicator(this)), m_text(text)
{
    // Blue unless the "success" variant (green, the kitchen displays' done) is set.
    setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white; }"
                                 "QPushButton[variant=\"success\"] { background: %2; }")
                      .arg(AppColors::blue.name(), AppColors::green.name()));
    m_indicator->setFixedSize(20, 20);
    m_indicator->setColor(Qt::white);
    m_indicator->hide();
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_indicator, 0, Qt::AlignCenter);
}

void CustomButton::setLoading(bool loading)
{
    m_loading = loading;
    setEnabled(!loading);
    m_indicator->setVisible(loading);
    m_indicator->setRunning(loading);
    setText(loading ? QString() : m_text);
}

AppIconWidget::AppIconWidget(QWidget* parent) : QWidget(parent)
{
    auto* title = new QLabel(QStringLiteral("SarvelintoPOS"), this);
    title->setObjectName(QStringLiteral("appTitle"));
    title->setAlignment(Qt::AlignCenter);
    title->setStyleSheet(QStringLiteral("font-size: 24px;"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 30, 0, 0);
    layout->addWidget(title);
}

QRWidget::QRWidget(QWidget* parent) : QWidget(parent)
{
    auto* text = new QLabel(QStringLiteral("This platform is not supported QRCode scan"), this);
    text->setAlignment(Qt::AlignCenter);
    text->setWordWrap(true);
    text->setStyleSheet(QStringLiteral("color: red; font-size: 20px;"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(text, 0, Qt::AlignCenter);
}
