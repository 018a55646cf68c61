/*
 * Exercises the print history through its real file, in a temporary data folder that the fixture
 * empties before each test. Some tests go through Add and Load only, others write or read the raw
 * bytes to pin down the on-disk form: a byte order mark, then one JSON object per line, oldest
 * first. Load returns the entries the other way round, so index 0 is the last line. Signal spies
 * are created after the set-up steps, so that they count just the calls under test. The CSV test
 * works on a memory buffer.
 */
#include "printing/PrintHistory.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <sys/resource.h>

#include <csignal>

using namespace TarelBarcode::Printing;

namespace {

// Every test process gets a history folder of its own (CTest runs them side by side).
QString HistoryHome()
{
    // Statics are initialised once and in this order, so the folder exists before the variable
    // names it, and it stays until the process ends.
    static QTemporaryDir dir;
    static const bool set = qputenv("XDG_DATA_HOME", dir.path().toLocal8Bit());
    (void)set;
    return dir.path();
}

class PrintHistoryTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Has to come before Clear, which would otherwise act on the data folder of whoever runs
        // the tests.
        HistoryHome();
        PrintHistory::Clear();
    }

    static PrintHistoryEntry Entry(const QString& label, int requested = 1)
    {
        PrintHistoryEntry e;
        // The 250 ms show whether fractions of a second survive; CSV drops them.
        e.When = QDateTime(QDate(2026, 12, 15), QTime(10, 30, 5, 250));
        e.User = "ana";
        e.Label = label;
        e.Printer = "Bodega";
        e.Language = "ZPL";
        e.Requested = requested;
        // An exact binary half: JSON keeps 2.5, while CSV rounds it to 2.
        e.Seconds = 2.5;
        return e;
    }

    static QByteArray FileBytes()
    {
        QFile f(PrintHistory::Path());
        // A missing file and an empty one both give an empty array.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    static void WriteFile(const QByteArray& bytes)
    {
        // Opening a file for writing doesn't create its folder, and no Add may have run yet.
        QDir().mkpath(QFileInfo(PrintHistory::Path()).absolutePath());
        QFile f(PrintHistory::Path());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    }
};

}  // namespace

TEST_F(PrintHistoryTest, AddWritesOneCompactLineAfterTheByteOrderMark)
{
    EXPECT_TRUE(PrintHistory::Path().startsWith(HistoryHome()));
    QSignalSpy changed(PrintHistory::Notifier(), &PrintHistoryNotifier::Changed);
    auto entry = Entry(QString::fromUtf8("Caja ñ"));
    entry.Outcome = PrintOutcome::NoAnswer;
    PrintHistory::Add(entry);
    EXPECT_EQ(changed.count(), 1);

    const QByteArray bytes = FileBytes();
    // 250 ms are written with seven fraction digits. The prefix ends there, so it holds in any
    // time zone.
    ASSERT_TRUE(bytes.startsWith("\xEF\xBB\xBF{\"When\":\"2026-12-15T10:30:05.2500000"));
    EXPECT_TRUE(bytes.endsWith(",\"Notes\":\"\",\"Data\":\"\",\"Seconds\":2.5}\n"));
    EXPECT_TRUE(bytes.contains("\"Printed\":null,\"Outcome\":\"NoAnswer\""));
    EXPECT_EQ(bytes.count('\n'), 1);

    const auto loaded = PrintHistory::Load();
    ASSERT_EQ(loaded.size(), 1u);
    EXPECT_EQ(loaded[0], entry);
}

TEST_F(PrintHistoryTest, LoadGivesTheNewestFirstAndAtMostTheCap)
{
    EXPECT_TRUE(PrintHistory::Load().empty()) << "missing file";
    QByteArray bytes = "\xEF\xBB\xBF";
    // Labels run from L0 to L5999. The cap of 5000 keeps the end of the file, so the oldest entry
    // left is 5999 - 4999 = L1000.
    for (int i = 0; i < 6000; ++i)
        bytes +=
            QByteArray("{\"Label\":\"L") + QByteArray::number(i) + "\",\"Requested\":" + QByteArray::number(i) + "}\n";
    WriteFile(bytes);
    const auto loaded = PrintHistory::Load();
    ASSERT_EQ(loaded.size(), 5000u);
    EXPECT_EQ(loaded.front().Label, "L5999");
    EXPECT_EQ(loaded.back().Label, "L1000");
}

TEST_F(PrintHistoryTest, DamagedLinesCostOnlyThemselves)
{
    // Only "a" and "c" are usable: an outcome may be a number or a name. -9.3e18 is just below the
    // smallest signed 64-bit integer, about -9.22e18.
    WriteFile("{\"Label\":\"a\",\"Outcome\":3}\n"
              "\n"
              "not json\n"
              "null\n"
              "{\"Label\":\"b\",\"Requested\":\"many\"}\n"
              "{\"Seconds\":1e25}\n"
              "{\"Label\":\"e\",\"Seconds\":-9.3e18}\n"
              "{\"Label\":\"c\",\"Outcome\":\"Sent\"}\n"
              "{\"Label\":\"cut sho");
    auto loaded = PrintHistory::Load();
    ASSERT_EQ(loaded.size(), 2u);
    EXPECT_EQ(loaded[0].Label, "c");
    EXPECT_EQ(loaded[1].Label, "a");
    EXPECT_EQ(loaded[1].Outcome, PrintOutcome::NoAnswer);

    // The next entry starts on a line of its own rather than gluing onto the cut one.
    PrintHistory::Add(Entry("d"));
    loaded = PrintHistory::Load();
    // The cut line is still skipped, which leaves d, c and a. Had "d" been glued onto it, both
    // would be lost.
    ASSERT_EQ(loaded.size(), 3u);
    EXPECT_EQ(loaded[0].Label, "d");
}

TEST_F(PrintHistoryTest, ClearRemovesTheFileAndTheNextAddStartsAgain)
{
    PrintHistory::Add(Entry("a"));
    QSignalSpy changed(PrintHistory::Notifier(), &PrintHistoryNotifier::Changed);
    PrintHistory::Clear();
    EXPECT_EQ(changed.count(), 1);
    EXPECT_FALSE(QFile::exists(PrintHistory::Path()));
    EXPECT_TRUE(PrintHistory::Load().empty());
    PrintHistory::Add(Entry("b"));
    EXPECT_TRUE(FileBytes().startsWith("\xEF\xBB\xBF{"));
}

TEST_F(PrintHistoryTest, AddToAnUnwritablePlaceRecordsNothingAndRaisesNothing)
{
    const QString folder = QFileInfo(PrintHistory::Path()).absolutePath();
    // The folder has to go first, since a file can't take the name of an existing folder. Unlike
    // permission bits, such a blocker also stops root.
    QDir(folder).removeRecursively();
    QFile blocker(folder);  // a file where the folder should be
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    QSignalSpy changed(PrintHistory::Notifier(), &PrintHistoryNotifier::Changed);
    PrintHistory::Add(Entry("a"));
    EXPECT_EQ(changed.count(), 0);
    EXPECT_TRUE(PrintHistory::Load().empty());
    // Later tests in the same process need to create the folder here again.
    QFile::remove(folder);
}

TEST_F(PrintHistoryTest, WriteCutShortLeavesTheFileAsItWas)
{
    PrintHistory::Add(Entry("a"));
    const QByteArray before = FileBytes();
    // A file size limit just past the present end makes the next line stop part-way.
    signal(SIGXFSZ, SIG_IGN);
    // With SIGXFSZ ignored, a write beyond the limit fails with an error instead of ending the
    // process.
    rlimit old{};
    getrlimit(RLIMIT_FSIZE, &old);
    rlimit limit = old;
    // Only the soft limit is lowered, because an unprivileged process couldn't raise the hard one
    // again. The 100 spare bytes let the start of the line reach the file before the write fails.
    limit.rlim_cur = static_cast<rlim_t>(before.size() + 100);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);
    auto big = Entry("b");
    big.Data = QString(64 * 1024, u'd');
    PrintHistory::Add(big);
    // The limit covers every file the process writes, so it is lifted before anything else is
    // written.
    setrlimit(RLIMIT_FSIZE, &old);
    // Equal bytes mean that the part already written was taken off again.
    EXPECT_EQ(FileBytes(), before);

    PrintHistory::Add(Entry("c"));
    const auto entries = PrintHistory::Load();
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].Label, "c");
    EXPECT_EQ(entries[1].Label, "a");
}

TEST_F(PrintHistoryTest, CsvExport)
{
    struct Case {
        const char* name;
        std::function<void(PrintHistoryEntry&)> edit;
        QByteArray line;
    };
    // Each case edits Entry("L"). Printed is unset there and gives an empty field, and 2.5 seconds
    // become 2; together with 13.5 giving 14, this rules out both truncation and rounding halves
    // up.
    const Case cases[] = {
        {"plain entry", [](PrintHistoryEntry&) {}, "2026-12-15 10:30:05;ana;L;Bodega;ZPL;1;;Completed;;;2"},
        {"semicolon is quoted", [](PrintHistoryEntry& e) { e.Label = "a;b"; },
         "2026-12-15 10:30:05;ana;\"a;b\";Bodega;ZPL;1;;Completed;;;2"},
        {"quote is doubled", [](PrintHistoryEntry& e) { e.Label = "5\" roll"; },
         "2026-12-15 10:30:05;ana;\"5\"\" roll\";Bodega;ZPL;1;;Completed;;;2"},
        {"data before notes",
         [](PrintHistoryEntry& e) {
             e.Data = "3 records";
             e.Notes = "ok";
             e.Printed = 7;
         },
         "2026-12-15 10:30:05;ana;L;Bodega;ZPL;1;7;Completed;3 records;ok;2"},
        {"halves round to even", [](PrintHistoryEntry& e) { e.Seconds = 13.5; },
         "2026-12-15 10:30:05;ana;L;Bodega;ZPL;1;;Completed;;;14"},
        {"formula-looking texts are defused",
         [](PrintHistoryEntry& e) {
             // The apostrophe goes in front of the text first, then the quotes are doubled and the
             // whole field is quoted.
             e.Label = "=HYPERLINK(\"x\")";
             e.Notes = "+1";
             e.Data = "@SUM(A1)";
             e.User = "-ana";
         },
         "2026-12-15 10:30:05;'-ana;\"'=HYPERLINK(\"\"x\"\")\";Bodega;ZPL;1;;Completed;'@SUM(A1);'+1;2"},
        {"negative numbers stay numbers", [](PrintHistoryEntry& e) { e.Requested = -1; },
         "2026-12-15 10:30:05;ana;L;Bodega;ZPL;-1;;Completed;;;2"},
    };
    for (const auto& c : cases) {
        auto entry = Entry("L");
        c.edit(entry);
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        PrintHistory::ExportCsv(buffer, {entry}, [](PrintOutcome o) { return TarelBarcode::Core::EnumName(o); },
                                {"Date", "User", "Label", "Printer", "Language", "Requested", "Printed", "Result",
                                 "Data", "Notes", "Seconds"});
        // ExportCsv closes the device itself; a QBuffer's data can still be read afterwards.
        EXPECT_FALSE(buffer.isOpen()) << c.name;
        EXPECT_EQ(buffer.data(),
                  "\xEF\xBB\xBF"
                  "Date;User;Label;Printer;Language;Requested;Printed;Result;Data;Notes;Seconds\r\n"
                      + c.line + "\r\n")
            << c.name;
    }
}

TEST_F(PrintHistoryTest, EntriesReadAreWrittenBackUnchanged)
{
    // Lines the reader accepts, at the edges of what it takes; written again they read the same.
    // A date that turns into year 10000 in local time can't be written back: a damaged line.
    WriteFile("{\"Label\":\"a\",\"When\":\"2026-12-15T10:30:05.2509999+14:00\",\"Seconds\":-0.0}\n"
              "{\"Label\":\"b\",\"When\":\"2026-12-15T10:30-12:00\",\"Seconds\":1e-300,\"Printed\":null}\n"
              "{\"Label\":\"c\",\"When\":\"9999-12-31T23:59:59Z\",\"Requested\":-2147483648,\"Outcome\":5}\n"
              "{\"Label\":\"d\",\"When\":\"2026-12-15T10:30:00+14:59\",\"Data\":\"\\u0000\\ud83d\\ude00\"}\n"
              "{\"Label\":\"e\",\"When\":\"9999-12-31T23:00-14:00\"}\n");
    const auto read = PrintHistory::Load();
    // "e" is the line dropped: 23:00 at -14:00 is 13:00 UTC on the next day, which is in year
    // 10000 even at UTC-12.
    ASSERT_EQ(read.size(), 4u);
    PrintHistory::Clear();
    // Load gives d, c, b, a and Add appends, so going backwards restores the file's order.
    for (auto it = read.rbegin(); it != read.rend(); ++it) PrintHistory::Add(*it);
    const auto again = PrintHistory::Load();
    ASSERT_EQ(again.size(), read.size());
    for (size_t i = 0; i < read.size(); ++i) {
        EXPECT_EQ(again[i], read[i]) << read[i].Label.toStdString();
        // Two invalid dates compare equal, so equality alone wouldn't notice a date lost in both
        // reads.
        EXPECT_TRUE(again[i].When.isValid()) << read[i].Label.toStdString();
    }
}
