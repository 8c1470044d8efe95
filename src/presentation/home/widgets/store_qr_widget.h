#pragma once

#include <optional>

#include <QWidget>

// The back end's page of a store, as its QR code carries it: the base address without its
// final "api" (so it ends in "/"), "stores/" and the store's uuid (nothing when absent).
QString storeQrAddress(const QString& apiBaseUrl, const std::optional<QString>& uuid);

// A store's name above the QR code of its page, with the back end's host name as caption.
class StoreQrWidget : public QWidget {
    Q_OBJECT
public:
    StoreQrWidget(const std::optional<QString>& name, const std::optional<QString>& uuid,
        const QString& apiBaseUrl, QWidget* parent = nullptr);
};
