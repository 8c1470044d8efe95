/*
 * Wraps a screen's content in a frame named "contentCard" with the "card" property set, inside a
 * 4-pixel margin, optionally fixed to a given width.
 */
#include "core/widgets/content_wrapper.h"

#include <QVBoxLayout>

ContentWrapper::ContentWrapper(
    QWidget* content, std::optional<int> width, bool centered, QWidget* parent)
    : QWidget(parent), m_card(new QFrame(this))
{
    m_card->setObjectName(QStringLiteral("contentCard"));
    m_card->setProperty("card", true);
    auto* cardLayout = new QVBoxLayout(m_card);
    cardLayout->setContentsMargins(0, 0, 0, 0);
    cardLayout->addWidget(content);
    if (width)
        m_card->setFixedWidth(*width);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    if (centered) {
        layout->addWidget(m_card, 0, Qt::AlignHCenter | Qt::AlignTop);
        // The stretch takes the leftover height, so a centred card keeps its own height instead of
        // filling the page.
        layout->addStretch(1);
    } else {
        layout->addWidget(m_card);
    }
}
