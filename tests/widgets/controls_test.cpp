/*
 * Exercises the shared widgets one at a time: the numeric keypad's input rules, table and totals
 * layouts, plain labels, text fields with their length limit and validator, form number reading
 * and bounds, confirm dialog defaults, the loading button, the internet status band, QR encoding
 * and theme helpers. A global gtest environment installs the English localization table before any
 * test runs, so every expected text is English. Children are found by object names such as key_4,
 * header_0, totalKey_0 and rowTint. The tests depend on those names staying as they are.
 */
#include <gtest/gtest.h>

#include <memory>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <ZXing/ReadBarcode.h>

#include "constants/app_theme.h"
#include "core/i18n/app_localizations.h"
#include "core/widgets/buttons.h"
#include "core/widgets/confirm_dialog.h"
#include "core/widgets/form_parts.h"
#include "core/widgets/internet_status_widget.h"
#include "core/widgets/numeric_keyboard.h"
#include "core/widgets/plain_label.h"
#include "core/widgets/qr_code_widget.h"
#include "core/widgets/table_widget.h"
#include "core/widgets/text_field_widget.h"
#include "core/widgets/total_widget.h"

namespace {

// The controls read their texts from the English table.
class EnglishTable : public ::testing::Environment {
public:
    // gtest runs this once, before any test in the binary.
    void SetUp() override
    {
        auto table = std::make_shared<AppLocalizations>(QLocale(QLocale::English));
        table->load();
        AppLocalizations::install(table);
    }
};

// Registering during static initialisation puts the environment in place before main runs the
// tests; gtest owns it afterwards, and the returned pointer is never read.
const auto* const englishTable = ::testing::AddGlobalTestEnvironment(new EnglishTable);

// Keys are named key_ followed by their label; an unknown name gives null, and the click on it
// would then fail.
QPushButton* key(NumericKeyboard& pad, const char* name)
{
    return pad.findChild<QPushButton*>(QStringLiteral("key_") + QString::fromLatin1(name));
}

} // namespace

TEST(NumericKeyboardTest, KeysFollowTheAmountRulesAndAlwaysReport)
{
    // Holds the starting text, the keys pressed in order, and the text reported by changed after
    // each press.
    struct Case {
        const char* initial;
        std::vector<const char*> keys;
        std::vector<const char*> reported;
    };
    // Traces: from "12.3", 4 gives 12.34; then 5 and a second "." are refused but still reported;
    // then C drops one character, giving 12.3. An empty text accepts a bare "." and leading zeros
    // are kept ("007"). "1.234" already holds three decimals: 9 is refused, yet C still trims it
    // to 1.23.
    const Case cases[] = {
        {"12.3", {"4", "5", ".", "C"}, {"12.34", "12.34", "12.34", "12.3"}},
        {"", {"C", ".", "0", "5", "5"}, {"", ".", ".0", ".05", ".05"}},
        {"00", {"7", "C", "C", "C"}, {"007", "00", "0", ""}},
        {"1.234", {"9", ".", "C"}, {"1.234", "1.234", "1.23"}},
    };
    for (const Case& c : cases) {
        NumericKeyboard pad(QString::fromLatin1(c.initial));
        // The spy must exist before the clicks so that no emission is missed.
        QSignalSpy changes(&pad, &NumericKeyboard::changed);
        for (const char* name : c.keys)
            QTest::mouseClick(key(pad, name), Qt::LeftButton);
        QStringList reported;
        for (const auto& change : changes)
            reported << change.at(0).toString();
        QStringList expected;
        for (const char* text : c.reported)
            expected << QString::fromLatin1(text);
        EXPECT_EQ(reported, expected) << c.initial;
        // The keypad's final text must match the last report.
        EXPECT_EQ(pad.text(), expected.last());
    }
}

TEST(TableWidgetTest, CellsShowValuesDashesAndWidgets)
{
    auto* button = new QPushButton(QStringLiteral("Edit"));
    // The second row has no name or action, so those cells show "-". Its color entry is not a
    // column: it tints the row, which gives the single rowTint child.
    const std::vector<QVariantMap> rows {
        {{QStringLiteral("name"), QStringLiteral("Coffee")}, {QStringLiteral("price"), 2.5},
            {QStringLiteral("action"), TableWidget::widgetValue(button)}},
        {{QStringLiteral("price"), 3}, {QStringLiteral("color"), QColor(Qt::yellow)}},
    };
    // The first argument gives column 0 a width of 50 pixels.
    TableWidget table({{0, TableWidget::ColumnWidth::pixels(50)}},
        {{QStringLiteral("name"), QStringLiteral("Name")},
            {QStringLiteral("price"), QStringLiteral("Price")},
            {QStringLiteral("action"), QStringLiteral("Action")}},
        rows);
    EXPECT_EQ(table.cellText(0, 0), QStringLiteral("Coffee"));
    EXPECT_EQ(table.cellText(0, 1), QStringLiteral("2.5"));
    // The button was made without a parent and ends up a child of the table, so the table's
    // destruction deletes it.
    EXPECT_EQ(button->parentWidget(), &table);
    EXPECT_EQ(table.cellText(1, 0), QStringLiteral("-"));
    EXPECT_EQ(table.cellText(1, 2), QStringLiteral("-"));
    EXPECT_EQ(table.findChildren<QWidget*>(QStringLiteral("rowTint")).size(), 1);

    table.resize(400, 120);
    const QImage image = table.grab().toImage();
    const QWidget* tinted = table.findChild<QWidget*>(QStringLiteral("rowTint"));
    // The pixel two in from the tint's right edge, at its vertical middle, must be exactly yellow.
    EXPECT_EQ(image.pixelColor(tinted->geometry().right() - 2, tinted->geometry().center().y()),
        QColor(Qt::yellow));
}

TEST(TableWidgetTest, EmptyRowsShowTheHeaderAlone)
{
    // With no rows, the header label is the only label made.
    TableWidget table({}, {{QStringLiteral("n_o"), QStringLiteral("No")}}, {});
    EXPECT_EQ(table.rowCount(), 0);
    EXPECT_EQ(table.findChildren<QLabel*>().size(), 1);
    EXPECT_EQ(table.findChild<QLabel*>(QStringLiteral("header_0"))->text(), QStringLiteral("No"));
}

TEST(TotalWidgetTest, RowsShowKeyColonAndValue)
{
    // The second row has a null key and value; its key label still shows the colon.
    TotalWidget totals(
        {{QStringLiteral("Total"), QStringLiteral("$10")}, {QVariant(), QVariant()}});
    EXPECT_EQ(
        totals.findChild<QLabel*>(QStringLiteral("totalKey_0"))->text(), QStringLiteral("Total: "));
    EXPECT_EQ(
        totals.findChild<QLabel*>(QStringLiteral("totalValue_0"))->text(), QStringLiteral("$10"));
    EXPECT_EQ(
        totals.findChild<QLabel*>(QStringLiteral("totalKey_1"))->text(), QStringLiteral(": "));
}

// Names from the back end may hold markup characters: the label shows them as typed, at the
// asked alignment and always centred vertically.
TEST(PlainLabelTest, ShowsMarkupAsTypedAndKeepsItsAlignment)
{
    const QString name = QStringLiteral("<b>Tom & Jerry</b>");
    // AlignTop is asked for, but the vertical part is replaced by AlignVCenter while the
    // horizontal part is kept.
    std::unique_ptr<QLabel> label(plainLabel(name, nullptr, Qt::AlignRight | Qt::AlignTop));
    EXPECT_EQ(label->text(), name);
    EXPECT_EQ(label->textFormat(), Qt::PlainText);
    EXPECT_EQ(label->alignment(), Qt::AlignRight | Qt::AlignVCenter);
    QLabel rich(name);
    // A rich-text label hides the tags, so a wider size hint shows they are drawn as text.
    EXPECT_GT(label->sizeHint().width(), rich.sizeHint().width()) << "the tags are shown";

    std::unique_ptr<QLabel> title(plainLabel(name, TextStyle::TitleLarge));
    EXPECT_EQ(title->textFormat(), Qt::PlainText);
    // The text style is recorded in the textStyle property under its camel-case name.
    EXPECT_EQ(title->property("textStyle").toString(), QStringLiteral("titleLarge"));
}

TEST(TextFieldWidgetTest, RefusesThe26thCharacterAndShowsValidatorErrors)
{
    TextFieldWidget::Options options;
    // The validator only runs when validate is called; empty text fails with "Required".
    options.validator = [](const QString& text) -> std::optional<QString> {
        if (text.isEmpty())
            return QStringLiteral("Required");
        return std::nullopt;
    };
    TextFieldWidget field(options);
    field.show();
    EXPECT_FALSE(field.validate());
    EXPECT_EQ(field.errorText(), QStringLiteral("Required"));
    // 26 characters are typed and only 25 are kept, which then passes validation and clears the
    // error.
    QTest::keyClicks(field.lineEdit(), QString(26, QLatin1Char('x')));
    EXPECT_EQ(field.text().size(), 25);
    EXPECT_TRUE(field.validate());
    EXPECT_TRUE(field.errorText().isEmpty());
}

TEST(TextFieldWidgetTest, ShowsALoadedTextPastTheLimitWholeAndLimitsOnlyTyping)
{
    TextFieldWidget field;
    field.show();
    const QString stored = QStringLiteral("chanthy.chea274@example.com");
    // The 27-character stored text is shown whole, past the 25-character typing limit.
    field.setText(stored);
    EXPECT_EQ(field.text(), stored);

    // Shortening works; growing back past the limit does not.
    field.lineEdit()->setFocus();
    field.lineEdit()->end(false);
    QTest::keyClick(field.lineEdit(), Qt::Key_Backspace);
    QTest::keyClicks(field.lineEdit(), QStringLiteral("mx"));
    // Backspace leaves 26 characters; both typed letters are refused because the text is still
    // above 25.
    EXPECT_EQ(field.text(), stored.left(26));
    field.lineEdit()->selectAll();
    QTest::keyClicks(field.lineEdit(), QString(30, QLatin1Char('y')));
    // Typing over the whole selection replaces it, and the limit of 25 applies again.
    EXPECT_EQ(field.text(), QString(25, QLatin1Char('y')));

    // A program-set short text brings the plain limit back.
    field.setText(QStringLiteral("short"));
    QTest::keyClicks(field.lineEdit(), QString(30, QLatin1Char('z')));
    EXPECT_EQ(field.text().size(), 25);
}

// A number field starts from text that reads back as exactly the stored number.
TEST(FormNumberTextTest, GivesTheShortestTextThatReadsBackAsTheSameNumber)
{
    // 0.1 + 0.2 has no short exact decimal; an empty expected text marks that case as checked only
    // by the round trip. 1e20 is spelled out in full, and 5.0 gives "5" with no ".0".
    const std::pair<std::optional<double>, const char*> cases[]
        = {{0.0012, "0.0012"}, {2.456, "2.456"}, {0.125, "0.125"}, {5.0, "5"}, {0.1 + 0.2, ""},
            {1e20, "100000000000000000000"}, {0.00001, "0.00001"}, {std::nullopt, ""}};
    for (const auto& [value, expected] : cases) {
        const QString text = FormParts::numberText(value);
        if (value && *expected == '\0') {
            // No short form: what matters is the exact way back.
            EXPECT_EQ(text.toDouble(), *value) << text.toStdString();
        } else {
            EXPECT_EQ(text, QString::fromLatin1(expected));
        }
        if (value) {
            EXPECT_EQ(text.toDouble(), *value) << text.toStdString();
        }
    }
}

// Every number field reads a typed text one way: a number or none, never a silent 0.
TEST(FormNumberTextTest, ReadsATypedNumberOrNone)
{
    using FormParts::NumberRules;
    // Judging by the cases, the default rules refuse a minus and allow decimals; signedRules
    // allows a minus, and whole refuses a decimal point.
    const NumberRules signedRules {.negative = true};
    const NumberRules whole {.decimals = false};
    const std::string tooLong(400, '9');
    struct Case {
        const char* text;
        NumberRules rules;
        std::optional<double> expected;
    };
    // Commas are only taken as thousands groups of three after a leading group, so "1,2", "12,34",
    // ",123" and a comma after the point are refused. Surrounding spaces are trimmed. nan, inf and
    // exponents are refused, and so is the 400-digit text.
    const Case cases[] = {{"12.5", {}, 12.5}, {" 7 ", {}, 7.0}, {"1,234.5", {}, 1234.5},
        {"1,234,567", {}, 1234567.0}, {".5", {}, 0.5}, {"5.", {}, 5.0}, {"", {}, std::nullopt},
        {"1.2.3", {}, std::nullopt}, {"1,2", {}, std::nullopt}, {"12,34", {}, std::nullopt},
        {",123", {}, std::nullopt}, {"1,234.5,6", {}, std::nullopt}, {".", {}, std::nullopt},
        {"nan", {}, std::nullopt}, {"inf", {}, std::nullopt}, {"1e5", {}, std::nullopt},
        {"-3", {}, std::nullopt}, {"-3", signedRules, -3.0}, {"-1,000.25", signedRules, -1000.25},
        {"-", signedRules, std::nullopt}, {"3-", signedRules, std::nullopt},
        {"2.5", whole, std::nullopt}, {"25", whole, 25.0}, {tooLong.c_str(), {}, std::nullopt}};
    for (const Case& c : cases)
        EXPECT_EQ(FormParts::readNumber(QString::fromLatin1(c.text), c.rules), c.expected)
            << c.text;
}

// Keys that cannot make a number never get in; a text that is still no number is refused on
// use with its reason, and the bound holds for what is typed, never for a stored number shown.
TEST(FormNumberFieldTest, RefusesWhatIsNoNumberAndATypedNumberPastTheBound)
{
    QWidget form;
    TextFieldWidget* price = FormParts::textField("price", "money", &form);
    TextFieldWidget* stock = FormParts::textField("stock", "quantity", &form);
    FormParts::numberField(price);
    FormParts::numberField(stock);
    form.show();

    // The letters and the minus never enter the field, leaving 12.5.
    QTest::keyClicks(price->lineEdit(), QStringLiteral("1a2-b.5"));
    EXPECT_EQ(price->text(), QStringLiteral("12.5"));
    // An empty stock field still fits, and numberIn reads it as no value.
    EXPECT_TRUE(FormParts::numbersFit({price, stock}));
    EXPECT_EQ(FormParts::numberIn(price), 12.5);
    EXPECT_EQ(FormParts::numberIn(stock), std::nullopt) << "empty is no value";

    price->setText(QString());
    // Each key of "1.2.3" can be part of a number, so all of them get in; the whole text is
    // refused only when numbersFit checks it.
    QTest::keyClicks(price->lineEdit(), QStringLiteral("1.2.3"));
    // 1000000000000 is 10^12, one past the bound of 999,999,999,999.
    QTest::keyClicks(stock->lineEdit(), QStringLiteral("1000000000000"));
    EXPECT_FALSE(FormParts::numbersFit({price, stock}));
    // numbersFit writes the reason into each failing field's error text.
    EXPECT_EQ(price->errorText(), QStringLiteral("Enter a valid number"));
    EXPECT_EQ(
        stock->errorText(), QStringLiteral("The number is too large (at most 999,999,999,999)"));
    EXPECT_EQ(FormParts::numberIn(price), std::nullopt);

    // Mended, both messages go.
    price->setText(QStringLiteral("1.23"));
    // The bound is inclusive and may be written with commas.
    stock->setText(QStringLiteral("999,999,999,999"));
    EXPECT_TRUE(FormParts::numbersFit({price, stock}));
    EXPECT_TRUE(price->errorText().isEmpty());
    EXPECT_TRUE(stock->errorText().isEmpty());

    // Stored numbers are taken as they came, past the bound or below 0; once typed over, not.
    FormParts::showNumber(price, 1e13);
    FormParts::showNumber(stock, -4.5);
    EXPECT_EQ(price->text(), QStringLiteral("10000000000000"));
    EXPECT_TRUE(FormParts::numbersFit({price, stock}));
    EXPECT_EQ(FormParts::numberIn(price), 1e13);
    EXPECT_EQ(FormParts::numberIn(stock), -4.5);
    QTest::keyClick(price->lineEdit(), Qt::Key_End);
    QTest::keyClick(price->lineEdit(), Qt::Key_1);
    // Once a digit is typed, the shown number counts as typed and the bound applies.
    EXPECT_FALSE(FormParts::numbersFit({price}));
}

TEST(ConfirmDialogTest, DefaultsToConfirm)
{
    QWidget parent;
    // The two nullopt arguments take the default title and button texts.
    ConfirmDialog dialog(
        new QLabel(QStringLiteral("Delete?")), std::nullopt, std::nullopt, &parent);
    EXPECT_EQ(dialog.titleText(), QStringLiteral("Confirm"));
    EXPECT_EQ(dialog.confirmButton()->text(), QStringLiteral("Confirm"));
    EXPECT_EQ(dialog.cancelButton()->text(), QStringLiteral("Cancel"));
}

TEST(CustomButtonTest, IgnoresTapsWhileLoading)
{
    CustomButton button(QStringLiteral("Cook"));
    button.show();
    QSignalSpy clicks(&button, &QPushButton::clicked);
    // While loading, the button clears its text and emits no clicked; clearing the loading state
    // brings both back.
    button.setLoading(true);
    QTest::mouseClick(&button, Qt::LeftButton);
    EXPECT_EQ(clicks.count(), 0);
    EXPECT_TRUE(button.text().isEmpty());
    button.setLoading(false);
    QTest::mouseClick(&button, Qt::LeftButton);
    EXPECT_EQ(clicks.count(), 1);
    EXPECT_EQ(button.text(), QStringLiteral("Cook"));
}

TEST(InternetStatusWidgetTest, OfflineRedOnlineGreen)
{
    const QString before = qApp->styleSheet();
    // The application style sheet colours the band, the same in both themes.
    for (const bool dark : {false, true}) {
        qApp->setStyleSheet(
            AppThemeData(QStringLiteral("Roboto")).styleSheet(AppColorScheme::of(dark)));
        InternetStatusWidget offline(false);
        InternetStatusWidget online(true);
        // The band has a fixed height of 25.
        EXPECT_EQ(offline.height(), 25);
        EXPECT_EQ(offline.text(), QStringLiteral("No internet connection"));
        EXPECT_EQ(online.text(), QStringLiteral("Internet connection restored"));
        offline.resize(300, 25);
        online.resize(300, 25);
        // The colour is sampled near the bottom-left corner and must be the same in both themes.
        EXPECT_EQ(offline.grab().toImage().pixelColor(2, 22), QColor(0xEF, 0x9A, 0x9A)) << dark;
        EXPECT_EQ(online.grab().toImage().pixelColor(2, 22), QColor(0xA5, 0xD6, 0xA7)) << dark;
    }
    qApp->setStyleSheet(before);
}

TEST(QrCodeWidgetTest, EncodesTheContentReadably)
{
    const QString content = QStringLiteral("http://127.0.0.1:8787/stores/5f1c-uuid");
    QImage modules = QrCodeWidget::encode(content);
    ASSERT_FALSE(modules.isNull());
    // Scale up with a quiet zone so that a reader finds it.
    QImage page(modules.width() * 4 + 32, modules.height() * 4 + 32, QImage::Format_Grayscale8);
    page.fill(Qt::white);
    {
        QPainter painter(&page);
        painter.drawImage(QRect(16, 16, modules.width() * 4, modules.height() * 4), modules);
    }
    // Grayscale8 rows are padded to 32-bit alignment, so the real row stride is passed rather than
    // the width.
    const ZXing::ImageView view(page.constBits(), page.width(), page.height(),
        ZXing::ImageFormat::Lum, int(page.bytesPerLine()));
    const ZXing::Result result = ZXing::ReadBarcode(view);
    ASSERT_TRUE(result.isValid());
    EXPECT_EQ(QString::fromStdString(result.text()), content);
    // The code must be encoded at the highest error-correction level, H.
    EXPECT_EQ(result.ecLevel(), "H");
}

TEST(ThemeTest, LightenRaisesLightnessAndKeepsAlpha)
{
    // 0xEE grey lightens past the top and clamps to white; alpha 0x80 is kept through the change.
    EXPECT_EQ(lighten(QColor(0xEE, 0xEE, 0xEE)), QColor(Qt::white));
    EXPECT_EQ(lighten(QColor(0x1F, 0x1A, 0x26)), QColor(0x38, 0x2F, 0x44));
    const QColor translucent = lighten(QColor(0xF8, 0xF8, 0xF8, 0x80));
    EXPECT_EQ(translucent, QColor(0xFF, 0xFF, 0xFF, 0x80));
}

TEST(ThemeTest, EachLanguageGetsAFontForItsScript)
{
    EXPECT_EQ(AppThemeData::fontFamilyFor(QStringLiteral("en")), QStringLiteral("Roboto"));
    // The Khmer family either names Khmer or is Battambang.
    EXPECT_TRUE(AppThemeData::fontFamilyFor(QStringLiteral("km")).contains(QStringLiteral("Khmer"))
        || AppThemeData::fontFamilyFor(QStringLiteral("km")) == QStringLiteral("Battambang"));
    EXPECT_TRUE(AppThemeData::fontFamilyFor(QStringLiteral("zh")).contains(QStringLiteral("SC")));
    // The display style keeps its own family whatever the language.
    const AppThemeData khmer(AppThemeData::fontFamilyFor(QStringLiteral("km")));
    // Even with a Khmer base family, the style sheet must still name displayFamily.
    EXPECT_TRUE(
        khmer.styleSheet(AppColorScheme::lightScheme())
            .contains(QStringLiteral("font-family: \"%1\"").arg(AppThemeData::displayFamily())));
}
