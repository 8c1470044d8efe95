/*
 * Builds the report filter dialog on top of ConfirmDialog, plus the helper that shapes the app bar
 * buttons next to it. The constructor creates only the controls that ReportFilterMember asks for,
 * so the other control pointers stay null and each later use checks them first. Each control
 * writes straight into the caller's ReportFilterValues, emits changed with the one field it
 * touched, and then calls refresh, which writes all the values back into the controls. Search and
 * reset only emit signals; the confirm handler returns false after telling the screen.
 */
#include "presentation/report/widgets/report_filter_dialog.h"

#include <QDialogButtonBox>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/async/detach.h"
#include "core/i18n/app_localizations.h"
#include "core/time/clock.h"
#include "core/widgets/app_bar.h"
#include "core/widgets/form_parts.h"
#include "core/widgets/svg_icons.h"
#include "domain/entities/customer.h"
#include "domain/entities/user.h"
#include "utils/helpers.h"

void addReportBarButtons(AppBar* bar, QToolButton* refresh, QToolButton* filter)
{
    refresh->setObjectName(QStringLiteral("refreshButton"));
    refresh->setIcon(AppIcons::icon(QStringLiteral("refresh")));
    refresh->setAutoRaise(true);
    refresh->setShortcut(QKeySequence::Refresh);
    filter->setObjectName(QStringLiteral("filterButton"));
    filter->setIcon(AppIcons::icon(QStringLiteral("search")));
    filter->setAutoRaise(true);
    bar->addAction(refresh);
    bar->addAction(filter);
}

namespace {

// A style sheet reads a dynamic property only when the widget is polished, so unpolishing and
// polishing again makes the new "selected" value show at once.
void setSelected(QPushButton* button, bool selected)
{
    button->setProperty("selected", selected);
    button->style()->unpolish(button);
    button->style()->polish(button);
}

// autoDefault is off so that a chip never becomes the dialog's default button when it takes focus.
QPushButton* chip(const QString& text, const QString& objectName, QWidget* parent)
{
    auto* button = new QPushButton(text, parent);
    button->setObjectName(objectName);
    button->setProperty("chip", true);
    button->setAutoDefault(false);
    return button;
}

} // namespace

ReportFilterDialog::ReportFilterDialog(
    ReportFilterMember member, ReportFilterValues& values, Clock& clock, QWidget* parent)
    : ConfirmDialog(new QWidget, translate("filter"), translate("search"), parent),
      m_member(member), m_values(values), m_clock(clock)
{
    setObjectName(QStringLiteral("reportFilterDialog"));
    setClosesOnClickOutside(true);
    // The card is 400 wide; the dialog around it also holds the card's shadow.
    if (auto* card = findChild<QFrame*>(QStringLiteral("dialogCard")))
        card->setFixedWidth(400);
    auto* layout = new QVBoxLayout(content());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);

    // The field starts from the held text, or empty when none is held. Every edit stores the text,
    // so clearing the field by hand stores an empty string rather than none.
    if (m_member.searchField) {
        m_search = new QLineEdit(content());
        m_search->setObjectName(QStringLiteral("filterSearch"));
        m_search->setPlaceholderText(translate("search") + QStringLiteral("..."));
        m_search->setText(m_values.search.value_or(QString()));
        connect(m_search, &QLineEdit::textChanged, this, [this](const QString& text) {
            m_values.search = text;
            emit changed(ReportFilterField::search);
        });
        layout->addWidget(m_search);
    }

    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(12);
    grid->setVerticalSpacing(8);
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(1, 2);
    m_from = dateButton("fromButton");
    m_to = dateButton("toButton");
    addRow(grid, "from", m_from);
    addRow(grid, "to", m_to);
    connect(m_from, &FormParts::DateTimeField::picked, this,
        [this](const QDateTime& day) { setDate(true, day); });
    connect(m_to, &FormParts::DateTimeField::picked, this,
        [this](const QDateTime& day) { setDate(false, day); });

    // These buttons only ask the screen to pick someone; a chosen employee or customer appears on
    // them at the next refresh.
    if (m_member.pickers) {
        m_employee = valueButton("employeeButton");
        m_customer = valueButton("customerButton");
        addRow(grid, "employee", m_employee);
        addRow(grid, "customer", m_customer);
        connect(
            m_employee, &QPushButton::clicked, this, &ReportFilterDialog::employeePickRequested);
        connect(
            m_customer, &QPushButton::clicked, this, &ReportFilterDialog::customerPickRequested);
    }

    if (m_member.paymentsRow) {
        auto* payments = new QWidget(content());
        auto* row = new QHBoxLayout(payments);
        row->setContentsMargins(0, 0, 0, 0);
        m_all = chip(translate("all"), QStringLiteral("paymentAll"), payments);
        m_unpaid = chip(translate("unpaid"), QStringLiteral("paymentUnpaid"), payments);
        row->addWidget(m_all);
        row->addWidget(m_unpaid);
        row->addStretch(1);
        addRow(grid, "payments", payments);
        // "All" resets the choice to none instead of setting false; refresh marks "all" for both
        // none and false.
        connect(m_all, &QPushButton::clicked, this, [this] {
            m_values.unpaid.reset();
            emit changed(ReportFilterField::unpaid);
            refresh();
        });
        connect(m_unpaid, &QPushButton::clicked, this, [this] {
            m_values.unpaid = true;
            emit changed(ReportFilterField::unpaid);
            refresh();
        });
    }
    layout->addLayout(grid);

    if (m_member.presets) {
        auto* presets = new QGridLayout;
        presets->setSpacing(8);
        // Laid out two per row, with i / 2 as the row and i % 2 as the column: today and yesterday
        // on row 0, this and last week on row 1, this and last month on row 2.
        const ReportPreset order[]
            = {ReportPreset::today, ReportPreset::yesterday, ReportPreset::thisWeek,
                ReportPreset::lastWeek, ReportPreset::thisMonth, ReportPreset::lastMonth};
        int i = 0;
        for (ReportPreset preset : order) {
            const char* key = reportPresetKey(preset);
            auto* button = chip(
                translate(key), QStringLiteral("preset_") + QString::fromLatin1(key), content());
            presets->addWidget(button, i / 2, i % 2);
            connect(button, &QPushButton::clicked, this, [this, preset] { applyPreset(preset); });
            ++i;
        }
        layout->addLayout(presets);
    }
    // The divider is added only when the reset button will be visible.
    if (m_member.resetButton) {
        auto* divider = new QFrame(content());
        divider->setFrameShape(QFrame::HLine);
        divider->setFrameShadow(QFrame::Sunken);
        layout->addWidget(divider);
    }

    confirmButton()->setObjectName(QStringLiteral("filterSearchButton"));
    confirmButton()->setProperty("variant", QStringLiteral("success"));
    cancelButton()->setObjectName(QStringLiteral("filterResetButton"));
    cancelButton()->setText(translate("reset_filter"));
    cancelButton()->setProperty("variant", QStringLiteral("red"));
    cancelButton()->setVisible(m_member.resetButton);
    // Both buttons were given new "variant" properties and object names, so they are polished
    // again for the style sheet to pick them up.
    for (QPushButton* button : {confirmButton(), cancelButton()}) {
        button->style()->unpolish(button);
        button->style()->polish(button);
    }
    // Search only emits searchRequested; the screen runs the query, and the handler's false result
    // goes back to ConfirmDialog.
    setConfirmHandler([this]() -> QCoro::Task<bool> {
        emit searchRequested();
        co_return false;
    });
    // "reset_filter" stands at the left end, "search" at the right: as a reset button, in
    // every platform's order. It resets and keeps the dialog open.
    if (auto* box = qobject_cast<QDialogButtonBox*>(cancelButton()->parentWidget())) {
        box->removeButton(cancelButton());
        box->addButton(cancelButton(), QDialogButtonBox::ResetRole);
        // The visibility is applied again after the button is re-added to the box, so reports
        // without a reset keep it hidden.
        cancelButton()->setVisible(m_member.resetButton);
    }
    connect(cancelButton(), &QPushButton::clicked, this, [this] {
        // The search field is cleared with its signals blocked, so no changed(search) carrying an
        // empty text reaches the screen ahead of resetRequested.
        if (m_search) {
            const QSignalBlocker quiet(m_search);
            m_search->clear();
        }
        emit resetRequested();
        refresh();
    });
    refresh();
}

// An empty outlined chip that refresh later fills with the chosen employee's or customer's name.
QPushButton* ReportFilterDialog::valueButton(const char* objectName)
{
    auto* button = chip(QString(), QString::fromLatin1(objectName), content());
    button->setProperty("outlined", true);
    button->setMinimumWidth(160);
    return button;
}

FormParts::DateTimeField* ReportFilterDialog::dateButton(const char* objectName)
{
    // A day from 1 January 2023 to today by the screen's clock, the picker opening on today.
    FormParts::DateTimeOptions day {.firstDay = QDate(2023, 1, 1),
        .upToToday = true,
        .now = [&clock = m_clock] { return clock.currentDateTime(); }};
    auto* button = new FormParts::DateTimeField(objectName, std::move(day), content());
    button->setProperty("chip", true);
    button->setProperty("outlined", true);
    button->setMinimumWidth(160);
    return button;
}

// Each call takes the next free grid row, so the rows appear in the order added: from, to, then
// employee and customer, then payments.
void ReportFilterDialog::addRow(QGridLayout* grid, const char* key, QWidget* control)
{
    auto* label = new QLabel(translate(key) + QStringLiteral(": "), content());
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    const int row = grid->rowCount();
    grid->addWidget(label, row, 0);
    grid->addWidget(control, row, 1);
}

// Writes every held value into the controls that exist. The search text is set with signals
// blocked and only when it differs from the held text, or when none is held. So refresh never
// emits changed and can be called after any outside change.
void ReportFilterDialog::refresh()
{
    m_from->setValue(m_values.startDate);
    m_to->setValue(m_values.endDate);
    if (m_search && m_search->text() != m_values.search) {
        const QSignalBlocker quiet(m_search);
        m_search->setText(m_values.search.value_or(QString()));
    }
    if (m_all) {
        setSelected(m_all, !m_values.unpaid.value_or(false));
        setSelected(m_unpaid, m_values.unpaid.value_or(false));
    }
    // With no employee or customer, or one without a name, the button shows no text.
    if (m_employee)
        m_employee->setText(
            m_values.employee ? m_values.employee->name.value_or(QString()) : QString());
    if (m_customer)
        m_customer->setText(
            m_values.customer ? m_values.customer->name.value_or(QString()) : QString());
}

// The range comes from reportPresetRange at the clock's current time. Both dates are replaced,
// each reported as its own field, before presetChosen lets the screen decide whether to search.
void ReportFilterDialog::applyPreset(ReportPreset preset)
{
    const auto [start, end] = reportPresetRange(preset, m_clock.currentDateTime());
    m_values.startDate = start;
    m_values.endDate = end;
    emit changed(ReportFilterField::startDate);
    emit changed(ReportFilterField::endDate);
    refresh();
    emit presetChosen();
}

// start selects which end of the range the picked day replaces; only that field is reported.
void ReportFilterDialog::setDate(bool start, const QDateTime& day)
{
    if (start)
        m_values.startDate = day;
    else
        m_values.endDate = day;
    emit changed(start ? ReportFilterField::startDate : ReportFilterField::endDate);
    refresh();
}
