/*
 * Centres a fixed-width card on a page held by a frameless scroll area.
 */
#include "core/widgets/centered_card.h"

#include <QFrame>
#include <QGridLayout>
#include <QVBoxLayout>

CenteredCard::CenteredCard(int width, QWidget* parent)
    : QScrollArea(parent), m_card(new QFrame), m_column(new QVBoxLayout(m_card))
{
    setObjectName(QStringLiteral("centeredCard"));
    // The page tracks the viewport's size, so the grid can centre the card; the area scrolls only
    // once the viewport is smaller than the card and its margins.
    setWidgetResizable(true);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);

    m_card->setObjectName(QStringLiteral("contentCard"));
    m_card->setProperty("card", true);
    m_card->setFixedWidth(width);
    m_column->setContentsMargins(24, 24, 24, 24);
    m_column->setSpacing(12);

    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("centeredCardPage"));
    auto* grid = new QGridLayout(page);
    grid->setContentsMargins(16, 16, 16, 16);
    grid->addWidget(m_card, 0, 0, Qt::AlignCenter);
    setWidget(page);
}
