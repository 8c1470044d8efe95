#include "presentation/order/widgets/select_table_and_person.h"

#include <algorithm>

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QStyle>
#include <QVBoxLayout>

#include "core/i18n/app_localizations.h"
#include "core/widgets/text_style.h"
#include "presentation/order/store/sale_store.h"
#include "presentation/order/widgets/amount_field.h"
#include "presentation/table/store/table_store.h"
#include "utils/helpers.h"

namespace {

constexpr int personButtons = 20;
constexpr int tablesPerRow = 6;
// The dialog without its tables: title, guests, field, buttons and margins, with room to spare.
constexpr int fixedPartHeight = 420;
// The tables keep at least two rows in view on a very low window.
constexpr int minimumTableRoom = 100;

// Outlined, or green when chosen.
void markChosen(QPushButton* button, bool chosen)
{
    button->setProperty("variant", chosen ? QVariant(QStringLiteral("success")) : QVariant());
    button->setProperty("chip", !chosen);
    button->setProperty("selected", chosen);
    button->style()->unpolish(button);
    button->style()->polish(button);
}

QPushButton* pickButton(const QString& text, const QString& name, QWidget* parent)
{
    auto* button = new QPushButton(text, parent);
    button->setObjectName(name);
    button->setAutoDefault(false);
    button->setMinimumSize(56, 40);
    button->setCursor(Qt::PointingHandCursor);
    // Only pressed: a tap leaves the keyboard in the persons field (Tab still reaches it).
    button->setFocusPolicy(Qt::TabFocus);
    return button;
}

} // namespace

SelectTableAndPerson::SelectTableAndPerson(SaleStore& sale, TableStore& tables, QWidget* parent)
    : ConfirmDialog(new QWidget, translate("select_table"), translate("confirm"), parent),
      m_sale(sale), m_tableStore(tables)
{
    setObjectName(QStringLiteral("selectTableAndPerson"));
    setMinimumWidth(650);
    const Order& order = *m_sale.newOrder();
    m_tableId = order.tableId;

    QWidget* content = this->content();
    auto* layout = new QVBoxLayout(content);
    layout->setContentsMargins(0, 0, 0, 0);
    // Many tables scroll inside the dialog, so the guests and "confirm" stay on screen.
    m_tableArea = new QScrollArea(content);
    m_tableArea->setObjectName(QStringLiteral("tableArea"));
    m_tableArea->setWidgetResizable(true);
    m_tableArea->setFrameShape(QFrame::NoFrame);
    m_tableArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_tableHost = new QWidget(m_tableArea);
    m_tableHost->setObjectName(QStringLiteral("tableButtons"));
    m_tables = new QGridLayout(m_tableHost);
    m_tables->setContentsMargins(0, 0, 0, 0);
    m_tables->setSpacing(6);
    m_tableArea->setWidget(m_tableHost);
    layout->addWidget(m_tableArea);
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
        grid->addWidget(button, (count - 1) / 10, (count - 1) % 10);
        connect(button, &QPushButton::clicked, this, [this, count] { choosePersons(count); });
    }
    layout->addWidget(m_personHost);
    layout->addSpacing(8);
    m_persons = new QLineEdit(
        order.personCount ? QString::number(*order.personCount) : QString(), content);
    m_persons->setObjectName(QStringLiteral("personCount"));
    m_persons->setPlaceholderText(translate("person_count"));
    selectAllOnClick(m_persons);
    layout->addWidget(m_persons);
    cancelButton()->setText(translate("close"));

    connect(m_persons, &QLineEdit::textEdited, this, &SelectTableAndPerson::showPersonButtons);
    connect(&m_tableStore, &TableStore::saleTablesChanged, this, &SelectTableAndPerson::showTables);
    showTables();
    showPersonButtons();
}

void SelectTableAndPerson::showTables()
{
    while (QLayoutItem* item = m_tables->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    int shown = 0;
    for (const auto& table : m_tableStore.saleTables()) {
        if (!table || table->status != true)
            continue;
        auto* button = pickButton(table->name.value_or(QString()),
            QStringLiteral("table_%1").arg(table->id.value_or(0)), m_tableHost);
        markChosen(button, table->id && table->id == m_tableId);
        const std::optional<qint64> id = table->id;
        connect(button, &QPushButton::clicked, this, [this, id, button] {
            m_tableId = id;
            // Marked in place: the button pressed stays, and so does the keyboard.
            for (QPushButton* other : m_tableHost->findChildren<QPushButton*>())
                markChosen(other, other == button);
        });
        m_tables->addWidget(button, shown / tablesPerRow, shown % tablesPerRow);
        ++shown;
    }
    // Tables may arrive after the dialog opened: it grows to show them, up to the part of the
    // window the rest of the dialog leaves free, and scrolls beyond that.
    // The new buttons are not shown yet, so the rows are counted rather than measured.
    int rowHeight = 0;
    for (QPushButton* button : m_tableHost->findChildren<QPushButton*>())
        rowHeight = std::max({rowHeight, button->sizeHint().height(), button->minimumHeight()});
    const int rows = (shown + tablesPerRow - 1) / tablesPerRow;
    const int wanted = rows * rowHeight + std::max(0, rows - 1) * m_tables->spacing();
    const QWidget* window = parentWidget() ? parentWidget()->window() : nullptr;
    const int room = window ? window->height() - fixedPartHeight : 480;
    // An open dialog takes its new height from the change of its content's layout.
    m_tableArea->setFixedHeight(std::clamp(wanted, 0, std::max(room, minimumTableRoom)));
}

void SelectTableAndPerson::choosePersons(int count)
{
    m_persons->setText(QString::number(count));
    showPersonButtons();
}

void SelectTableAndPerson::showPersonButtons()
{
    const QString text = m_persons->text();
    for (int count = 1; count <= personButtons; ++count) {
        if (auto* button
            = m_personHost->findChild<QPushButton*>(QStringLiteral("person_%1").arg(count)))
            markChosen(button, text == QString::number(count));
    }
}

void SelectTableAndPerson::apply()
{
    m_sale.setTable(m_tableId, helpers::convertToInteger(m_persons->text()));
}
