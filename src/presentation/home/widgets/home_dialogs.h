#pragma once

#include <QDialog>

class LanguageStore;
class QPushButton;

// The supported languages, the one in use in green; a choice closes the dialog and then
// switches the whole interface.
class LanguageDialog : public QDialog {
    Q_OBJECT
public:
    LanguageDialog(LanguageStore& languageStore, bool darkMode, QWidget* parent);

    QPushButton* closeButton() const { return m_close; }

private:
    QPushButton* m_close;
};

// The support contacts set when the program was built.
class ContactDialog : public QDialog {
    Q_OBJECT
public:
    explicit ContactDialog(QWidget* parent);
};

// A dialog holding one widget and nothing else.
class ContentDialog : public QDialog {
    Q_OBJECT
public:
    ContentDialog(QWidget* content, QWidget* parent);
};
