#include "core/widgets/pending_screen.h"

#include <QEvent>
#include <QLabel>
#include <QVBoxLayout>

#include "core/i18n/app_localizations.h"
#include "core/widgets/app_bar.h"
#include "core/widgets/buttons.h"
#include "core/widgets/content_wrapper.h"
#include "core/widgets/navigator.h"
#include "core/widgets/text_style.h"

QString PendingScreen::titleKey(const QString& route)
{
    // Drops the first character (the leading slash) and turns dashes into underscores:
    // "/store-list" gives "store_list".
    QString key = route.mid(1);
    key.replace(QLatin1Char('-'), QLatin1Char('_'));
    return key;
}

PendingScreen::PendingScreen(const QString& route, QWidget* parent)
    : QWidget(parent), m_route(route), m_appBar(new AppBar(this)), m_heading(new QLabel(this)),
      m_notice(new QLabel(this))
{
    setObjectName(QStringLiteral("pendingScreen"));
    setProperty("page", true);
    setAttribute(Qt::WA_StyledBackground);
    connect(m_appBar, &AppBar::backRequested, this, [this] {
        // Walks up past any wrapping widgets to the first Navigator; with none above, Back does
        // nothing.
        for (QWidget* up = parentWidget(); up; up = up->parentWidget()) {
            if (auto* navigator = qobject_cast<Navigator*>(up)) {
                navigator->pop();
                return;
            }
        }
    });

    m_heading->setObjectName(QStringLiteral("pendingHeading"));
    m_heading->setAlignment(Qt::AlignCenter);
    setTextStyle(m_heading, TextStyle::HeadlineMedium);
    m_notice->setObjectName(QStringLiteral("pendingNotice"));
    m_notice->setAlignment(Qt::AlignCenter);
    m_notice->setWordWrap(true);
    setTextStyle(m_notice, TextStyle::BodyLarge);

    auto* body = new QWidget;
    auto* bodyLayout = new QVBoxLayout(body);
    bodyLayout->setContentsMargins(24, 8, 24, 40);
    bodyLayout->setSpacing(16);
    bodyLayout->addWidget(new AppIconWidget(body));
    bodyLayout->addSpacing(8);
    bodyLayout->addWidget(m_heading);
    bodyLayout->addWidget(m_notice);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_appBar);
    layout->addSpacing(40);
    layout->addWidget(new ContentWrapper(body, 500, true, this), 1);
    retranslate();
}

void PendingScreen::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    QWidget::changeEvent(event);
}

void PendingScreen::showEvent(QShowEvent* event)
{
    // Only the direct parent is checked here, unlike the back handler. The check repeats on every
    // show, so the button follows the stack as pages are pushed and popped.
    const auto* navigator
        = qobject_cast<const Navigator*>(parentWidget() ? parentWidget() : nullptr);
    m_appBar->setBackVisible(
        navigator && navigator->canPop() && navigator->currentWidget() == this);
    QWidget::showEvent(event);
}

void PendingScreen::retranslate()
{
    const QString title = translate(titleKey(m_route));
    m_appBar->setTitle(title);
    m_heading->setText(title);
    m_notice->setText(translate("screen_not_ready"));
}
