#pragma once

#include <functional>
#include <optional>

#include <QIcon>
#include <QWidget>

class QLabel;
class QLineEdit;

// The standard input field of every form: optional label, the line itself with optional
// icon, prefix and suffix, and the error text in red under it.
class TextFieldWidget : public QWidget {
    Q_OBJECT
public:
    struct Options {
        QIcon icon;
        QString label;
        QString hint;
        QString errorText;
        QString prefix;
        QString suffix;
        // A hidden field holds a password: it takes at least passwordMaxLength characters
        // whatever maxLength says, so a password set elsewhere is never cut.
        bool obscure = false;
        bool readOnly = false;
        // Limits typing only: a longer text set by the program is shown and kept whole.
        int maxLength = 25;
        // Returns an error text, or nothing when the value is valid.
        std::function<std::optional<QString>(const QString&)> validator;
    };

    static constexpr int passwordMaxLength = 255;

    explicit TextFieldWidget(QWidget* parent = nullptr);
    explicit TextFieldWidget(Options options, QWidget* parent = nullptr);

    QLineEdit* lineEdit() const { return m_edit; }
    QString text() const;
    // Shows `text` whole, even past the typing limit.
    void setText(const QString& text);
    void setMaxLength(int maxLength);
    void setLabel(const QString& label);
    void setHint(const QString& hint);
    void setErrorText(const QString& error);
    QString errorText() const;

    // Runs the validator, shows its error and tells whether the value is valid.
    bool validate();

signals:
    void textChanged(const QString& text);
    void submitted(const QString& text);

private:
    // What typing may reach: the field's limit, or a password's.
    int typingLimit() const;
    void fitLimitTo(const QString& text);

    Options m_options;
    QLabel* m_label;
    QLineEdit* m_edit;
    QLabel* m_error;
};
