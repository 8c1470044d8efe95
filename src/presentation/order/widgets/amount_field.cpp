#include "presentation/order/widgets/amount_field.h"

#include <utility>

#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTimer>

#include "core/widgets/form_parts.h"

namespace {

class SelectAllOnClick final : public QObject {
public:
    explicit SelectAllOnClick(QLineEdit* field) : QObject(field)
    {
        // A field activated as the pointer crosses its window and left before it has seen the
        // activation through drops its selection (focus following the pointer): the whole text
        // it held is kept in mind, so that the next key still replaces it.
        connect(field, &QLineEdit::selectionChanged, this, [this, field] {
            if (field->hasSelectedText() && field->selectedText() == field->text())
                m_wholeSelected = true;
        });
        connect(field, &QLineEdit::textChanged, this, [this, field] {
            m_wholeSelected = field->hasSelectedText() && field->selectedText() == field->text();
        });
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        auto* field = static_cast<QLineEdit*>(watched);
        switch (event->type()) {
        case QEvent::MouseButtonPress:
            m_wholeSelected = false;
            break;
        case QEvent::MouseButtonRelease:
            // After the click has placed the cursor, so that the selection stays.
            QTimer::singleShot(0, field, &QLineEdit::selectAll);
            break;
        case QEvent::KeyPress: {
            const QString typed = static_cast<QKeyEvent*>(event)->text();
            if (m_wholeSelected && !field->hasSelectedText() && !typed.isEmpty()
                && typed.front().isPrint())
                field->selectAll();
            m_wholeSelected = false;
            break;
        }
        default:
            break;
        }
        return false;
    }

private:
    bool m_wholeSelected = false;
};

// The digits of an amount before and after its decimal point.
std::pair<int, int> amountDigits(const QString& text)
{
    const qsizetype point = text.indexOf(u'.');
    int whole = 0;
    int cents = 0;
    for (qsizetype i = 0; i < text.size(); ++i)
        if (text.at(i).isDigit())
            ++(point >= 0 && i > point ? cents : whole);
    return {whole, cents};
}

bool amountFits(const QString& text)
{
    const auto [whole, cents] = amountDigits(text);
    return whole <= amountWholeDigits && cents <= amountCentDigits;
}

// A key that would take the amount past its digits types nothing. A text the program set stands
// whole, and may be shortened.
class AmountLimit final : public QObject {
public:
    explicit AmountLimit(QLineEdit* field) : QObject(field) { }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::KeyPress)
            return false;
        const auto* field = static_cast<const QLineEdit*>(watched);
        const QString typed = static_cast<const QKeyEvent*>(event)->text();
        if (typed.isEmpty() || !typed.front().isPrint())
            return false;
        QString after = field->text();
        if (field->hasSelectedText())
            after.replace(field->selectionStart(), field->selectedText().size(), typed);
        else
            after.insert(field->cursorPosition(), typed);
        const auto [whole, cents] = amountDigits(after);
        const auto [wholeBefore, centsBefore] = amountDigits(field->text());
        return !amountFits(after) && (whole > wholeBefore || cents > centsBefore);
    }
};

} // namespace

void selectAllOnClick(QLineEdit* field)
{
    field->installEventFilter(new SelectAllOnClick(field));
}

void makeAmountField(QLineEdit* field)
{
    FormParts::numberField(field);
    // Asked after the click's selection filter, which may select the whole text for the key.
    field->installEventFilter(new AmountLimit(field));
    selectAllOnClick(field);
}
