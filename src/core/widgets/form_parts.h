#pragma once

#include <exception>
#include <functional>
#include <initializer_list>
#include <optional>
#include <type_traits>
#include <vector>

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QPointer>
#include <QPushButton>
#include <QString>
#include <QWidget>

#include "core/widgets/number_text.h"
#include "core/widgets/screen_dialog.h"

class QComboBox;
class QLineEdit;
class QScrollArea;
class QVBoxLayout;
class TextFieldWidget;

// Pieces every create-or-edit form is made of: the save button of the app bar, the centred
// scrolling column of fields, a field, the red delete button and the delete question.
namespace FormParts {

// The app bar's text button with the save icon.
QPushButton* saveButton(QWidget* parent);

// A scrolling column for a form's fields, centred and at most `maxWidth` wide; the returned
// layout takes the fields.
QVBoxLayout* scrollingColumn(QVBoxLayout* body, int maxWidth = 720);

// Each time `form` is shown with none of its fields holding the keyboard, its first typing field
// takes it, its text selected: the first keys typed in a form just opened are never lost.
// scrollingColumn does it for the column it makes.
void focusFirstFieldWhenShown(QWidget* form);

// A one-line field with an icon, at most `maxLength` characters; found by `name`.
TextFieldWidget* textField(const char* name, const char* icon, QWidget* parent, int maxLength = 25);

// As textField, and validate() refuses a blank text with the text of `requiredKey`.
TextFieldWidget* requiredField(
    const char* name, const char* icon, const char* requiredKey, QWidget* parent);

// Makes `edit` a number field under `rules`: only digits, grouping commas and, as the rules
// allow, a point and a leading minus can be typed; the keyboard offered is a number pad.
void numberField(QLineEdit* edit, NumberRules rules = {});
void numberField(TextFieldWidget* field, NumberRules rules = {});

// Shows a stored `value` in a number field as numberText; that text, left as it is, is never
// refused for its size (the bound holds for what is typed).
void showNumber(QLineEdit* edit, std::optional<double> value);
void showNumber(TextFieldWidget* field, std::optional<double> value);

// A number field's value under its rules; none when empty or not a number.
std::optional<double> numberIn(const QLineEdit* edit);
std::optional<double> numberIn(const TextFieldWidget* field);

// Why a number field's text cannot be taken, ready to show: "not_a_number" for a text that
// does not read as a number, "number_too_large" for a typed number past largestFieldNumber;
// empty when it can (an empty field included).
QString numberFault(const QLineEdit* edit);

// False when a field's text cannot be taken, with numberFault under each such field (every
// field is checked, so each one shows its own message); clears that message from the others.
bool numbersFit(std::initializer_list<TextFieldWidget*> fields);

// The red "delete_item" button at the end of a form, named "deleteButton".
QPushButton* deleteButton(QWidget* parent);

// Asks "are_you_sure" / "are_you_sure_delete" about one record of the kind `itemKey` (a key of
// the translation tables such as "category_item"); true only when the user chose "delete".
QCoro::Task<bool> confirmDelete(QWidget* parent, const char* itemKey);

// Keeps the mouse wheel for the page: the choice changes by wheel only while it has focus, so
// scrolling a long form never changes the value under the pointer.
void keepWheelForPage(QComboBox* box);

// What a date or time field picks and how its picker opens.
struct DateTimeOptions {
    enum class Pick { date, time };
    Pick pick = Pick::date;
    // The picker's title, a key of the translation tables.
    const char* titleKey = "select_date";
    // A date: the first day that can be chosen (none: no bound) and whether today is the last.
    QDate firstDay;
    bool upToToday = false;
    // Today and now, where a picker opens unless told otherwise; the system clock when empty.
    std::function<QDateTime()> now;
};

// The picker, over `parent`: for a date a calendar ("datePicker", in a dialog named
// "datePickerDialog") in the interface's language, limited as the options say, on which a
// double click or Enter on a day chooses it; for a time an hour-and-minute editor
// ("timePickerEdit", in a dialog named "timePicker"). It opens on `opensOn`, or on the
// options' now. Answers the choice (a date at local midnight), none when it was cancelled or
// `parent` went away meanwhile.
QCoro::Task<std::optional<QDateTime>> pickDateTime(
    QWidget* parent, DateTimeOptions options, std::optional<QDateTime> opensOn = std::nullopt);

// The text a date or time field shows for `value`: "yyyy-MM-dd" or "HH:mm", empty for none.
QString dateTimeText(DateTimeOptions::Pick pick, const std::optional<QDateTime>& value);

// A button showing a date or a time (dateTimeText) that opens pickDateTime when pressed. A
// choice becomes its value and is told through picked(); a cancelled picker changes nothing.
// The form decides what the value goes into and how the button looks (chip, outlined, icon).
class DateTimeField : public QPushButton {
    Q_OBJECT
public:
    DateTimeField(const char* name, DateTimeOptions options, QWidget* parent);

    const std::optional<QDateTime>& value() const { return m_value; }
    // Shows `value` (a reset or a preset); tells nothing.
    void setValue(std::optional<QDateTime> value);

signals:
    void picked(const QDateTime& value);

private:
    QCoro::Task<void> pick();

    DateTimeOptions m_options;
    std::optional<QDateTime> m_value;
};

// The writes of a create-or-edit form, one at a time: a save or a delete pressed while another
// runs sends nothing. The form closes only when the store's outcome is ok(); after a failure it
// stays open with what was typed, the store's error state holding the message. A member of the
// form:
//
//     FormParts::Writes m_writes {this, [this] { closeScreen(); }};
//
//     QCoro::Task<void> XScreen::save()
//     {
//         if (!m_name->validate())
//             co_return;
//         co_await m_writes.save([this] {
//             writeFields(); // only when no write runs
//             return isUpdate() ? m_store.update() : m_store.insert();
//         });
//     }
//
//     QCoro::Task<void> XScreen::handleDelete()
//     {
//         co_await m_writes.remove("x_item", [this] { return m_store.remove(); });
//     }
//
// Both answer the outcome, or nothing when no request was sent (a write already running, the
// question declined) or when the form went away meanwhile.
class Writes {
public:
    // `close` leaves the form (Screen::closeScreen, or what a form hosted elsewhere does).
    Writes(QWidget* form, std::function<void()> close);
    Writes(const Writes&) = delete;
    Writes& operator=(const Writes&) = delete;

    bool busy() const { return m_busy; }
    // The control (the save button) is disabled while a write runs.
    void disableWhileBusy(QWidget* control);

    // The outcome a start function's task yields.
    template <class Start> using OutcomeOf = typename std::invoke_result_t<Start&>::value_type;

    // Unless a write runs, calls `start` (which writes the fields into the store's record and
    // returns its insert or update) and awaits it; on ok() closes the form, then hands the saved
    // value to `told` when given. `told` runs after the form has closed and must not rely on it.
    // A form shown in a ScreenDialog keeps the saved value as the dialog's result first.
    template <class Start, class Told = std::nullptr_t>
    QCoro::Task<std::optional<OutcomeOf<Start>>> save(Start start, Told told = nullptr);

    // Unless a write runs, asks confirmDelete about `itemKey`; on yes awaits the delete `start`
    // returns and closes the form on ok() (and, for a yes-or-no answer, only on yes).
    template <class Start>
    QCoro::Task<std::optional<OutcomeOf<Start>>> remove(const char* itemKey, Start start);

private:
    template <class Start, class Told>
    QCoro::Task<std::optional<OutcomeOf<Start>>> run(Start start, Told told, bool saving);
    void setBusy(bool busy);

    QPointer<QWidget> m_form;
    std::function<void()> m_close;
    std::vector<QPointer<QWidget>> m_controls;
    bool m_busy = false;
};

template <class Start, class Told>
QCoro::Task<std::optional<Writes::OutcomeOf<Start>>> Writes::save(Start start, Told told)
{
    if (m_busy)
        co_return std::nullopt;
    QCoro::Task<std::optional<OutcomeOf<Start>>> running
        = run(std::move(start), std::move(told), true);
    std::optional<OutcomeOf<Start>> outcome = co_await std::move(running);
    co_return outcome;
}

template <class Start>
QCoro::Task<std::optional<Writes::OutcomeOf<Start>>> Writes::remove(
    const char* itemKey, Start start)
{
    if (m_busy)
        co_return std::nullopt;
    const QPointer<QWidget> form = m_form;
    QCoro::Task<bool> asking = confirmDelete(form, itemKey);
    const bool confirmed = co_await std::move(asking);
    if (!form || !confirmed || m_busy)
        co_return std::nullopt;
    QCoro::Task<std::optional<OutcomeOf<Start>>> running = run(std::move(start), nullptr, false);
    std::optional<OutcomeOf<Start>> outcome = co_await std::move(running);
    co_return outcome;
}

template <class Start, class Told>
QCoro::Task<std::optional<Writes::OutcomeOf<Start>>> Writes::run(
    Start start, Told told, bool saving)
{
    using Outcome = OutcomeOf<Start>;
    const QPointer<QWidget> form = m_form;
    setBusy(true);
    Outcome outcome;
    std::exception_ptr failure;
    try {
        auto running = std::invoke(start);
        outcome = co_await std::move(running);
    } catch (...) {
        failure = std::current_exception();
    }
    // Gone with its form: this helper is gone too.
    if (!form)
        co_return std::nullopt;
    setBusy(false);
    if (failure)
        std::rethrow_exception(failure);
    bool closes = outcome.ok();
    if constexpr (std::is_same_v<typename Outcome::Value, bool>)
        closes = closes && outcome.value == true;
    if (!closes)
        co_return outcome;
    if (saving)
        ScreenDialog::keep(form, *outcome.value);
    // Closing may end the form and this helper with it: nothing of either is touched after.
    const std::function<void()> close = m_close;
    close();
    if constexpr (!std::is_null_pointer_v<Told>)
        std::invoke(told, *outcome.value);
    co_return outcome;
}

} // namespace FormParts
