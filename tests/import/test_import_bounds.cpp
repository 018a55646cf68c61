#include "ImportSupport.h"

#include "import/ImportBounds.h"

#include <algorithm>
#include <chrono>
#include <thread>

using namespace TarelBarcode::Core;
using namespace TarelBarcode::Core::Testing;

namespace {

// A program of one label that draws the given number of texts, in each language, and one that
// raises the given number of notes while reading, with a command no importer knows to close it.
struct Language {
    const char* Id;
    QByteArray (*Texts)(size_t);
    QByteArray (*Notes)(size_t);
    ImportCode Raised;  // the note each line of Notes raises
};

QByteArray Repeated(const QByteArray& head, const QByteArray& line, size_t count, const QByteArray& tail)
{
    return head + line.repeated(static_cast<qsizetype>(count)) + tail;
}

const Language Languages[] = {
    {"zpl", [](size_t n) { return Repeated("^XA", "^FO10,10^A0N,20,20^FDx^FS", n, "^XZ"); },
     [](size_t n) { return Repeated("^XA^FO10,10^A0N,20,20^FDx^FS", "^FPH", n, "^ZQ^XZ"); },
     ImportCode::FieldDirectionIgnored},
    {"tspl", [](size_t n) { return Repeated("SIZE 50 mm,25 mm\nCLS\n", "BAR 10,10,20,20\n", n, "PRINT 1\n"); },
     [](size_t n) {
         return Repeated("SIZE 50 mm,25 mm\nCLS\nBAR 10,10,20,20\n", "BARCODE 10,10,\"NONE\",50,1,0,2,2,\"1\"\n", n,
                         "ZQ\nPRINT 1\n");
     },
     ImportCode::BarcodeNotSupported},
    {"epl", [](size_t n) { return Repeated("N\n", "LO10,10,20,20\n", n, "P1\n"); },
     [](size_t n) { return Repeated("N\nLO10,10,20,20\n", "LW10,10,20,20\n", n, "Y\nP1\n"); },
     ImportCode::EraseIgnored},
};

TEST(ImportBounds, ALabelPastTheObjectBoundIsRefusedOneAtItImports)
{
    for (const Language& language : Languages) {
        SCOPED_TRACE(language.Id);
        const ZplImportResult at =
            LabelImporter::Import(language.Texts(ImportBounds::MaxObjects), 203, QStringLiteral("b"), language.Id);
        EXPECT_TRUE(at.IsValid()) << at.ToString().left(300).toStdString();
        EXPECT_EQ(at.Document->Objects.size(), ImportBounds::MaxObjects);

        // Far past the bound: the reading stops just after it, whatever the rest of the code holds.
        const ZplImportResult past =
            LabelImporter::Import(language.Texts(ImportBounds::MaxObjects * 3), 203, QStringLiteral("b"), language.Id);
        ASSERT_TRUE(past.Error);
        EXPECT_EQ(past.Error->Code, ImportCode::ErrTooManyObjects);
        EXPECT_LE(past.Document->Objects.size(), ImportBounds::MaxObjects + 1);
    }
}

TEST(ImportBounds, NotesPastTheBoundAreCountedInOneNoteBeforeTheClosingOnes)
{
    for (const Language& language : Languages) {
        SCOPED_TRACE(language.Id);
        const size_t raised = ImportBounds::MaxNotes + 37;
        const ZplImportResult result =
            LabelImporter::Import(language.Notes(raised), 203, QStringLiteral("n"), language.Id);
        ASSERT_TRUE(result.IsValid()) << result.ToString().left(300).toStdString();
        ASSERT_EQ(result.Notes.size(), ImportBounds::MaxNotes + 2);
        for (size_t i = 0; i < ImportBounds::MaxNotes; ++i) EXPECT_EQ(result.Notes[i].Code, language.Raised);
        EXPECT_EQ(result.Notes[ImportBounds::MaxNotes], (ImportNote{ImportCode::NotesLeftOut, QStringLiteral("37")}));
        EXPECT_EQ(result.Notes.back().Code, ImportCode::CommandsIgnored);

        // At the bound nothing is left out.
        const ZplImportResult at =
            LabelImporter::Import(language.Notes(ImportBounds::MaxNotes), 203, QStringLiteral("n"), language.Id);
        EXPECT_EQ(at.Notes.size(), ImportBounds::MaxNotes + 1);
        EXPECT_EQ(at.Notes.back().Code, ImportCode::CommandsIgnored);
    }
}

TEST(ImportBounds, AClosingNoteNamesTheFirstFewInOrderAndEndsInAnEllipsis)
{
    // Thousands of different command words and unreadable values, read in reverse order.
    QByteArray tspl = "SIZE 50 mm,25 mm\nCLS\nBAR 10,10,20,20\n";
    QByteArray zpl = "^XA^FO10,10^A0N,20,20^FDx^FS";
    for (int i = 9999; i >= 0; --i) {
        const QByteArray n = QByteArray::number(i).rightJustified(4, '0');
        tspl += "Q" + n + "\n";
        zpl += "^FOx" + n + ",10";
    }
    tspl += "PRINT 1\n";
    zpl += "^XZ";
    struct Case {
        const char* Language;
        QByteArray Code;
        ImportCode Note;
        QString First;
        QString Separator;
    };
    const Case cases[] = {
        {"tspl", tspl, ImportCode::CommandsIgnored, QStringLiteral("Q0000"), QStringLiteral(" ")},
        {"zpl", zpl, ImportCode::ValuesUnreadable, QStringLiteral("^FO X0000"), QStringLiteral(", ")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Language);
        const ZplImportResult result = LabelImporter::Import(c.Code, 203, QStringLiteral("l"), c.Language);
        const auto note = std::find_if(result.Notes.begin(), result.Notes.end(),
                                       [&](const ImportNote& n) { return n.Code == c.Note; });
        ASSERT_NE(note, result.Notes.end());
        const QStringList names = note->Argument->split(c.Separator);
        ASSERT_EQ(names.size(), static_cast<qsizetype>(ImportBounds::MaxListed) + 1);
        EXPECT_EQ(names.first(), c.First);
        EXPECT_EQ(names.last(), QStringLiteral("…"));
        EXPECT_TRUE(std::is_sorted(names.begin(), names.end() - 1));
    }
}

TEST(ImportBounds, ACancelledImportStopsPromptly)
{
    for (const Language& language : Languages) {
        SCOPED_TRACE(language.Id);
        // Code that takes many seconds to read in full: notes only, so the object bound never ends it.
        const QByteArray code = language.Notes(3000000);
        CancellationSource source;
        std::thread canceller([&source] {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            source.Cancel();
        });
        const auto start = std::chrono::steady_clock::now();
        EXPECT_THROW(LabelImporter::Import(code, 203, QStringLiteral("c"), language.Id, source.Token()),
                     OperationCanceledException);
        canceller.join();
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(1500));
    }
}

}  // namespace
