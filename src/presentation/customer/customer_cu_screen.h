#pragma once

#include <memory>
#include <optional>

#include <QCoro/QCoroTask>

#include "core/store/store_action.h"
#include "core/widgets/contact_fields.h"
#include "core/widgets/form_parts.h"
#include "core/widgets/screen.h"

class CustomerStore;
class ImagePicker;
class QPushButton;
class QVBoxLayout;
class CurrentContext;
class TextFieldWidget;

// Creates or edits the customer in CustomerStore::customer(), as customerActionType() says:
// picture, name, email, phone and address. Opened by route from the customer screens, or over
// the sale screen in a ScreenDialog, which resolves with the saved customer (the back end's
// copy, or the one kept offline).
class CustomerCUScreen : public Screen {
    Q_OBJECT
public:
    explicit CustomerCUScreen(QWidget* parent = nullptr);

protected:
    void retranslate() override;

private:
    bool isUpdate() const;
    void showAvatar();
    void updateDeleteVisibility();
    QCoro::Task<void> pickImage(bool camera);
    QCoro::Task<void> save();
    // Writes the fields and the picture into the store's customer, if any.
    void writeCustomer(bool update);
    QCoro::Task<void> handleDeleteCustomer();

    CustomerStore& m_store;
    CurrentContext& m_context;
    ImagePicker& m_picker;
    std::optional<QString> m_pickedFile;
    FormParts::Writes m_writes;

    QPushButton* m_save;
    QWidget* m_avatarHolder;
    QVBoxLayout* m_avatarLayout;
    QPushButton* m_pickImage;
    QPushButton* m_takePhoto;
    QPushButton* m_deleteImage;
    std::unique_ptr<ContactFields> m_contact;
    QPushButton* m_delete;
};
