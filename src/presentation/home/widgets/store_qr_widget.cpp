/*
 * Builds the store's QR card: the store's name, a framed 300-pixel QR code of the store's page,
 * and the back end's host as a caption. storeQrAddress derives that page from the API base
 * address.
 */
#include "presentation/home/widgets/store_qr_widget.h"

#include <QFrame>
#include <QLabel>
#include <QUrl>
#include <QVBoxLayout>

#include "core/widgets/plain_label.h"
#include "core/widgets/qr_code_widget.h"

QString storeQrAddress(const QString& apiBaseUrl, const std::optional<QString>& uuid)
{
    QString root = apiBaseUrl;
    if (root.endsWith(QLatin1String("api")))
        root.chop(3);
    // Without a uuid the address ends at "stores/".
    return root + QStringLiteral("stores/") + uuid.value_or(QString());
}

StoreQrWidget::StoreQrWidget(const std::optional<QString>& name, const std::optional<QString>& uuid,
    const QString& apiBaseUrl, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("storeQr"));
    setFixedWidth(350);

    QLabel* title = plainLabel(name.value_or(QString()), nullptr, Qt::AlignCenter);
    title->setObjectName(QStringLiteral("storeQrName"));
    title->setWordWrap(true);
    title->setProperty("qrTitle", true);

    auto* box = new QFrame;
    box->setObjectName(QStringLiteral("storeQrBox"));
    box->setFixedSize(300, 300);
    box->setProperty("qrBox", true);
    auto* boxLayout = new QVBoxLayout(box);
    boxLayout->setContentsMargins(8, 8, 8, 8);
    auto* code = new QrCodeWidget(storeQrAddress(apiBaseUrl, uuid), box);
    code->setObjectName(QStringLiteral("storeQrCode"));
    boxLayout->addWidget(code);

    QLabel* caption = plainLabel(QUrl(apiBaseUrl).host(), nullptr, Qt::AlignCenter);
    caption->setObjectName(QStringLiteral("storeQrHost"));
    caption->setProperty("qrCaption", true);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(title);
    layout->addSpacing(15);
    layout->addWidget(box, 0, Qt::AlignHCenter);
    layout->addSpacing(10);
    layout->addWidget(caption);
}
