/*
 * Pins down how counters, dates, times, typed values and database fields become the text on a
 * label. Most tests run a table of cases through one static method of VariableEvaluator, such as
 * CounterValue or FormatField, while tests of whole variables go through Evaluate, mostly by way
 * of a small helper. The job built by FixedJob or JobAt carries the clock, the typed values and
 * the database record, so no result depends on the machine's time. The tests share no changing
 * state and can run in any order.
 */
#include "core/values/VariableEvaluator.h"

#include "ValuesFixture.h"

#include <gtest/gtest.h>

using namespace TarelBarcode::Core;
using namespace TarelBarcode::Core::Testing;

namespace {

// Step and repetition are stored as given, so a case can hand a 0 to the evaluator and see it
// count as 1. The name C is the one under which StartsAndFormatting files its job values.
CounterVariable Counter(int64_t initial, int32_t step = 1, int32_t repetition = 1,
                        CounterDirection direction = CounterDirection::Increment)
{
    CounterVariable c;
    c.Name = QStringLiteral("C");
    c.InitialValue = initial;
    c.Step = step;
    c.Repetition = repetition;
    c.Direction = direction;
    return c;
}

// InitialValue stays 1 whatever the range, so the cases pass CounterValue its start separately.
// Both bounds belong to the range, and nothing here puts them in order: Wrapping(3, 1) builds the
// reversed range that must leave a counter unwrapped.
CounterVariable Wrapping(int64_t min, int64_t max, CounterDirection direction = CounterDirection::Increment)
{
    CounterVariable c = Counter(1, 1, 1, direction);
    c.Reset = CounterReset::OnLimit;
    c.Minimum = min;
    c.Maximum = max;
    return c;
}

// Keeps only the text and drops the Missing flag, so a test of missing values has to call Evaluate
// itself. The label document is empty, so the variables passed here must resolve from the job
// alone.
QString Evaluated(const Variable& v, const PrintJob& job = FixedJob(), int32_t index = 0)
{
    return VariableEvaluator::Evaluate(v, LabelDocument{}, job, index).Text;
}

}  // namespace

TEST(Counters, ValuesByLabelIndex)
{
    struct Case {
        const char* name;
        CounterVariable counter;
        int64_t start;
        std::vector<int64_t> expected;  // labels 0, 1, 2 ...
    };
    CounterVariable noMinimum = Wrapping(1, 3);
    // Only the lower bound goes. The maximum of 3 and OnLimit stay, which shows that one bound
    // alone doesn't make a counter wrap.
    noMinimum.Minimum.reset();
    CounterVariable never = Wrapping(1, 3);
    never.Reset = CounterReset::Never;
    // The value is the start plus or minus the step times index / repetition, in whole numbers:
    // with repetition 3, labels 3 to 5 all give 1 and show 2. A start of 10 in 1..3 lies 9 above
    // the minimum, three full turns, so it becomes 1 and not the nearer bound 3. The full 64-bit
    // range holds 2^64 values, a count that 64 bits can't hold, so it can't serve as a plain
    // divisor. Signed overflow is undefined in C++, so going past INT64_MAX needs unsigned
    // arithmetic.
    const Case cases[] = {
        {"one by one", Counter(1), 1, {1, 2, 3}},
        {"repetition 3", Counter(1, 1, 3), 1, {1, 1, 1, 2, 2, 2}},
        {"step 0 counts as 1", Counter(1, 0), 1, {1, 2, 3}},
        {"repetition 0 counts as 1", Counter(1, 1, 0), 1, {1, 2, 3}},
        {"down from 100 by 5", Counter(100, 5, 1, CounterDirection::Decrement), 100, {100, 95, 90}},
        {"wraps within 1..3", Wrapping(1, 3), 1, {1, 2, 3, 1, 2, 3}},
        {"down wraps to the maximum", Wrapping(1, 3, CounterDirection::Decrement), 1, {1, 3, 2, 1}},
        {"a start outside the range is brought in", Wrapping(1, 3), 10, {1, 2, 3}},
        {"a negative range", Wrapping(-2, 2), -2, {-2, -1, 0, 1, 2, -2}},
        {"no wrapping without a minimum", noMinimum, 1, {1, 2, 3, 4}},
        {"no wrapping when never reset", never, 1, {1, 2, 3, 4}},
        {"no wrapping when the maximum is below the minimum", Wrapping(3, 1), 1, {1, 2, 3, 4}},
        {"the whole 64-bit range wraps", Wrapping(INT64_MIN, INT64_MAX), INT64_MAX, {INT64_MAX, INT64_MIN}},
        {"overflow wraps as two's complement", Counter(INT64_MAX), INT64_MAX, {INT64_MAX, INT64_MIN, INT64_MIN + 1}},
        {"large steps wrap too", Counter(0, INT32_MAX), 0, {0, INT32_MAX, 2LL * INT32_MAX}},
    };
    for (const auto& c : cases) {
        // Each label is computed from the same start and its own index, not from the label before
        // it.
        for (size_t i = 0; i < c.expected.size(); ++i)
            EXPECT_EQ(VariableEvaluator::CounterValue(c.counter, c.start, static_cast<int32_t>(i)), c.expected[i])
                << c.name << " label " << i;
    }
}

TEST(Counters, NextStartAdvancesByWholeBlocks)
{
    struct Case {
        const char* name;
        int32_t repetition;
        int32_t labels;
        int64_t expected;
    };
    // A block begun is a block used up, so the count of blocks rounds up. With repetition 2, 5
    // labels take 3 blocks and the start moves from 1 to 4; the unused second copy of 3 isn't made
    // up later. Zero labels still count as one block, giving 2.
    const Case cases[] = {
        {"repetition 2 after 5 labels continues at label 6", 2, 5, 4},
        {"no labels still advance one block", 2, 0, 2},
        {"repetition 1 after 7 labels", 1, 7, 8},
        {"exact blocks", 3, 6, 3},
    };
    for (const auto& c : cases)
        EXPECT_EQ(VariableEvaluator::NextStart(Counter(1, 1, c.repetition), 1, c.labels), c.expected) << c.name;
}

TEST(Counters, StartsAndFormatting)
{
    CounterVariable c = Counter(5);
    struct StartCase {
        const char* name;
        TextMap values;
        int64_t expected;
    };
    // The job value is found by name without regard to case, and blanks around it are ignored.
    // Text that isn't a whole number, even 4.0, is passed over without an error and the initial
    // value 5 is used.
    const StartCase starts[] = {
        {"initial value without a job value", {}, 5},
        {"job value with blanks", {{QStringLiteral("c"), QStringLiteral(" 42 ")}}, 42},
        {"negative job value", {{QStringLiteral("C"), QStringLiteral("-3")}}, -3},
        {"unreadable job value", {{QStringLiteral("C"), QStringLiteral("4x")}}, 5},
        {"decimal job value", {{QStringLiteral("C"), QStringLiteral("4.0")}}, 5},
    };
    for (const auto& s : starts) EXPECT_EQ(VariableEvaluator::StartOf(c, FixedJob(s.values)), s.expected) << s.name;

    // From here on the counter pads to three digits; the start cases above ran without it.
    c.FixedLength = 3;
    struct FormatCase {
        int64_t value;
        const char* expected;
    };
    // The length counts digits only, so the minus sign comes on top: -5 gives -005, four
    // characters. Longer numbers aren't cut. INT64_MIN has no positive counterpart in 64 bits, so
    // its digits can't be had by simply negating it.
    const FormatCase formats[] = {{7, "007"}, {-5, "-005"}, {1234, "1234"}, {INT64_MIN, "-9223372036854775808"}};
    for (const auto& f : formats) EXPECT_EQ(VariableEvaluator::FormatCounter(c, f.value), f.expected) << f.value;

    c.Output.Prefix = QStringLiteral("N");
    // The job's 9 replaces the initial 5, and label 2 adds two steps, giving 11. Padding makes
    // that 011 before the prefix goes on, so N doesn't use up any of the three digits.
    EXPECT_EQ(Evaluated(c, FixedJob({{QStringLiteral("C"), QStringLiteral("9")}}), 2), "N011");
}

TEST(DateAndTimeVariables, OffsetsAndFormats)
{
    struct Case {
        const char* name;
        QDate today;
        int32_t years, months, days;
        const char* format;  // nullptr: the default
        const char* culture;
        const char* expected;
    };
    // A month offset that lands on a day the month lacks stops at its last day: 31 January plus
    // one month is 29 February 2024. Likewise 29 February 2024 plus a year is 28 February 2025,
    // and one more day gives 1 March.
    const Case cases[] = {
        {"default format", {2024, 3, 5}, 0, 0, 0, nullptr, nullptr, "05/03/2024"},
        {"last day of February", {2024, 1, 31}, 0, 1, 0, nullptr, nullptr, "29/02/2024"},
        {"years first, then days", {2024, 2, 29}, 1, 0, 1, nullptr, nullptr, "01/03/2025"},
        {"back across a year", {2024, 1, 1}, 0, 0, -1, "yyyy-MM-dd", nullptr, "2023-12-31"},
        {"month name in English", {2024, 3, 5}, 0, 0, 0, "dd MMM yyyy", "en-US", "05 Mar 2024"},
        {"month name in Salvadoran Spanish", {2024, 8, 5}, 0, 0, 0, "MMM yyyy", "es-SV", "ago 2024"},
    };
    for (const auto& c : cases) {
        CurrentDateVariable v;
        v.OffsetYears = c.years;
        v.OffsetMonths = c.months;
        v.OffsetDays = c.days;
        if (c.format) v.Output.Format = QString::fromUtf8(c.format);
        if (c.culture) v.Output.Culture = QString::fromUtf8(c.culture);
        // One minute before midnight, a conversion to UTC would change the date in any zone behind
        // it, so this also holds the date to local time.
        EXPECT_EQ(Evaluated(v, JobAt(QDateTime(c.today, QTime(23, 59), Qt::LocalTime))), c.expected) << c.name;
    }

    CurrentTimeVariable t;
    // Minutes above 59 carry into hours: 1 hour and 70 minutes make 130 minutes, which takes the
    // fixed job's 14:07 to 16:17.
    t.OffsetHours = 1;
    t.OffsetMinutes = 70;
    EXPECT_EQ(Evaluated(t), "16:17");
    t.Output.Format = QStringLiteral("hh:mm tt");
    t.Output.Culture = QStringLiteral("en-US");
    EXPECT_EQ(Evaluated(t), "04:17 PM");
    // A fixed clock gives the same text on every call.
    EXPECT_EQ(Evaluated(t), Evaluated(t));
}

TEST(DateAndTimeVariables, RefusedPatternsAndRangesThrow)
{
    CurrentDateVariable v;
    // The quote is opened and not closed, so the pattern can't be read and is refused instead of
    // printed in part.
    v.Output.Format = QStringLiteral("'dd");
    EXPECT_THROW(Evaluated(v), ValueException);
    CurrentDateVariable far;
    far.OffsetYears = 8000;
    EXPECT_THROW(Evaluated(far), ValueException);
    CurrentDateVariable unknown;
    // An unknown culture is an error; it doesn't fall back to the default culture.
    unknown.Output.Culture = QStringLiteral("xx-QQ");
    EXPECT_THROW(Evaluated(unknown), ValueException);
}

TEST(KeyboardVariables, ValuesPaddingAndNumbers)
{
    struct Case {
        const char* name;
        InputDataType type;
        // Serves as the width to pad to, and only when fixed is set; a longer text isn't cut to
        // it.
        std::optional<int32_t> maxLength;
        bool fixed;
        std::optional<QChar> pad;
        bool padLeft;
        const char* format;
        const char* culture;
        const char* typed;
        const char* expected;
    };
    // Number formatting is tried first, and a value it formats skips padding: 7 becomes 7.0
    // despite a fixed length of 8. Text that can't be read as a number goes on to padding, so n/a
    // becomes **n/a at length 5. Reading a number accepts outer blanks and a trailing minus, as in
    // " 3.5- ".
    const Case cases[] = {
        {"padded on the left", InputDataType::Text, 5, true, QChar(u'0'), true, nullptr, nullptr, "42", "00042"},
        {"padded on the right", InputDataType::Text, 5, true, QChar(u'0'), false, nullptr, nullptr, "42", "42000"},
        {"no pad character", InputDataType::Text, 5, true, std::nullopt, true, nullptr, nullptr, "42", "42"},
        {"not fixed length", InputDataType::Text, 5, false, QChar(u'0'), true, nullptr, nullptr, "42", "42"},
        {"longer stays", InputDataType::Text, 2, true, QChar(u'0'), true, nullptr, nullptr, "12345", "12345"},
        {"decimal formatted", InputDataType::Decimal, std::nullopt, false, std::nullopt, true, "#,##0.00", "en-US",
         "1234.5", "1,234.50"},
        {"currency with trailing sign", InputDataType::Currency, std::nullopt, false, std::nullopt, true, "0.00",
         nullptr, " 3.5- ", "-3.50"},
        {"a number is not padded", InputDataType::Decimal, 8, true, QChar(u'0'), true, "0.0", nullptr, "7", "7.0"},
        {"text that is not a number stays", InputDataType::Decimal, 5, true, QChar(u'*'), true, "0.00", nullptr, "n/a",
         "**n/a"},
        {"decimal without a format is text", InputDataType::Decimal, std::nullopt, false, std::nullopt, true, nullptr,
         nullptr, "1234.5", "1234.5"},
    };
    for (const auto& c : cases) {
        KeyboardInputVariable v;
        v.Name = QStringLiteral("K");
        v.DataType = c.type;
        v.Input.MaxLength = c.maxLength;
        v.Input.FixedLength = c.fixed;
        v.Output.PadCharacter = c.pad;
        v.Output.PadLeft = c.padLeft;
        if (c.format) v.Output.Format = QString::fromUtf8(c.format);
        if (c.culture) v.Output.Culture = QString::fromUtf8(c.culture);
        EXPECT_EQ(Evaluated(v, FixedJob({{QStringLiteral("k"), QString::fromUtf8(c.typed)}})), c.expected) << c.name;
    }
}

TEST(KeyboardVariables, MissingValueKeepsPrefixAndSuffix)
{
    KeyboardInputVariable v;
    v.Name = QStringLiteral("K");
    v.Output.Prefix = QStringLiteral("<");
    v.Output.Suffix = QStringLiteral(">");
    // Calls Evaluate directly because the Missing flag is needed as well as the text. An initial
    // value fills the gap and clears the flag.
    ResolvedValue r = VariableEvaluator::Evaluate(v, LabelDocument{}, FixedJob(), 0);
    EXPECT_EQ(r.Text, "<>");
    EXPECT_TRUE(r.Missing);
    v.InitialValue = QStringLiteral("x");
    r = VariableEvaluator::Evaluate(v, LabelDocument{}, FixedJob(), 0);
    EXPECT_EQ(r.Text, "<x>");
    EXPECT_FALSE(r.Missing);
}

TEST(DatabaseFieldVariables, RecordsSamplesAndFormats)
{
    struct Case {
        const char* name;
        const char* value;
        const char* format;
        const char* culture;
        const char* expected;
    };
    // The pattern and the value must agree. A date pattern leaves the number 12.5 alone, and
    // 20240305 isn't taken for a date although its digits could spell one.
    const Case cases[] = {
        {"date", "2024-03-05", "dd/MM/yyyy", nullptr, "05/03/2024"},
        {"date with time", "2024-03-05 14:30", "HH:mm dd/MM", nullptr, "14:30 05/03"},
        {"date with seconds", "2024-03-05 14:30:15", "ss", nullptr, "15"},
        {"number", "12.5", "0.00", "en-US", "12.50"},
        {"number with a date pattern stays", "12.5", "dd/MM", nullptr, "12.5"},
        {"eight digits are no accepted date", "20240305", "dd/MM/yyyy", nullptr, "20240305"},
        {"no format", "2024-03-05", "", nullptr, "2024-03-05"},
        {"neither number nor date", "abc", "0.00", nullptr, "abc"},
    };
    for (const auto& c : cases) {
        DatabaseFieldVariable v;
        v.FieldName = QStringLiteral("F");
        v.Output.Format = QString::fromUtf8(c.format);
        if (c.culture) v.Output.Culture = QString::fromUtf8(c.culture);
        EXPECT_EQ(VariableEvaluator::FormatField(v, QString::fromUtf8(c.value)), c.expected) << c.name;
    }

    DatabaseFieldVariable v;
    v.Name = QStringLiteral("Precio");
    v.FieldName = QStringLiteral("precio");
    // The sample stands in only while the job has neither a value nor a record for the field.
    v.SampleValue = QStringLiteral("1.00");
    const ResolvedValue sample = VariableEvaluator::Field(v, FixedJob());
    EXPECT_EQ(sample, (ResolvedValue{QStringLiteral("1.00"), false, std::nullopt}));
    EXPECT_EQ(VariableEvaluator::Field(v, FixedJob({{QStringLiteral("PRECIO"), QStringLiteral("2")}})).Text, "2");
    const ResolvedValue fromRecord =
        VariableEvaluator::Field(v, FixedJob({}, TextMap{{QStringLiteral("PRECIO"), QStringLiteral("3")}}));
    EXPECT_EQ(fromRecord, (ResolvedValue{QStringLiteral("3"), false, std::nullopt}));
    // Once there is a record, a column it lacks is reported as missing. Falling back to the sample
    // here would print 1.00 as if it were data.
    const ResolvedValue absent =
        VariableEvaluator::Field(v, FixedJob({}, TextMap{{QStringLiteral("otro"), QStringLiteral("3")}}));
    EXPECT_EQ(absent, (ResolvedValue{QString(), true, std::nullopt}));
}

TEST(VariableEvaluator, SmallRules)
{
    OutputRules rules;
    EXPECT_EQ(VariableEvaluator::Culture(rules), "es-419");
    rules.Culture = QString();
    EXPECT_EQ(VariableEvaluator::Culture(rules), "es-419");
    rules.Culture = QStringLiteral("en-US");
    EXPECT_EQ(VariableEvaluator::Culture(rules), "en-US");
    EXPECT_EQ(VariableEvaluator::ApplyOutput(OutputRules{}, QStringLiteral("v")), "v");
    for (const char* p : {"dd", "M", "yy", "HH", "h", "mm", "s"})
        EXPECT_TRUE(VariableEvaluator::LooksLikeDateFormat(QString::fromUtf8(p))) << p;
    // Case matters: dd marks a date pattern, while a capital D alone doesn't.
    for (const char* p : {"0.00", "#,##0", "D"})
        EXPECT_FALSE(VariableEvaluator::LooksLikeDateFormat(QString::fromUtf8(p))) << p;
    EXPECT_EQ(VariableEvaluator::Value(FixedJob({{QStringLiteral("a"), QStringLiteral("1")}}), QStringLiteral("A")),
              QStringLiteral("1"));
    EXPECT_FALSE(VariableEvaluator::Value(FixedJob(), std::nullopt));
}
