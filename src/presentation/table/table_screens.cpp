/*
 * Builds the table list screen and the table form, which share the TableStore from the service
 * locator. The list rebuilds its model whenever the store's response or loading state changes;
 * editing puts a copy of the row into the store with action type "update", adding puts an empty
 * record with "create", and both then navigate to the form route. The form reads that record and
 * action type when constructed, writes its fields back into the same record, and saves through the
 * store's insert or update, which reload the list.
 */
#include "presentation/table/table_screens.h"

#include <QCheckBox>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include "constants/app_theme.h"
#include "core/async/detach.h"
#include "core/di/service_locator.h"
#include "core/i18n/app_localizations.h"
#include "core/widgets/app_bar.h"
#include "core/widgets/form_parts.h"
#include "core/widgets/list_parts.h"
#include "core/widgets/routes.h"
#include "core/widgets/svg_icons.h"
#include "core/widgets/text_field_widget.h"
#include "domain/entities/store.h"
#include "domain/entities/table_model.h"
#include "presentation/context/current_context.h"
#include "presentation/table/store/table_store.h"
#include "utils/helpers.h"
#include "utils/widgets/responsive.h"

namespace {

using TableColumn = RecordTableModel<TableModel>::Column;

constexpr int tableFormWidth = 500;

// Only a status that is set and true gets the check icon; false and absent both get the close
// icon.
QVariant statusIcon(const TableModel& table)
{
    return table.status == true
        ? AppIcons::icon(QStringLiteral("check"), roleColor(ColorRole::statusOn))
        : AppIcons::icon(QStringLiteral("close"), roleColor(ColorRole::statusOff));
}

// An absent count becomes an empty string, not zero: 4 gives "4", none gives "".
QString count(const std::optional<qint64>& number)
{
    return number ? QString::number(*number) : QString();
}

// n_o and actions carry no value function, and status is drawn only through statusIcon.
std::vector<TableColumn> tableColumns()
{
    return {
        {QStringLiteral("n_o"), [] { return translate("n_o"); }, {}, false},
        {QStringLiteral("table_name"), [] { return translate("table_name"); },
            [](const TableModel& t) { return QVariant(t.name.value_or(QString())); }, true},
        {QStringLiteral("person_count"), [] { return translate("person_count"); },
            [](const TableModel& t) { return QVariant(count(t.personCount)); }, false},
        // The narrow list's subtitle.
        {QStringLiteral("persons"), [] { return QString(); },
            [](const TableModel& t) {
                // For a count of 6 the subtitle is the translated person_count label followed by
                // ": 6"; with no count it ends at ": ".
                return QVariant(
                    translate("person_count") + QStringLiteral(": ") + count(t.personCount));
            },
            true, {}, false},
        {QStringLiteral("note"), [] { return translate("note"); },
            [](const TableModel& t) { return QVariant(t.note.value_or(QStringLiteral("-"))); },
            false},
        {QStringLiteral("status"), [] { return translate("status"); }, {}, true, statusIcon},
        {QStringLiteral("date"), [] { return translate("date"); },
            [](const TableModel& t) { return QVariant(t.formattedCreatedAt()); }, false},
        {QStringLiteral("actions"), [] { return translate("actions"); }, {}, false},
    };
}

} // namespace

// Members are initialized in declaration order, which puts m_list before m_body, which wraps it;
// m_edit stays null until the row action is added below.
TableListScreen::TableListScreen(QWidget* parent)
    : Screen(parent), m_store(locator.get<TableStore>()), m_context(locator.get<CurrentContext>()),
      m_sync(ListParts::appBarButton("syncTables", "sync", this)),
      m_refresh(ListParts::appBarButton("refreshTables", "refresh", this)),
      m_model(new RecordTableModel<TableModel>(tableColumns(), this)),
      m_list(new RecordTableView(this)), m_edit(nullptr), m_body(new RecordListBody(m_list, this))
{
    setObjectName(QStringLiteral("tableListScreen"));
    showBackButton();
    appBar()->addAction(m_refresh);
    appBar()->addAction(m_sync);
    m_list->setObjectName(QStringLiteral("tableList"));
    m_list->setModel(m_model);
    m_list->setIconSize({22, 22});
    m_edit = m_list->addRowAction(QStringLiteral("actions"),
        AppIcons::icon(QStringLiteral("edit"), roleColor(ColorRole::editAction)), QString());
    // The permission is read inside the callback rather than once here, so it reflects the context
    // whenever the callback runs.
    m_edit->setEnabledWhen([this](int) { return allowed("update_table"); });
    body()->addWidget(m_body);

    // The add button exists only if the permission is held when the screen is built.
    if (allowed("create_table")) {
        QToolButton* add = addFloatingButton(QStringLiteral("addTable"));
        AppIcons::setButtonIcon(add, QStringLiteral("add"));
        connect(add, &QToolButton::clicked, this, &TableListScreen::addTable);
    }
    // Both row activation and the edit button land in editIfAllowed, which checks update_table
    // itself.
    connect(m_list, &RecordTableView::rowActivated, this, &TableListScreen::editIfAllowed);
    connect(m_edit, &RowActionDelegate::triggered, this, &TableListScreen::editIfAllowed);
    // Sync skips the local read and fetches with save true; refresh reads the local copy first,
    // then fetches with save false.
    connect(m_sync, &QToolButton::clicked, this, [this] { detach(m_store.getTables(true)); });
    connect(m_refresh, &QToolButton::clicked, this, [this] { detach(m_store.getTables()); });

    watchErrors(m_store.errorStore());
    // Listening to loadingChanged as well lets the empty placeholder appear once the fetch has
    // ended.
    connect(&m_store, &TableStore::tablesResponseChanged, this, &TableListScreen::showTables);
    connect(&m_store, &TableStore::loadingChanged, this, &TableListScreen::showTables);
    // A fetch already running is left to finish instead of being started again; its result still
    // arrives through the signals above.
    if (!m_store.loading())
        detach(m_store.getTables());
    // Shows whatever the store holds now, which is nothing when an earlier list screen cleared it
    // on closing.
    showTables();
    retranslate();
}

TableListScreen::~TableListScreen()
{
    m_store.setTablesResponse(std::nullopt);
}

bool TableListScreen::allowed(const char* permission) const
{
    return m_context.can(QString::fromLatin1(permission));
}

void TableListScreen::showTables()
{
    const auto& response = m_store.tablesResponse();
    m_model->setRecords(
        response && response->data ? *response->data : std::vector<std::shared_ptr<TableModel>> {});
    // The placeholder needs both no rows and no fetch in progress: zero rows during a fetch show
    // neither rows nor placeholder.
    m_body->showEmpty(m_model->rowCount() == 0 && !m_store.loading());
    // Rerun because the title carries the row count.
    retranslate();
}

void TableListScreen::editIfAllowed(int row)
{
    // Without update_table nothing happens, whether the call came from a row or from the edit
    // button.
    if (!allowed("update_table"))
        return;
    // The form edits a copy: the row changes only when the back end has stored the edit.
    const std::shared_ptr<TableModel> listed = m_model->recordAt(row);
    // A row index with no record behind it is ignored.
    if (!listed)
        return;
    m_store.setTable(std::make_shared<TableModel>(*listed));
    m_store.setTableActionType(QStringLiteral("update"));
    navigate(Routes::tableCu);
}

void TableListScreen::addTable()
{
    // A fresh empty record, so nothing from an earlier edit carries over into the create form.
    m_store.setTable(std::make_shared<TableModel>());
    m_store.setTableActionType(QStringLiteral("create"));
    navigate(Routes::tableCu);
}

void TableListScreen::retranslate()
{
    appBar()->setTitle(ListParts::countTitle(translate("table_list"), m_model->rowCount(), true));
    m_sync->setToolTip(translate("sync"));
    m_refresh->setToolTip(translate("refresh"));
    m_edit->setToolTip(translate("edit"));
    m_body->retranslate();
    m_model->retranslate();
}

void TableListScreen::resizeEvent(QResizeEvent* event)
{
    Screen::resizeEvent(event);
    // Rechecked on every resize, so the view switches between table and list as the window crosses
    // the desktop width.
    m_list->setNarrow(!Responsive::isDesktop(this));
}

// m_writes is handed the closing callback, so a finished save or delete closes the form.
TableCUScreen::TableCUScreen(QWidget* parent)
    : Screen(parent), m_store(locator.get<TableStore>()), m_context(locator.get<CurrentContext>()),
      m_name(FormParts::requiredField("tableNameField", "table", "table_name_required", this)),
      m_personCount(FormParts::textField("personCountField", "people", this)),
      m_note(FormParts::textField("noteField", "list", this)), m_active(new QCheckBox(this)),
      m_delete(FormParts::deleteButton(this)), m_save(FormParts::saveButton(this)),
      m_writes(this, [this] { closeScreen(); })
{
    setObjectName(QStringLiteral("tableCUScreen"));
    showBackButton();
    appBar()->addAction(m_save);
    // Only save is handed to m_writes to be disabled while a write runs; delete is not.
    m_writes.disableWhileBusy(m_save);
    m_active->setObjectName(QStringLiteral("activeBox"));
    // Checked by default so a new table starts in service; an edit overrides it below.
    m_active->setChecked(true);

    QVBoxLayout* column = FormParts::scrollingColumn(body(), tableFormWidth);
    column->addWidget(m_name);
    column->addWidget(m_personCount);
    column->addWidget(m_note);
    column->addWidget(m_active);
    column->addSpacing(24);
    column->addWidget(m_delete, 0, Qt::AlignLeft);
    column->addStretch(1);

    // Delete appears only for an edit, and only with delete_table.
    m_delete->setVisible(isUpdate() && m_context.can(QStringLiteral("delete_table")));
    if (isUpdate()) {
        // Only an edit fills the fields; a missing record leaves them blank with the box checked,
        // and an absent status shows unchecked.
        if (const std::shared_ptr<TableModel>& table = m_store.table()) {
            m_name->setText(table->name.value_or(QString()));
            m_note->setText(table->note.value_or(QString()));
            m_personCount->setText(count(table->personCount));
            m_active->setChecked(table->status.value_or(false));
        }
    }

    connect(m_save, &QPushButton::clicked, this, [this] { detach(save()); });
    connect(m_delete, &QPushButton::clicked, this, [this] { detach(handleDeleteTable()); });
    watchErrors(m_store.errorStore());
    retranslate();
}

bool TableCUScreen::isUpdate() const
{
    // Only the exact text "update" edits; "create", any other text and no value all mean create.
    return m_store.tableActionType() == QStringLiteral("update");
}

QCoro::Task<void> TableCUScreen::save()
{
    // Only the name is validated; when it fails nothing is written into the record and no request
    // is made.
    if (!m_name->validate())
        co_return;
    QCoro::Task<std::optional<ActionOutcome<TableModel>>> saving = m_writes.save([this] {
        // The fields are written inside the callback, so the record changes only when m_writes
        // actually runs it.
        writeTable();
        return isUpdate() ? m_store.update() : m_store.insert();
    });
    co_await std::move(saving);
}

void TableCUScreen::writeTable()
{
    if (!m_store.table())
        m_store.setTable(std::make_shared<TableModel>());
    TableModel& table = *m_store.table();
    // Empty fields are written as empty strings, not as absent values; the person count goes
    // through helpers::convertToInteger.
    table.name = m_name->text();
    table.note = m_note->text();
    table.personCount = helpers::convertToInteger(m_personCount->text());
    table.status = m_active->isChecked();
}

QCoro::Task<void> TableCUScreen::handleDeleteTable()
{
    QCoro::Task<std::optional<ActionOutcome<bool>>> removing
        = m_writes.remove("table_item", [this] { return m_store.remove(); });
    co_await std::move(removing);
}

void TableCUScreen::retranslate()
{
    appBar()->setTitle(translate(isUpdate() ? "edit_table" : "create_table"));
    m_name->setLabel(translate("table_name"));
    m_personCount->setLabel(translate("person_count"));
    m_note->setLabel(translate("note"));
    m_active->setText(translate("active"));
    m_delete->setText(translate("delete_item"));
    m_save->setText(translate("save"));
}
