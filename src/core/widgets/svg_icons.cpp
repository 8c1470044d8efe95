#include "core/widgets/svg_icons.h"

#include <QAbstractButton>
#include <QApplication>
#include <QEvent>
#include <QFile>
#include <QIconEngine>
#include <QPainter>
#include <QPalette>
#include <QSvgRenderer>

namespace {

QString iconPath(const QString& name)
{
    return QStringLiteral(":/assets/icons/") + name + QStringLiteral(".svg");
}

QImage render(const QString& name, const QColor& color, const QSize& size)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QSvgRenderer renderer(iconPath(name));
    if (!renderer.isValid())
        return image;
    QPainter painter(&image);
    renderer.render(&painter);
    // The files are drawn in black; the shape keeps its coverage and takes the colour.
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    painter.fillRect(image.rect(), color);
    return image;
}

class TintedIconEngine final : public QIconEngine {
public:
    TintedIconEngine(QString name, QColor color) : m_name(std::move(name)), m_color(color) { }

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State) override
    {
        const qreal ratio = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
        QImage image = render(m_name, colorFor(mode), rect.size() * ratio);
        image.setDevicePixelRatio(ratio);
        painter->drawImage(rect, image);
    }

    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State) override
    {
        return QPixmap::fromImage(render(m_name, colorFor(mode), size));
    }

    QIconEngine* clone() const override { return new TintedIconEngine(m_name, m_color); }

private:
    QColor colorFor(QIcon::Mode mode) const
    {
        const QPalette palette = QApplication::palette();
        if (mode == QIcon::Disabled)
            return palette.color(QPalette::Disabled, QPalette::WindowText);
        return m_color.isValid() ? m_color : palette.color(QPalette::WindowText);
    }

    QString m_name;
    QColor m_color;
};

// Tints its button's icon with the button's text colour whenever the style sheet polishes the
// button (on show and on every theme change).
class ButtonIconTint final : public QObject {
public:
    ButtonIconTint(QAbstractButton* button) : QObject(button), m_button(button)
    {
        setObjectName(QStringLiteral("buttonIconTint"));
        button->installEventFilter(this);
    }

    void setName(const QString& name)
    {
        m_name = name;
        apply();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == m_button
            && (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange))
            apply();
        return QObject::eventFilter(watched, event);
    }

private:
    void apply()
    {
        m_button->setIcon(AppIcons::icon(
            m_name, m_button->palette().color(QPalette::Active, QPalette::ButtonText)));
    }

    QAbstractButton* m_button;
    QString m_name;
};

} // namespace

namespace AppIcons {

QIcon icon(const QString& name, const QColor& color)
{
    return QIcon(new TintedIconEngine(name, color));
}

QPixmap pixmap(const QString& name, const QColor& color, int side, qreal devicePixelRatio)
{
    const int pixels = qRound(side * devicePixelRatio);
    QPixmap result = QPixmap::fromImage(render(name, color, QSize(pixels, pixels)));
    result.setDevicePixelRatio(devicePixelRatio);
    return result;
}

bool exists(const QString& name)
{
    return QFile::exists(iconPath(name));
}

void setButtonIcon(QAbstractButton* button, const QString& name)
{
    auto* tint = button->findChild<ButtonIconTint*>(
        QStringLiteral("buttonIconTint"), Qt::FindDirectChildrenOnly);
    if (!tint)
        tint = new ButtonIconTint(button);
    tint->setName(name);
}

} // namespace AppIcons
