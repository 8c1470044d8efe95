/*
 * Lays out a three-column pad of twelve buttons whose clicks go through press. press runs the
 * static apply on the held text and emits changed with the result, so apply is the only place the
 * editing rules live. Callers can test those rules without building the widget.
 */
#include "core/widgets/numeric_keyboard.h"

#include <QGridLayout>
#include <QPushButton>

QString NumericKeyboard::apply(const QString& text, const QString& key)
{
    if (key == QLatin1String("C"))
        return text.isEmpty() ? text : text.chopped(1);
    const qsizetype point = text.indexOf(QLatin1Char('.'));
    if (key == QLatin1String("."))
        return point < 0 ? text + key : text;
    // A digit is appended while there is no point or fewer than two digits after it: "12.5" plus
    // "3" gives "12.53", while "12.53" plus "4" stays "12.53".
    if (point < 0 || text.size() - point - 1 < 2)
        return text + key;
    return text;
}

NumericKeyboard::NumericKeyboard(const QString& initialText, QWidget* parent)
    : QWidget(parent), m_text(initialText)
{
    setObjectName(QStringLiteral("numericKeyboard"));
    static const char* const keys[] = {"7", "8", "9", "4", "5", "6", "1", "2", "3", ".", "0", "C"};
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(4);
    for (int i = 0; i < 12; ++i) {
        const QString key = QString::fromLatin1(keys[i]);
        // The take-back key shows a left arrow instead of its letter.
        auto* button = new QPushButton(key == QLatin1String("C") ? QString(QChar(0x2190)) : key);
        button->setObjectName(QStringLiteral("key_") + key);
        button->setProperty("variant", QStringLiteral("key"));
        button->setFocusPolicy(Qt::NoFocus);
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        button->setMinimumSize(48, 40);
        connect(button, &QPushButton::clicked, this, [this, key] { press(key); });
        // Keys fill the grid row by row: index 9 (".") lands at row 3, column 0, and "C" at row 3,
        // column 2.
        grid->addWidget(button, i / 3, i % 3);
    }
    for (int row = 0; row < 4; ++row)
        grid->setRowStretch(row, 1);
    for (int column = 0; column < 3; ++column)
        grid->setColumnStretch(column, 1);
}

void NumericKeyboard::press(const QString& key)
{
    m_text = apply(m_text, key);
    emit changed(m_text);
}
