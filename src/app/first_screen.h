#pragma once

#include <QString>

// What the first screen depends on.
struct StartState {
    bool isLoggedIn = false;
    // A language was chosen once on this terminal.
    bool hasLanguage = false;
    bool hasCurrentStore = false;
    bool isCheckIn = false;
};

// The screens the root view can start with. Three are routes of the table; the language
// chooser and the home screen with its connection flag are the root view's own.
namespace FirstScreens {
inline const QString chooseLanguage = QStringLiteral("/choose_language");
inline const QString home = QStringLiteral("/home");
} // namespace FirstScreens

// The language chooser on a first run, then login, store list, check-in, and home.
QString chooseFirstScreen(const StartState& state);
