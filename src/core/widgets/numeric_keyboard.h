#pragma once

#include <QWidget>

// An on-screen number pad for amounts: digits, one decimal point with at most two places
// after it, and "C" to take back the last character. Every key press reports the current text,
// changed or not.
class NumericKeyboard : public QWidget {
    Q_OBJECT
public:
    explicit NumericKeyboard(const QString& initialText = {}, QWidget* parent = nullptr);

    const QString& text() const { return m_text; }
    // Takes the text over from the field the pad edits (typed on the keyboard), without a
    // report: the next key press goes on from it.
    void setText(const QString& text) { m_text = text; }
    // The text after pressing key ("0".."9", "." or "C") on text.
    static QString apply(const QString& text, const QString& key);

signals:
    void changed(const QString& text);

private:
    void press(const QString& key);

    QString m_text;
};
