/*
 * Tests the store form that the store list opens for creating or editing a store. SetUp makes
 * every image picker a FakeImagePicker that returns the path set in FakeImagePicker::next, and
 * adds a second store owned by the clerk where the owner is only a "sale" member. It then signs
 * in, opens the store list and waits for the owner's edit action. Saves are read back as multipart
 * requests through their parts. PNG copies the form writes into the local pictures folder are
 * listed in written and deleted in TearDown.
 */
#include "presentation/account/admin_fixture.h"

#include <QComboBox>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QTemporaryDir>

#include "core/di/dependency_options.h"
#include "core/files/local_pictures.h"
#include "core/widgets/app_bar.h"
#include "core/widgets/confirm_dialog.h"
#include "presentation/customer/customer_fixture.h"
#include "presentation/store/store_list_screen.h"
#include "support/store_rows.h"

// The owner of "Corner Mart" on the store list, a picture on disk to pick, and a second store
// where the owner only sells.
class StoreFormTest : public AdminSessionTest {
protected:
    void SetUp() override
    {
        AdminSessionTest::SetUp();
        // next is static, so it is reset here to keep a path set by an earlier test from being
        // picked.
        test::FakeImagePicker::next.reset();
        dependencyOptions().imagePicker = [] { return std::make_unique<test::FakeImagePicker>(); };
        backend.setStoreField(storeId, "description", "Soap, rice, noodles and cooking oil");
        otherShop = backend.addStore(
            Json {{"name", "Clerk's Corner Shop"}, {"store_type", "mart"}}, clerkId);
        backend.addMember(otherShop, ownerId, "sale");
        ASSERT_NO_FATAL_FAILURE(signIn(ownerEmail, ownerPassword));
        ASSERT_NE(qobject_cast<HomeScreen*>(screen()), nullptr);
        click("switchStoreButton");
        ASSERT_TRUE(reaches(Routes::storeList));
        // Both conditions are needed so tests can click the edit action immediately: loading has
        // finished and the row's edit action exists.
        ASSERT_TRUE(test::waitUntil([&] {
            return !locator.get<StoreStore>().loading()
                && test::storeAction(screen(), storeId, "edit");
        }));
    }

    void TearDown() override
    {
        // Deletes the copied pictures before the base fixture tears the session down.
        for (const QString& file : written)
            QFile::remove(file);
        AdminSessionTest::TearDown();
    }

    void openEdit(qint64 id)
    {
        ASSERT_TRUE(test::clickStoreAction(screen(), id, "edit"));
        ASSERT_TRUE(reaches(Routes::storeCu));
    }

    QString title() const { return screen()->findChild<AppBar*>()->title(); }
    TextFieldWidget* field(const char* name) { return find<TextFieldWidget>(name); }

    // Writes a 60×40 JPG filled with dark cyan into the temporary folder, outside the pictures
    // folder, and returns its path. A failed write only records a failed expectation.
    QString pictureOnDisk()
    {
        const QString path = elsewhere.filePath(QStringLiteral("shop-front.jpg"));
        QImage picture(60, 40, QImage::Format_RGB32);
        picture.fill(Qt::darkCyan);
        EXPECT_TRUE(picture.save(path, "JPG"));
        return path;
    }

    // Absolute paths of the PNG files in the local pictures folder. Tests compare the list before
    // and after a pick to find the copy the form wrote.
    static QStringList ownPictures()
    {
        QStringList found;
        for (const QFileInfo& file :
            QDir(localPictures::folder()).entryInfoList({QStringLiteral("*.png")}, QDir::Files))
            found << file.absoluteFilePath();
        return found;
    }

    // A temporary folder that is removed with its files when the fixture is destroyed.
    QTemporaryDir elsewhere;
    QStringList written;
    qint64 otherShop = 0;
};

TEST_F(StoreFormTest, NewStoreWithTypeAndPictureGoesAsMultipartAndTheListIsRead)
{
    // The next pick returns the JPG just written.
    test::FakeImagePicker::next = pictureOnDisk();
    click("addStoreButton");
    ASSERT_TRUE(reaches(Routes::storeCu));
    EXPECT_EQ(title(), QStringLiteral("Create store"));
    // On creation, deleting the store, deleting the picture and taking a photo are all hidden.
    EXPECT_FALSE(find<QWidget>("deleteStoreButton")->isVisible());
    EXPECT_FALSE(find<QWidget>("deleteImageButton")->isVisible());
    EXPECT_FALSE(find<QWidget>("takePhotoButton")->isVisible());

    // The six types in their order, each under its label's translation; none chosen yet.
    auto* types = find<QComboBox>("storeTypeChoice");
    ASSERT_TRUE(types->isVisible());
    QStringList shown;
    for (int i = 0; i < types->count(); ++i)
        shown << types->itemText(i);
    EXPECT_EQ(shown,
        (QStringList {QStringLiteral("Mart"), QStringLiteral("Restaurant"),
            QStringLiteral("Coffee shop"), QStringLiteral("Pharmacy"),
            QStringLiteral("Clothing shop"), QStringLiteral("Other")}));
    // An index of -1 means no type is chosen yet.
    EXPECT_EQ(types->currentIndex(), -1);

    // Twenty-five characters at most, fifty for the address.
    const QString longText = QString(60, u'x');
    // Sixty characters are typed into each field, and each keeps only its limit: 25, or 50 for the
    // address.
    for (const auto& [name, limit] : {std::pair {"nameField", 25}, {"descriptionField", 25},
             {"phoneField", 25}, {"addressField", 50}}) {
        type(name, longText);
        EXPECT_EQ(field(name)->text().size(), limit) << name;
    }
    type("nameField", QStringLiteral("Night Market Cafe"));
    type("descriptionField", QStringLiteral("Iced drinks"));
    type("phoneField", QStringLiteral("012 555 777"));
    type("addressField", QStringLiteral("Street 51, Phnom Penh"));
    types->setCurrentIndex(types->findText(QStringLiteral("Coffee shop")));

    const QStringList before = ownPictures();
    click("pickImageButton");
    ASSERT_TRUE(test::waitUntil([&] { return find<QWidget>("deleteImageButton")->isVisible(); }));
    // Subtracting the earlier list leaves exactly one new PNG, the form's copy of the picked JPG.
    // It is recorded for TearDown.
    QStringList copies = ownPictures();
    for (const QString& file : before)
        copies.removeAll(file);
    ASSERT_EQ(copies.size(), 1);
    written << copies;

    backend.clearRequests();
    click("saveButton");
    ASSERT_TRUE(reaches(Routes::storeList));
    const auto posted = requestsTo("POST", "/api/stores");
    ASSERT_EQ(posted.size(), 1u);
    const test::RecordedRequest& sent = posted.front();
    EXPECT_EQ(sent.part("name")->content, "Night Market Cafe");
    EXPECT_EQ(sent.part("description")->content, "Iced drinks");
    EXPECT_EQ(sent.part("phone")->content, "012 555 777");
    EXPECT_EQ(sent.part("address")->content, "Street 51, Phnom Penh");
    // The label "Coffee shop" is sent as the code "coffee".
    EXPECT_EQ(sent.part("store_type")->content, "coffee");
    // A new store goes as a plain POST, without the _method override.
    EXPECT_EQ(sent.part("_method"), nullptr);
    EXPECT_EQ(sent.part("image_upload"), nullptr) << "the local path never travels";

    // The picture went as the PNG the form wrote into the documents folder.
    const test::RecordedPart* image = sent.part("image");
    ASSERT_NE(image, nullptr);
    EXPECT_FALSE(image->fileName.empty());
    QFile copy(copies.front());
    ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
    // The uploaded bytes are those of the PNG copy, not the original JPG, and the copy keeps the
    // picture's 60×40 size.
    EXPECT_EQ(image->content, copy.readAll().toStdString());
    EXPECT_EQ(QImage(copies.front()).size(), QSize(60, 40));
    // The list is read again so it shows the new store.
    EXPECT_TRUE(test::waitUntil([&] { return !requestsTo("GET", "/api/stores").empty(); }));
}

TEST_F(StoreFormTest, NewStoreWithoutTypeIsSentWithoutOne)
{
    click("addStoreButton");
    ASSERT_TRUE(reaches(Routes::storeCu));
    type("nameField", QStringLiteral("Pop-up"));
    backend.clearRequests();
    click("saveButton");
    ASSERT_TRUE(reaches(Routes::storeList));
    const auto posted = requestsTo("POST", "/api/stores");
    ASSERT_EQ(posted.size(), 1u);
    const test::RecordedPart* storeType = posted.front().part("store_type");
    // Accepts either no store_type part or an empty one.
    EXPECT_TRUE(!storeType || storeType->content.empty());
    // Without a picture the image field is an empty text, not a file.
    const test::RecordedPart* image = posted.front().part("image");
    ASSERT_NE(image, nullptr);
    EXPECT_TRUE(image->fileName.empty());
}

TEST_F(StoreFormTest, EditingSendsEmptyTextsAndPutButNeverAPathFromTheRecord)
{
    // A record naming a file of somebody else: it is not taken up as the picked picture.
    QFile foreign(elsewhere.filePath(QStringLiteral("123.png")));
    ASSERT_TRUE(foreign.open(QIODevice::WriteOnly));
    foreign.write("not ours");
    foreign.close();
    // The path is set on the store list's cached record, so the form reads it from there.
    for (const auto& store : *locator.get<StoreStore>().storesResponse()->data)
        if (store->id == storeId)
            store->imageUpload = foreign.fileName();

    openEdit(storeId);
    EXPECT_EQ(title(), QStringLiteral("Edit store"));
    EXPECT_EQ(field("nameField")->text(), QStringLiteral("Corner Mart"));
    // Longer than the 25 characters one may type: shown and sent whole, never cut.
    EXPECT_EQ(
        field("descriptionField")->text(), QStringLiteral("Soap, rice, noodles and cooking oil"));
    EXPECT_TRUE(field("phoneField")->text().isEmpty());
    EXPECT_TRUE(field("addressField")->text().isEmpty());
    // On editing, the type choice and the picture delete button are hidden, while the delete store
    // button shows.
    EXPECT_FALSE(find<QWidget>("storeTypeChoice")->isVisible());
    EXPECT_FALSE(find<QWidget>("deleteImageButton")->isVisible());
    EXPECT_TRUE(find<QWidget>("deleteStoreButton")->isVisible());

    type("nameField", QStringLiteral("Corner Mart 2"));
    // Preconditions for the switch checks below: the back end's record holds neither switch.
    ASSERT_FALSE(backend.store(storeId)->contains("auto_print_receipt"));
    ASSERT_FALSE(backend.store(storeId)->contains("show_print_option"));
    backend.clearRequests();
    click("saveButton");
    ASSERT_TRUE(reaches(Routes::storeList));
    const auto posted = requestsTo("POST", "/api/stores/" + std::to_string(storeId));
    ASSERT_EQ(posted.size(), 1u);
    const test::RecordedRequest& sent = posted.front();
    // An edit is sent as a POST to the store's own path with _method set to PUT.
    EXPECT_EQ(sent.part("_method")->content, "PUT");
    EXPECT_EQ(sent.part("name")->content, "Corner Mart 2");
    EXPECT_EQ(sent.part("description")->content, "Soap, rice, noodles and cooking oil");
    // Empty phone and address go as empty texts, not left out.
    EXPECT_EQ(sent.part("phone")->content, "");
    EXPECT_EQ(sent.part("address")->content, "");
    EXPECT_EQ(sent.part("store_type")->content, "mart");
    // The store's record holds neither switch: the form leaves both out, never turning them off.
    EXPECT_EQ(sent.part("auto_print_receipt"), nullptr);
    EXPECT_EQ(sent.part("show_print_option"), nullptr);
    ASSERT_NE(sent.part("image"), nullptr);
    // The image part is present but carries no file, so the file named by the record was not
    // uploaded.
    EXPECT_TRUE(sent.part("image")->fileName.empty()) << "the foreign file was not read";
    EXPECT_EQ(backend.store(storeId)->value("name", ""), "Corner Mart 2");
}

TEST_F(StoreFormTest, FailedSaveKeepsTheFormOpenAndShowsWhy)
{
    openEdit(storeId);
    backend.setFailure({test::Failure::Kind::Validation, "The name has already been taken.", {},
        "/api/stores/", 1});
    click("saveButton");
    ASSERT_TRUE(showsBanner(QStringLiteral("The name has already been taken.")));
    // After the failure the form stays open, and the name field keeps what it showed.
    EXPECT_EQ(navigator()->currentRoute(), Routes::storeCu);
    EXPECT_EQ(field("nameField")->text(), QStringLiteral("Corner Mart"));
}

TEST_F(StoreFormTest, OnlyTheOwnerDeletesAndOnlyAfterConfirming)
{
    // A store where the owner only sells: no delete button.
    auto sale = std::make_shared<StoreModel>();
    for (const auto& store : *locator.get<StoreStore>().storesResponse()->data)
        if (store->id == otherShop)
            sale = store;
    ASSERT_TRUE(sale->id);
    // The sale-only store is set directly and its route pushed, without going through a list
    // action.
    locator.get<StoreStore>().setStore(sale);
    navigator()->push(Routes::storeCu);
    ASSERT_TRUE(reaches(Routes::storeCu));
    EXPECT_FALSE(find<QWidget>("deleteStoreButton")->isVisible());
    navigator()->pop();
    ASSERT_TRUE(reaches(Routes::storeList));

    openEdit(storeId);
    const std::string path = "/api/stores/" + std::to_string(storeId);
    // The first pass cancels and the second confirms. Requests are cleared on each pass, so the
    // final DELETE count covers the confirming pass only.
    for (const bool confirm : {false, true}) {
        backend.clearRequests();
        click("deleteStoreButton");
        ConfirmDialog* dialog = nullptr;
        ASSERT_TRUE(test::waitUntil([&] {
            dialog = screen()->findChild<ConfirmDialog*>();
            return dialog && dialog->isVisible();
        }));
        EXPECT_EQ(dialog->titleText(), QStringLiteral("Are you sure?"));
        EXPECT_EQ(dialog->findChild<QLabel*>(QStringLiteral("deleteQuestion"))->text(),
            QStringLiteral("Are you sure you want to delete this store?"));
        QTest::mouseClick(
            confirm ? dialog->confirmButton() : dialog->cancelButton(), Qt::LeftButton);
        if (!confirm) {
            ASSERT_TRUE(test::waitUntil([&] { return !screen()->findChild<ConfirmDialog*>(); }));
            // Runs pending work so that a DELETE wrongly started by the cancel would already be
            // recorded.
            test::processPending();
            EXPECT_TRUE(requestsTo("DELETE", path).empty());
            EXPECT_EQ(navigator()->currentRoute(), Routes::storeCu);
        }
    }
    ASSERT_TRUE(reaches(Routes::storeList));
    EXPECT_EQ(requestsTo("DELETE", path).size(), 1u);
    // After confirming, the store is gone from the back end and the screen is back on the list.
    EXPECT_FALSE(backend.store(storeId));
}

// A type this program does not know is kept as it came.
TEST_F(StoreFormTest, AnUnknownStoreTypeIsSavedAsItCame)
{
    for (const auto& store : *locator.get<StoreStore>().storesResponse()->data)
        if (store->id == storeId)
            store->storeType = QStringLiteral("bakery");
    openEdit(storeId);
    backend.clearRequests();
    click("saveButton");
    ASSERT_TRUE(reaches(Routes::storeList));
    const auto posted = requestsTo("POST", "/api/stores/" + std::to_string(storeId));
    ASSERT_EQ(posted.size(), 1u);
    ASSERT_NE(posted.front().part("store_type"), nullptr);
    EXPECT_EQ(posted.front().part("store_type")->content, "bakery");
}
