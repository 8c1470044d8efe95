#pragma once

#include "presentation/session_fixture.h"

#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include "app/restart_widget.h"
#include "core/widgets/confirm_dialog.h"
#include "core/widgets/record_list.h"
#include "core/widgets/routes.h"
#include "presentation/home/home_screen.h"
#include "presentation/home/widgets/home_grid.h"
#include "presentation/home/widgets/home_tile_widget.h"
#include "presentation/store/store/store_store.h"
#include "support/enter_store.h"
#include "support/store_rows.h"
#include "support/stores.h"

// The owner signs in and enters a second store of his, of the type the test asks for; the
// test seeds that store on the back end before calling enter().
class SignedInStoreTest : public SessionTest {
protected:
    qint64 addOwnStore(const char* name, const char* type)
    {
        return backend.addStore(Json {{"name", name}, {"store_type", type}}, ownerId);
    }

    void enter(qint64 store) { signInAndEnter(store); }

    // The home tile of a route, or null when the home grid does not offer it.
    HomeTileWidget* tileOf(const QString& route) const
    {
        auto* home = qobject_cast<HomeScreen*>(screen());
        if (!home)
            return nullptr;
        for (HomeTileWidget* tile : home->findChildren<HomeTileWidget*>())
            if (tile->tile().route == route)
                return tile;
        return nullptr;
    }

    void openFromHome(const QString& route)
    {
        HomeTileWidget* tile = tileOf(route);
        ASSERT_NE(tile, nullptr) << route.toStdString();
        ASSERT_TRUE(tile->isEnabled());
        QTest::mouseClick(tile, Qt::LeftButton);
        ASSERT_TRUE(reaches(route));
    }

    // Keeps the current store and its id but leaves the user only these permissions.
    void onlyPermissions(const char* storeType, const QStringList& permissions)
    {
        test::keepOnlyPermissions(storeType, permissions);
    }

    void clickCell(RecordTableView* view, int row, int column)
    {
        const QRect cell = view->visualRect(view->model()->index(row, column));
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, cell.center());
    }

    // Answers the open confirmation dialog.
    void answerConfirm(bool confirm)
    {
        ConfirmDialog* dialog = nullptr;
        ASSERT_TRUE(test::waitUntil([&] {
            for (auto* d : window->findChildren<ConfirmDialog*>())
                if (d->isVisible())
                    dialog = d;
            return dialog != nullptr;
        }));
        QTest::mouseClick(
            confirm ? dialog->confirmButton() : dialog->cancelButton(), Qt::LeftButton);
        ASSERT_TRUE(test::waitUntil([&] { return !dialog->isVisible(); }));
    }

    void typeInto(const char* field, const QString& text)
    {
        QLineEdit* edit = find<TextFieldWidget>(field)->lineEdit();
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Backspace);
        QTest::keyClicks(edit, text);
    }

    std::optional<Json> backendRecord(
        qint64 store, const std::string& collection, const std::string& name) const
    {
        for (const Json& record : backend.records(store, collection))
            if (record.value("name", std::string()) == name)
                return record;
        return std::nullopt;
    }
};
