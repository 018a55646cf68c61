/*
 * Checks the variable queries and the printer detection built on them against an emulator that
 * holds scripted answers. The answers are broken into pieces, joined together or left out, to show
 * that reading follows the quotes and not the packets. The failure cases tie each kind of bad
 * profile to its error and detail, and the detection test shows which languages are asked at all.
 */
#include "printing/PrintException.h"
#include "printing/PrinterQuery.h"

#include "ZplEmulator.h"

#include <gtest/gtest.h>

using namespace TarelBarcode::Printing;
using TarelBarcode::Core::PrinterInfo;
using namespace TarelBarcode::Testing;
using namespace std::chrono_literals;

namespace {

using Values = QMap<QString, std::optional<QString>>;

const QString Rfid = "rfid.reader_1.firmware_version";
const QString Dpi = "head.resolution.in_dpi";
const QString Width = "ezpl.print_width";

PrinterProfile Network(int port)
{
    PrinterProfile p;
    p.Host = "127.0.0.1";
    p.Port = port;
    p.TimeoutSeconds = 5;
    return p;
}

TEST(PrinterQueryGetVars, ReadsQuotedAnswersInOrder)
{
    ZplEmulator printer;
    // The value is whatever stands between the quotes, however it was cut up: \"20 and 3\"
    // arriving 80 ms apart give 203.
    printer.Variable(Dpi.toLatin1(), {{"\"20", "3\""}, 80ms});  // split inside the value
    printer.Variable(Width.toLatin1(), {{"  ", "\"", "812", "\"\r\n"}, 30ms});  // trickled
    printer.Variable("both", {{"\"first\"\"second\""}});  // a second quoted text stays unread
    // Asking for "both" twice shows what happens to the surplus text: the first query takes
    // "first", the second takes "second" from what is left, and the map keeps the later value for
    // the same key.
    const auto values = PrinterQuery::GetVarsAsync(Network(printer.Port()), {Dpi, Width, "both", "both"}).result();
    EXPECT_EQ(values, (Values{{Dpi, "203"}, {Width, "812"}, {"both", "second"}}));
    // The last query is answered from bytes already read, so the call may end before the
    // printer has read it.
    auto events = printer.Events();
    // Cuts off a fourth event that may or may not be there. With fewer than three, resize would
    // add empty strings and the comparison would fail.
    events.resize(3);
    EXPECT_EQ(
        events,
        (std::vector<std::string>{"getvar " + Dpi.toStdString(), "getvar " + Width.toStdString(), "getvar both"}));
}

TEST(PrinterQueryGetVars, UnansweredVariableIsNoneAndTheQueryGoesOn)
{
    ZplEmulator printer;
    printer.Variable(Width.toLatin1(), {{"\"832\""}});
    const auto started = std::chrono::steady_clock::now();
    const auto values = PrinterQuery::GetVarsAsync(Network(printer.Port()), {Rfid, Width}).result();
    // The unanswered variable stays in the map without a value, so a caller can tell that it was
    // asked.
    EXPECT_EQ(values, (Values{{Rfid, std::nullopt}, {Width, "832"}}));
    // The silent variable uses up a wait of its own, about 2 s, and the 5 s of the profile leave
    // time for the next one. The bound is slightly lower to allow for timer inaccuracy.
    EXPECT_GE(std::chrono::steady_clock::now() - started, 1900ms);
}

TEST(PrinterQueryGetVars, Failures)
{
    ZplEmulator silent;
    PrinterProfile shortTime = Network(silent.Port());
    // Three silent variables at about 2 s each would need some 6 s, so the overall limit comes
    // first and the call fails instead of returning empty values.
    shortTime.TimeoutSeconds = 1;  // clamped to 2 s: the overall limit ends the call
    // Despite the variable's name its connection is a system queue, and the detail is then the
    // queue name, not host and port.
    PrinterProfile serial = Network(9100);
    serial.Connection = ConnectionKind::SystemQueue;
    serial.QueueName = "Labels";
    PrinterProfile blank = Network(9100);
    blank.Host = " ";
    PrinterProfile tspl = Network(silent.Port());
    tspl.LanguageId = "tspl";
    struct Case {
        const char* name;
        PrinterProfile profile;
        PrintError error;
        std::optional<QString> detail;
    };
    const Case cases[] = {
        {"overall time-out", shortTime, PrintError::Timeout, "127.0.0.1:" + QString::number(silent.Port())},
        {"not a network printer", serial, PrintError::NotSupportedOnPlatform, "Labels"},
        {"blank host", blank, PrintError::InvalidProfile, std::nullopt},
        {"a language without an identity query", tspl, PrintError::NotSupportedOnPlatform, "tspl"},
    };
    for (const auto& c : cases) {
        try {
            PrinterQuery::GetVarsAsync(c.profile, {Rfid, Dpi, Width}).waitForFinished();
            ADD_FAILURE() << c.name << ": no failure";
        } catch (const PrintException& e) {
            EXPECT_EQ(e.Error(), c.error) << c.name;
            EXPECT_EQ(e.Detail(), c.detail) << c.name;
        }
    }
}

// Only a language with an identity query is asked, in its own: a printer of another language is
// sent nothing it could take for a job.
TEST(PrinterQueryDetect, AsksAPrinterOverTheNetworkInItsLanguage)
{
    struct Case {
        const char* language;
        bool asked;
    };
    // The language is matched without regard to case, so "ZPL" is asked just like "zpl".
    for (const Case& c : {Case{"zpl", true}, Case{"ZPL", true}, Case{"tspl", false}, Case{"no such language", false}}) {
        SCOPED_TRACE(c.language);
        ZplEmulator printer;
        printer.Variable(Rfid.toLatin1(), {{"\"R6", "2.13.01\""}, 50ms});
        printer.Variable(Dpi.toLatin1(), {{"\"203\""}});
        printer.Variable(Width.toLatin1(), {{"\"812\""}});
        PrinterProfile profile = Network(printer.Port());
        profile.LanguageId = QString::fromLatin1(c.language);
        if (c.asked) {
            // The width is converted from dots to thousandths of a millimetre: 812 dots at 203 dpi
            // are 4 inches, or 101.6 mm, which gives 101600. The version joins its two pieces, and
            // its presence reports the reader as fitted.
            EXPECT_EQ(PrinterQuery::DetectAsync(profile).result(), (PrinterInfo{true, "R62.13.01", 203, 101600}));
            continue;
        }
        EXPECT_THROW(PrinterQuery::DetectAsync(profile).waitForFinished(), PrintException);
        EXPECT_TRUE(printer.Events().empty()) << "refused before connecting";
    }
}

}  // namespace
