/*
 * Builds the narrow-window product picker: a helper for the add-box button, a helper for a
 * sideways-scrolling chip row, and the ProductSelector screen that stacks a top row (back, search,
 * create), the chip strip, a product grid over the model it is given, and a done button. The
 * screen does no work of its own. It re-emits search edits, create presses and tile activations as
 * its own signals, and both back and done close it. Chips are not added here: the caller fills the
 * row and host it exposes.
 */
#include "presentation/order/widgets/product_selector.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/i18n/app_localizations.h"
#include "core/widgets/app_bar.h"
#include "core/widgets/svg_icons.h"
#include "presentation/widgets/product_grid.h"

// ProductSelector renames its copy of this button, so the object name set here only holds for
// other callers.
QPushButton* createProductButton(QWidget* parent)
{
    auto* button = new QPushButton(parent);
    button->setObjectName(QStringLiteral("createProduct"));
    AppIcons::setButtonIcon(button, QStringLiteral("add_box"));
    button->setIconSize({22, 22});
    button->setFixedWidth(50);
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

ChipStrip chipStrip(QWidget* parent)
{
    auto* scroll = new QScrollArea(parent);
    // A resizable widget lets the host take the strip's full height. Horizontal scrolling keeps
    // the default as-needed policy, so the chips scroll sideways once they overflow.
    scroll->setWidgetResizable(true);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // With the row's 4 px top and bottom margins, 40 px of the 48 are left for the chips.
    scroll->setFixedHeight(48);
    // A press on a chip or between them keeps the keyboard where it was (with the scanner);
    // a scroll area would take it.
    scroll->setFocusPolicy(Qt::NoFocus);
    auto* host = new QWidget(scroll);
    auto* row = new QHBoxLayout(host);
    row->setContentsMargins(0, 4, 0, 4);
    scroll->setWidget(host);
    return {scroll, host, row};
}

ProductSelector::ProductSelector(ProductGridModel* model, const QString& search, QWidget* parent)
    : Screen(parent)
{
    setObjectName(QStringLiteral("productSelectorScreen"));
    // The selector's own row takes the place of the app bar.
    appBar()->hide();
    auto* page = new QWidget(this);
    auto* layout = new QVBoxLayout(page);
    auto* top = new QHBoxLayout;
    auto* back = new QToolButton(page);
    back->setObjectName(QStringLiteral("selectorBack"));
    back->setIcon(AppIcons::icon(QStringLiteral("arrow_back")));
    // The field opens with the text it is given. Only textEdited is forwarded, so this starting
    // text, and any later setText, emits nothing.
    m_search = new QLineEdit(search, page);
    m_search->setObjectName(QStringLiteral("selectorSearch"));
    m_search->setFixedHeight(45);
    auto* create = createProductButton(page);
    create->setObjectName(QStringLiteral("selectorCreateProduct"));
    top->addWidget(back);
    // Stretch 1 gives the search field all the width the back and create buttons leave.
    top->addWidget(m_search, 1);
    top->addWidget(create);
    layout->addLayout(top);
    m_chips = chipStrip(page);
    layout->addWidget(m_chips.scroll);
    auto* grid = new ProductGrid(model, true, page);
    grid->setObjectName(QStringLiteral("selectorGrid"));
    // The grid takes all spare height, which keeps done at the bottom.
    layout->addWidget(grid, 1);
    m_done = new QPushButton(page);
    m_done->setObjectName(QStringLiteral("selectorDone"));
    m_done->setProperty("variant", QStringLiteral("accent"));
    layout->addWidget(m_done);
    body()->addWidget(page);

    // Back and done both only close the screen. Picks have already gone out through
    // productActivated as each tile was activated.
    connect(back, &QToolButton::clicked, this, &ProductSelector::closeScreen);
    connect(m_done, &QPushButton::clicked, this, &ProductSelector::closeScreen);
    connect(m_search, &QLineEdit::textEdited, this, &ProductSelector::searchEdited);
    connect(create, &QPushButton::clicked, this, &ProductSelector::createRequested);
    connect(grid, &ProductGrid::productActivated, this, &ProductSelector::productActivated);
    // This must come last, since retranslate dereferences m_search and m_done.
    retranslate();
}

void ProductSelector::retranslate()
{
    m_search->setPlaceholderText(translate("search_product"));
    m_done->setText(translate("done"));
}
