/*
 * Creates QLabels fixed to plain text; the styled overload builds one with the first and then
 * applies a theme text style.
 */
#include "core/widgets/plain_label.h"

#include "core/widgets/text_style.h"

QLabel* plainLabel(const QString& text, QWidget* parent, Qt::Alignment alignment)
{
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    // Any vertical flag in the given alignment is dropped and replaced with vertical centring.
    label->setAlignment((alignment & Qt::AlignHorizontal_Mask) | Qt::AlignVCenter);
    return label;
}

QLabel* plainLabel(const QString& text, TextStyle style, QWidget* parent)
{
    QLabel* label = plainLabel(text, parent);
    setTextStyle(label, style);
    return label;
}
