/*
 * Builds shared form pieces: a text-styled save button, a scroll page whose centred column is
 * capped at a given width, and a wheel filter for combo boxes. The filter stops an unfocused combo
 * box from changing its value under the mouse wheel and passes the wheel to the surrounding scroll
 * area instead.
 */
#include "presentation/account/form_parts.h"

#include <QAbstractScrollArea>
#include <QComboBox>
#include <QCoreApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include "core/widgets/svg_icons.h"

namespace {

class WheelToPage final : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        auto* box = qobject_cast<QComboBox*>(watched);
        // Only wheel events on an unfocused combo box are taken; once the box has focus it handles
        // the wheel itself.
        if (event->type() != QEvent::Wheel || !box || box->hasFocus())
            return false;
        // Handed to the nearest scrolling page; without one the wheel does nothing here.
        for (QWidget* up = box->parentWidget(); up; up = up->parentWidget()) {
            if (auto* area = qobject_cast<QAbstractScrollArea*>(up)) {
                QCoreApplication::sendEvent(area->viewport(), event);
                break;
            }
        }
        // Returning true swallows the wheel even when no scroll area was found, so the box's value
        // never changes.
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
    // The stretches on both sides centre the column once the page is wider than maxWidth.
    row->addStretch();
    row->addWidget(column, 1);
    row->addStretch();
    scroll->setWidget(page);
    body->addWidget(scroll, 1);
    return fields;
}

void keepWheelForPage(QComboBox* box)
{
    // With strong focus the box gains focus by click or tab, not by wheel, so the filter keeps
    // acting until the user picks the box.
    box->setFocusPolicy(Qt::StrongFocus);
    box->installEventFilter(new WheelToPage(box));
}

} // namespace FormParts
