#pragma once

#include <QCoro/QCoroTask>
#include <QWidget>

#include "platform/connectivity.h"

class AppSession;
class LanguageStore;
class Navigator;
class PrintDispatcher;
class PrinterStore;
class ThemeStore;

// The root of the screen tree: applies the theme, font and language, owns the navigator,
// follows connectivity (a returning network starts the push of records made offline) and the
// printer status streams, and chooses the first screen from the state stores. A restart
// builds a new one.
class MyApp : public QWidget {
    Q_OBJECT
public:
    explicit MyApp(QWidget* parent = nullptr);
    ~MyApp() override;

    Navigator* navigator() const { return m_navigator; }
    bool hasConnection() const { return m_hasConnection; }

    // The first screen for the stores' current values.
    QString getScreen() const;

private:
    // Loads this terminal's printers again when a printer link changes, and chooses the first
    // screen again when a Bluetooth link comes up or goes away.
    void initPrinter();
    // This terminal's printers, read once the local database is open, so that reading the
    // database does not hold up the first screen.
    QCoro::Task<void> loadPrinters();
    void applyTheme();
    void onConnectivityChanged(ConnectivityResult result);
    // Chooses the first screen again; the screens opened above it stay.
    void rebuild();
    QWidget* buildFirstScreen(const QString& name) const;

    ThemeStore& m_themeStore;
    LanguageStore& m_languageStore;
    AppSession& m_session;
    PrinterStore& m_printerStore;
    PrintDispatcher& m_printDispatcher;
    Navigator* m_navigator;
    bool m_hasConnection = true;
    bool m_rootConnection = true;
};
