/*
 * Wraps a QLineEdit with a label above it, an error label below it, and prefix and suffix labels
 * beside it, all set up from Options. The typing limit lives in the line edit's maxLength.
 * fitLimitTo recomputes it whenever text is set, the limit changes or the user edits, and it never
 * lets the limit fall below the current text length. Validation runs only when validate is called;
 * the validator's answer goes into the error label. textChanged is forwarded from the edit, and
 * submitted carries the text on Return.
 */
#include "core/widgets/text_field_widget.h"

#include <algorithm>

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include "core/widgets/plain_label.h"
#include "core/widgets/text_style.h"

namespace {

QLabel* affix(const QString& text, QWidget* parent)
{
    QLabel* label = plainLabel(text, parent);
    // An empty affix is hidden, so it takes no room in the line.
    label->setVisible(!text.isEmpty());
    return label;
}

} // namespace

TextFieldWidget::TextFieldWidget(QWidget* parent) : TextFieldWidget(Options {}, parent)
{ }

TextFieldWidget::TextFieldWidget(Options options, QWidget* parent)
    : QWidget(parent), m_options(std::move(options)), m_label(plainLabel(QString(), this)),
      m_edit(new QLineEdit(this)), m_error(plainLabel(QString(), this))
{
    m_label->setObjectName(QStringLiteral("fieldLabel"));
    m_label->setProperty("fieldLabel", true);
    // setLabel also hides the label when it is empty; setErrorText does the same for the error
    // label further down.
    setLabel(m_options.label);

    m_edit->setObjectName(QStringLiteral("fieldEdit"));
    // The field starts empty, so the plain limit is enough here without fitLimitTo.
    m_edit->setMaxLength(typingLimit());
    m_edit->setReadOnly(m_options.readOnly);
    m_edit->setEchoMode(m_options.obscure ? QLineEdit::Password : QLineEdit::Normal);
    setTextStyle(m_edit, TextStyle::BodyLarge);
    setHint(m_options.hint);
    if (!m_options.icon.isNull())
        m_edit->addAction(m_options.icon, QLineEdit::LeadingPosition);
    connect(m_edit, &QLineEdit::textChanged, this, &TextFieldWidget::textChanged);
    // A loaded text past the limit may be shortened by typing, never grown again past it.
    connect(
        m_edit, &QLineEdit::textEdited, this, [this](const QString& text) { fitLimitTo(text); });
    connect(m_edit, &QLineEdit::returnPressed, this, [this] { emit submitted(m_edit->text()); });

    m_error->setObjectName(QStringLiteral("fieldError"));
    m_error->setProperty("fieldError", true);
    m_error->setWordWrap(true);
    setErrorText(m_options.errorText);

    auto* line = new QHBoxLayout;
    line->setSpacing(6);
    line->addWidget(affix(m_options.prefix, this));
    // Stretch 1 gives the edit all the width the affixes leave.
    line->addWidget(m_edit, 1);
    line->addWidget(affix(m_options.suffix, this));

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    layout->addWidget(m_label);
    layout->addLayout(line);
    layout->addWidget(m_error);
    // Focusing the field focuses the line edit itself.
    setFocusProxy(m_edit);
}

QString TextFieldWidget::text() const
{
    return m_edit->text();
}

void TextFieldWidget::setText(const QString& text)
{
    // The limit must be raised before setText, because the line edit cuts incoming text to its
    // current maxLength.
    fitLimitTo(text);
    m_edit->setText(text);
}

void TextFieldWidget::setMaxLength(int maxLength)
{
    m_options.maxLength = maxLength;
    // Lowering the limit below the present text keeps the text. Example: limit set to 10 with 15
    // characters present gives maxLength 15.
    fitLimitTo(m_edit->text());
}

int TextFieldWidget::typingLimit() const
{
    // Example: an obscured field with maxLength 25 allows 255; with 300 it allows 300.
    return m_options.obscure ? std::max(m_options.maxLength, passwordMaxLength)
                             : m_options.maxLength;
}

// Never below the text already there: QLineEdit cuts its text to a lower limit.
void TextFieldWidget::fitLimitTo(const QString& text)
{
    m_edit->setMaxLength(std::max(typingLimit(), int(text.size())));
}

void TextFieldWidget::setLabel(const QString& label)
{
    m_label->setText(label);
    m_label->setVisible(!label.isEmpty());
}

void TextFieldWidget::setHint(const QString& hint)
{
    m_edit->setPlaceholderText(hint);
}

void TextFieldWidget::setErrorText(const QString& error)
{
    m_error->setText(error);
    m_error->setVisible(!error.isEmpty());
}

QString TextFieldWidget::errorText() const
{
    return m_error->text();
}

bool TextFieldWidget::validate()
{
    // With no validator the field is always valid, and any error text already shown stays as it
    // is.
    if (!m_options.validator)
        return true;
    const std::optional<QString> error = m_options.validator(m_edit->text());
    // A valid value clears the error text, which also hides the label.
    setErrorText(error.value_or(QString()));
    return !error;
}
