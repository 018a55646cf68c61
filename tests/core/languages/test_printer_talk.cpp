#include "core/languages/PrinterLanguages.h"
#include "core/languages/PrinterTalk.h"

#include "support/ZplHostStatus.h"

#include <gtest/gtest.h>

#include <stdexcept>

using namespace TarelBarcode::Core;
using TarelBarcode::Testing::HostStatus;

namespace {

using P = PrinterProblem;

const PrinterTalk& Zpl()
{
    return *PrinterLanguages::Find("zpl")->Talk().Host;
}

const IdentityQuery& ZplQuery()
{
    return *PrinterTalk::IdentityOf(PrinterLanguages::Find("zpl"));
}

// No printer is sent another language's status request or variable request.
TEST(PrinterTalk, OnlyZplPrintersAreAskedTheirStatusOrWhoTheyAre)
{
    for (const IPrinterLanguage* language : PrinterLanguages::All()) {
        SCOPED_TRACE(language->Id().toStdString());
        EXPECT_EQ(language->Talk().Host != nullptr, language->Id() == "zpl");
        EXPECT_EQ(PrinterTalk::IdentityOf(language) != nullptr, language->Id() == "zpl");
    }
    EXPECT_EQ(PrinterTalk::IdentityOf(nullptr), nullptr);
}

TEST(ZplTalkStatus, ReadsFlagsAndCounters)
{
    struct Case {
        const char* name;
        QByteArray answer;
        std::optional<PrinterStatus> expected;
    };
    const QByteArray elevenFields = "\x02"
                                    "030,0,0,1245,000,0,0,0,000,0,0\x03\r\n\x02"
                                    "000,0,0,0,0,2,4,0,00000000,1,000\x03\r\n";
    const Case cases[] = {
        {"all clear", HostStatus(), PrinterStatus{{}, 0, 0}},
        {"paper out and head open", HostStatus({1}, 0, {2}), PrinterStatus{{P::PaperOut, P::HeadOpen}, 0, 0}},
        {"ribbon out without thermal transfer", HostStatus({}, 0, {3}), PrinterStatus{{}, 0, 0}},
        {"ribbon out in thermal transfer", HostStatus({}, 0, {3, 4}), PrinterStatus{{P::RibbonOut}, 0, 0}},
        {"every problem in enumeration order", HostStatus({1, 2, 5, 9, 10, 11}, 0, {2, 3, 4}),
         PrinterStatus{{P::PaperOut, P::Paused, P::HeadOpen, P::RibbonOut, P::BufferFull, P::OverTemperature,
                        P::UnderTemperature, P::CorruptRam},
                       0,
                       0}},
        {"counters", HostStatus({}, 3, {}, 17), PrinterStatus{{}, 3, 17}},
        {"two lines are enough", HostStatus({}, 2).left(HostStatus({}, 2).lastIndexOf('\x02')),
         PrinterStatus{{}, 2, 0}},
        {"first line with 11 fields", elevenFields, std::nullopt},
        {"one line",
         "\x02"
         "030,0,0,1245,000,0,0,0,000,0,0,0\x03\r\n",
         std::nullopt},
        {"empty", "", std::nullopt},
        {"flags need exactly 1, numbers read with sign and blanks",
         "\x02"
         "030, 1 ,2,1245, +4 ,01,0,0,000,0,0,0\x03\r\n\x02"
         "000,0,0,0,0,2,4,0,junk\x03\r\n",
         PrinterStatus{{P::PaperOut}, 4, 0}},
        {"negative formats count is a damaged answer",
         "\x02"
         "030,0,0,1245,-03,0,0,0,000,0,0,0\x03\r\n\x02"
         "000,0,0,0,0,2,4,0,00000000\x03\r\n",
         std::nullopt},
        {"negative labels remaining is a damaged answer",
         "\x02"
         "030,0,0,1245,000,0,0,0,000,0,0,0\x03\r\n\x02"
         "000,0,0,0,0,2,4,0,-1\x03\r\n",
         std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(Zpl().ParseStatus(QString::fromLatin1(c.answer)), c.expected) << c.name;
    EXPECT_THROW(Zpl().ParseStatus(QString()), std::invalid_argument);
}

TEST(ZplTalkStatus, CompleteOnceThreeEtxArrived)
{
    const QString full = QString::fromLatin1(HostStatus());
    EXPECT_TRUE(Zpl().IsCompleteStatus(full));
    EXPECT_FALSE(Zpl().IsCompleteStatus(full.left(full.lastIndexOf(u'\x03'))));
}

TEST(ZplTalkCommands, HostCommandsAndFormatsPerJob)
{
    EXPECT_EQ(Zpl().StatusRequest(), "~HS\r\n");
    const std::pair<HostCommand, QByteArray> commands[] = {
        {HostCommand::Pause, "~PP\r\n"}, {HostCommand::Resume, "~PS\r\n"}, {HostCommand::Cancel, "~JA\r\n"}};
    for (const auto& [command, bytes] : commands) EXPECT_EQ(Zpl().Command(command), bytes) << bytes.toStdString();

    struct Count {
        const char* name;
        QByteArray job;
        int32_t expected;
    };
    const Count counts[] = {
        {"lower case end of format", "^xa^fdA^fs^xz", 1},
        {"two formats, mixed case", "^XA^FDa^XZ\r\n^XA^FDb^Xz", 2},
        {"none at all", "~JA", 1},
        {"cut short at the end", "^XA^X", 1},
    };
    for (const auto& c : counts) EXPECT_EQ(Zpl().CountFormats(c.job), c.expected) << c.name;
    // Another language's job is one format, whatever its bytes hold.
    EXPECT_EQ(PrinterTalk::FormatsIn(PrinterLanguages::Find("tspl"), "^XA^XZ^XA^XZ"), 1);
    EXPECT_EQ(PrinterTalk::FormatsIn(nullptr, "^XA^XZ^XA^XZ"), 1);
    EXPECT_EQ(PrinterTalk::FormatsIn(PrinterLanguages::Find("zpl"), "^XA^XZ^XA^XZ"), 2);
}

TEST(PrinterTalkStorage, EachFormSendsItsPartOfAStoringCompile)
{
    CompileResult storing;
    storing.Data = "data";
    storing.Text = "format+recall";
    storing.StoredFormat = "format";
    storing.Recall = "recall";
    CompileResult plain;
    plain.Data = "da\x1bta";
    plain.Text = "da<ESC>ta";
    const IPrinterLanguage& zpl = *PrinterLanguages::Find("zpl");
    const IPrinterLanguage& tspl = *PrinterLanguages::Find("tspl");
    struct Case {
        const char* name;
        const IPrinterLanguage& language;
        const CompileResult& result;
        StorageForm form;
        StorageCode expected;
    };
    const Case cases[] = {
        {"store alone", zpl, storing, StorageForm::Store, {"format", "format"}},
        {"store and print", zpl, storing, StorageForm::StoreAndPrint, {"format+recall", "format+recall"}},
        {"recall", zpl, storing, StorageForm::Recall, {"recall", "recall"}},
        {"a compile that stores nothing sends its data", zpl, plain, StorageForm::Recall, {plain.Data, plain.Text}},
        {"a language that stores nothing sends its data",
         tspl,
         plain,
         StorageForm::StoreAndPrint,
         {plain.Data, plain.Text}},
    };
    for (const auto& c : cases) EXPECT_EQ(PrinterTalk::CodeToSend(c.language, c.result, c.form), c.expected) << c.name;
    EXPECT_FALSE(Zpl().Storage(plain, StorageForm::Store)) << "nothing to store";
}

TEST(PrinterTalkCalibration, FixedBytesPerLanguage)
{
    struct Case {
        QString language;
        std::optional<QByteArray> expected;
    };
    const Case cases[] = {
        {"ZPL", QByteArray("~JC\r\n")}, {"TSPL", QByteArray("GAPDETECT\r\n")}, {"epl", QByteArray("\r\nxa\r\n")},
        {"cpcl", std::nullopt},         {"no such language", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PrinterTalk::CalibrationOf(PrinterLanguages::Find(c.language)), c.expected)
            << c.language.toStdString();
}

// A label's storage settings name a path before a printer is chosen; a printer whose language
// stores no formats is shown none, not ZPL's.
TEST(PrinterTalkNaming, OnlyALanguageThatStoresFormatsNamesTheirPath)
{
    FormatStorage storage;
    storage.Memory = PrinterMemory::Flash;
    struct Case {
        const IPrinterLanguage* language;
        std::optional<QString> expected;
    };
    const Case cases[] = {
        {PrinterLanguages::Find("zpl"), "E:CAJA_1.ZPL"},
        {nullptr, "E:CAJA_1.ZPL"},
        {PrinterLanguages::Find("tspl"), std::nullopt},
        {PrinterLanguages::Find("epl"), std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.language ? c.language->Id().toStdString() : "none");
        EXPECT_EQ(PrinterTalk::StoredPathFor(c.language, storage, QStringLiteral("Caja 1")), c.expected);
    }
}

TEST(ZplIdentity, AsksThreeVariablesAndReadsTheQuotedAnswers)
{
    EXPECT_EQ(ZplQuery().Variables(),
              (QStringList{"rfid.reader_1.firmware_version", "head.resolution.in_dpi", "ezpl.print_width"}));
    EXPECT_EQ(ZplQuery().Request(QStringLiteral("head.resolution.in_dpi")),
              "! U1 getvar \"head.resolution.in_dpi\"\r\n");
    struct Case {
        const char* name;
        QByteArray read;
        std::optional<QByteArray> value;
        qsizetype end;
    };
    const Case cases[] = {
        {"whole", "\"203\"\r\n", "203", 5},
        {"after spaces, a second answer stays", "  \"first\"\"second\"", "first", 9},
        {"empty value", "\"\"", "", 2},
        {"no closing quote yet", "\"20", std::nullopt, 0},
        {"nothing quoted yet", "  ", std::nullopt, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<VariableAnswer> answer = ZplQuery().Answer(c.read);
        ASSERT_EQ(answer.has_value(), c.value.has_value());
        if (answer) {
            EXPECT_EQ(answer->Value, *c.value);
            EXPECT_EQ(answer->End, c.end);
        }
    }
}

TEST(ZplIdentity, InterpretsTheIdentityVariables)
{
    using Values = QMap<QString, std::optional<QString>>;
    const QString Rfid = "rfid.reader_1.firmware_version";
    const QString Dpi = "head.resolution.in_dpi";
    const QString Width = "ezpl.print_width";
    struct Case {
        const char* name;
        Values values;
        PrinterInfo expected;
    };
    const Case cases[] = {
        {"reader, 203 dpi, 812 dots",
         {{Rfid, " R62.13.01 "}, {Dpi, "203"}, {Width, "812"}},
         {true, "R62.13.01", 203, 101600}},
        {"question mark is no reader",
         {{Rfid, "?"}, {Dpi, "300"}, {Width, "1248"}},
         {false, std::nullopt, 300, 105664}},
        {"NOT in any case is no reader",
         {{Rfid, "Reader Not Found"}},
         {false, std::nullopt, std::nullopt, std::nullopt}},
        {"empty version is no reader", {{Rfid, "  "}}, {}},
        {"half micrometre goes to even", {{Dpi, "400"}, {Width, "3"}}, {false, std::nullopt, 400, 190}},
        {"width without resolution is dropped", {{Dpi, "0"}, {Width, "812"}}, {}},
        {"unreadable width", {{Dpi, " 600 "}, {Width, "wide"}}, {false, std::nullopt, 600, std::nullopt}},
        {"huge width saturates", {{Dpi, "1"}, {Width, "2000000000"}}, {false, std::nullopt, 1, 2147483647}},
    };
    for (const auto& c : cases) EXPECT_EQ(ZplQuery().Interpret(c.values), c.expected) << c.name;
}

}  // namespace
