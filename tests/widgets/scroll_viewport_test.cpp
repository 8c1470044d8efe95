#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include <QAbstractScrollArea>
#include <QApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProxyStyle>
#include <QScrollArea>
#include <QStandardItemModel>
#include <QStyleFactory>
#include <QTableView>
#include <QTest>
#include <QTextEdit>

#include "app/scroll_viewport_backgrounds.h"
#include "constants/app_theme.h"

namespace {

// Fusion, counting how often it is asked to paint the background of a scroll area's viewport
// as a styled widget.
class ViewportCountingStyle final : public QProxyStyle {
public:
    ViewportCountingStyle() : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion"))) { }

    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
        const QWidget* widget) const override
    {
        const auto* area
            = widget ? qobject_cast<const QAbstractScrollArea*>(widget->parentWidget()) : nullptr;
        if (element == PE_Widget && area && area->viewport() == widget)
            ++viewportPaints;
        QProxyStyle::drawPrimitive(element, option, painter, widget);
    }

    mutable int viewportPaints = 0;
};

// The application's style sheet in one theme over the counting style, for one test.
class ThemedScope {
public:
    explicit ThemedScope(bool dark)
        : m_styleName(QApplication::style()->name()), m_sheet(qApp->styleSheet()),
          m_style(new ViewportCountingStyle)
    {
        QApplication::setStyle(m_style);
        qApp->setStyleSheet(
            AppThemeData(QStringLiteral("Roboto")).styleSheet(AppColorScheme::of(dark)));
    }
    ~ThemedScope()
    {
        qApp->setStyleSheet(m_sheet);
        QApplication::setStyle(QStyleFactory::create(m_styleName));
    }
    ThemedScope(const ThemedScope&) = delete;
    ThemedScope& operator=(const ThemedScope&) = delete;

    ViewportCountingStyle& style() const { return *m_style; }

private:
    QString m_styleName;
    QString m_sheet;
    ViewportCountingStyle* m_style;
};

QImage shownPicture(QWidget& widget)
{
    widget.setFocusPolicy(Qt::NoFocus);
    widget.resize(220, 140);
    widget.show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&widget));
    return widget.grab().toImage();
}

std::unique_ptr<QWidget> scrollArea()
{
    auto area = std::make_unique<QScrollArea>();
    area->setWidgetResizable(true);
    area->setWidget(new QLabel(QStringLiteral("Mineral Water  0.75")));
    return area;
}

std::unique_ptr<QWidget> plainText()
{
    auto edit = std::make_unique<QPlainTextEdit>(QStringLiteral("No ice"));
    edit->setFocusPolicy(Qt::NoFocus);
    return edit;
}

std::unique_ptr<QWidget> richText()
{
    auto edit = std::make_unique<QTextEdit>(QStringLiteral("<b>Table 4</b>"));
    edit->setFocusPolicy(Qt::NoFocus);
    return edit;
}

std::unique_ptr<QWidget> recordList()
{
    auto view = std::make_unique<QTableView>();
    view->setProperty("recordList", true);
    auto* model = new QStandardItemModel(2, 2, view.get());
    model->setItem(0, 0, new QStandardItem(QStringLiteral("Coffee")));
    model->setItem(1, 1, new QStandardItem(QStringLiteral("1.50")));
    view->setModel(model);
    return view;
}

} // namespace

// Under the application's style sheet, the viewports of the scroll areas it styles (a dialog's
// body, the receipt, a note, a record list) are no longer painted as styled widgets, which
// left a cache slot behind for each viewport destroyed, and they look as they did.
TEST(ScrollViewportTest, StyledScrollAreasPaintTheirViewportsPlainlyAndLookTheSame)
{
    const std::vector<std::pair<const char*, std::function<std::unique_ptr<QWidget>()>>> kinds {
        {"scroll area", scrollArea}, {"plain text", plainText}, {"rich text", richText},
        {"record list", recordList}};
    for (const bool dark : {false, true}) {
        for (const auto& [name, make] : kinds) {
            SCOPED_TRACE(std::string(name) + (dark ? ", dark" : ", light"));
            const ThemedScope themed(dark);
            QImage asStyled;
            {
                const std::unique_ptr<QWidget> styled = make();
                asStyled = shownPicture(*styled);
                ASSERT_GT(themed.style().viewportPaints, 0);
            }
            ScrollViewportBackgrounds filter;
            qApp->installEventFilter(&filter);
            themed.style().viewportPaints = 0;
            const std::unique_ptr<QWidget> plain = make();
            const QImage asPlain = shownPicture(*plain);
            qApp->removeEventFilter(&filter);

            EXPECT_EQ(themed.style().viewportPaints, 0);
            EXPECT_EQ(asPlain, asStyled);
        }
    }
}

// A viewport shown when the theme changes is polished again by the new style sheet: it stays
// plainly painted.
TEST(ScrollViewportTest, ViewportStaysPlainAcrossAThemeChange)
{
    const ThemedScope themed(false);
    ScrollViewportBackgrounds filter;
    qApp->installEventFilter(&filter);
    const std::unique_ptr<QWidget> area = plainText();
    shownPicture(*area);
    qApp->setStyleSheet(
        AppThemeData(QStringLiteral("Roboto")).styleSheet(AppColorScheme::of(true)));
    area->grab();
    qApp->removeEventFilter(&filter);

    EXPECT_EQ(themed.style().viewportPaints, 0);
}
