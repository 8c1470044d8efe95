#include "presentation/account/form_parts.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include "core/widgets/svg_icons.h"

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

} // namespace FormParts
