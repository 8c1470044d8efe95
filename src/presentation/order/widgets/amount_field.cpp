#include "presentation/order/widgets/amount_field.h"

#include <QEvent>
#include <QLineEdit>
#include <QTimer>

#include "core/widgets/form_parts.h"

namespace {

class SelectAllOnClick final : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::MouseButtonRelease) {
            // After the click has placed the cursor, so that the selection stays.
            auto* field = static_cast<QLineEdit*>(watched);
            QTimer::singleShot(0, field, &QLineEdit::selectAll);
        }
        return false;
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
    selectAllOnClick(field);
}
