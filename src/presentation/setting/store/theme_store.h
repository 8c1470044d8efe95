#pragma once

#include <QObject>

#include <QCoro/QCoroTask>

class DeviceSettings;

// Light or dark theme, stored on the terminal.
class ThemeStore : public QObject {
    Q_OBJECT
public:
    explicit ThemeStore(DeviceSettings& settings, QObject* parent = nullptr);

    bool darkMode() const { return m_darkMode; }

    // The theme changes at once; the task ends when the choice is stored, and fails when the
    // write fails.
    QCoro::Task<void> changeBrightnessToDark(bool value);

    QString toString() const { return {}; }

signals:
    void darkModeChanged(bool darkMode);

private:
    DeviceSettings& m_settings;
    bool m_darkMode = false;
};
