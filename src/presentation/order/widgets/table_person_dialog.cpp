/*
 * Lets the user pick a table and a guest count for the order store's new order. Tables come from
 * the store as buttons in a grid six wide, and counts 1–20 appear as buttons in two rows of ten
 * beside a free-text field. The chosen table lives in m_tableId and the count in the field's text;
 * the buttons only mirror them through markChosen. Nothing reaches the order until apply() writes
 * both. tablesChanged rebuilds the table buttons while the dialog is open, and m_tableId is kept.
 * newOrder() is dereferenced both at construction and in apply, so the store must hold a new order
 * at both times.
 */
#include "presentation/order/widgets/table_person_dialog.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QStyle>
#include <QVBoxLayout>

#include "core/widgets/text_style.h"
#include "presentation/order/store/order_store.h"
#include "presentation/order/widgets/amount_field.h"
#include "utils/app_localizations.h"
#include "utils/helpers.h"

namespace {

// The constructor places these ten to a row, which gives two rows.
constexpr int personButtons = 20;
constexpr int tablesPerRow = 6;

// Outlined, or green when chosen.
void markChosen(QPushButton* button, bool chosen)
{
    button->setProperty("variant", chosen ? QVariant(QStringLiteral("success")) : QVariant());
    // chip and selected are always opposite, so the style sheet sees either an outlined chip or a
    // selected button.
    button->setProperty("chip", !chosen);
    button->setProperty("selected", chosen);
    // Unpolish then polish makes the style sheet re-read the dynamic properties just changed;
    // without it the button keeps its old look.
    button->style()->unpolish(button);
    button->style()->polish(button);
}

QPushButton* pickButton(const QString& text, const QString& name, QWidget* parent)
{
    auto* button = new QPushButton(text, parent);
    button->setObjectName(name);
    // Not auto-default, so a focused pick button does not become the dialog's default and take an
    // Enter pressed in the persons field.
    button->setAutoDefault(false);
    button->setMinimumSize(56, 40);
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

} // namespace

TablePersonDialog::TablePersonDialog(OrderStore& orders, QWidget* parent)
    : ConfirmDialog(new QWidget, translate("select_table"), translate("confirm"), parent),
      m_orders(orders)
{
    setObjectName(QStringLiteral("tablePersonDialog"));
    setMinimumWidth(650);
    // The table id is copied, so pressing table buttons leaves the order untouched until apply().
    const Order& order = *m_orders.newOrder();
    m_tableId = order.tableId;

    QWidget* content = this->content();
    auto* layout = new QVBoxLayout(content);
    layout->setContentsMargins(0, 0, 0, 0);
    // There is no scroll area around the tables, so many tables make the dialog taller.
    m_tableHost = new QWidget(content);
    m_tableHost->setObjectName(QStringLiteral("tableButtons"));
    m_tables = new QGridLayout(m_tableHost);
    m_tables->setContentsMargins(0, 0, 0, 0);
    m_tables->setSpacing(6);
    layout->addWidget(m_tableHost);
    layout->addSpacing(12);
    auto* heading = new QLabel(translate("person_count"), content);
    setTextStyle(heading, TextStyle::TitleMedium);
    layout->addWidget(heading);
    m_personHost = new QWidget(content);
    auto* grid = new QGridLayout(m_personHost);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(4);
    for (int count = 1; count <= personButtons; ++count) {
        auto* button = pickButton(
            QString::number(count), QStringLiteral("person_%1").arg(count), m_personHost);
        // For example, count 13 lands in row 1, column 2.
        grid->addWidget(button, (count - 1) / 10, (count - 1) % 10);
        connect(button, &QPushButton::clicked, this, [this, count] { choosePersons(count); });
    }
    layout->addWidget(m_personHost);
    layout->addSpacing(8);
    // Prefilled with the order's count, or empty when it has none.
    m_persons = new QLineEdit(
        order.personCount ? QString::number(*order.personCount) : QString(), content);
    m_persons->setObjectName(QStringLiteral("personCount"));
    m_persons->setPlaceholderText(translate("person_count"));
    selectAllOnClick(m_persons);
    layout->addWidget(m_persons);
    cancelButton()->setText(translate("close"));

    connect(m_persons, &QLineEdit::textEdited, this, &TablePersonDialog::showPersonButtons);
    connect(&m_orders, &OrderStore::tablesChanged, this, &TablePersonDialog::showTables);
    showTables();
    showPersonButtons();
}

void TablePersonDialog::showTables()
{
    // Taking item 0 until none is left empties the grid, and deleting each widget removes the old
    // buttons.
    while (QLayoutItem* item = m_tables->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    int shown = 0;
    for (const auto& table : m_orders.tables()) {
        // Only tables whose status is exactly true are shown; a missing or false status skips the
        // table.
        if (!table || table->status != true)
            continue;
        auto* button = pickButton(table->name.value_or(QString()),
            QStringLiteral("table_%1").arg(table->id.value_or(0)), m_tableHost);
        // A table without an id is never marked, even when m_tableId is empty as well.
        markChosen(button, table->id && table->id == m_tableId);
        const std::optional<qint64> id = table->id;
        connect(button, &QPushButton::clicked, this, [this, id] {
            m_tableId = id;
            // Rebuilding every button is what moves the green mark to the table just pressed.
            showTables();
        });
        // The seventh table shown (shown = 6) starts row 1 at column 0.
        m_tables->addWidget(button, shown / tablesPerRow, shown % tablesPerRow);
        ++shown;
    }
    // Tables may arrive after the dialog opened: it grows to show them all.
    m_tableHost->updateGeometry();
    // Resized only when visible; before showing, the layout sizes the dialog on its own.
    if (isVisible())
        adjustSize();
}

void TablePersonDialog::choosePersons(int count)
{
    // setText does not emit textEdited, so the buttons are refreshed by hand.
    m_persons->setText(QString::number(count));
    showPersonButtons();
}

void TablePersonDialog::showPersonButtons()
{
    const QString text = m_persons->text();
    for (int count = 1; count <= personButtons; ++count) {
        if (auto* button
            = m_personHost->findChild<QPushButton*>(QStringLiteral("person_%1").arg(count)))
            markChosen(button, text == QString::number(count));
    }
}

void TablePersonDialog::apply()
{
    // The count is parsed from the field as it stands now, so a typed number with no matching
    // button still counts.
    Order& order = *m_orders.newOrder();
    order.tableId = m_tableId;
    order.personCount = helpers::convertToInteger(m_persons->text());
}
