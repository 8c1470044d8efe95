#include <gtest/gtest.h>

#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QVBoxLayout>

#include "core/widgets/input_owner.h"
#include "platform/widgets/image_picker.h"
#include "support/window_input.h"
#include "utils/widgets/barcode_keyboard_listener.h"

// The system's file chooser, opened by the image picker, is a dialog of the program like every
// other: the input owner gives it the keyboard and holds a scan made while it is open for the
// window under it, which takes the code once the chooser has gone.
TEST(OwnedDialogsTest, TheImagePickersChooserHoldsAScanForTheWindowUnderIt)
{
    InputOwner::instance().setClock(test::InputClock::installed());
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* cart = new QWidget(&window);
    cart->setFocusPolicy(Qt::StrongFocus);
    layout->addWidget(cart);
    window.resize(800, 600);
    window.show();
    QStringList scans;
    new BarcodeKeyboardListener(cart, [&](const QString& code) { scans << code; });
    window.activateWindow();
    cart->setFocus();
    ASSERT_TRUE(test::waitUntil([&] { return QApplication::activeWindow() == &window; }));

    FileDialogImagePicker picker;
    QCoro::Task<std::optional<QString>> picking
        = picker.pickImage(ImagePicker::Source::gallery, &window);
    QFileDialog* chooser = nullptr;
    ASSERT_TRUE(test::waitUntil([&] {
        chooser = window.findChild<QFileDialog*>();
        return chooser && chooser->isVisible();
    }));
    EXPECT_EQ(InputOwner::instance().openDialog(), chooser) << "the chooser passes the owner";
    auto* fileName = chooser->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    ASSERT_TRUE(fileName);
    ASSERT_TRUE(test::waitUntil([&] { return fileName->hasFocus(); }))
        << "the file name holds the keyboard";
    test::scanThrough(QStringLiteral("8840007000014"));
    test::processPending();
    EXPECT_EQ(fileName->text(), QString()) << "the scan became text";
    EXPECT_TRUE(chooser->isVisible()) << "the scan's end key answered the chooser";
    EXPECT_TRUE(scans.isEmpty());
    test::keyThrough(Qt::Key_Escape);
    const std::optional<QString> chosen = test::await(std::move(picking));
    EXPECT_FALSE(chosen);
    EXPECT_TRUE(test::waitUntil([&] { return scans.size() == 1; }));
    EXPECT_EQ(scans, QStringList {QStringLiteral("8840007000014")});
}
