#include "core/values/Decimal.h"

#include <gtest/gtest.h>

using namespace TarelBarcode::Core;

namespace {

Decimal D(const char* text)
{
    auto d = Decimal::Parse(QString::fromUtf8(text));
    if (!d) throw std::runtime_error(std::string("unreadable ") + text);
    return *d;
}

}  // namespace

TEST(Decimal, ParseReadsTheInvariantForm)
{
    struct Case {
        const char* name;
        const char* text;
        const char* expected;  // ToString, or nullptr when refused
    };
    const std::string manyZeros = "." + std::string(108, '0');
    const std::string pastPrecision = "0." + std::string(29, '0') + "9";
    const std::string atPrecision = "0." + std::string(28, '0') + "9";
    const std::string zerosThenLetter = manyZeros + "x";
    const Case cases[] = {
        {"plain", "12.50", "12.50"},
        {"blanks around", "  7 ", "7"},
        {"leading sign", "-3.5", "-3.5"},
        {"trailing sign", "3.5-", "-3.5"},
        {"plus sign", "+4", "4"},
        {"group separators", "1,234,567.5", "1234567.5"},
        {"point first", ".5", "0.5"},
        {"trailing point", "1.", "1"},
        {"group before any digit", ",5", nullptr},
        {"group in the fraction", "1.2,3", nullptr},
        {"two points", "1.2.3", nullptr},
        {"two signs", "-3-", nullptr},
        {"blank between sign and digits", "- 3", nullptr},
        {"only a point", ".", nullptr},
        {"empty", "", nullptr},
        {"letters", "12a", nullptr},
        {"decimal comma is not read", "1,5", "15"},
        {"largest value", "79228162514264337593543950335", "79228162514264337593543950335"},
        {"one beyond the largest", "79228162514264337593543950336", nullptr},
        {"fraction digits beyond the precision round", "0.33333333333333333333333333335",
         "0.3333333333333333333333333334"},
        {"a long tail still rounds up", "0.000000000000000000000000000050000001", "0.0000000000000000000000000001"},
        {"108 zeros after the point round to zero", manyZeros.c_str(), "0.0000000000000000000000000000"},
        {"a first digit past the 29th place rounds to zero", pastPrecision.c_str(), "0.0000000000000000000000000000"},
        {"a first digit at the 29th place rounds up", atPrecision.c_str(), "0.0000000000000000000000000001"},
        {"letters after many zeros are still refused", zerosThenLetter.c_str(), nullptr},
    };
    for (const auto& c : cases) {
        const auto d = Decimal::Parse(QString::fromUtf8(c.text));
        if (!c.expected) {
            EXPECT_FALSE(d.has_value()) << c.name;
        } else {
            ASSERT_TRUE(d.has_value()) << c.name;
            EXPECT_EQ(d->ToString(), QString::fromUtf8(c.expected)) << c.name;
        }
    }
}

TEST(Decimal, ArithmeticIsExactWithinTheRange)
{
    struct Case {
        const char* name;
        Decimal value;
        const char* expected;
    };
    const Case cases[] = {
        {"sum keeps the larger scale", D("1.50") + D("2"), "3.50"},
        {"no binary fraction error", D("0.1") + D("0.2"), "0.3"},
        {"difference", D("5") - D("7.25"), "-2.25"},
        {"product adds scales", D("1.5") * D("2"), "3.0"},
        {"exact quotient", D("10") / D("4"), "2.5"},
        {"quotient keeps the dividend's scale", D("4.00") / D("2"), "2.00"},
        {"one third", D("1") / D("3"), "0.3333333333333333333333333333"},
        {"two thirds round up", D("2") / D("3"), "0.6666666666666666666666666667"},
        {"ten thirds has 29 digits", D("10") / D("3"), "3.3333333333333333333333333333"},
        {"by a fraction", D("1") / D("0.5"), "2"},
        {"tiny product underflows to zero scale 28", D("0.00000000000001") * D("0.00000000000001") * D("0.1"),
         "0.0000000000000000000000000000"},
    };
    for (const auto& c : cases) EXPECT_EQ(c.value.ToString(), QString::fromUtf8(c.expected)) << c.name;
}

TEST(Decimal, BeyondTheRangeThrowsOverflow)
{
    const Decimal max = D("79228162514264337593543950335");
    EXPECT_THROW(max + Decimal(1), DecimalOverflow);
    EXPECT_THROW(max * Decimal(2), DecimalOverflow);
    EXPECT_THROW(max / D("0.5"), DecimalOverflow);
    EXPECT_THROW(Decimal(1) / Decimal(0), std::domain_error);
    // A product that only needs fewer decimals is rounded, not refused.
    EXPECT_EQ((D("7922816251426433759354395033.5") * D("2.0")).ToString(), "15845632502852867518708790067");
}

TEST(Decimal, RoundingAndWholeParts)
{
    struct Case {
        const char* name;
        Decimal value;
        const char* expected;
    };
    const Case cases[] = {
        {"half away from zero", D("2.5").Round(0), "3"},
        {"negative half away from zero", D("-2.5").Round(0), "-3"},
        {"two places", D("1.23456").Round(2), "1.23"},
        {"fewer decimals unchanged", D("1.5").Round(10), "1.5"},
        {"floor of a negative", D("-2.5").Floor(), "-3"},
        {"floor of a positive", D("2.9").Floor(), "2"},
        {"truncate of a negative", D("-2.9").Truncate(), "-2"},
        {"abs", D("-2").Abs(), "2"},
        {"negating zero gives zero", -D("0"), "0"},
    };
    for (const auto& c : cases) EXPECT_EQ(c.value.ToString(), QString::fromUtf8(c.expected)) << c.name;

    EXPECT_EQ(D("123456789").ToInt64Clamped(-100000, 100000), 100000);
    EXPECT_EQ(D("-7.9").ToInt64Clamped(-100000, 100000), -7);
    EXPECT_FALSE(D("79228162514264337593543950335").ToInt64().has_value());
    EXPECT_EQ(D("12.50").ToPlainString(), "12.5");
    EXPECT_EQ(D("-0.50").ToPlainString(), "-0.5");
    EXPECT_EQ(D("100").ToPlainString(), "100");
    EXPECT_EQ(Decimal(INT64_MIN).ToString(), "-9223372036854775808");
}

TEST(Decimal, ComparesByValueNotScale)
{
    EXPECT_EQ(D("1.0"), D("1"));
    EXPECT_LT(D("-1"), D("0.5"));
    EXPECT_GT(D("10"), D("9.999"));
}
