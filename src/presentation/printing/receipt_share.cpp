/*
 * Renders a receipt's blocks to a PNG in memory and then writes it under a generated name through
 * the platform's document services. A successful write is opened in its default application. A
 * failed render or write ends in a toast and an empty path.
 */
#include "presentation/printing/receipt_share.h"

#include <QBuffer>
#include <QDateTime>
#include <QDebug>
#include <QImage>

#include "core/i18n/app_localizations.h"
#include "platform/document_services.h"
#include "utils/shared_files.h"
#include "utils/widgets/common_widget.h"

namespace {

constexpr int receiptShareWidth = 400;
const QMargins receiptShareMargins(10, 20, 10, 20);

QByteArray receiptPng(const std::vector<PrintBlock>& blocks)
{
    // The blocks are laid out at the inner width, so 400 − 10 − 10 = 380 pixels. render then adds
    // the margins back, which returns the image to 400 pixels wide.
    const int inner = receiptShareWidth - receiptShareMargins.left() - receiptShareMargins.right();
    const QImage picture = BlockLayout(blocks, inner).render(receiptShareMargins);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    // A null image, a buffer that won't open or a failed PNG encoding all give empty bytes. The
    // caller takes empty bytes to mean failure.
    if (picture.isNull() || !buffer.open(QIODevice::WriteOnly) || !picture.save(&buffer, "PNG"))
        return QByteArray();
    return bytes;
}

} // namespace

QString shareReceiptPicture(const std::vector<PrintBlock>& blocks)
{
    const QByteArray png = receiptPng(blocks);
    DocumentServices& services = DocumentServices::current();
    // The name is made here, never from the order: it stays inside the documents folder.
    const QString name = QStringLiteral("order-%1.png").arg(QDateTime::currentMSecsSinceEpoch());
    // Empty bytes skip the write, so the toast below covers both a failed render and a failed
    // write.
    const QString path
        = png.isEmpty() ? QString() : sharedFiles::writeFile(services.documentsFolder(), name, png);
    if (path.isEmpty()) {
        CommonWidget::toast(translate("receipt_not_shared"));
        return QString();
    }
    // A file with no application to open it is only logged. Its path is still returned because the
    // file was written.
    if (!services.open(path))
        qWarning().noquote() << "no application opened" << path;
    return path;
}
