#pragma once

#include <optional>

#include <QObject>

#include "core/http/api_response.h"

// Published for every failed request: the answer, absent when none arrived.
struct ErrorEvent {
    std::optional<ApiResponse> response;
};

// The application's broadcast events.
class EventBus : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    void publish(const ErrorEvent& event) { emit errorEvent(event); }

signals:
    void errorEvent(const ErrorEvent& event);
};
