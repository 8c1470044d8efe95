#pragma once

#include <QObject>
#include <QString>

// The home menu choice; kept for the home screen, which may come to read it.
class HomeStore : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    const QString& currentMenu() const { return m_currentMenu; }
    bool success() const { return m_success; }

    QString toString() const
    {
        return QStringLiteral("currentMenu: ") + m_currentMenu + QStringLiteral(",\nsuccess: ")
            + (m_success ? QStringLiteral("true") : QStringLiteral("false"));
    }

private:
    QString m_currentMenu = QStringLiteral("product_list");
    bool m_success = false;
};
