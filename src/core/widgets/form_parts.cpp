/*
 * Gathers the parts that forms share: text and number fields, save and delete buttons, a centred
 * scrolling column, date and time pickers, and a helper that disables controls while a write runs.
 * Number fields get a NumberValidator that only filters characters. readNumber parses the text
 * when it is used, and the validator also remembers the text a stored value was shown as, so
 * numberIn and numberFault can take that text under looser rules. Event filters parented to their
 * widget move focus to the first field when a form shows, and pass a combo box's wheel to the
 * page. The pickers are awaited coroutines built on ConfirmDialog.
 */
#include "core/widgets/form_parts.h"

#include <charconv>
#include <cmath>

#include <QAbstractScrollArea>
#include <QCalendarWidget>
#include <QComboBox>
#include <QCoreApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QTimeEdit>
#include <QVBoxLayout>
#include <QValidator>

#include "core/async/detach.h"
#include "core/i18n/app_localizations.h"
#include "core/widgets/confirm_dialog.h"
#include "core/widgets/input_owner.h"
#include "core/widgets/svg_icons.h"
#include "core/widgets/text_field_widget.h"
#include "core/widgets/text_style.h"

namespace {

// Acts on every Show of the watched form, not only the first, so focus moves to the first field
// each time the form is shown again. Returning false lets the form handle the event as usual.
class FirstFieldOnShow final : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show) {
            auto* form = static_cast<QWidget*>(watched);
            focusFirstField(form->window(), form);
        }
        return false;
    }
};

// Keeps a wheel turn over an unfocused combo box from changing its choice. The event goes to the
// nearest ancestor scroll area's viewport instead and is always consumed here; a focused box keeps
// its wheel.
class WheelToPage final : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        auto* box = qobject_cast<QComboBox*>(watched);
        if (event->type() != QEvent::Wheel || !box || box->hasFocus())
            return false;
        // Handed to the nearest scrolling page; without one the wheel does nothing here.
        for (QWidget* up = box->parentWidget(); up; up = up->parentWidget()) {
            if (auto* area = qobject_cast<QAbstractScrollArea*>(up)) {
                QCoreApplication::sendEvent(area->viewport(), event);
                break;
            }
        }
        return true;
    }
};

// The characters a number field lets through; whether they make a number is read on use, so
// a mistyped "1.2.3" stays in sight and is refused with a message rather than dropped.
class NumberValidator final : public QValidator {
public:
    NumberValidator(FormParts::NumberRules rules, QObject* parent)
        : QValidator(parent), m_rules(rules)
    { }

    FormParts::NumberRules rules() const { return m_rules; }
    // The text a stored value was shown as; the bound is not applied to it.
    QString shown;

    // Each character is checked on its own, never the shape of the whole text, so "1.2.3" is
    // Acceptable when decimals are allowed, and Intermediate is never returned.
    State validate(QString& input, int&) const override
    {
        for (qsizetype i = 0; i < input.size(); ++i)
            if (!lets(input.at(i), i))
                return Invalid;
        return Acceptable;
    }

private:
    // Digits, commas and blanks always pass. '.' passes only with decimals, and '-' only with
    // negatives and only as the first character, so "-5" passes and "5-" does not.
    bool lets(QChar c, qsizetype at) const
    {
        if (c == u'.')
            return m_rules.decimals;
        if (c == u'-')
            return m_rules.negative && at == 0;
        return (c >= u'0' && c <= u'9') || c == u',' || c == u' ';
    }

    FormParts::NumberRules m_rules;
};

// Null when the edit has no validator or has one of another kind; the rules then fall back to the
// defaults of NumberRules.
const NumberValidator* numberValidatorOf(const QLineEdit* edit)
{
    return edit ? dynamic_cast<const NumberValidator*>(edit->validator()) : nullptr;
}

FormParts::NumberRules numberRulesOf(const QLineEdit* edit)
{
    const NumberValidator* validator = numberValidatorOf(edit);
    return validator ? validator->rules() : FormParts::NumberRules {};
}

// Whether the field still shows the stored value it was given.
bool showsStored(const QLineEdit* edit)
{
    const NumberValidator* validator = numberValidatorOf(edit);
    return validator && !validator->shown.isEmpty() && edit->text() == validator->shown;
}

void rememberShown(QLineEdit* edit, const QString& text)
{
    // Writes only to a NumberValidator that is both a direct child of the edit and its current
    // validator, so a field without number rules keeps no shown text.
    for (auto* validator : edit->findChildren<NumberValidator*>(Qt::FindDirectChildrenOnly))
        if (validator == edit->validator())
            validator->shown = text;
}

} // namespace

namespace FormParts {

QPushButton* saveButton(QWidget* parent)
{
    auto* button = new QPushButton(parent);
    button->setObjectName(QStringLiteral("saveButton"));
    button->setProperty("variant", QStringLiteral("text"));
    button->setIcon(AppIcons::icon(QStringLiteral("save")));
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

// Puts a scroll area into body that holds a column capped at maxWidth and centred by equal
// stretches on either side, and returns the column's layout for the caller's fields. The widgets
// created here take their parents from the layouts they are added to.
QVBoxLayout* scrollingColumn(QVBoxLayout* body, int maxWidth)
{
    auto* scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("formScroll"));
    // Resizable, so the page follows the viewport's width and the stretches centre the column
    // instead of the page scrolling sideways.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* page = new QWidget;
    auto* row = new QHBoxLayout(page);
    auto* column = new QWidget;
    column->setMaximumWidth(maxWidth);
    auto* fields = new QVBoxLayout(column);
    fields->setContentsMargins(16, 16, 16, 16);
    fields->setSpacing(12);
    row->addStretch();
    row->addWidget(column, 1);
    row->addStretch();
    scroll->setWidget(page);
    body->addWidget(scroll, 1);
    focusFirstFieldWhenShown(scroll);
    return fields;
}

void focusFirstFieldWhenShown(QWidget* form)
{
    // The filter is a child of the form, so it is deleted with the form.
    form->installEventFilter(new FirstFieldOnShow(form));
}

TextFieldWidget* textField(const char* name, const char* icon, QWidget* parent, int maxLength)
{
    TextFieldWidget::Options options;
    options.icon = AppIcons::icon(QString::fromLatin1(icon));
    options.maxLength = maxLength;
    auto* field = new TextFieldWidget(options, parent);
    field->setObjectName(QString::fromLatin1(name));
    return field;
}

// Fixed notation, never an exponent: 1e20 is written as 100000000000000000000, and 0.1 as 0.1, the
// shortest text that reads back as the same double. A missing, infinite or NaN value gives empty
// text.
QString numberText(std::optional<double> value)
{
    if (!value || !std::isfinite(*value))
        return {};
    // Room for any finite double written out in full; a conversion error still gives empty text.
    char buffer[400];
    const auto written
        = std::to_chars(buffer, buffer + sizeof buffer, *value, std::chars_format::fixed);
    if (written.ec != std::errc())
        return {};
    return QString::fromLatin1(buffer, int(written.ptr - buffer));
}

std::optional<double> readNumber(const QString& text, NumberRules rules)
{
    // An optional leading '-', then either digits grouped in threes by commas ("1,234,567") or
    // plain digits with no commas, then an optional '.' with digits. "1,23" and "1234,567" fail,
    // while ".5" and "5." pass. Blanks let in by the validator are only trimmed from the ends, so
    // "1 000" is refused.
    static const QRegularExpression shape(
        QStringLiteral("^(-?)([0-9]{1,3}(?:,[0-9]{3})+|[0-9]*)(?:(\\.)([0-9]*))?$"));
    const QString trimmed = text.trimmed();
    const QRegularExpressionMatch match = shape.match(trimmed);
    // The empty text matches the pattern, so it is refused separately.
    if (trimmed.isEmpty() || !match.hasMatch())
        return std::nullopt;
    const bool negative = !match.captured(1).isEmpty();
    const QString whole = match.captured(2);
    const bool point = !match.captured(3).isEmpty();
    const QString fraction = match.captured(4);
    // The sign and the point are read from the text first and then checked against the rules, so
    // "-3" in a field without negatives reads as no number rather than as 3.
    if ((negative && !rules.negative) || (point && !rules.decimals))
        return std::nullopt;
    // "-", "." and "-." match the pattern yet hold no digit.
    if (whole.isEmpty() && fraction.isEmpty())
        return std::nullopt;
    QString plain = whole;
    plain.remove(u',');
    // ".5" becomes "0.5", and "1,234.50" becomes "1234.50", which reads as 1234.5.
    if (plain.isEmpty())
        plain = QStringLiteral("0");
    if (!fraction.isEmpty())
        plain += u'.' + fraction;
    bool ok = false;
    const double value = plain.toDouble(&ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return negative ? -value : value;
}

void numberField(QLineEdit* edit, NumberRules rules)
{
    // New rules replace the field's earlier ones, keeping the stored text it shows.
    const NumberValidator* earlier = numberValidatorOf(edit);
    const QString shown = earlier ? earlier->shown : QString();
    edit->setValidator(new NumberValidator(rules, edit));
    // The old validator is deleted only after the new one is set, so the edit never points at a
    // deleted validator; its shown text was copied beforehand.
    delete earlier;
    rememberShown(edit, shown);
    edit->setInputMethodHints(rules.decimals ? Qt::ImhFormattedNumbersOnly : Qt::ImhDigitsOnly);
}

void numberField(TextFieldWidget* field, NumberRules rules)
{
    numberField(field->lineEdit(), rules);
}

void showNumber(QLineEdit* edit, std::optional<double> value)
{
    // The shown text is recorded before setText, so showsStored recognises the field as long as
    // its text stays unchanged; any edit ends that.
    const QString text = numberText(value);
    rememberShown(edit, text);
    edit->setText(text);
}

void showNumber(TextFieldWidget* field, std::optional<double> value)
{
    const QString text = numberText(value);
    rememberShown(field->lineEdit(), text);
    // Through the field, which lets a stored text past its typing limit stand.
    field->setText(text);
}

std::optional<double> numberIn(const QLineEdit* edit)
{
    if (!edit)
        return std::nullopt;
    // A stored value is taken as it was shown, whatever typing may add (a stock gone below 0).
    const NumberRules rules = showsStored(edit) ? NumberRules {.negative = true, .decimals = true}
                                                : numberRulesOf(edit);
    // Gives nothing for empty or malformed text, or for a sign or point that the applicable rules
    // forbid.
    return readNumber(edit->text(), rules);
}

std::optional<double> numberIn(const TextFieldWidget* field)
{
    return field ? numberIn(field->lineEdit()) : std::nullopt;
}

// Empty text is no fault, so optional number fields pass. A stored value shown unchanged skips the
// size bound: a stored value above largestFieldNumber can be saved back untouched, but cannot be
// typed in.
QString numberFault(const QLineEdit* edit)
{
    if (!edit || edit->text().trimmed().isEmpty())
        return {};
    const std::optional<double> value = numberIn(edit);
    if (!value)
        return translate("not_a_number");
    if (!showsStored(edit) && std::abs(*value) > largestFieldNumber)
        return translate("number_too_large");
    return {};
}

// Checks every field rather than stopping at the first fault, so each one shows its own message. A
// field that now fits loses only one of these two number messages and keeps any other error text.
// Null entries are skipped.
bool numbersFit(std::initializer_list<TextFieldWidget*> fields)
{
    bool fit = true;
    const QString notANumber = translate("not_a_number");
    const QString tooLarge = translate("number_too_large");
    for (TextFieldWidget* field : fields) {
        if (!field)
            continue;
        const QString fault = numberFault(field->lineEdit());
        if (!fault.isEmpty()) {
            field->setErrorText(fault);
            fit = false;
        } else if (field->errorText() == tooLarge || field->errorText() == notANumber) {
            field->setErrorText({});
        }
    }
    return fit;
}

TextFieldWidget* requiredField(
    const char* name, const char* icon, const char* requiredKey, QWidget* parent)
{
    TextFieldWidget::Options options;
    options.icon = AppIcons::icon(QString::fromLatin1(icon));
    // Refused when the text is empty after trimming, so "  " counts as missing. The lambda keeps
    // the requiredKey pointer itself, so the key must outlive the field.
    options.validator = [requiredKey](const QString& text) -> std::optional<QString> {
        if (text.trimmed().isEmpty())
            return translate(requiredKey);
        return std::nullopt;
    };
    auto* field = new TextFieldWidget(options, parent);
    field->setObjectName(QString::fromLatin1(name));
    return field;
}

QPushButton* deleteButton(QWidget* parent)
{
    auto* button = new QPushButton(parent);
    button->setObjectName(QStringLiteral("deleteButton"));
    button->setProperty("variant", QStringLiteral("red"));
    AppIcons::setButtonIcon(button, QStringLiteral("delete"));
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

QCoro::Task<bool> confirmDelete(QWidget* parent, const char* itemKey)
{
    // The wrapped question names the item and becomes the dialog's content.
    auto* content = new QLabel(
        translate("are_you_sure_delete", {{QStringLiteral("item"), translate(itemKey)}}));
    content->setObjectName(QStringLiteral("deleteQuestion"));
    content->setWordWrap(true);
    const QString title = translate("are_you_sure");
    const QString confirmText = translate("delete");
    const bool confirmed = co_await askConfirm(parent, content, title, confirmText);
    co_return confirmed;
}

void keepWheelForPage(QComboBox* box)
{
    // StrongFocus leaves out wheel focus, so the filter's focus test stays false until the box is
    // clicked or tabbed to.
    box->setFocusPolicy(Qt::StrongFocus);
    box->installEventFilter(new WheelToPage(box));
}

} // namespace FormParts

namespace FormParts {

Writes::Writes(QWidget* form, std::function<void()> close) : m_form(form), m_close(std::move(close))
{ }

void Writes::disableWhileBusy(QWidget* control)
{
    // Held through QPointer, so setBusy skips a control that was deleted later. A control added
    // during a write starts disabled.
    m_controls.emplace_back(control);
    control->setEnabled(!m_busy);
}

void Writes::setBusy(bool busy)
{
    m_busy = busy;
    for (const QPointer<QWidget>& control : m_controls)
        if (control)
            control->setEnabled(!busy);
}

} // namespace FormParts

namespace FormParts {

QString dateTimeText(DateTimeOptions::Pick pick, const std::optional<QDateTime>& value)
{
    // An absent or invalid value shows as empty text. Only one half of the value is shown: the
    // date as four-digit year, month and day, or the time as 24-hour hours and minutes.
    if (!value || !value->isValid())
        return {};
    return pick == DateTimeOptions::Pick::date
        ? value->date().toString(QStringLiteral("yyyy-MM-dd"))
        : value->time().toString(QStringLiteral("HH:mm"));
}

// Builds a calendar or a time editor, shows it in a ConfirmDialog over parent and awaits the
// answer. A chosen date comes back at the start of that day, and a chosen time on the date of now.
// Nothing comes back on cancel, when the dialog was deleted in the meantime, or when parent is
// gone.
QCoro::Task<std::optional<QDateTime>> pickDateTime(
    QWidget* parent, DateTimeOptions options, std::optional<QDateTime> opensOn)
{
    // Watches parent across the await, since the coroutine may resume after the form has gone.
    const QPointer<QWidget> owner(parent);
    // options.now, when set, replaces the current time both for the calendar's upper bound and for
    // the date given to a chosen time.
    const QDateTime now = options.now ? options.now() : QDateTime::currentDateTime();
    const QDateTime start = opensOn.value_or(now);
    const bool date = options.pick == DateTimeOptions::Pick::date;
    QCalendarWidget* calendar = nullptr;
    QTimeEdit* clock = nullptr;
    QWidget* editor = nullptr;
    if (date) {
        calendar = new QCalendarWidget;
        calendar->setObjectName(QStringLiteral("datePicker"));
        // Month and day names in the interface's language. Set first: a locale whose week
        // starts on another day moves the columns, and a selection made before would be drawn
        // on the wrong day.
        calendar->setLocale(AppLocalizations::current().locale());
        if (options.firstDay.isValid())
            calendar->setMinimumDate(options.firstDay);
        if (options.upToToday)
            calendar->setMaximumDate(now.date());
        calendar->setSelectedDate(start.date());
        calendar->setGridVisible(false);
        calendar->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
        editor = calendar;
    } else {
        clock = new QTimeEdit(start.time());
        clock->setObjectName(QStringLiteral("timePickerEdit"));
        clock->setDisplayFormat(QStringLiteral("HH:mm"));
        setTextStyle(clock, TextStyle::HeadlineSmall);
        clock->setMinimumSize(220, 44);
        editor = clock;
    }
    // Watched through QPointer because the dialog is a child of parent and can be deleted with it
    // while ask is pending.
    QPointer<ConfirmDialog> dialog
        = new ConfirmDialog(editor, translate(options.titleKey), translate("ok"), parent);
    dialog->setObjectName(date ? QStringLiteral("datePickerDialog") : QStringLiteral("timePicker"));
    // Enter or a double click on a day confirms at once, without the OK button.
    if (calendar)
        QObject::connect(calendar, &QCalendarWidget::activated, dialog, &QDialog::accept);
    else
        clock->setFocus();
    const bool chosen = co_await dialog->ask();
    std::optional<QDateTime> choice;
    if (dialog) {
        if (chosen && calendar)
            choice = calendar->selectedDate().startOfDay();
        else if (chosen)
            choice = QDateTime(now.date(), clock->time());
        // Gone once the dialog has finished closing (this runs while it tells so).
        ConfirmDialog* closed = dialog;
        QMetaObject::invokeMethod(
            closed, [closed] { delete closed; }, Qt::QueuedConnection);
    }
    // Checked only after the dialog has been disposed of, so a dialog is still deleted when its
    // owner went away during the wait.
    if (!owner)
        co_return std::nullopt;
    co_return choice;
}

DateTimeField::DateTimeField(const char* name, DateTimeOptions options, QWidget* parent)
    : QPushButton(parent), m_options(std::move(options))
{
    setObjectName(QString::fromLatin1(name));
    // Without auto-default, the field is not made the default button of a dialog it sits in.
    setAutoDefault(false);
    // Each click starts pick as a detached coroutine.
    connect(this, &QPushButton::clicked, this, [this] { detach(pick()); });
}

void DateTimeField::setValue(std::optional<QDateTime> value)
{
    m_value = std::move(value);
    // The button's text follows m_value in the field's pick mode; an empty value shows as blank.
    setText(dateTimeText(m_options.pick, m_value));
}

QCoro::Task<void> DateTimeField::pick()
{
    // self guards the field, which may be deleted while the picker is open. The options are copied
    // before the await, so the picker uses them as they were when the field was pressed.
    QPointer self(this);
    DateTimeOptions options = m_options;
    QCoro::Task<std::optional<QDateTime>> picking = pickDateTime(this, std::move(options));
    const std::optional<QDateTime> chosen = co_await std::move(picking);
    if (!self || !chosen)
        co_return;
    // picked is emitted only for a confirmed choice, and only after the text has been updated.
    setValue(chosen);
    emit picked(*chosen);
}

} // namespace FormParts
