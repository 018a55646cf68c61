#include "core/values/FormatCulture.h"

#include <gtest/gtest.h>

using namespace TarelBarcode::Core;

namespace {

FormatCulture CultureNamed(const char* name)
{
    auto c = FormatCulture::Find(QString::fromUtf8(name));
    if (!c) throw std::runtime_error(std::string("culture missing: ") + name);
    return *c;
}

const QString NoBreak(QChar(0x00A0));

}  // namespace

TEST(FormatCulture, KnowsTheCulturesOfTheLabels)
{
    for (const char* name : {"es-419", "es-SV", "es-MX", "en-US"})
        EXPECT_TRUE(FormatCulture::Find(QString::fromUtf8(name))) << name;
    EXPECT_FALSE(FormatCulture::Find(QStringLiteral("xx-QQ")));
    EXPECT_FALSE(FormatCulture::Find(QString()));
}

TEST(FormatCulture, DatePatterns)
{
    const QDateTime morning(QDate(2024, 3, 5), QTime(9, 7, 4, 250), Qt::UTC);
    const QDateTime evening(QDate(2024, 9, 15), QTime(21, 30, 0), Qt::UTC);
    const QDateTime midnight(QDate(2024, 1, 1), QTime(0, 5), Qt::UTC);
    struct Case {
        const char* name;
        const char* culture;
        QDateTime value;
        const char* pattern;
        QString expected;
    };
    const Case cases[] = {
        {"day month year", "es-419", morning, "dd/MM/yyyy", "05/03/2024"},
        {"without leading zeros", "es-419", morning, "d/M/yy", "5/3/24"},
        {"compact", "es-419", morning, "yyyyMMdd", "20240305"},
        {"short year first", "en-US", morning, "yyMMdd", "240305"},
        {"abbreviated month in Spanish", "es-419", morning, "dd MMM yyyy", "05 mar 2024"},
        {"abbreviated month in English", "en-US", evening, "MMM yyyy", "Sep 2024"},
        {"September in Latin American Spanish", "es-MX", evening, "MMM", "sept"},
        {"full month name", "es-SV", evening, "d MMMM", "15 septiembre"},
        {"24-hour time", "es-419", evening, "HH:mm:ss", "21:30:00"},
        {"12-hour with designator in English", "en-US", evening, "hh:mm tt", "09:30 PM"},
        {"12-hour with designator in Spanish", "es-419", morning, "h:mm tt", "9:07 a." + NoBreak + "m."},
        {"midnight is twelve", "en-US", midnight, "h:mm tt", "12:05 AM"},
        {"single t", "en-US", evening, "t", "P"},
        {"unpadded hour and minute", "es-419", morning, "H:m:s", "9:7:4"},
        {"fraction of a second", "es-419", morning, "ss.fff", "04.250"},
        {"trimmed fraction drops its point when zero", "es-419", evening, "ss.FFF", "00"},
        {"quoted text is copied", "en-US", morning, "'day' d", "day 5"},
        {"escaped letter", "en-US", morning, "\\d d", "d 5"},
        {"other characters copied", "es-419", morning, "HHmm·#", "0907·#"},
        {"one letter marked by percent", "es-419", morning, "%d", "5"},
    };
    for (const auto& c : cases) {
        const auto text = CultureNamed(c.culture).FormatDate(c.value, QString::fromUtf8(c.pattern));
        ASSERT_TRUE(text.has_value()) << c.name;
        EXPECT_EQ(*text, c.expected) << c.name;
    }
}

TEST(FormatCulture, RefusedDatePatterns)
{
    const FormatCulture culture = CultureNamed("es-419");
    const QDateTime value(QDate(2024, 3, 5), QTime(9, 7), Qt::UTC);
    for (const char* pattern : {"'open", "dd\\", "%", "ffffffff"})
        EXPECT_FALSE(culture.FormatDate(value, QString::fromUtf8(pattern)).has_value()) << pattern;
}

TEST(FormatCulture, NumberPatterns)
{
    struct Case {
        const char* name;
        const char* culture;
        const char* value;
        const char* pattern;
        const char* expected;
    };
    const Case cases[] = {
        {"two decimals", "en-US", "12.5", "0.00", "12.50"},
        {"Latin American Spanish uses a point", "es-419", "1.5", "0.00", "1.50"},
        {"grouping", "en-US", "1234.5", "#,##0.00", "1,234.50"},
        {"grouping of millions", "es-419", "-1234567.891", "#,##0.00", "-1,234,567.89"},
        {"whole number rounds half away", "en-US", "2.5", "0", "3"},
        {"negative half away", "en-US", "-2.5", "0", "-3"},
        {"optional decimals", "en-US", "1.5", "0.##", "1.5"},
        {"optional decimals of a whole number", "en-US", "2", "0.##", "2"},
        {"leading zeros", "en-US", "7", "000", "007"},
        {"more digits than places", "en-US", "12345", "0", "12345"},
        {"no integer digit wanted", "en-US", "0.5", "#.##", ".5"},
        {"zero with hashes only", "en-US", "0", "#", ""},
        {"literal text around", "en-US", "3.5", "0.0 kg", "3.5 kg"},
        {"quoted literal", "en-US", "3", "'#'0", "#3"},
        {"scaling by a thousand", "en-US", "1234567", "#,##0,", "1,235"},
        {"negative rounding to zero has no sign", "en-US", "-0.001", "0.00", "0.00"},
        {"grouping with a short number", "en-US", "5", "#,##0", "5"},
    };
    for (const auto& c : cases) {
        const auto text = CultureNamed(c.culture).FormatNumber(*Decimal::Parse(QString::fromUtf8(c.value)),
                                                               QString::fromUtf8(c.pattern));
        ASSERT_TRUE(text.has_value()) << c.name;
        EXPECT_EQ(*text, QString::fromUtf8(c.expected)) << c.name;
    }
}

TEST(FormatCulture, RefusedNumberPatterns)
{
    const FormatCulture culture = CultureNamed("en-US");
    for (const char* pattern : {"N2", "C", "0%", "0;(0)", "0.00E+00", "'open"})
        EXPECT_FALSE(culture.FormatNumber(Decimal(5), QString::fromUtf8(pattern)).has_value()) << pattern;
}

TEST(FormatCulture, GeneralFormsAndCaseMapping)
{
    const FormatCulture culture = CultureNamed("es-419");
    EXPECT_EQ(culture.GeneralNumber(*Decimal::Parse(u"-1.50")), "-1.50");
    EXPECT_EQ(culture.ToUpper(QStringLiteral("ñandú straße")), QStringLiteral("ÑANDÚ STRAßE"));
    EXPECT_EQ(culture.ToLower(QStringLiteral("ÁRBOL")), QStringLiteral("árbol"));
    EXPECT_EQ(CultureNamed("tr-TR").ToUpper(QStringLiteral("i")), QStringLiteral("İ"));
}
