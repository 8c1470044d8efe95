#pragma once

#include <optional>

#include <QCoro/QCoroTask>

#include "core/widgets/form_parts.h"
#include "core/widgets/screen.h"

class ImagePicker;
class QComboBox;
class QLabel;
class QPushButton;
class QVBoxLayout;
class StoreStore;
class TextFieldWidget;

// Creates or edits the store in StoreStore::store(): a record without id is created, one with
// an id is edited. Name, description, phone, address, the store type (creation only) and the
// picture; the owner may also delete the store. The store list puts the record there first.
class StoreCUScreen : public Screen {
    Q_OBJECT
public:
    explicit StoreCUScreen(QWidget* parent = nullptr);

protected:
    void retranslate() override;

private:
    bool isUpdate() const;
    void showPicture();
    QCoro::Task<void> pickImage(bool camera);
    QCoro::Task<void> save();
    QCoro::Task<void> deleteStore();

    StoreStore& m_stores;
    ImagePicker& m_picker;
    // A file this program wrote into the documents folder, never a path from elsewhere.
    std::optional<QString> m_pickedFile;

    QPushButton* m_save;
    TextFieldWidget* m_name;
    TextFieldWidget* m_description;
    TextFieldWidget* m_phone;
    TextFieldWidget* m_address;
    QWidget* m_typeRow;
    QLabel* m_typeLabel;
    QComboBox* m_type;
    QWidget* m_pictureHolder;
    QVBoxLayout* m_pictureLayout;
    QPushButton* m_pickImage;
    QPushButton* m_takePhoto;
    QPushButton* m_deleteImage;
    QPushButton* m_delete;
    FormParts::Writes m_writes;
};
