/*
 * Builds the store list's columns, draws store pictures as rounded squares, turns a downward drag
 * at the list's top into a reload request, and asks whether unsent records should be pushed before
 * a store switch. StoreTableModel picks its columns once, from its Use, when it is constructed.
 * data() adds the current-row background and the picture on top of the base model. pictureOf looks
 * for a picture in this order: a picture this program wrote, the model's own cache by address,
 * webPictures' cache, and finally a single load per address that repaints the picture column when
 * it arrives. PullToRefresh watches the viewport's mouse events, and StoreSwitchGuardDialog turns
 * the dialog's outcome into push, drop or no answer.
 */
#include "presentation/store/widgets/store_list_views.h"

#include <QAbstractScrollArea>
#include <QEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>

#include "constants/app_theme.h"
#include "core/files/local_pictures.h"
#include "core/i18n/app_localizations.h"
#include "core/widgets/record_image.h"
#include "presentation/store/store/store_store.h"
#include "utils/widgets/common_widget.h"

namespace {

using StoreColumn = RecordTableModel<StoreModel>::Column;

// Absent and empty text both give an invalid QVariant, so the two cases read the same as no value.
QVariant textOrNone(const std::optional<QString>& text)
{
    return text && !text->isEmpty() ? QVariant(*text) : QVariant();
}

// Scaled to cover the square, the middle kept, corners rounded by a fifth of the side.
QPixmap rounded(const QImage& image, int side)
{
    // The pixmap has twice the side at device pixel ratio 2, so it is laid out as side×side
    // logical pixels but stays sharp on dense screens. For example, side 50 gives a 100×100 pixmap
    // shown at 50×50.
    QPixmap pixmap(side * 2, side * 2);
    pixmap.setDevicePixelRatio(2.0);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRectF area(0, 0, side, side);
    QPainterPath clip;
    // With side 50, the corner radius is 10.
    clip.addRoundedRect(area, side / 5.0, side / 5.0);
    painter.setClipPath(clip);
    // KeepAspectRatioByExpanding makes the image cover the square. A 200×100 image in a 50 square
    // becomes 100×50, and centring it puts its left edge at x −25, so the clip cuts 25 from each
    // side.
    const QSizeF scaled = QSizeF(image.size()).scaled(area.size(), Qt::KeepAspectRatioByExpanding);
    painter.drawImage(QRectF(area.center().x() - scaled.width() / 2,
                          area.center().y() - scaled.height() / 2, scaled.width(), scaled.height()),
        image);
    return pixmap;
}

std::vector<StoreColumn> columnsFor(StoreTableModel::Use use)
{
    // This one flag decides two things: whether the summary names the role, and whether the login
    // and edit columns are added.
    const bool search = use == StoreTableModel::Use::search;
    std::vector<StoreColumn> columns {
        {QStringLiteral("image"), [] { return translate("image"); }, {}, true},
        {QStringLiteral("store_name"), [] { return translate("store_name"); },
            [](const StoreModel& s) { return textOrNone(s.name); }, false},
        {QStringLiteral("your_role"), [] { return translate("your_role"); },
            [](const StoreModel& s) { return QVariant(storeListText::role(s)); }, false},
        {QStringLiteral("store_phone"), [] { return translate("store_phone"); },
            [](const StoreModel& s) { return textOrNone(s.phone); }, false},
        {QStringLiteral("store_address"), [] { return translate("store_address"); },
            [](const StoreModel& s) { return textOrNone(s.address); }, false},
        {QStringLiteral("store_type"), [] { return translate("store_type"); },
            [](const StoreModel& s) { return QVariant(storeListText::storeType(s)); }, false},
        // The narrow list's entry: the name (with the role in the list) over the phone.
        {QStringLiteral("summary"), [] { return translate("store_name"); },
            [search](const StoreModel& s) {
                // An absent name gives an empty title. In list use the title becomes "name
                // (role)", for example "Shop (-)" when the store has no role.
                QString title = s.name.value_or(QString());
                if (!search)
                    title += QStringLiteral(" (") + storeListText::role(s) + QLatin1Char(')');
                const QString phone = s.phone.value_or(QString());
                // The phone goes on a second line only when it is not empty. Otherwise the entry
                // is the title alone.
                return QVariant(phone.isEmpty() ? title : title + QLatin1Char('\n') + phone);
            },
            true, {}, false},
    };
    // The two action columns are appended after the summary, so in list use they are the last
    // columns.
    if (!search) {
        columns.push_back({QStringLiteral("login"), [] { return translate("login"); }, {}, false});
        columns.push_back({QStringLiteral("edit"), [] { return translate("edit"); }, {}, true});
    }
    return columns;
}

} // namespace

namespace storeListText {

QString role(const StoreModel& store)
{
    // Both the role and its display name must be present; either one missing gives "-".
    if (!store.role || !store.role->displayName)
        return QStringLiteral("-");
    return translateDisplayName(store.role->displayName);
}

QString storeType(const StoreModel& store)
{
    return translate(storeTypeLabel(store.storeType));
}

} // namespace storeListText

StoreTableModel::StoreTableModel(Use use, QObject* parent)
    : RecordTableModel<StoreModel>(columnsFor(use), parent)
{ }

void StoreTableModel::setCurrentId(std::optional<qint64> id)
{
    // An unchanged id returns early, which avoids repainting every cell.
    if (id == m_currentId)
        return;
    m_currentId = id;
    // The whole table is repainted because the highlight can move from any row to any other. With
    // no rows the range would start at row −1, so it is skipped.
    if (rowCount() > 0)
        emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
}

QVariant StoreTableModel::data(const QModelIndex& index, int role) const
{
    // Rows out of range, or rows without a record, are left entirely to the base model.
    if (!index.isValid() || index.row() >= rowCount() || !recordAt(index.row()))
        return RecordTableModel<StoreModel>::data(index, role);
    const StoreModel& store = *recordAt(index.row());
    // The column is found by its key rather than its position, so these checks hold for both
    // column sets.
    const QString key = headerData(index.column(), Qt::Horizontal, ColumnKeyRole).toString();
    // The background is given for every column of the current row, so the highlight spans the
    // whole row.
    if (role == Qt::BackgroundRole && m_currentId && store.id == m_currentId)
        return roleColor(ColorRole::currentRow);
    if (role == Qt::DecorationRole && key == QLatin1String("image"))
        return pictureOf(store);
    // The picture cell has no display text, so accessibility reads the store name instead.
    if (role == Qt::AccessibleTextRole && key == QLatin1String("image"))
        return store.name.value_or(QString());
    return RecordTableModel<StoreModel>::data(index, role);
}

QPixmap StoreTableModel::pictureOf(const StoreModel& store) const
{
    // The placeholder is a function-local static: it is rounded once and shared by every model.
    static const QPixmap placeholder
        = rounded(QImage(QStringLiteral(":/assets/images/image-holder.jpeg")), pictureSide);
    // Only a picture this program wrote is read from disk.
    if (const auto bytes = localPictures::readOwnPicture(store.imageUpload)) {
        QImage own;
        if (own.loadFromData(*bytes))
            return rounded(own, pictureSide);
    }
    const QString url = store.imageUrl.value_or(QString());
    if (url.isEmpty())
        return placeholder;
    // This is the model's cache of already rounded pictures, keyed by address.
    if (const auto found = m_pictures.constFind(url); found != m_pictures.cend())
        return *found;
    // A picture already in webPictures' cache is rounded once and kept here, so later paints skip
    // the rounding.
    if (const std::optional<QImage> cached = webPictures::cached(url)) {
        m_pictures.insert(url, rounded(*cached, pictureSide));
        return m_pictures.value(url);
    }
    // m_loading keeps a single request per address, however many rows or repaints ask for it.
    if (!m_loading.contains(url)) {
        m_loading.insert(url);
        // data() is const, but the callback must change the caches and emit, so it works through a
        // non-const pointer.
        auto* self = const_cast<StoreTableModel*>(this);
        webPictures::load(url, self, [self, url](const QImage& image) {
            self->m_loading.remove(url);
            // A picture that cannot be had keeps the placeholder.
            self->m_pictures.insert(
                url, image.isNull() ? placeholder : rounded(image, pictureSide));
            // The whole picture column is repainted because several rows may share the same
            // address.
            const int column = self->columnOf(QStringLiteral("image"));
            if (self->rowCount() > 0)
                emit self->dataChanged(
                    self->index(0, column), self->index(self->rowCount() - 1, column));
        });
    }
    // Until the load answers, the row shows the placeholder.
    return placeholder;
}

PullToRefresh::PullToRefresh(QAbstractScrollArea* area) : QObject(area), m_area(area)
{
    area->viewport()->installEventFilter(this);
}

bool PullToRefresh::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        // Every press starts afresh. A pull can only begin when the list is scrolled to its very
        // top.
        m_pressY.reset();
        if (m_area->verticalScrollBar()->value() == m_area->verticalScrollBar()->minimum())
            m_pressY = static_cast<QMouseEvent*>(event)->globalPosition().toPoint().y();
        break;
    case QEvent::MouseButtonRelease:
        if (m_pressY) {
            // Downward movement is positive. For example, a press at 300 and a release at 390 give
            // 90, which reaches pullDistance (80).
            const int distance
                = static_cast<QMouseEvent*>(event)->globalPosition().toPoint().y() - *m_pressY;
            m_pressY.reset();
            if (distance >= pullDistance) {
                emit pulled();
                // Returning true swallows the release, so the view never treats the end of the
                // pull as a click on a row.
                return true;
            }
        }
        break;
    default:
        break;
    }
    // Every other event, including a short drag, goes on unchanged.
    return QObject::eventFilter(watched, event);
}

StoreSwitchGuardDialog::StoreSwitchGuardDialog(const UnsentRecords& unsent, QWidget* parent)
    : ConfirmDialog(new QLabel, translate("confirm"), translate("yes"), parent)
{
    setObjectName(QStringLiteral("storeSwitchGuard"));
    setMinimumWidth(440);
    // The cast relies on content() being the label handed to the base constructor.
    auto* text = static_cast<QLabel*>(content());
    text->setText(translate("unsent_records_switch_question",
        {{QStringLiteral("records"), unsentRecordsCountText(unsent)}}));
    text->setWordWrap(true);
    // Plain text keeps the translated question and its counts from being read as markup.
    text->setTextFormat(Qt::PlainText);
    // The counts make the question long: the label takes the height its text needs.
    constexpr int questionWidth = 440;
    text->setFixedWidth(questionWidth);
    // At a fixed width, heightForWidth gives the height of the wrapped lines, so the long question
    // is not cut off.
    text->setMinimumHeight(text->heightForWidth(questionWidth));
    confirmButton()->setObjectName(QStringLiteral("guardYes"));
    cancelButton()->setObjectName(QStringLiteral("guardNo"));
    cancelButton()->setText(translate("no"));
    // Only this handler sets m_declined. A close that does not go through it leaves the flag
    // false, which lets answer() tell "no" apart from closing.
    setCancelHandler([this] {
        m_declined = true;
        done(QDialog::Rejected);
    });
}

QCoro::Task<std::optional<bool>> StoreSwitchGuardDialog::answer()
{
    // The QPointer shows whether the dialog was destroyed during the wait, so m_declined is not
    // read from a dead object.
    QPointer<StoreSwitchGuardDialog> self(this);
    const bool push = co_await ask();
    if (!self)
        co_return std::nullopt;
    if (push)
        co_return true;
    // A false from ask() counts as "no" only when the cancel handler ran. Any other way of closing
    // gives no answer, which keeps everything as it is.
    if (m_declined)
        co_return false;
    co_return std::nullopt;
}
