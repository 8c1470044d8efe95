#pragma once

#include "presentation/session_fixture.h"

#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>

#include "core/widgets/routes.h"
#include "presentation/home/home_screen.h"
#include "presentation/store/store/store_store.h"
#include "presentation/user/store/user_store.h"
#include "support/store_rows.h"

// A signed-in person working in the fake back end's store, on the home screen.
class AdminSessionTest : public SessionTest {
protected:
    void signIn(const QString& identifier, const QString& password)
    {
        signInAndEnter(storeId, identifier, password);
    }

    // Picks an entry of the home screen's user menu, as the user does.
    void openFromMenu(const char* entry)
    {
        ASSERT_NE(qobject_cast<HomeScreen*>(screen()), nullptr);
        QAction* action = screen()->findChild<QAction*>(QString::fromLatin1(entry));
        ASSERT_NE(action, nullptr) << "no menu entry " << entry;
        action->trigger();
    }
};
