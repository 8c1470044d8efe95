#include "presentation/home/widgets/store_qr_widget.h"

#include <QFrame>
#include <QLabel>
#include <QUrl>
#include <QVBoxLayout>

#include "constants/app_colors.h"
#include "core/widgets/qr_code_widget.h"

QString storeQrAddress(const QString& apiBaseUrl, const std::optional<QString>& uuid)
{
    QString root = apiBaseUrl;
    if (root.endsWith(QLatin1String("api")))
        root.chop(3);
    return root + QStringLiteral("stores/") + uuid.value_or(QString());
}

StoreQrWidget::StoreQrWidget(const std::optional<QString>& name, const std::optional<QString>& uuid,
    const QString& apiBaseUrl, QWidget* parent)
    : QWidget(parent), m_qrCode(new QrCodeWidget(storeQrAddress(apiBaseUrl, uuid)))
{
    setObjectName(QStringLiteral("storeQr"));
    setFixedWidth(350);

    auto* title = new QLabel(name.value_or(QString()));
    title->setObjectName(QStringLiteral("storeQrName"));
    title->setTextFormat(Qt::PlainText);
    title->setAlignment(Qt::AlignCenter);
    title->setWordWrap(true);
    title->setStyleSheet(QStringLiteral("font-size: 22px; font-weight: bold;"));

    auto* box = new QFrame;
    box->setObjectName(QStringLiteral("storeQrBox"));
    box->setFixedSize(300, 300);
    box->setStyleSheet(QStringLiteral("#storeQrBox { background: white; border: 1px solid %1;"
                                      " border-radius: 8px; }")
                           .arg(AppColors::blue.name()));
    auto* boxLayout = new QVBoxLayout(box);
    boxLayout->setContentsMargins(8, 8, 8, 8);
    boxLayout->addWidget(m_qrCode);

    auto* caption = new QLabel(QUrl(apiBaseUrl).host());
    caption->setObjectName(QStringLiteral("storeQrHost"));
    caption->setTextFormat(Qt::PlainText);
    caption->setAlignment(Qt::AlignCenter);
    caption->setStyleSheet(
        QStringLiteral("font-size: 16px; color: %1;").arg(AppColors::blue.name()));

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(title);
    layout->addSpacing(15);
    layout->addWidget(box, 0, Qt::AlignHCenter);
    layout->addSpacing(10);
    layout->addWidget(caption);
}
