#pragma once

#include <QLoggingCategory>
#include <QString>

namespace test {

// While it lives, the "pos.http" category's debug messages are on: the HTTP log holds headers
// and bodies as well as what was asked and answered.
class HttpDetail {
public:
    HttpDetail() { QLoggingCategory::setFilterRules(QStringLiteral("pos.http.debug=true")); }
    ~HttpDetail() { QLoggingCategory::setFilterRules(QString()); }
    HttpDetail(const HttpDetail&) = delete;
    HttpDetail& operator=(const HttpDetail&) = delete;
};

} // namespace test
