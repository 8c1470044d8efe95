#include "core/widgets/buttons.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#include "core/theme/color_roles.h"
#include "core/theme/contrast.h"
#include "core/widgets/busy_indicator.h"

namespace {

// Between the label and the button's ends.
constexpr int labelInset = 16;

} // namespace

RoundedButtonWidget::RoundedButtonWidget(const QString& text, const QColor& color, int fontSize,
    std::optional<int> height, QWidget* parent)
    : QPushButton(text, parent), m_color(color), m_fontSize(fontSize)
{
    setFixedHeight(height.value_or(fontSize * 3));
    setFont(labelFont());
}

QFont RoundedButtonWidget::labelFont() const
{
    // Regular weight at the given size, whatever the style sheet gives push buttons.
    QFont label = font();
    label.setPixelSize(m_fontSize);
    label.setWeight(QFont::Normal);
    return label;
}

QSize RoundedButtonWidget::sizeHint() const
{
    // The text with the inset it is drawn at, and no narrower than a push button with text.
    const int text = QFontMetrics(labelFont()).horizontalAdvance(this->text());
    return {qMax(80, text + 2 * labelInset), minimumHeight()};
}

QSize RoundedButtonWidget::minimumSizeHint() const
{
    return sizeHint();
}

void RoundedButtonWidget::paintEvent(QPaintEvent*)
{
    // The stadium's radius follows the height, which no style sheet rule can express: the
    // button draws itself, in its own colour with text that reads on it.
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor text = readableOn(m_color);
    QColor fill = m_color;
    if (!isEnabled())
        fill = roleColor(ColorRole::disabledFill);
    else if (isDown() || underMouse())
        fill = text.lightness() > 127 ? m_color.darker(112) : m_color.lighter(110);
    const QRectF shape = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const qreal radius = shape.height() / 2;
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.drawRoundedRect(shape, radius, radius);
    if (hasFocus()) {
        QColor ring = text;
        ring.setAlpha(150);
        painter.setPen(QPen(ring, 2));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(shape.adjusted(3, 3, -3, -3), radius - 3, radius - 3);
    }
    painter.setPen(isEnabled() ? text : roleColor(ColorRole::muted));
    painter.setFont(labelFont());
    painter.drawText(rect().adjusted(labelInset, 0, -labelInset, 0), Qt::AlignCenter, this->text());
}

CustomButton::CustomButton(const QString& text, QWidget* parent)
    : QPushButton(text, parent), m_indicator(new BusyIndicator(this)), m_text(text)
{
    // Blue unless the caller picks another variant (green "success" on the kitchen displays).
    setProperty("variant", QStringLiteral("info"));
    m_indicator->setFixedSize(20, 20);
    // A loading button is disabled and grey: a grey arc shows on it in both themes.
    m_indicator->setColor(roleColor(ColorRole::muted));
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
    title->setProperty("appTitle", true);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 30, 0, 0);
    layout->addWidget(title);
}

QRWidget::QRWidget(QWidget* parent) : QWidget(parent)
{
    auto* text = new QLabel(QStringLiteral("This platform is not supported QRCode scan"), this);
    text->setAlignment(Qt::AlignCenter);
    text->setWordWrap(true);
    text->setProperty("notice", QStringLiteral("danger"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(text, 0, Qt::AlignCenter);
}
