#include "core/widgets/form_parts.h"

#include <charconv>
#include <cmath>

#include <QAbstractScrollArea>
#include <QComboBox>
#include <QCoreApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include "core/i18n/app_localizations.h"
#include "core/widgets/confirm_dialog.h"
#include "core/widgets/svg_icons.h"
#include "core/widgets/text_field_widget.h"

namespace {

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

QVBoxLayout* scrollingColumn(QVBoxLayout* body, int maxWidth)
{
    auto* scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("formScroll"));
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
    return fields;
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

QString numberText(std::optional<double> value)
{
    if (!value || !std::isfinite(*value))
        return {};
    char buffer[400];
    const auto written
        = std::to_chars(buffer, buffer + sizeof buffer, *value, std::chars_format::fixed);
    if (written.ec != std::errc())
        return {};
    return QString::fromLatin1(buffer, int(written.ptr - buffer));
}

bool numbersFit(std::initializer_list<TextFieldWidget*> fields)
{
    bool fit = true;
    for (TextFieldWidget* field : fields) {
        if (!field)
            continue;
        bool isNumber = false;
        const double value = field->text().toDouble(&isNumber);
        const QString tooLarge = translate("number_too_large");
        if (isNumber && std::abs(value) > largestFieldNumber) {
            field->setErrorText(tooLarge);
            fit = false;
        } else if (field->errorText() == tooLarge) {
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
    box->setFocusPolicy(Qt::StrongFocus);
    box->installEventFilter(new WheelToPage(box));
}

} // namespace FormParts

namespace FormParts {

Writes::Writes(QWidget* form, std::function<void()> close) : m_form(form), m_close(std::move(close))
{ }

void Writes::disableWhileBusy(QWidget* control)
{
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
