/*
 * Drives the product create and edit form the way a cashier does, against the fake back end set up
 * by CatalogueScreenTest. Each test puts a product and an action type into the ProductStore,
 * builds and shows a ProductCUScreen, then types and clicks. It then checks field errors, widget
 * visibility, focus and scrolling, and the requests the back end recorded. The image picker is
 * swapped for a fake before the graph is built, so picking a file returns a path the test chose.
 * Children are found by object name, and a missing name is reported as a failed expectation.
 */
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QWheelEvent>

#include "core/di/dependency_options.h"
#include "core/files/local_pictures.h"
#include "core/widgets/app_bar.h"
#include "core/widgets/confirm_dialog.h"
#include "core/widgets/routes.h"
#include "core/widgets/screen_dialog.h"
#include "presentation/product/catalogue_fixture.h"
#include "presentation/product/product_cu_screen.h"
#include "presentation/product/store/product_store.h"
#include "support/fake_device/fake_image_picker.h"
#include "support/shown.h"
#include "support/window_input.h"

namespace {

class ProductFormTest : public CatalogueScreenTest {
protected:
    // The picker factory is installed before the base SetUp builds the graph, so the graph is
    // built with the factory already in place.
    void SetUp() override
    {
        // FakeImagePicker keeps static state (the next path to return and how often it was asked),
        // so it is cleared for each test.
        test::FakeImagePicker::reset();
        // Each call to the factory makes a fresh fake, and all of them share the static state set
        // by the tests.
        dependencyOptions().imagePicker = [] { return std::make_unique<test::FakeImagePicker>(); };
        CatalogueScreenTest::SetUp();
    }

    ProductStore& products() { return locator.get<ProductStore>(); }

    // The form as its route builds it, over the product the caller put into the store.
    std::unique_ptr<ProductCUScreen> openForm(
        std::shared_ptr<Product> product, const char* actionType = "create")
    {
        // The store is filled before the screen is made, so the screen starts from this product
        // and this action.
        products().setProduct(std::move(product));
        products().setProductActionType(QString::fromLatin1(actionType));
        auto form = std::make_unique<ProductCUScreen>();
        // A fixed size gives every test the same layout; the scrolling tests shrink the height
        // later so that the form overflows its viewport.
        form->resize(800, 900);
        form->show();
        return form;
    }
    static QString fieldText(QWidget* in, const char* name)
    {
        return child<TextFieldWidget>(in, name)->text();
    }
    static QString errorOf(QWidget* in, const char* name)
    {
        return child<TextFieldWidget>(in, name)->errorText();
    }
    static QWidget* variantCard(QWidget* form, int index)
    {
        // Cards are named by position (variant_0, variant_1, and so on), so after a card is
        // removed the names of the later cards shift down by one.
        return child<QWidget>(form, QStringLiteral("variant_%1").arg(index).toLatin1().constData());
    }
    // Lets cards removed by a rebuild go.
    static void settle() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }
};

// A blank product is saved first to show every required message at once; a second save after a
// partial entry then shows which errors clear.
TEST_F(ProductFormTest, RequiredFieldsStopTheSaveWithTheirMessages)
{
    auto blank = std::make_shared<Product>();
    blank->type = 1;
    auto form = openForm(blank);
    click(form.get(), "save");
    EXPECT_EQ(errorOf(form.get(), "product_name"), QStringLiteral("Product name is required"));
    EXPECT_EQ(errorOf(form.get(), "price"), QStringLiteral("Price is required"));
    EXPECT_EQ(errorOf(form.get(), "cost"), QStringLiteral("Cost is required"));

    type(form.get(), "product_name", QStringLiteral("Bread"));
    type(form.get(), "price", QStringLiteral("1.2.3")); // not a number: refused, never $0
    // Name is now filled and price holds text that is not a number, so the name's error goes,
    // price gets the number error and cost stays required.
    click(form.get(), "save");
    EXPECT_TRUE(errorOf(form.get(), "product_name").isEmpty());
    EXPECT_EQ(errorOf(form.get(), "price"), QStringLiteral("Enter a valid number"));
    EXPECT_EQ(errorOf(form.get(), "cost"), QStringLiteral("Cost is required"));
    // No POST is sent while any field refuses the save.
    EXPECT_TRUE(requestsTo("POST", "/api/products").empty()) << "nothing is sent";

    // Only digits and points can be typed into the number fields.
    type(form.get(), "cost", QStringLiteral("a1b.5"));
    // Worked example: the five keys a, 1, b, ., 5 reach the field; the letters are dropped and 1.5
    // remains.
    EXPECT_EQ(fieldText(form.get(), "cost"), QStringLiteral("1.5"));
}

// The wheel over a closed drop-down scrolls the form: the category changes only once the
// cashier has put the focus on it.
// The form opens with its name holding the keyboard, its text selected, whether it creates a
// product or edits one: what is typed first is never lost.
TEST_F(ProductFormTest, TheFormOpensWithItsNameHoldingTheKeyboard)
{
    // Both actions run in one test, and SCOPED_TRACE labels each failure with its action; each
    // form is destroyed at the end of its loop pass.
    for (const char* action : {"create", "update"}) {
        SCOPED_TRACE(action);
        auto product = std::make_shared<Product>();
        product->id = 7;
        product->name = QStringLiteral("Bread");
        auto form = openForm(product, action);
        QLineEdit* name = child<TextFieldWidget>(form.get(), "product_name")->lineEdit();
        // The keyboard sits in the inner line edit, not in the TextFieldWidget around it, so the
        // comparison is made against lineEdit().
        EXPECT_EQ(form->focusWidget(), name);
        // The whole text is selected, so the first typed key replaces "Bread" instead of adding to
        // it.
        EXPECT_EQ(name->selectedText(), name->text());
    }
}

TEST_F(ProductFormTest, TheWheelOverTheClosedCategoryScrollsTheFormInsteadOfChangingIt)
{
    // With two categories the drop-down is expected to hold three entries, where index 0 means
    // that no category is chosen.
    for (const char* name : {"Bakery", "Dairy"})
        backend.add(storeId, "categories", Json {{"name", name}, {"displays_on_pos", true}});
    auto form = openForm(std::make_shared<Product>(Product::fromJson(Json {{"name", "Bread"}})));
    // A short window makes the form taller than its viewport, so there is room to scroll.
    form->resize(800, 420);
    auto* category = child<QComboBox>(form.get(), "category");
    ASSERT_TRUE(test::waitUntil([&] { return category->isVisible() && category->count() == 3; }));
    auto* scroll = child<QScrollArea>(form.get(), "formScroll");
    // The category is brought into view and the scroll position is recorded, so a later wheel step
    // can be measured against it.
    scroll->ensureWidgetVisible(category);
    QCoreApplication::processEvents();
    const int scrolled = scroll->verticalScrollBar()->value();
    // Without room below, the wheel could not move the bar and the scroll check would prove
    // nothing.
    ASSERT_LT(scrolled, scroll->verticalScrollBar()->maximum()) << "room to scroll on";
    EXPECT_EQ(category->currentIndex(), 0);

    // Delivered to the window at the drop-down's place, as a mouse wheel is.
    const auto wheelOver = [&](QWidget* target) {
        // The event is sent to the QWindow at the combo's centre rather than to the combo itself,
        // so Qt routes it to the widget under that point as it would a real wheel.
        QWidget* window = target->window();
        const QPoint at = target->mapTo(window, target->rect().center());
        // An angle delta of -120 is one standard wheel notch turned downward.
        QWheelEvent wheel(QPointF(at), QPointF(window->mapToGlobal(at)), QPoint(), QPoint(0, -120),
            Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(window->windowHandle(), &wheel);
    };
    wheelOver(category);
    EXPECT_EQ(category->currentIndex(), 0) << "still no category";
    EXPECT_GT(scroll->verticalScrollBar()->value(), scrolled) << "the form scrolled";

    // The same wheel step, given once the combo has focus, is expected to move its index from 0 to
    // 1.
    category->setFocus(Qt::TabFocusReason);
    scroll->ensureWidgetVisible(category);
    QCoreApplication::processEvents();
    wheelOver(category);
    EXPECT_EQ(category->currentIndex(), 1) << "focused, the wheel chooses";
}

// A refusal below the visible part of the form is scrolled into view with its field, so the
// save does not look dead.
TEST_F(ProductFormTest, TheRefusedFieldIsScrolledIntoView)
{
    // Name, price and cost are valid, so notify_quantity is the only field that can refuse the
    // save.
    auto form = openForm(std::make_shared<Product>(
        Product::fromJson(Json {{"name", "Bread"}, {"type", 1}, {"price", "1"}, {"cost", "0.5"}})));
    // The shrunk height pushes notify_quantity below the visible area.
    form->resize(800, 420);
    type(form.get(), "notify_quantity", QStringLiteral("1.2.3"));
    auto* scroll = child<QScrollArea>(form.get(), "formScroll");
    QCoreApplication::processEvents();
    // The form is scrolled back to the top, so the field starts out of view whatever typing into
    // it did.
    scroll->verticalScrollBar()->setValue(0);
    auto* refused = child<TextFieldWidget>(form.get(), "notify_quantity");
    // The field counts as in view only when its whole rectangle, mapped into viewport coordinates,
    // lies inside the viewport.
    const auto inView = [&] {
        const QRect shown(refused->mapTo(scroll->viewport(), QPoint()), refused->size());
        return scroll->viewport()->rect().contains(shown);
    };
    ASSERT_FALSE(inView()) << "the field starts out of view";
    click(form.get(), "save");
    ASSERT_EQ(refused->errorText(), QStringLiteral("Enter a valid number"));
    // The scroll may land after the click returns, so it is polled.
    EXPECT_TRUE(test::waitUntil(inView)) << "scrolled to " << scroll->verticalScrollBar()->value();
    EXPECT_TRUE(requestsTo("POST", "/api/products").empty());
}

TEST_F(ProductFormTest, OpensWithTheProductsValuesInTheirNumberForms)
{
    // The JSON holds numbers, an integer status and one is_sale flag; the form must show each in
    // its own text or checkbox form.
    auto form = openForm(std::make_shared<Product>(
        Product::fromJson(Json {{"name", "Latte"}, {"price", 12}, {"cost", 2.5}, {"status", 0},
            {"variants",
                Json::array({Json {{"name", "Large"}, {"price", 12}, {"is_sale", true}},
                    Json {{"name", "Small"}, {"price", 2.456}}})}})));
    EXPECT_EQ(fieldText(form.get(), "product_name"), QStringLiteral("Latte"));
    // 12 is shown without decimals and 2.5 and 2.456 as they are, so no fixed number of places is
    // forced.
    EXPECT_EQ(fieldText(form.get(), "price"), QStringLiteral("12"));
    EXPECT_EQ(fieldText(form.get(), "cost"), QStringLiteral("2.5"));
    // Status 0 leaves the product's active box unchecked.
    EXPECT_FALSE(child<QCheckBox>(form.get(), "active")->isChecked());
    EXPECT_EQ(fieldText(variantCard(form.get(), 0), "variant_price"), QStringLiteral("12"));
    EXPECT_EQ(fieldText(variantCard(form.get(), 1), "variant_price"), QStringLiteral("2.456"));
    // is_sale true checks the first variant's active box; the second variant has no flag and shows
    // unchecked.
    EXPECT_TRUE(child<QCheckBox>(variantCard(form.get(), 0), "variant_active")->isChecked());
    EXPECT_FALSE(child<QCheckBox>(variantCard(form.get(), 1), "variant_active")->isChecked());
    // Creating shows the opening stock; editing does not.
    EXPECT_TRUE(child<QWidget>(form.get(), "in_stock")->isVisible());
    products().setProductActionType(QStringLiteral("update"));
    // The same product, taken back from the store, is reopened as an edit.
    auto edit = openForm(products().product(), "update");
    EXPECT_FALSE(child<QWidget>(edit.get(), "in_stock")->isVisible());
    EXPECT_FALSE(child<QWidget>(variantCard(edit.get(), 0), "variant_in_stock")->isVisible());
    EXPECT_EQ(edit->appBar()->title(), QStringLiteral("Edit product"));
}

TEST_F(ProductFormTest, VariantsAddedAndRemovedKeepWhatWasTyped)
{
    auto form = openForm(std::make_shared<Product>(Product::fromJson(Json {{"type", 1}})));
    // Each add rebuilds the cards, and settle deletes the old ones so that a lookup by name finds
    // only the current card.
    click(form.get(), "add_variant");
    type(variantCard(form.get(), 0), "variant_name", QStringLiteral("Small"));
    type(variantCard(form.get(), 0), "variant_price", QStringLiteral("2"));
    click(form.get(), "add_variant");
    settle();
    // What was typed into card 0 survives the rebuild caused by the second add.
    EXPECT_EQ(fieldText(variantCard(form.get(), 0), "variant_name"), QStringLiteral("Small"));
    // A new variant is expected to start with a conversion of 1 and its active box checked.
    EXPECT_EQ(fieldText(variantCard(form.get(), 1), "variant_qty_conversion"), QStringLiteral("1"));
    EXPECT_TRUE(child<QCheckBox>(variantCard(form.get(), 1), "variant_active")->isChecked());
    type(variantCard(form.get(), 1), "variant_name", QStringLiteral("Medium"));
    click(form.get(), "add_variant");
    settle();
    type(variantCard(form.get(), 2), "variant_name", QStringLiteral("Large"));

    // Removing the first of three cards leaves two variants in the store; Medium and Large move up
    // to positions 0 and 1, and no variant_2 remains.
    click(variantCard(form.get(), 0), "delete_variant");
    settle();
    ASSERT_EQ(products().product()->variants->size(), 2u);
    EXPECT_EQ(fieldText(variantCard(form.get(), 0), "variant_name"), QStringLiteral("Medium"));
    EXPECT_EQ(fieldText(variantCard(form.get(), 1), "variant_name"), QStringLiteral("Large"));
    EXPECT_FALSE(form->findChild<QWidget*>(QStringLiteral("variant_2")));
}

TEST_F(ProductFormTest, AScannedCodeLandsInTheBarcodeField)
{
    auto form = openForm(std::make_shared<Product>());
    // The scan dialog opens asynchronously, so it is polled for until it is visible.
    click(form.get(), "scan_barcode");
    ConfirmDialog* dialog = nullptr;
    ASSERT_TRUE(test::waitUntil([&] {
        dialog = form->findChild<ConfirmDialog*>(QStringLiteral("scanDialog"));
        return dialog && dialog->isVisible();
    }));
    // The scanner types into whatever has the keyboard: the dialog's own button.
    test::scanThrough(QStringLiteral("8850123"));
    // The dialog is expected to close by itself once the code arrives, and that is polled too.
    ASSERT_TRUE(test::waitUntil(
        [&] { return !form->findChild<ConfirmDialog*>(QStringLiteral("scanDialog")); }));
    EXPECT_EQ(fieldText(form.get(), "product_barcode"), QStringLiteral("8850123"));
}

// "Items per box" is asked only of a product taken from another: once the cashier clears that
// choice the field is hidden, and what was typed into it no longer refuses the save.
TEST_F(ProductFormTest, AHiddenItemsPerBoxRefusesNoSave)
{
    // A product taken from another carries both the parent object and its id; with both set, the
    // items-per-box field is shown.
    auto can = std::make_shared<Product>();
    can->type = 1;
    can->name = QStringLiteral("Soda can");
    can->price = 0.5;
    can->cost = 0.3;
    can->extractFrom = std::make_shared<Product>(
        Product::fromJson(Json {{"id", 71}, {"name", "Soda crate"}, {"type", 1}}));
    can->extractFromId = 71;
    auto form = openForm(can);
    auto* perBox = child<TextFieldWidget>(form.get(), "items_per_box");
    ASSERT_TRUE(perBox->isVisible());
    // While the field is visible, its invalid text refuses the save.
    type(form.get(), "items_per_box", QStringLiteral("1.2.3"));
    click(form.get(), "save");
    EXPECT_EQ(perBox->errorText(), QStringLiteral("Enter a valid number")) << "refused when seen";

    // Clearing the parent hides the field but leaves its text in place.
    test::clickThrough(child<QWidget>(form.get(), "clear_extract_from"));
    ASSERT_FALSE(perBox->isVisible());
    click(form.get(), "save");
    // Exactly one POST shows that the save went through once the field was hidden.
    ASSERT_TRUE(test::waitUntil([&] { return requestsTo("POST", "/api/products").size() == 1; }))
        << "the hidden field refused the save";
}

// The scan prompt takes the height its sentence needs at the dialog's width: the sentence is
// read whole, with no scroll bar beside it.
TEST_F(ProductFormTest, TheScanPromptShowsItsWholeSentence)
{
    auto form = openForm(std::make_shared<Product>());
    // A common screen size, at which the prompt's sentence must fit without scrolling.
    form->resize(1024, 768);
    test::clickThrough(child<QWidget>(form.get(), "scan_barcode"));
    ConfirmDialog* dialog = nullptr;
    ASSERT_TRUE(test::waitUntil([&] {
        dialog = form->findChild<ConfirmDialog*>(QStringLiteral("scanDialog"));
        return dialog && dialog->isVisible();
    }));
    // Pending events are handled first, so sizes are read after the dialog has been laid out.
    test::processPending();
    EXPECT_TRUE(test::whollyShown(child<QLabel>(dialog, "scanNotice")));
    // A scroll maximum of 0 means the dialog body has nothing left to scroll.
    EXPECT_EQ(child<QScrollArea>(dialog, "dialogBody")->verticalScrollBar()->maximum(), 0);
    // Escape is expected to close the dialog; its removal is polled.
    test::keyThrough(Qt::Key_Escape);
    EXPECT_TRUE(test::waitUntil(
        [&] { return !form->findChild<ConfirmDialog*>(QStringLiteral("scanDialog")); }));
}

TEST_F(ProductFormTest, APictureIsCopiedIntoTheDocumentsFolderBeforeUpload)
{
    // The source file sits outside the documents folder, so isOwnPicture on the stored path shows
    // that a copy was made.
    QTemporaryDir elsewhere;
    const QString chosen = elsewhere.filePath(QStringLiteral("photo.jpg"));
    QImage image(40, 30, QImage::Format_RGB32);
    image.fill(Qt::red);
    ASSERT_TRUE(image.save(chosen, "JPG"));
    // The fake picker returns this path the next time it is asked.
    test::FakeImagePicker::next = chosen;

    auto form = openForm(std::make_shared<Product>(Product::fromJson(Json {{"type", 1}})));
    click(form.get(), "pick_an_image");
    // The delete button is polled as the sign that the picture was taken in.
    ASSERT_TRUE(
        test::waitUntil([&] { return child<QWidget>(form.get(), "delete_image")->isVisible(); }));
    // Exactly one ask shows that a single click opened the picker once.
    EXPECT_EQ(test::FakeImagePicker::asked, 1);
    type(form.get(), "product_name", QStringLiteral("Red tea"));
    type(form.get(), "price", QStringLiteral("2"));
    type(form.get(), "cost", QStringLiteral("1"));
    click(form.get(), "save");
    ASSERT_TRUE(test::waitUntil([&] { return !requestsTo("POST", "/api/products").empty(); }));

    const auto& saved = products().product();
    // The stored product is expected to point at the copy, not at the file the user chose.
    ASSERT_TRUE(saved->imageUpload);
    EXPECT_TRUE(localPictures::isOwnPicture(*saved->imageUpload))
        << saved->imageUpload->toStdString();
    const auto posted = requestsTo("POST", "/api/products");
    const test::RecordedPart* part = posted[0].part("image");
    ASSERT_TRUE(part);
    EXPECT_FALSE(part->fileName.empty());
    // A photo of a sensible size travels as its own bytes, not re-encoded as a larger PNG.
    QFile original(chosen);
    ASSERT_TRUE(original.open(QIODevice::ReadOnly));
    // The uploaded part must match the original file byte for byte.
    EXPECT_EQ(part->content, original.readAll().toStdString());
    // The copy lives outside the temporary dir, so it is removed by hand.
    QFile::remove(*saved->imageUpload);

    // A large one is scaled to fit before it is kept.
    const QString large = elsewhere.filePath(QStringLiteral("camera.jpg"));
    QImage big(4000, 3000, QImage::Format_RGB32);
    big.fill(Qt::blue);
    ASSERT_TRUE(big.save(large, "JPG"));
    // copyIn is called directly to check the scaling without another trip through the form.
    const std::optional<QString> scaled = localPictures::copyIn(large);
    ASSERT_TRUE(scaled);
    EXPECT_TRUE(localPictures::isOwnPicture(*scaled));
    // Worked example: 4000x3000 is scaled by 0.32 to 1280x960, which keeps the 4:3 ratio with the
    // long side at 1280.
    EXPECT_EQ(QImage(*scaled).size(), QSize(1280, 960));
    // The scaled copy is also expected to be smaller on disk than the source.
    EXPECT_LT(QFileInfo(*scaled).size(), QFileInfo(large).size());
    // The scaled copy is removed, like the first one.
    QFile::remove(*scaled);
}

TEST_F(ProductFormTest, SavingInADialogClosesItAndHandsOverTheSavedProduct)
{
    // A plain host window gives the dialog a parent to look it up under.
    QWidget window;
    window.resize(1000, 700);
    window.show();
    // The barcode is set beforehand to show that the dialog form shows values already in the
    // store.
    auto fresh = std::make_shared<Product>(Product::fromJson(
        Json {{"status", 1}, {"type", 1}, {"uuid", "new-1"}, {"barcode", "4006381333931"}}));
    products().setProduct(fresh);
    products().setProductActionType(QStringLiteral("create"));
    // run shows the screen in a dialog with this object name and returns a task that completes
    // with an optional product.
    QCoro::Task<std::optional<Product>> opened = ScreenDialog::run<Product>(
        new ProductCUScreen, &window, QStringLiteral("productFormDialog"));
    QDialog* dialog = nullptr;
    ASSERT_TRUE(test::waitUntil([&] {
        dialog = window.findChild<QDialog*>(QStringLiteral("productFormDialog"));
        return dialog && dialog->isVisible();
    }));
    EXPECT_EQ(fieldText(dialog, "product_barcode"), QStringLiteral("4006381333931"));
    type(dialog, "product_name", QStringLiteral("Pencil"));
    type(dialog, "price", QStringLiteral("0.5"));
    type(dialog, "cost", QStringLiteral("0.2"));
    click(dialog, "save");
    // The test waits for the task here; saving is expected to both close the dialog and hand back
    // the saved product.
    const std::optional<Product> saved = test::await(std::move(opened));
    ASSERT_TRUE(saved);
    // A non-zero id shows that the back end created the product.
    EXPECT_TRUE(saved->id);
    EXPECT_EQ(saved->name, QStringLiteral("Pencil"));
    EXPECT_EQ(saved->barcode, QStringLiteral("4006381333931"));
    EXPECT_FALSE(window.findChild<QDialog*>(QStringLiteral("productFormDialog")));
    const auto posted = requestsTo("POST", "/api/products");
    ASSERT_EQ(posted.size(), 1u);
    // The price travels as the typed text, in its own multipart part.
    EXPECT_EQ(posted[0].part("price")->content, "0.5");
    EXPECT_EQ(posted[0].part("sync_type")->content, "create");
}

TEST_F(ProductFormTest, TheRouteBuildsTheForm)
{
    // The route table is asked for the screen directly, with no navigation involved.
    std::unique_ptr<QWidget> screen(Routes::build(Routes::productCu));
    EXPECT_TRUE(qobject_cast<ProductCUScreen*>(screen.get()));
}

} // namespace
