#include <gtest/gtest.h>

#include "core/modules/optional_module.h"
#include "core/printing/barcodes.h"

// A built module is found and its entries resolve; a missing module or entry answers null (and
// says so in the log) rather than failing the program, and the feature's own functions then
// give what they give for input they cannot draw.
TEST(OptionalModule, FindsBuiltModulesAndAnswersNullForMissingOnes)
{
    EXPECT_NE(optional_module::entry("barcodes", "pos_barcodes_encoder"), nullptr);
    EXPECT_EQ(optional_module::entry("barcodes", "pos_no_such_entry"), nullptr);
    EXPECT_EQ(optional_module::entry("no_such_module", "pos_barcodes_encoder"), nullptr);
    EXPECT_EQ(optional_module::entry("no_such_module", "pos_barcodes_encoder"), nullptr)
        << "asked again, still null";

    // The barcode functions go through the module.
    const auto bars = barcodes::code128(QStringLiteral("A-1"));
    ASSERT_TRUE(bars.has_value());
    EXPECT_TRUE(bars->front()) << "Code 128 starts with a bar";
    EXPECT_EQ(barcodes::qrCode(QStringLiteral("hello")).width(), 21) << "a version 1 symbol";
}
