#include "ui/localization/TextFormat.h"

#include <gtest/gtest.h>

using namespace TarelBarcode::UI::Localization;

namespace {

const QLocale english("en_US");

TEST(TextFormat, FillsItemsInOnePass)
{
    struct Case {
        const char* name;
        QString pattern;
        QVariantList arguments;
        QString expected;
    };
    const Case cases[] = {
        {"in order", "{0}-{1}", {"a", "b"}, "a-b"},
        {"out of order and repeated", "{1}{0}{1}", {"a", "b"}, "bab"},
        {"unused argument", "{1}", {"a", "b"}, "b"},
        {"doubled braces", "{{0}} {0}", {"x"}, "{0} x"},
        {"argument holding placeholders", "{0}|{1}", {"{1}", "%1 %2"}, "{1}|%1 %2"},
        {"percent in the pattern", "%1 {0}", {"x"}, "%1 x"},
        {"null argument is empty", "[{0}]", {QVariant()}, "[]"},
        {"whole number without separators", "{0}", {1234567}, "1234567"},
        {"negative whole number", "{0}", {-42}, "-42"},
        {"floating point", "{0}", {2.5}, "2.5"},
        {"N0 groups", "{0:N0}", {1234567}, "1,234,567"},
        {"N0 rounds a double", "{0:N0}", {1234.6}, "1,235"},
        {"N2", "{0:N2}", {1234.5}, "1,234.50"},
        {"0.# at most one decimal", "{0:0.#}", {12.34}, "12.3"},
        {"0.# drops a zero decimal", "{0:0.#}", {12.0}, "12"},
        {"0.# of a whole number", "{0:0.#}", {7}, "7"},
        {"0.# of a tiny negative", "{0:0.#}", {-0.01}, "0"},
        {"0.00 keeps two", "{0:0.00}", {3.1}, "3.10"},
        {"format ignored for text", "{0:N0}", {"abc"}, "abc"},
        {"non-ASCII text", QString::fromUtf8("«{0}»"), {QString::fromUtf8("Año")}, QString::fromUtf8("«Año»")},
        {"one takes the first form", "{0} {0:label|labels}", {1}, "1 label"},
        {"zero takes the plural", "{0} {0:label|labels}", {0}, "0 labels"},
        {"more takes the plural", "{0:N0} {0:label|labels}", {qint64(1234)}, "1,234 labels"},
        {"a count written as text", "{0:is|are}", {"1"}, "is"},
        {"a fraction is not one", "{0:dot|dots}", {1.5}, "dots"},
        {"an empty form", "{0:|s}", {2}, "s"},
    };
    for (const auto& c : cases) EXPECT_EQ(FormatText(c.pattern, c.arguments, english), c.expected) << c.name;
}

TEST(TextFormat, RefusesPatternsThatAreNotWellFormed)
{
    struct Case {
        const char* name;
        QString pattern;
        QVariantList arguments;
    };
    const Case cases[] = {
        {"index beyond the arguments", "{0} {2}", {"a", "b"}},
        {"named item", "{Variable}", {"a"}},
        {"unclosed item", "{0", {"a"}},
        {"lone closing brace", "a } b", {"a"}},
        {"empty item", "{}", {"a"}},
        {"unknown number format", "{0:Q7}", {5}},
        {"alignment is not used", "{0,5}", {"a"}},
        {"huge index", "{99999999999}", {"a"}},
        {"a plural choice of three forms", "{0:a|b|c}", {1}},
    };
    for (const auto& c : cases) EXPECT_THROW(FormatText(c.pattern, c.arguments, english), TextFormatError) << c.name;
}

TEST(TextFormat, NumbersFollowTheCulture)
{
    const QLocale spain("es_ES");
    EXPECT_EQ(FormatText(u"{0:N0}", {123456}, spain), "123.456");
    EXPECT_EQ(FormatText(u"{0:0.#}", {2.25}, spain), "2,3");
    EXPECT_EQ(FormatText(u"{0}", {2.5}, spain), "2,5");
}

// The screens' numbers: trailing zeros dropped, no group separator, no sign on a zero.
TEST(TextFormat, TrimmedNumbersDropTrailingZeros)
{
    const QLocale spain("es_ES");
    struct Case {
        const char* name;
        double value;
        int maxDecimals;
        int minDecimals;
        const QLocale& culture;
        QString expected;
    };
    const Case cases[] = {
        {"a zero decimal goes", 2.50, 2, 0, english, "2.5"},
        {"the point goes with the last zero", 2.0, 3, 0, english, "2"},
        {"rounded to the decimals", 1.23456, 3, 0, english, "1.235"},
        {"zeros before the point stay", 100.0, 2, 0, english, "100"},
        {"no group separator", 1234.5, 1, 0, english, "1234.5"},
        {"a rounded zero has no sign", -0.001, 2, 0, english, "0"},
        {"a negative keeps its sign", -2.5, 2, 0, english, "-2.5"},
        {"the least decimals stay", 3.0, 2, 1, english, "3.0"},
        {"the culture's point", 2.25, 1, 0, spain, "2,3"},
        {"no grouping in the culture either", 12345.0, 0, 0, spain, "12345"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TrimmedNumber(c.value, c.maxDecimals, c.culture, c.minDecimals), c.expected) << c.name;
}

TEST(TextFormat, DatesShowTheirFourDigitYear)
{
    const QLocale spanish(QStringLiteral("es_419"));
    const QDateTime time(QDate(2026, 3, 5), QTime(14, 7));
    EXPECT_EQ(ShortDate(english, time.date()), "3/5/2026");
    EXPECT_TRUE(ShortDateTime(english, time).startsWith("3/5/2026 2:07")) << ShortDateTime(english, time).toStdString();
    EXPECT_TRUE(ShortDateTime(spanish, time).contains("2026")) << ShortDateTime(spanish, time).toStdString();
    EXPECT_FALSE(ShortDateTime(spanish, time).contains("2026 2026"));
    EXPECT_EQ(FormatText(u"{0}", {time.date()}, english), "3/5/2026");
}

}  // namespace
