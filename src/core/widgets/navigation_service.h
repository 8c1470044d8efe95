#pragma once

#include <functional>

class Navigator;
class QObject;

// Reaches the application's navigator from code that has no screen at hand (banners of the
// state stores, the sign-out redirect), and restarts the screen tree.
class NavigationService {
public:
    static Navigator* navigator();
    static void setNavigator(Navigator* navigator);

    // Throws the screen tree away and builds it anew once the current event is over (after a
    // check-in, a change of store); without a registered restart nothing happens.
    static void restartApp();
    // The restart of the tree that owner holds; it lapses with owner.
    static void setRestart(QObject* owner, std::function<void()> restart);
};
