#include "core/values/FormulaEvaluator.h"
#include "core/values/VariableEvaluator.h"

#include "ValuesFixture.h"

#include <gtest/gtest.h>

using namespace TarelBarcode::Core;
using namespace TarelBarcode::Core::Testing;

namespace {

// Evaluates the formula as a variable "F" added to a copy of the document.
ResolvedValue EvalFormula(const QString& formula, LabelDocument document = {}, const PrintJob& job = FixedJob(),
                          std::optional<QString> format = std::nullopt, std::optional<QString> culture = std::nullopt)
{
    auto& f = Add<FormulaVariable>(document, QStringLiteral("F"));
    f.Expression = formula;
    f.Output.Format = std::move(format);
    f.Output.Culture = std::move(culture);
    return FormulaEvaluator::Evaluate(f, document, job, 0);
}

LabelDocument SampleDocument()
{
    LabelDocument d;
    Add<KeyboardInputVariable>(d, QStringLiteral("Lote")).InitialValue = QStringLiteral("L-7");
    Add<KeyboardInputVariable>(d, QStringLiteral("Vacio"));
    auto& counter = Add<CounterVariable>(d, QStringLiteral("Serie"));
    counter.InitialValue = 41;
    counter.FixedLength = 4;
    Add<CurrentDateVariable>(d, QStringLiteral("Hoy")).OffsetDays = 1;
    Add<CurrentTimeVariable>(d, QStringLiteral("Hora")).OffsetHours = 2;
    auto& field = Add<DatabaseFieldVariable>(d, QStringLiteral("Campo"));
    field.FieldName = QStringLiteral("precio");
    field.SampleValue = QStringLiteral("9.90");
    auto& price = Add<FormulaVariable>(d, QStringLiteral("Precio"));
    price.Expression = QStringLiteral("1.5");
    price.Output.Format = QStringLiteral("0.00");
    d.LookupTables.push_back({QStringLiteral("Paises"),
                              {{QStringLiteral(" SV "), QStringLiteral("El Salvador")},
                               {QStringLiteral("mx"), QStringLiteral("México")},
                               {QStringLiteral("MX"), QStringLiteral("second MX")}}});
    return d;
}

}  // namespace

TEST(FormulaEvaluator, ValuesOperatorsAndFunctions)
{
    struct Case {
        const char* formula;
        const char* expected;
    };
    const Case cases[] = {
        // text and numbers
        {"\"10\" & 5", "105"},
        {"\"10\" + 5", "15"},
        {"\"\" + 2", "2"},
        {"10 / 4", "2.5"},
        {"1 / 3", "0.3333333333333333333333333333"},
        {"-2 * 3", "-6"},
        {"1.50", "1.5"},
        {"\" 2 \" * \"1,000\"", "2000"},
        {"TRUE + 1", "2"},
        // dates
        {"DATE(\"2024-03-05\") + 1", "06/03/2024"},
        {"1 + DATE(\"2024-03-05\")", "06/03/2024"},
        {"DATE(\"2024-03-05\") - DATE(\"2024-03-01\")", "4"},
        {"DATE(\"2024-03-05\") - 5", "29/02/2024"},
        {"FORMATDATE(DATE(\"2024-03-05 06:00\") + 0.75, \"dd HH:mm\")", "06 00:00"},
        {"DATE(2024, 2, 29)", "29/02/2024"},
        {"DATE(\"5/3/2024\")", "05/03/2024"},
        {"DATE(20240305)", "05/03/2024"},
        {"DATE(\"2024-03-05T10:20:30\") = DATE(\"05/03/2024 10:20\")", "FALSE"},
        {"TODAY()", "05/03/2024"},
        {"ADDYEARS(DATE(2024, 2, 29), 1)", "28/02/2025"},
        {"ADDYEARS(DATE(2000, 1, 1), 5000)", "01/01/3000"},
        {"ADDMONTHS(DATE(2024, 1, 31), 1)", "29/02/2024"},
        {"ADDDAYS(\"2024-12-31\", 1)", "01/01/2025"},
        {"DAYSBETWEEN(\"2024-03-05\", \"2024-03-01\")", "-4"},
        // comparisons
        {"\"a\" = \"A\"", "TRUE"},
        {"\"10\" > \"9\"", "TRUE"},
        {"\"\" = 0", "TRUE"},
        {"\"\" = \"0\"", "FALSE"},
        {"TRUE = 1", "TRUE"},
        {"\"abc\" < \"ABD\"", "TRUE"},
        {"1 <> 1.0", "FALSE"},
        {"DATE(2024,1,2) >= \"2024-01-01\"", "TRUE"},
        // logic
        {"IF(1 > 2, 1 / 0, \"ok\")", "ok"},
        {"IF(0, 1)", ""},
        {"OR(TRUE, 1 / 0)", "TRUE"},
        {"AND(FALSE, 1 / 0)", "FALSE"},
        {"AND(1, \"true\", \" TRUE \")", "TRUE"},
        {"NOT(\"false\")", "TRUE"},
        {"ISEMPTY(\"  \")", "TRUE"},
        {"ISEMPTY(0)", "FALSE"},
        // text functions
        {"CONCAT(\"a\", 1, TRUE)", "a1TRUE"},
        {"MID(\"abcdef\", 0, 2)", "ab"},
        {"MID(\"abcdef\", 5, 10)", "ef"},
        {"MID(\"abcdef\", 7, 1)", ""},
        {"MID(\"abcdef\", 2, -1)", ""},
        {"LEFT(\"abc\", -1)", ""},
        {"LEFT(\"abc\", 2.9)", "ab"},
        {"RIGHT(\"abc\", 5)", "abc"},
        {"RIGHT(\"abc\", 99999999999)", "abc"},
        {"UPPER(\"ñandú\")", "ÑANDÚ"},
        {"LOWER(\"ÁRBOL\")", "árbol"},
        {"TRIM(\"  a b  \")", "a b"},
        {"LEN(12.50)", "4"},
        {"REPLACE(\"a-b-A\", \"a\", \"x\")", "x-b-A"},
        {"REPLACE(\"abc\", \"\", \"x\")", "abc"},
        {"LEN(REPLACE(PADLEFT(\"\", 3500, \"a\"), \"a\", \"b\"))", "3500"},  // as long as it was
        {"PADLEFT(7, 3)", "007"},
        {"PADLEFT(\"ab\", 4, \"*x\")", "**ab"},
        {"PADLEFT(\"ab\", 4, \"\")", "00ab"},
        {"PADLEFT(\"abcdef\", 3)", "abcdef"},
        // number functions
        {"ROUND(2.5)", "3"},
        {"ROUND(-2.5)", "-3"},
        {"ROUND(1.23456, 2)", "1.23"},
        {"ROUND(1 / 3, 20)", "0.3333333333"},
        {"INT(-2.5)", "-3"},
        {"ABS(-2)", "2"},
        {"MIN(3, \"1\", 2)", "1"},
        {"MAX(3, 10, 2)", "10"},
        {"FORMAT(1234.5, \"#,##0.00\")", "1,234.50"},
        {"FORMAT(1.50, \"\")", "1.50"},
        {"FORMAT(DATE(2024, 3, 5), \"\")", "05/03/2024"},
        {"FORMAT(DATE(2024, 3, 5), \"dd MMM\")", "05 mar"},
        {"FORMATDATE(\"2024-03-05\", \"yyyyMMdd\")", "20240305"},
        // lookup
        {"LOOKUP(\" sv\", \"paises\")", "El Salvador"},
        {"LOOKUP(\"MX\", \"Paises\")", "México"},
        {"LOOKUP(\"GT\", \"Paises\", 1 + 1)", "2"},
        {"LOOKUP(\"GT\", \"Paises\")", ""},
        // variables
        {"[Lote] & \"/\" & [serie]", "L-7/0041"},
        {"[Precio] * 2", "3"},
        {"FORMATDATE([Hoy], \"dd/MM HH:mm\")", "06/03 00:00"},
        {"FORMATDATE([Hora], \"HH:mm\")", "16:07"},
        {"[Campo]", "9.90"},
        {"[Hoy] > [Hora]", "TRUE"},
    };
    const LabelDocument document = SampleDocument();
    for (const auto& c : cases) {
        const ResolvedValue r = EvalFormula(QString::fromUtf8(c.formula), document);
        EXPECT_FALSE(r.Error.has_value())
            << c.formula << " gave " << (r.Error ? EnumName(r.Error->Code).toStdString() : "");
        EXPECT_EQ(r.Text, QString::fromUtf8(c.expected)) << c.formula;
    }
}

TEST(FormulaEvaluator, ErrorsCarryCodeDetailAndPosition)
{
    struct Case {
        const char* formula;
        FormulaErrorCode code;
        std::optional<QString> detail;
        int32_t position;
    };
    const Case cases[] = {
        {"\"abc\" + 1", FormulaErrorCode::NotANumber, QStringLiteral("abc"), 6},
        {"1 / 0", FormulaErrorCode::DivisionByZero, std::nullopt, 2},
        {"\"x\" / 0", FormulaErrorCode::DivisionByZero, std::nullopt, 4},
        {"5 - DATE(\"2024-03-01\")", FormulaErrorCode::NotANumber, QStringLiteral("01/03/2024"), 2},
        {"DATE(2024, 2, 30)", FormulaErrorCode::NotADate, QStringLiteral("2024-2-30"), 0},
        {"DATE(10000, 1, 1)", FormulaErrorCode::NotADate, QStringLiteral("10000-1-1"), 0},
        {"DATE(2024, 2)", FormulaErrorCode::WrongArgumentCount, QStringLiteral("DATE"), 0},
        {"DATE(\"2024-3-5\")", FormulaErrorCode::NotADate, QStringLiteral("2024-3-5"), 0},
        {"1 & LEFT(\"a\")", FormulaErrorCode::WrongArgumentCount, QStringLiteral("LEFT"), 4},
        {"LEFT(1 / 0)", FormulaErrorCode::WrongArgumentCount, QStringLiteral("LEFT"), 0},
        {"TODAY(1)", FormulaErrorCode::WrongArgumentCount, QStringLiteral("TODAY"), 0},
        {"CONCAT()", FormulaErrorCode::WrongArgumentCount, QStringLiteral("CONCAT"), 0},
        {"TRUE()", FormulaErrorCode::UnknownFunction, QStringLiteral("TRUE"), 0},
        {"2 * foo(1)", FormulaErrorCode::UnknownFunction, QStringLiteral("FOO"), 4},
        {"1 & [Nadie]", FormulaErrorCode::UnknownVariable, QStringLiteral("Nadie"), 4},
        {"IF(\"maybe\", 1)", FormulaErrorCode::NotABoolean, QStringLiteral("maybe"), 0},
        {"NOT(DATE(2024,1,1))", FormulaErrorCode::NotABoolean, QStringLiteral("01/01/2024"), 0},
        {"LOOKUP(1, \" Otra \")", FormulaErrorCode::UnknownTable, QStringLiteral("Otra"), 0},
        {"FORMAT(1, \"N2\")", FormulaErrorCode::InvalidFormat, QStringLiteral("N2"), 0},
        {"FORMATDATE(TODAY(), \"'dd\")", FormulaErrorCode::InvalidFormat, QStringLiteral("'dd"), 0},
        {"-\"x\"", FormulaErrorCode::NotANumber, QStringLiteral("x"), 0},
        {"1 +", FormulaErrorCode::UnexpectedEnd, std::nullopt, 3},
        {"[F]", FormulaErrorCode::Circular, QStringLiteral("F"), 0},
        // No text longer than a printer field is built: each nesting makes it four times longer.
        {"REPLACE(REPLACE(REPLACE(REPLACE(REPLACE(\"aaaa\", \"a\", \"aaaa\"), \"a\", \"aaaa\"), \"a\", \"aaaa\"), "
         "\"a\", \"aaaa\"), \"a\", \"aaaa\")",
         FormulaErrorCode::TextTooLong, QStringLiteral("4096"), 0},
        {"PADLEFT(\"\", 4000) & \"x\"", FormulaErrorCode::TextTooLong, QStringLiteral("4001"), 18},
        {"CONCAT(PADLEFT(\"\", 4000), 1)", FormulaErrorCode::TextTooLong, QStringLiteral("4001"), 0},
    };
    const LabelDocument document = SampleDocument();
    for (const auto& c : cases) {
        const ResolvedValue r = EvalFormula(QString::fromUtf8(c.formula), document);
        ASSERT_TRUE(r.Error.has_value()) << c.formula << " gave " << r.Text.toStdString();
        EXPECT_EQ(r.Error->Code, c.code) << c.formula;
        EXPECT_EQ(r.Error->Detail, c.detail) << c.formula;
        EXPECT_EQ(r.Error->Position, c.position) << c.formula;
        EXPECT_TRUE(r.Text.isEmpty()) << c.formula;
    }
}

TEST(FormulaEvaluator, FormulaVariablesReferencingEachOther)
{
    LabelDocument d;
    Add<FormulaVariable>(d, QStringLiteral("A")).Expression = QStringLiteral("[B] & [B]");
    Add<FormulaVariable>(d, QStringLiteral("B")).Expression = QStringLiteral("\"b\"");
    Add<FormulaVariable>(d, QStringLiteral("C")).Expression = QStringLiteral("1 & [D]");
    Add<FormulaVariable>(d, QStringLiteral("D")).Expression = QStringLiteral("2 & [c]");
    Add<FormulaVariable>(d, QStringLiteral("E")).Expression = QStringLiteral("   ");
    Add<FormulaVariable>(d, QStringLiteral("G")).Expression = QStringLiteral("1 +  \"q\"");

    EXPECT_EQ(EvalFormula(QStringLiteral("[A]"), d).Text, "bb");
    EXPECT_EQ(EvalFormula(QStringLiteral("[E] & \"x\""), d).Text, "x");

    const ResolvedValue circular = EvalFormula(QStringLiteral("[C]"), d);
    ASSERT_TRUE(circular.Error);
    EXPECT_EQ(*circular.Error, (FormulaError{FormulaErrorCode::Circular, QStringLiteral("C"), 4}));

    // The position of an error inside a referenced formula is one in that formula's text.
    const ResolvedValue inner = EvalFormula(QStringLiteral("\"zz\" & [G]"), d);
    ASSERT_TRUE(inner.Error);
    EXPECT_EQ(*inner.Error, (FormulaError{FormulaErrorCode::NotANumber, QStringLiteral("q"), 2}));
}

TEST(FormulaEvaluator, FormulasReachedManyTimesAreWorkedOutOnce)
{
    // Each formula uses the one before twice: worked out anew each time, the work doubles at
    // every step (2^24 evaluations of the first one).
    struct Case {
        const char* name;
        const char* step;  // %1: the formula before
        const char* expected;  // none: TextTooLong
    };
    const Case cases[] = {
        {"lengths", "LEN([%1]) + LEN([%1])", "2"},
        {"texts", "[%1] & [%1]", nullptr},
    };
    for (const auto& c : cases) {
        LabelDocument d;
        const int n = 24;
        Add<FormulaVariable>(d, QStringLiteral("F0")).Expression = QStringLiteral("\"ab\"");
        for (int i = 1; i <= n; ++i)
            Add<FormulaVariable>(d, QStringLiteral("F%1").arg(i)).Expression =
                QString::fromLatin1(c.step).arg(QStringLiteral("F%1").arg(i - 1));
        int64_t nodes = 0;
        const auto& last = *VariableAs<FormulaVariable>(d.Variables.back().get());
        const ResolvedValue r = FormulaEvaluator::Evaluate(last, d, FixedJob(), 0, &nodes);
        EXPECT_LE(nodes, 10 * (n + 1)) << c.name;
        if (c.expected) {
            EXPECT_EQ(r.Text, c.expected) << c.name;
            EXPECT_FALSE(r.Error) << c.name;
        } else {
            ASSERT_TRUE(r.Error) << c.name;
            EXPECT_EQ(r.Error->Code, FormulaErrorCode::TextTooLong) << c.name;
        }
    }
    // The text chain stops at the first formula past the longest field: F11 holds 2 × 2^11 characters.
    LabelDocument d;
    Add<FormulaVariable>(d, QStringLiteral("F0")).Expression = QStringLiteral("\"ab\"");
    for (int i = 1; i <= 11; ++i)
        Add<FormulaVariable>(d, QStringLiteral("F%1").arg(i)).Expression = QStringLiteral("[F%1] & [F%1]").arg(i - 1);
    const ResolvedValue fits = EvalFormula(QStringLiteral("[F10]"), d);
    EXPECT_EQ(fits.Text.size(), 2048);
    const ResolvedValue tooLong = EvalFormula(QStringLiteral("[F11]"), d);
    ASSERT_TRUE(tooLong.Error);
    EXPECT_EQ(*tooLong.Error, (FormulaError{FormulaErrorCode::TextTooLong, QStringLiteral("4096"), 6}));
    EXPECT_EQ(EvalFormula(QStringLiteral("PADLEFT(\"\", 4000) & \"\"")).Text.size(), FormulaEvaluator::MaxText);
}

TEST(FormulaEvaluator, LongChainsOfFormulasAreAnErrorNotACrash)
{
    LabelDocument d;
    const int n = 10000;
    for (int i = 0; i < n; ++i)
        Add<FormulaVariable>(d, QStringLiteral("V%1").arg(i)).Expression = QStringLiteral("[V%1] & \"\"").arg(i + 1);
    Add<FormulaVariable>(d, QStringLiteral("V%1").arg(n)).Expression = QStringLiteral("1");
    const auto* first = VariableAs<FormulaVariable>(d.Variables.front().get());
    const ResolvedValue r = FormulaEvaluator::Evaluate(*first, d, FixedJob(), 0);
    ASSERT_TRUE(r.Error);
    EXPECT_EQ(r.Error->Code, FormulaErrorCode::Circular);

    // A chain within the limit evaluates.
    LabelDocument shortChain;
    for (int i = 0; i < 10; ++i)
        Add<FormulaVariable>(shortChain, QStringLiteral("V%1").arg(i)).Expression =
            QStringLiteral("[V%1] + 1").arg(i + 1);
    Add<FormulaVariable>(shortChain, QStringLiteral("V10")).Expression = QStringLiteral("0");
    const auto* head = VariableAs<FormulaVariable>(shortChain.Variables.front().get());
    EXPECT_EQ(FormulaEvaluator::Evaluate(*head, shortChain, FixedJob(), 0).Text, "10");

    // A formula nested 10,000 levels deep fails at parse time.
    const ResolvedValue deep = EvalFormula(QString(n, u'(') + u'1' + QString(n, u')'));
    ASSERT_TRUE(deep.Error);
    EXPECT_EQ(deep.Error->Code, FormulaErrorCode::Syntax);
}

TEST(FormulaEvaluator, PresentationAndMissingValues)
{
    const LabelDocument d = SampleDocument();
    EXPECT_EQ(EvalFormula(QStringLiteral("1.50"), d, FixedJob(), QStringLiteral("0.00"), QStringLiteral("es-419")).Text,
              "1.50");
    EXPECT_EQ(
        EvalFormula(QStringLiteral("1234.5"), d, FixedJob(), QStringLiteral("#,##0.0"), QStringLiteral("en-US")).Text,
        "1,234.5");
    EXPECT_EQ(EvalFormula(QStringLiteral("\"x\""), d, FixedJob(), QStringLiteral("0.00")).Text, "x");
    EXPECT_EQ(
        EvalFormula(QStringLiteral("[Hoy]"), d, FixedJob(), QStringLiteral("dd MMM yyyy"), QStringLiteral("en-US"))
            .Text,
        "06 Mar 2024");
    EXPECT_EQ(EvalFormula(QStringLiteral("[Hoy]"), d, FixedJob(), QStringLiteral("")).Text, "06/03/2024");
    EXPECT_EQ(EvalFormula(QStringLiteral("UPPER(\"i\")"), d, FixedJob(), std::nullopt, QStringLiteral("tr-TR")).Text,
              "İ");

    const ResolvedValue refused = EvalFormula(QStringLiteral("1"), d, FixedJob(), QStringLiteral("N0"));
    ASSERT_TRUE(refused.Error);
    EXPECT_EQ(*refused.Error, (FormulaError{FormulaErrorCode::InvalidFormat, QStringLiteral("N0"), -1}));

    const ResolvedValue missing = EvalFormula(QStringLiteral("[Vacio] & \"!\""), d);
    EXPECT_EQ(missing.Text, "!");
    EXPECT_TRUE(missing.Missing);
    EXPECT_FALSE(missing.Error);

    const ResolvedValue missingThenError = EvalFormula(QStringLiteral("[Vacio] & [Nadie]"), d);
    EXPECT_TRUE(missingThenError.Missing);
    EXPECT_TRUE(missingThenError.Error);

    // Job values stand in for variables the document lacks, and override keyboard initial values.
    const PrintJob job =
        FixedJob({{QStringLiteral("extra"), QStringLiteral("E")}, {QStringLiteral("LOTE"), QStringLiteral("K")}});
    EXPECT_EQ(EvalFormula(QStringLiteral("[Extra] & [Lote]"), d, job).Text, "EK");

    // A data record without the field marks the value missing.
    const PrintJob record = FixedJob({}, TextMap{{QStringLiteral("otro"), QStringLiteral("1")}});
    const ResolvedValue field = EvalFormula(QStringLiteral("\"<\" & [Campo] & \">\""), d, record);
    EXPECT_EQ(field.Text, "<>");
    EXPECT_TRUE(field.Missing);
}

TEST(FormulaEvaluator, ValuesBeyondRangeAreNotFormulaErrors)
{
    EXPECT_THROW(EvalFormula(QStringLiteral("79228162514264337593543950335 * 2")), ValueException);
    EXPECT_THROW(EvalFormula(QStringLiteral("ADDYEARS(DATE(9999, 1, 1), 1)")), ValueException);
    EXPECT_THROW(EvalFormula(QStringLiteral("1"), {}, FixedJob(), std::nullopt, QStringLiteral("xx-QQ")),
                 ValueException);
}

TEST(FormulaEvaluator, DateArithmeticIgnoresDaylightSaving)
{
    // Madrid moves its clocks forward on 31 March 2024 at 02:00.
    const QByteArray old = qgetenv("TZ");
    qputenv("TZ", "Europe/Madrid");
    tzset();
    const PrintJob job = JobAt(QDateTime(QDate(2024, 3, 30), QTime(2, 30), Qt::LocalTime));
    EXPECT_EQ(EvalFormula(QStringLiteral("FORMATDATE(TODAY() + 1.5, \"dd HH:mm\")"), {}, job).Text, "31 12:00");
    EXPECT_EQ(EvalFormula(QStringLiteral("FORMATDATE(DATE(\"2024-03-30 02:30\") + 1, \"dd HH:mm\")"), {}, job).Text,
              "31 02:30");
    LabelDocument d;
    Add<CurrentTimeVariable>(d, QStringLiteral("T")).OffsetHours = 24;
    EXPECT_EQ(EvalFormula(QStringLiteral("FORMATDATE([T], \"dd HH:mm\")"), d, job).Text, "31 02:30");
    if (old.isEmpty())
        qunsetenv("TZ");
    else
        qputenv("TZ", old);
    tzset();
}

TEST(FormulaEvaluator, CatalogueListsTheFunctionsInOrder)
{
    const auto& f = FormulaEvaluator::Functions();
    ASSERT_FALSE(f.empty());
    EXPECT_EQ(f.front(), (FormulaFunction{QStringLiteral("CONCAT"), QStringLiteral("text1, text2, \u2026")}));
    EXPECT_EQ(f.back(), (FormulaFunction{QStringLiteral("LOOKUP"), QStringLiteral("value, \"table\", [default]")}));
    QStringList names;
    for (const auto& fn : f) names << fn.Name;
    EXPECT_EQ(names.join(u' '),
              "CONCAT LEFT RIGHT MID UPPER LOWER TRIM LEN REPLACE PADLEFT ROUND INT ABS MIN MAX FORMAT IF "
              "AND OR NOT ISEMPTY TODAY DATE ADDDAYS ADDMONTHS ADDYEARS DAYSBETWEEN FORMATDATE LOOKUP");
    for (const auto& fn : f) {
        if (fn.Name == u"TODAY") {
            EXPECT_TRUE(fn.Signature.isEmpty());
        }
        if (fn.Name == u"DATE") {
            EXPECT_EQ(fn.Signature, "text | year, month, day");
        }
    }
}
