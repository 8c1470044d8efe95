/*
 * Drives the store settings screen for a signed-in owner against the fake back end. SetUp seeds
 * two currencies and the store's fields, then signs in. Each test calls openSettings first,
 * changes widgets, clicks save and reads the last PUT to the store's setting path through
 * savedBody. Every test clears the recorded requests just before the save it checks, so savedBody
 * reads that save only. SettingScreenWithoutSwitchesTest sets withoutSwitches in its constructor,
 * which runs before SetUp, so both printing switches are stored as null.
 */
#include "presentation/account/admin_fixture.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimeEdit>
#include <QWheelEvent>

#include "core/widgets/confirm_dialog.h"
#include "presentation/context/current_context.h"
#include "presentation/currency/store/currency_store.h"
#include "support/window_input.h"

// The owner's store keeps dollars as its primary currency and riel as its second one.
class SettingScreenTest : public AdminSessionTest {
protected:
    void SetUp() override
    {
        AdminSessionTest::SetUp();
        usd = backend.add(storeId, "currencies",
            Json {{"name", "US Dollar"}, {"code", "USD"}, {"symbol", "$"}, {"rate", 1.0},
                {"position", "before"}});
        khr = backend.add(storeId, "currencies",
            Json {{"name", "Khmer Riel"}, {"code", "KHR"}, {"symbol", "R"}, {"rate", 4100.0},
                {"position", "after"}});
        // Copies each whole currency record, not just its id, into the store field by matching ids
        // among the listed records: primary_currency gets the dollar record and secondary_currency
        // the riel one. If no record matches, the field is left unset.
        for (const auto& [key, id] :
            {std::pair {"primary_currency", usd}, {"secondary_currency", khr}}) {
            for (const Json& currency : backend.records(storeId, "currencies"))
                if (currency["id"] == Json(id))
                    backend.setStoreField(storeId, key, currency);
        }
        // All store fields are written before the sign-in at the end of SetUp.
        backend.setStoreField(storeId, "tax_type", "added");
        backend.setStoreField(storeId, "tax_rate", 10);
        backend.setStoreField(storeId, "bank_name", "ABA");
        for (const char* key : {"auto_print_receipt", "show_print_option"})
            backend.setStoreField(storeId, key, withoutSwitches ? Json() : Json(false));
        ASSERT_NO_FATAL_FAILURE(signIn(ownerEmail, ownerPassword));
    }

    // Waits until the currency list holds exactly the two seeded records, because the currency
    // boxes and the save both use that list.
    void openSettings()
    {
        click("homeTile_settings");
        ASSERT_TRUE(reaches(QStringLiteral("/setting")));
        ASSERT_TRUE(test::waitUntil([&] {
            const auto& listed = locator.get<CurrencyStore>().currenciesResponse();
            return listed && listed->data && listed->data->size() == 2;
        }));
    }

    QComboBox* combo(const char* name) { return find<QComboBox>(name); }

    // setCurrentIndex alone does not emit QComboBox::activated, which Qt sends only for a user's
    // pick, so it is emitted by hand to make the screen react as to a real choice. A missing text
    // fails here, and the failure message names that text.
    void choose(const char* name, const QString& text)
    {
        QComboBox* box = combo(name);
        const int index = box->findText(text);
        ASSERT_GE(index, 0) << text.toStdString();
        box->setCurrentIndex(index);
        emit box->activated(index);
    }

    // Returns the body of the newest PUT to the setting path, or a null Json after a failed
    // expectation if none arrived. It does not abort, so the caller's own checks report the miss.
    Json savedBody()
    {
        const std::string path = "/api/stores/" + std::to_string(storeId) + "/setting";
        EXPECT_TRUE(test::waitUntil([&] { return !requestsTo("PUT", path).empty(); }));
        const auto sent = requestsTo("PUT", path);
        return sent.empty() ? Json() : sent.back().json;
    }

    // Ids that backend.add returned in SetUp, and 0 before it.
    qint64 usd = 0;
    qint64 khr = 0;
    // The store's record holds no value for either switch.
    bool withoutSwitches = false;
};

class SettingScreenWithoutSwitchesTest : public SettingScreenTest {
protected:
    SettingScreenWithoutSwitchesTest() { withoutSwitches = true; }
};

TEST_F(SettingScreenTest, OpensWithTheStoresValuesAndSendsTheTwelveKeysInOrder)
{
    openSettings();
    EXPECT_EQ(combo("primaryCurrency")->currentText(), QStringLiteral("US Dollar"));
    EXPECT_EQ(combo("secondaryCurrency")->currentText(), QStringLiteral("Khmer Riel"));
    EXPECT_EQ(combo("taxType")->currentData().toString(), QStringLiteral("added"));
    // The stored integer 10 is shown with one decimal.
    EXPECT_EQ(find<TextFieldWidget>("taxRateField")->text(), QStringLiteral("10.0"));
    EXPECT_EQ(find<TextFieldWidget>("bankNameField")->text(), QStringLiteral("ABA"));
    EXPECT_FALSE(find<QWidget>("clearTimeButton")->isVisible());

    // Letters never reach the tax rate or the account number.
    type("taxRateField", QStringLiteral("12a.5%"));
    // Typing "12a.5%" drops the letter and the percent sign, which leaves "12.5".
    EXPECT_EQ(find<TextFieldWidget>("taxRateField")->text(), QStringLiteral("12.5"));
    type("bankAccountNumberField", QStringLiteral("00-12 34"));
    // Dashes and spaces are dropped as well, so "00-12 34" becomes "001234".
    EXPECT_EQ(find<TextFieldWidget>("bankAccountNumberField")->text(), QStringLiteral("001234"));
    choose("secondaryCurrency", QStringLiteral("Without second currency"));
    choose("taxType", QStringLiteral("Included in the price"));
    auto* autoPrint = find<QCheckBox>("autoPrintSwitch");
    // Clicks 8 pixels from the switch's left edge at half its height.
    test::clickThrough(autoPrint, QPoint(8, autoPrint->height() / 2));

    // Clearing here keeps the requests made while the screen opened out of savedBody.
    backend.clearRequests();
    click("saveButton");
    ASSERT_TRUE(showsBanner(QStringLiteral("The settings have been saved.")));
    const Json body = savedBody();
    std::vector<std::string> keys;
    // The key comparison below relies on items() yielding keys in the order the screen wrote them.
    for (const auto& [key, value] : body.items())
        keys.push_back(key);
    EXPECT_EQ(keys,
        (std::vector<std::string> {"primary_currency_id", "secondary_currency_id",
            "send_daily_report_at", "auto_print_receipt", "show_print_option", "tax_type",
            "tax_name", "tax_rate", "tax_description", "bank_name", "bank_account_name",
            "bank_account_number"}));
    EXPECT_EQ(body["primary_currency_id"], Json(usd));
    EXPECT_TRUE(body["secondary_currency_id"].is_null());
    EXPECT_EQ(body["tax_rate"], Json(12.5));
    // The label "Included in the price" is sent as the code "included".
    EXPECT_EQ(body["tax_type"], Json("included"));
    EXPECT_EQ(body["auto_print_receipt"], Json(true));
    EXPECT_EQ(body["bank_account_number"], Json("001234"));

    // The terminal's store takes the values at once.
    const auto& current = locator.get<CurrentContext>().store();
    EXPECT_EQ(current->secondaryCurrency, nullptr);
    EXPECT_EQ(current->taxRate, 12.5);
    // So do the store's two currency values that the sale screens read.
    EXPECT_EQ(locator.get<CurrentContext>().secondaryCurrency(), nullptr);
    ASSERT_NE(locator.get<CurrentContext>().primaryCurrency(), nullptr);
    EXPECT_EQ(locator.get<CurrentContext>().primaryCurrency()->id, usd);
}

// A tax rate that is no number is refused under the field; an empty one is sent as none.
TEST_F(SettingScreenTest, TaxRateThatIsNoNumberIsRefusedAndAnEmptyOneSentAsNone)
{
    openSettings();
    auto* rate = find<TextFieldWidget>("taxRateField");
    type("taxRateField", QStringLiteral("1.2.3"));
    // Requests are cleared once before both clicks, so the count at the end covers both saves.
    backend.clearRequests();
    click("saveButton");
    EXPECT_EQ(rate->errorText(), QStringLiteral("Enter a valid number"));

    // An empty rate clears the earlier error and is sent as null.
    type("taxRateField", QString());
    click("saveButton");
    const Json body = savedBody();
    EXPECT_TRUE(body["tax_rate"].is_null());
    EXPECT_TRUE(rate->errorText().isEmpty());
    EXPECT_EQ(requestsTo("PUT", "/api/stores/" + std::to_string(storeId) + "/setting").size(), 1u)
        << "the refused save sent nothing";
}

TEST_F(SettingScreenTest, TimePickerStartsAtSixInTheEveningAndTheClearButtonEmptiesIt)
{
    openSettings();
    QLineEdit* time = find<TextFieldWidget>("dailyReportField")->lineEdit();
    EXPECT_TRUE(time->text().isEmpty());
    test::clickThrough(time);
    QTimeEdit* picker = nullptr;
    ASSERT_TRUE(test::waitUntil([&] {
        picker = screen()->findChild<QTimeEdit*>(QStringLiteral("timePickerEdit"));
        return picker && picker->isVisible();
    }));
    // An empty field opens the picker at 18:00.
    EXPECT_EQ(picker->time(), QTime(18, 0));
    picker->setTime(QTime(19, 30));
    auto* dialog = screen()->findChild<ConfirmDialog*>(QStringLiteral("timePicker"));
    ASSERT_NE(dialog, nullptr);
    test::clickThrough(dialog->confirmButton());
    ASSERT_TRUE(test::waitUntil([&] { return time->text() == QStringLiteral("19:30"); }));
    EXPECT_TRUE(find<QWidget>("clearTimeButton")->isVisible());

    // A stored time of three parts: hour from the first, minute from the last.
    find<TextFieldWidget>("dailyReportField")->setText(QStringLiteral("07:99:45"));
    test::clickThrough(time);
    ASSERT_TRUE(test::waitUntil([&] {
        picker = screen()->findChild<QTimeEdit*>(QStringLiteral("timePickerEdit"));
        return picker && picker->isVisible();
    }));
    EXPECT_EQ(picker->time(), QTime(7, 45));
    dialog = screen()->findChild<ConfirmDialog*>(QStringLiteral("timePicker"));
    test::clickThrough(dialog->cancelButton());
    ASSERT_TRUE(test::waitUntil(
        [&] { return !screen()->findChild<ConfirmDialog*>(QStringLiteral("timePicker")); }));
    // Cancelling leaves the field's text as it was, including the odd stored form.
    EXPECT_EQ(time->text(), QStringLiteral("07:99:45"));

    click("clearTimeButton");
    EXPECT_TRUE(time->text().isEmpty());
    EXPECT_FALSE(find<QWidget>("clearTimeButton")->isVisible());
}

// The daily report's time typed on the picker's keys ("19", ":", "30", Enter) shows in the
// field and is what the save sends.
TEST_F(SettingScreenTest, ATimeTypedOnThePickerIsTheDailyReportTimeSaved)
{
    openSettings();
    QLineEdit* time = find<TextFieldWidget>("dailyReportField")->lineEdit();
    test::clickThrough(time);
    QTimeEdit* picker = nullptr;
    ASSERT_TRUE(test::waitUntil([&] {
        picker = screen()->findChild<QTimeEdit*>(QStringLiteral("timePickerEdit"));
        // Waiting for focus makes sure the typed keys reach the picker rather than the field.
        return picker && picker->isVisible() && picker->hasFocus();
    }));
    test::typeAsAPerson(test::keyboardWindow(), QStringLiteral("19:30"), true);
    ASSERT_TRUE(test::waitUntil([&] { return time->text() == QStringLiteral("19:30"); }))
        << time->text().toStdString();
    // Enter confirms the picker, so its dialog closes without a click.
    ASSERT_TRUE(test::waitUntil(
        [&] { return !screen()->findChild<ConfirmDialog*>(QStringLiteral("timePicker")); }));

    backend.clearRequests();
    click("saveButton");
    EXPECT_EQ(savedBody()["send_daily_report_at"], "19:30");
}

TEST_F(SettingScreenTest, SaveWithoutTheCurrencyListSaysSoAndSendsNothing)
{
    openSettings();
    // Removing the currency list makes the screen behave as if the list never arrived, and the
    // save must then send no PUT.
    locator.get<CurrencyStore>().setCurrenciesResponse(std::nullopt);
    backend.clearRequests();
    click("saveButton");
    EXPECT_TRUE(showsBanner(QStringLiteral(
        "The list of currencies has not arrived yet. Check the connection and try again.")));
    EXPECT_TRUE(requestsTo("PUT", "/api/stores/" + std::to_string(storeId) + "/setting").empty());
}

TEST_F(SettingScreenTest, WheelOverAChoiceScrollsThePageInsteadOfChangingIt)
{
    openSettings();
    QComboBox* taxType = combo("taxType");
    auto* scroll = find<QScrollArea>("formScroll");
    // The page has to be scrollable, or the final check on the scroll value could never pass.
    ASSERT_GT(scroll->verticalScrollBar()->maximum(), 0);
    const int before = taxType->currentIndex();
    const QPointF inside(10, 10);
    // A vertical delta of -120 is one wheel notch downward. It is sent straight to the tax type
    // box, under its top-left corner.
    QWheelEvent wheel(inside, taxType->mapToGlobal(inside), QPoint(), QPoint(0, -120), Qt::NoButton,
        Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(taxType, &wheel);
    EXPECT_EQ(taxType->currentIndex(), before);
    EXPECT_GT(scroll->verticalScrollBar()->value(), 0);
}

// An unknown tax type is shown by its code and kept; switches the store has no value for are
// left out of an untouched save, so the back end keeps what it holds.
TEST_F(SettingScreenWithoutSwitchesTest, AnUntouchedSaveKeepsAnUnknownTaxTypeAndUnsetSwitches)
{
    auto& current = *locator.get<CurrentContext>().store();
    // The unknown type is set on the terminal's store in the context, not on the back end, before
    // the screen opens.
    current.taxType = QStringLiteral("compound");
    openSettings();
    EXPECT_EQ(combo("taxType")->currentText(), QStringLiteral("compound"));
    EXPECT_FALSE(find<QCheckBox>("autoPrintSwitch")->isChecked());

    backend.clearRequests();
    click("saveButton");
    Json body = savedBody();
    EXPECT_EQ(body["tax_type"], Json("compound"));
    // With both switches null in the store's record, an untouched save leaves their keys out
    // entirely.
    EXPECT_FALSE(body.contains("auto_print_receipt"));
    EXPECT_FALSE(body.contains("show_print_option"));

    // Turned on, a switch is sent.
    auto* autoPrint = find<QCheckBox>("autoPrintSwitch");
    test::clickThrough(autoPrint, QPoint(8, autoPrint->height() / 2));
    backend.clearRequests();
    click("saveButton");
    body = savedBody();
    EXPECT_EQ(body["auto_print_receipt"], Json(true));
    // Only the switch that was turned on joins the body, while the other is still left out.
    EXPECT_FALSE(body.contains("show_print_option"));
}

// Only "Offer printing after a sale" turned on, for a store without a tax type or some texts:
// the box says the tax type is not set (such a store adds no tax to a total), and those go as
// they were stored, none, not the empty texts the screen shows.
TEST_F(SettingScreenTest, AValueTheStoreHasNoneOfGoesAsNoneWhileUntouched)
{
    auto& current = *locator.get<CurrentContext>().store();
    // Resetting these optionals in the context makes the store hold no value for them.
    current.taxType.reset();
    current.taxName.reset();
    current.bankAccountName.reset();
    openSettings();
    EXPECT_EQ(combo("taxType")->currentText(), QStringLiteral("Not set"));
    EXPECT_TRUE(combo("taxType")->currentData().isNull());
    auto* offer = find<QCheckBox>("showPrintOptionSwitch");
    test::clickThrough(offer, QPoint(8, offer->height() / 2));
    backend.clearRequests();
    click("saveButton");
    const Json body = savedBody();
    EXPECT_EQ(body["show_print_option"], Json(true));
    for (const char* key : {"tax_type", "tax_name", "bank_account_name"})
        EXPECT_TRUE(body[key].is_null()) << key << " " << body[key].dump();
    EXPECT_EQ(body["bank_name"], Json("ABA")) << "a stored text goes as it was";
    // The stored integer 10 goes as the number 10.0.
    EXPECT_EQ(body["tax_rate"], Json(10.0));

    // Chosen by the owner, "Added to the price" is sent.
    choose("taxType", QStringLiteral("Added to the price"));
    backend.clearRequests();
    click("saveButton");
    EXPECT_EQ(savedBody()["tax_type"], Json("added"));
}
