#include "presentation/order/widgets/amount_field.h"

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

} // namespace

void selectAllOnClick(QLineEdit* field)
{
    field->installEventFilter(new SelectAllOnClick(field));
}

void makeAmountField(QLineEdit* field)
{
    FormParts::numberField(field);
    selectAllOnClick(field);
}
