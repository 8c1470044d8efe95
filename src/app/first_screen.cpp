/*
 * Picks the first route from the start state, checking login, then the current store, then
 * check-in.
 */
#include "app/first_screen.h"

#include "core/widgets/routes.h"

QString chooseFirstScreen(const StartState& state)
{
    if (!state.isLoggedIn)
        return state.hasLanguage ? Routes::login : FirstScreens::chooseLanguage;
    if (!state.hasCurrentStore)
        return Routes::storeList;
    if (!state.isCheckIn)
        return Routes::checkIn;
    return FirstScreens::home;
}
