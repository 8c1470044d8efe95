/*
 * Shows a fixed connection state: the constructor's flag sets the "connection" property the style
 * sheet colours by and picks one of two translated texts, which retranslate sets again on each
 * language change.
 */
#include "core/widgets/internet_status_widget.h"

#include <QEvent>

#include "core/i18n/app_localizations.h"

InternetStatusWidget::InternetStatusWidget(bool hasConnection, QWidget* parent)
    : QLabel(parent), m_hasConnection(hasConnection)
{
    setObjectName(QStringLiteral("internetStatus"));
    setFixedHeight(25);
    setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    setContentsMargins(0, 3, 0, 0);
    setAttribute(Qt::WA_StyledBackground);
    setProperty(
        "connection", m_hasConnection ? QStringLiteral("online") : QStringLiteral("offline"));
    retranslate();
}

void InternetStatusWidget::changeEvent(QEvent* event)
{
    // Only the text is redone here; the property keeps its value from the constructor.
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    QLabel::changeEvent(event);
}

void InternetStatusWidget::retranslate()
{
    setText(translate(m_hasConnection ? "internet_connection_restored" : "no_internet_connection"));
}
