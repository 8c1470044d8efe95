#include "core/widgets/screen_dialog.h"

#include <QVBoxLayout>

#include "core/widgets/screen.h"

ScreenDialog::ScreenDialog(Screen* screen, QWidget* parent)
    : QDialog(parent, Qt::FramelessWindowHint | Qt::Dialog), m_screen(screen)
{
    setObjectName(QStringLiteral("screenDialog"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(screen);
    if (QWidget* host = parent ? parent->window() : nullptr)
        setGeometry(host->geometry());
    else
        resize(1280, 720);
}

ScreenDialog* ScreenDialog::open(Screen* screen, QWidget* parent)
{
    auto* dialog = new ScreenDialog(screen, parent);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowModality(Qt::WindowModal);
    dialog->show();
    return dialog;
}
