#include "presentation/store/widgets/store_list_views.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/widgets/record_image.h"
#include "core/widgets/svg_icons.h"
#include "core/widgets/table_widget.h"
#include "utils/app_localizations.h"
#include "utils/widgets/common_widget.h"

namespace {

const QColor currentGreen {0x4C, 0xAF, 0x50, 0x66};
const QColor actionGreen {0x43, 0xA0, 0x47};
const QColor actionBlue {0x1E, 0x88, 0xE5};
const QString updateStore = QStringLiteral("update_store");

QVariant textOrNone(const std::optional<QString>& text)
{
    return text && !text->isEmpty() ? QVariant(*text) : QVariant();
}

QPushButton* actionButton(const char* key, const char* icon, const QColor& color)
{
    auto* button
        = new QPushButton(AppIcons::icon(QString::fromLatin1(icon), Qt::white), translate(key));
    button->setObjectName(QString::fromLatin1(key) + QStringLiteral("Button"));
    button->setCursor(Qt::PointingHandCursor);
    button->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white;"
                                         " border: none; border-radius: 4px; padding: 6px 12px; }"
                                         "QPushButton:hover { background: %2; }")
                              .arg(color.name(), color.darker(115).name()));
    return button;
}

} // namespace

namespace storeListText {

QString role(const StoreModel& store)
{
    if (!store.role || !store.role->displayName)
        return QStringLiteral("-");
    return translateDisplayName(store.role->displayName);
}

QString storeType(const StoreModel& store)
{
    return translate(storeTypeLabel(store.storeType));
}

} // namespace storeListText

StoreTableView::StoreTableView(
    const StoreList& stores, std::optional<qint64> currentId, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("storeTable"));
    std::vector<QVariantMap> rows;
    for (const auto& store : stores) {
        QVariantMap row;
        // Inset like the text cells, so the picture keeps clear of the row lines.
        auto* picture = new QWidget;
        auto* pictureLayout = new QHBoxLayout(picture);
        pictureLayout->setContentsMargins(5, 5, 5, 5);
        pictureLayout->addWidget(new RecordImage(store->imageUpload, store->imageUrl, {50, 50}));
        row.insert(QStringLiteral("image"), TableWidget::widgetValue(picture));
        row.insert(QStringLiteral("store_name"), textOrNone(store->name));
        row.insert(QStringLiteral("your_role"), storeListText::role(*store));
        row.insert(QStringLiteral("store_phone"), textOrNone(store->phone));
        row.insert(QStringLiteral("store_address"), textOrNone(store->address));
        row.insert(QStringLiteral("store_type"), storeListText::storeType(*store));

        auto* actions = new QWidget;
        auto* actionsLayout = new QHBoxLayout(actions);
        actionsLayout->setContentsMargins(5, 5, 5, 5);
        auto* login = actionButton("login", "login", actionGreen);
        connect(login, &QPushButton::clicked, this, [this, store] { emit switchRequested(store); });
        actionsLayout->addWidget(login);
        if (store->can(updateStore)) {
            auto* edit = actionButton("edit", "edit", actionBlue);
            connect(
                edit, &QPushButton::clicked, this, [this, store] { emit editRequested(store); });
            actionsLayout->addWidget(edit);
        }
        actionsLayout->addStretch();
        row.insert(QStringLiteral("actions"), TableWidget::widgetValue(actions));
        if (currentId && store->id == currentId)
            row.insert(QStringLiteral("color"), currentGreen);
        rows.push_back(row);
    }

    const auto header = [](const char* key) {
        return TableWidget::Header {QString::fromLatin1(key), translate(key)};
    };
    auto* table = new TableWidget(
        {{0, TableWidget::ColumnWidth::pixels(70)}, {1, TableWidget::ColumnWidth::pixels(200)},
            {2, TableWidget::ColumnWidth::pixels(130)}, {3, TableWidget::ColumnWidth::pixels(150)},
            {4, TableWidget::ColumnWidth::share(2)}, {5, TableWidget::ColumnWidth::share(1)},
            {6, TableWidget::ColumnWidth::share(2)}},
        {header("image"), header("store_name"), header("your_role"), header("store_phone"),
            header("store_address"), header("store_type"), header("actions")},
        rows, this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(table);
    layout->addStretch();
}

StoreEntry::StoreEntry(const StoreModel& store, const QString& title, const QString& subtitle,
    bool current, QWidget* parent)
    : QWidget(parent)
{
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_StyledBackground);
    setProperty("current", current);
    if (current)
        setStyleSheet(QStringLiteral("StoreEntry { background: %1; border-radius: 4px; }")
                          .arg(currentGreen.name(QColor::HexArgb)));

    auto* titleLabel = new QLabel(title);
    titleLabel->setObjectName(QStringLiteral("entryTitle"));
    titleLabel->setTextFormat(Qt::PlainText);
    titleLabel->setStyleSheet(QStringLiteral("font-size: 16px;"));
    auto* subtitleLabel = new QLabel(subtitle);
    subtitleLabel->setObjectName(QStringLiteral("entrySubtitle"));
    subtitleLabel->setTextFormat(Qt::PlainText);
    subtitleLabel->setEnabled(false);
    subtitleLabel->setVisible(!subtitle.isEmpty());

    auto* texts = new QVBoxLayout;
    texts->setAlignment(Qt::AlignVCenter);
    texts->setSpacing(2);
    texts->addWidget(titleLabel);
    texts->addWidget(subtitleLabel);

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(16, 8, 8, 8);
    layout->setSpacing(16);
    layout->addWidget(new RecordImage(store.imageUpload, store.imageUrl, {50, 50}));
    layout->addLayout(texts, 1);
}

void StoreEntry::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit clicked();
    QWidget::mouseReleaseEvent(event);
}

void StoreEntry::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter
        || event->key() == Qt::Key_Space) {
        emit clicked();
        return;
    }
    QWidget::keyPressEvent(event);
}

StoreListView::StoreListView(
    const StoreList& stores, std::optional<qint64> currentId, QWidget* parent)
    : QScrollArea(parent), m_pullHint(new QLabel)
{
    setObjectName(QStringLiteral("storeList"));
    setWidgetResizable(true);
    setFrameShape(QFrame::NoFrame);

    auto* content = new QWidget;
    auto* layout = new QVBoxLayout(content);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_pullHint->setObjectName(QStringLiteral("pullHint"));
    m_pullHint->setAlignment(Qt::AlignCenter);
    m_pullHint->setPixmap(AppIcons::pixmap(QStringLiteral("sync"), actionBlue, 24));
    m_pullHint->hide();
    layout->addWidget(m_pullHint);
    for (const auto& store : stores) {
        const QString title = store->name.value_or(QString()) + QStringLiteral(" (")
            + storeListText::role(*store) + QStringLiteral(")");
        auto* entry = new StoreEntry(*store, title, store->phone.value_or(QString()),
            currentId && store->id == currentId, content);
        entry->setObjectName(QStringLiteral("storeEntry_%1").arg(store->id.value_or(0)));
        connect(entry, &StoreEntry::clicked, this, [this, store] { emit switchRequested(store); });
        if (store->can(updateStore)) {
            auto* edit = new QToolButton(entry);
            edit->setObjectName(QStringLiteral("editButton"));
            edit->setIcon(AppIcons::icon(QStringLiteral("edit")));
            edit->setIconSize({22, 22});
            edit->setAutoRaise(true);
            edit->setToolTip(translate("edit"));
            connect(
                edit, &QToolButton::clicked, this, [this, store] { emit editRequested(store); });
            entry->layout()->addWidget(edit);
        }
        layout->addWidget(entry);
    }
    layout->addStretch();
    setWidget(content);
    viewport()->installEventFilter(this);
    content->installEventFilter(this);
}

bool StoreListView::eventFilter(QObject* watched, QEvent* event)
{
    // A drag that starts at the top of the list and goes down far enough asks for a reload.
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        if (verticalScrollBar()->value() == verticalScrollBar()->minimum())
            m_pressY = static_cast<QMouseEvent*>(event)->globalPosition().toPoint().y();
        break;
    case QEvent::MouseMove:
        if (m_pressY)
            m_pullHint->setVisible(
                static_cast<QMouseEvent*>(event)->globalPosition().toPoint().y() - *m_pressY
                >= pullDistance);
        break;
    case QEvent::MouseButtonRelease:
        if (m_pressY) {
            const int pulled
                = static_cast<QMouseEvent*>(event)->globalPosition().toPoint().y() - *m_pressY;
            m_pressY.reset();
            m_pullHint->hide();
            if (pulled >= pullDistance) {
                emit refreshRequested();
                return true;
            }
        }
        break;
    default:
        break;
    }
    return QScrollArea::eventFilter(watched, event);
}
