#include "core/widgets/svg_icons.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCache>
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

// Pictures of the icons already drawn, by name, colour and size. Screens draw their icons
// again on every paint (a tile at each hover, a button at each press), and reading and drawing
// the SVG file each time cost more than the rest of the paint. Only the interface's thread
// draws icons. The cap holds every icon of a few screens at once.
QImage rendered(const QString& name, const QColor& color, const QSize& size)
{
    constexpr int capKb = 2048;
    static QCache<QString, QImage> pictures(capKb);
    const QString key = name + u'|' + QString::number(color.rgba(), 16) + u'|'
        + QString::number(size.width()) + u'x' + QString::number(size.height());
    if (const QImage* picture = pictures.object(key))
        return *picture;
    QImage picture = render(name, color, size);
    const qsizetype kb = std::max<qsizetype>(picture.sizeInBytes() / 1024, 1);
    pictures.insert(key, new QImage(picture), kb);
    return picture;
}

class TintedIconEngine final : public QIconEngine {
public:
    TintedIconEngine(QString name, QColor color) : m_name(std::move(name)), m_color(color) { }

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State) override
    {
        const qreal ratio = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
        QImage image = rendered(m_name, colorFor(mode), rect.size() * ratio);
        image.setDevicePixelRatio(ratio);
        painter->drawImage(rect, image);
    }

    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State) override
    {
        return QPixmap::fromImage(rendered(m_name, colorFor(mode), size));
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
    QPixmap result = QPixmap::fromImage(rendered(name, color, QSize(pixels, pixels)));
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
