#pragma once

class Navigator;

// Reaches the application's navigator from code that has no screen at hand (banners of the
// state stores, the sign-out redirect).
class NavigationService {
public:
    static Navigator* navigator();
    static void setNavigator(Navigator* navigator);
};
