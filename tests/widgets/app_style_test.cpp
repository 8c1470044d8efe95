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

#include "constants/app_theme.h"
#include "core/widgets/app_style.h"

namespace {

// A style, counting how often it is asked to paint the background of a scroll area's viewport
// as a styled widget.
class ViewportCountingStyle final : public QProxyStyle {
public:
    explicit ViewportCountingStyle(QStyle* base) : QProxyStyle(base) { }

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

// The application's style sheet in one theme over the counting style, itself over plain Fusion
// or over the program's style, for one test.
class ThemedScope {
public:
    ThemedScope(bool dark, QStyle* base)
        : m_styleName(QApplication::style()->name()), m_sheet(qApp->styleSheet()),
          m_style(new ViewportCountingStyle(base))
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

using WidgetKinds = std::vector<std::pair<const char*, std::function<std::unique_ptr<QWidget>()>>>;

WidgetKinds scrollingKinds()
{
    return {{"scroll area", scrollArea}, {"plain text", plainText}, {"rich text", richText},
        {"record list", recordList}};
}

QStyle* fusion()
{
    return QStyleFactory::create(QStringLiteral("Fusion"));
}

} // namespace

// Under the application's style sheet, the viewports of the scroll areas it styles (a dialog's
// body, the receipt, a note, a record list) are no longer painted as styled widgets, which
// left a cache slot behind for each viewport destroyed, and they look as they did.
TEST(AppStyleTest, StyledScrollAreasPaintTheirViewportsPlainlyAndLookTheSame)
{
    for (const bool dark : {false, true}) {
        for (const auto& [name, make] : scrollingKinds()) {
            SCOPED_TRACE(std::string(name) + (dark ? ", dark" : ", light"));
            QImage asStyled;
            {
                const ThemedScope themed(dark, fusion());
                const std::unique_ptr<QWidget> styled = make();
                asStyled = shownPicture(*styled);
                ASSERT_GT(themed.style().viewportPaints, 0);
            }
            const ThemedScope themed(dark, new AppStyle);
            const std::unique_ptr<QWidget> plain = make();
            const QImage asPlain = shownPicture(*plain);

            EXPECT_EQ(themed.style().viewportPaints, 0);
            EXPECT_EQ(asPlain, asStyled);
        }
    }
}

// The viewports shown when the theme changes are polished again by the new style sheet, in
// whatever order it walks the widgets: they stay plainly painted.
TEST(AppStyleTest, ViewportsStayPlainAcrossAThemeChange)
{
    const ThemedScope themed(false, new AppStyle);
    std::vector<std::unique_ptr<QWidget>> shown;
    for (const auto& [name, make] : scrollingKinds()) {
        shown.push_back(make());
        shownPicture(*shown.back());
    }
    qApp->setStyleSheet(
        AppThemeData(QStringLiteral("Roboto")).styleSheet(AppColorScheme::of(true)));
    for (const auto& widget : shown)
        widget->grab();

    EXPECT_EQ(themed.style().viewportPaints, 0);
}
