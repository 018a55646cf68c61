/*
 * Checks how pasted or loaded printer code becomes a label document in the import dialog, by
 * driving the view model without a window. Code goes in through the constructor or SetCode, an
 * import turns it into a result, and status text, notes, preview and the accept command follow
 * from that result. Text edits wait for a timer, while a new resolution, Refresh and Accept import
 * at once. The tests replace the clock, the importer or the text measure where they need known
 * values. The texts are a process-wide object, so the fixture chooses the language around each
 * test.
 */
#include "import/LabelImporter.h"
#include "rendering/PrintedMeasure.h"
#include "support/QtTestApp.h"
#include "ui/localization/Texts.h"
#include "ui/viewmodels/import/ImportViewModel.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <new>

using namespace TarelBarcode;
using namespace TarelBarcode::UI::ViewModels;
using TarelBarcode::Core::ZplImportResult;

namespace {

const QByteArray Hello = "^XA^FO50,50^A0N,30,30^FDHello^FS^XZ";
const Rendering::PrintedMeasure Printed;  // the program's

// Texts measure a millimetre a character and 4.321 mm high; counts the texts it measured.
class CharacterMeasure final : public Core::IObjectMeasure {
public:
    // The width is the number of characters times 1000 µm, so "Hello" gives 5000. A text without a
    // fixed value counts as empty and gets width 0.
    Core::MeasuredSize MeasureText(const Core::TextObject& text, const Core::LabelDocument&) const override
    {
        ++texts;
        return {static_cast<int32_t>(text.Source.FixedValue.value_or(QString()).size()) * 1000, 4321};
    }
    // Barcodes report the size they already have, so measuring them changes nothing.
    Core::MeasuredSize MeasureBarcode(const Core::BarcodeObject& barcode, const Core::LabelDocument&) const override
    {
        return {barcode.Width, barcode.Height};
    }
    // Mutable because the overridden methods are const, and the test also holds its measure as a
    // const object.
    mutable int texts = 0;
};

class ImportDialogTest : public ::testing::Test {
protected:
    // QTest::qWait and the view model's delayed import need a Qt application object, so it must
    // exist before the first test.
    static void SetUpTestSuite() { Testing::EnsureCoreApplication(); }
    // Statuses, notes and titles are compared with English literals, so the language must be set
    // before a view model builds its texts.
    void SetUp() override { UI::Localization::Texts::Current().Use(UI::Localization::AppLanguage::English); }
    void TearDown() override { UI::Localization::Texts::Current().Use(UI::Localization::AppLanguage::Spanish); }

    // Replaces just the clock; the other services keep their defaults. The fixed time comes back
    // in the preview job, which makes it comparable.
    static ImportServices Parts()
    {
        ImportServices parts;
        parts.Now = [] { return QDateTime(QDate(2026, 12, 15), QTime(11, 0)); };
        return parts;
    }

    // Runs the event loop until the pending import has run, at most two seconds.
    static void WaitForRefresh(const ImportViewModel& vm)
    {
        // The loop gives up silently after two seconds, so callers must check the outcome
        // themselves. qWait processes events, without which the timer of the import could not
        // fire.
        QElapsedTimer clock;
        clock.start();
        while (vm.IsRefreshPending() && clock.elapsed() < 2000) QTest::qWait(10);
    }
};

}  // namespace

TEST_F(ImportDialogTest, OpensWithItsPreviewStatusAndResolution)
{
    const CharacterMeasure measure;
    ImportViewModel vm(QStringLiteral("etiqueta"), Hello, 300, measure, Parts());
    EXPECT_EQ(vm.DpiNames(), (QStringList{"203 dpi", "300 dpi", "600 dpi"}));
    EXPECT_EQ(vm.DpiIndex(), 1);
    EXPECT_EQ(vm.Dpi(), 300);
    EXPECT_EQ(vm.Code(), QString::fromLatin1(Hello));
    EXPECT_TRUE(vm.IsValid());
    EXPECT_TRUE(vm.AcceptCommand()->CanExecute());
    EXPECT_EQ(vm.Title(), QStringLiteral("Import code (ZPL, TSPL, EPL) — etiqueta"));
    ASSERT_TRUE(vm.PreviewDocument());
    EXPECT_EQ(vm.PreviewDocument()->Name, QStringLiteral("etiqueta"));
    ASSERT_TRUE(vm.PreviewJob());
    EXPECT_EQ(vm.PreviewJob()->Dpi(), 300);
    EXPECT_EQ(vm.PreviewJob()->Quantity(), 1);
    EXPECT_EQ(vm.PreviewJob()->FixedTime(), QDateTime(QDate(2026, 12, 15), QTime(11, 0)));
    // Opening imports and measures once: the code has a single text, so a second pass would make
    // this 2.
    EXPECT_EQ(measure.texts, 1);
    // What the dialog hands over holds the measured size, not the importer's.
    ASSERT_TRUE(vm.Result() && vm.Result()->Document);
    ASSERT_EQ(vm.Result()->Document->Objects.size(), 1u);
    const Core::LabelObject& text = *vm.Result()->Document->Objects.front();
    // Five characters at 1000 µm each; the height is the constant of CharacterMeasure.
    EXPECT_EQ(text.Width, 5000);
    EXPECT_EQ(text.Height, 4321);
    EXPECT_FALSE(vm.HasNotes());
    // 300 dpi: 200 dots wide is 16.7 mm (12 dots a millimetre); the text ends at 80 dots.
    EXPECT_EQ(vm.Status(), QStringLiteral("Valid code · 1 object · 16.7 × 8.3 mm"));

    // 203 is the first entry of the list. 406 and 0 are not in it and fall back to that same
    // entry.
    for (int32_t other : {406, 0, 203})
        EXPECT_EQ(ImportViewModel(QString(), Hello, other, Printed).DpiIndex(), 0) << other;
}

TEST_F(ImportDialogTest, StatusesAndNotes)
{
    struct Case {
        const char* name;
        QString code;
        bool valid;
        QString status;
        QStringList notes;
    };
    // Sizes at 203 dpi count 8 dots a millimetre: 25 × 12.5 mm is 200 × 100 dots. In the last row
    // 2147483647 is the largest signed 32-bit number; as a count of dots of 125 µm it no longer
    // fits 32 bits of micrometres.
    const Case cases[] = {
        {"blank code", "  \n", false, "Paste the code here: ZPL (^XA … ^XZ), TSPL (SIZE … PRINT) or EPL (N … P1).", {}},
        {"no language",
         "hello",
         false,
         "Code not recognized: it is not ZPL (^XA), TSPL (SIZE/CLS) or EPL (N … P1).",
         {}},
        {"no ^XZ",
         "^XA^FO1,1^FDA^FS",
         false,
         "Not valid ZPL: ^XZ is missing at the end; the printer would keep waiting.",
         {}},
        {"an empty format", "^XA^XZ", false, "The code draws nothing: no texts, barcodes, graphics or shapes.", {}},
        {"notes with their arguments",
         "^XA^FO1,1^APN^FDA^FS^ZQ^XZ",
         true,
         "Valid code · 1 object · 25 × 12.5 mm",
         {"Bitmap fonts (P) were replaced by the scalable font at a similar size.", "Commands not imported: ^ZQ."}},
        {"TSPL", "SIZE 50 mm,25 mm\nCLS\nBAR 10,10,100,4\nPRINT 1\n", true, "Valid code · 1 object · 50 × 25 mm", {}},
        {"a dot value too large",
         "^XA^PW2147483647^FO1,1^FDA^FS^XZ",
         false,
         "Not valid code: a length or size overflows its 32-bit range",
         {}},
    };
    for (const Case& c : cases) {
        ImportViewModel vm(QStringLiteral("x"), c.code.toUtf8(), 203, Printed, Parts());
        EXPECT_EQ(vm.IsValid(), c.valid) << c.name;
        EXPECT_EQ(vm.Status(), c.status) << c.name;
        EXPECT_EQ(vm.Notes(), c.notes) << c.name;
        EXPECT_EQ(vm.HasNotes(), !c.notes.isEmpty()) << c.name;
        // A preview document exists exactly when the code is valid, even where invalid code still
        // leaves a result.
        EXPECT_EQ(bool(vm.PreviewDocument()), c.valid) << c.name;
        // This text depends on whether there is code, not on whether it is valid: the blank row
        // gets the hint to paste, and the other rows, valid ones included, get the hint to fix.
        EXPECT_EQ(vm.EmptyPreviewText(),
                  vm.HasCode()
                      ? QStringLiteral("No preview: please fix the code.")
                      : QStringLiteral("Paste the code here: ZPL (^XA … ^XZ), TSPL (SIZE … PRINT) or EPL (N … P1)."))
            << c.name;
    }
    // The result of invalid code is kept, for its notes; none after a failure or for blank code.
    EXPECT_TRUE(ImportViewModel(QString(), QByteArray("^XA^XZ"), 203, Printed).Result());
    // The overflow ends the import with an error instead of a result, unlike the empty format
    // above.
    EXPECT_FALSE(ImportViewModel(QString(), QByteArray("^XA^PW2147483647^XZ"), 203, Printed).Result());
    EXPECT_FALSE(ImportViewModel(QString(), std::nullopt, 203, Printed).Result());
}

TEST_F(ImportDialogTest, AnyFailureOfTheImportShowsTheCrashStatus)
{
    ImportServices parts = Parts();
    // Stands for a failure that has nothing to do with the code. It must not escape the
    // constructor; the status ends in the text of its what().
    parts.Import = [](const QByteArray&, int32_t, const QString&) -> ZplImportResult { throw std::bad_alloc(); };
    ImportViewModel vm(QStringLiteral("x"), Hello, 203, Printed, parts);
    EXPECT_FALSE(vm.IsValid());
    EXPECT_FALSE(vm.Result());
    EXPECT_EQ(vm.Status(), QStringLiteral("Not valid code: std::bad_alloc"));
}

TEST_F(ImportDialogTest, EditsImportAgainAfterAPauseAndResolutionAtOnce)
{
    ImportViewModel vm(QStringLiteral("x"), std::nullopt, 203, Printed, Parts());
    EXPECT_FALSE(vm.IsValid());
    QElapsedTimer sinceLastEdit;
    vm.SetCode(QStringLiteral("^XA^FO1,1^FDA"));
    EXPECT_TRUE(vm.IsRefreshPending());
    // Lets part of the delay pass. If the next edit did not restart the timer, the import would
    // come about 100 ms early and the check of the elapsed time would fail.
    QTest::qWait(100);
    vm.SetCode(QString::fromLatin1(Hello));  // restarts the wait
    sinceLastEdit.start();
    EXPECT_TRUE(vm.IsRefreshPending());
    // Still the result of the empty start: an edit alone does not touch the last result.
    EXPECT_FALSE(vm.IsValid());
    WaitForRefresh(vm);
    // The clock starts just after the edit and timers may fire slightly early, hence the 5 ms of
    // tolerance.
    EXPECT_GE(sinceLastEdit.elapsed(), ImportViewModel::RefreshDelayMs - 5);
    EXPECT_TRUE(vm.IsValid());
    EXPECT_EQ(vm.Result()->Document->Printer.Dpi, 203);

    // The same text again waits for nothing.
    vm.SetCode(QString::fromLatin1(Hello));
    EXPECT_FALSE(vm.IsRefreshPending());

    QSignalSpy changes(&vm, &ImportViewModel::PreviewDocumentChanged);
    // Index 2 is 600 dpi. The import runs inside the setter, so the new result can be read without
    // turning the event loop.
    vm.SetDpiIndex(2);
    EXPECT_FALSE(vm.IsRefreshPending());
    EXPECT_EQ(vm.Result()->Document->Printer.Dpi, 600);
    EXPECT_EQ(vm.PreviewJob()->Dpi(), 600);
    EXPECT_GE(changes.count(), 1);
}

TEST_F(ImportDialogTest, AcceptRunsAPendingImportFirst)
{
    ImportViewModel vm(QStringLiteral("x"), Hello, 203, Printed, Parts());
    QSignalSpy closes(&vm, &ImportViewModel::CloseRequested);
    // Created after the constructor, so it counts only the changes caused by the edits below.
    QSignalSpy enabled(vm.AcceptCommand(), &Command::CanExecuteChanged);

    vm.SetCode(QStringLiteral("^XA^XZ"));
    vm.Accept();  // the fresh result is not valid: the dialog stays
    EXPECT_FALSE(vm.IsRefreshPending());
    EXPECT_EQ(closes.count(), 0);
    EXPECT_FALSE(vm.Accepted());
    EXPECT_FALSE(vm.AcceptCommand()->CanExecute());
    // The last import went from valid to invalid, which is one change of the command.
    EXPECT_EQ(enabled.count(), 1);

    vm.SetCode(QStringLiteral("^XA^FO1,1^FDNuevo^FS^XZ"));
    // The command's state comes from the last finished import, and Execute does nothing while it
    // is disabled. Accept called directly passes that check by, runs the pending import and closes
    // because the new code has one object.
    vm.AcceptCommand()->Execute();  // still disabled by the last result
    EXPECT_EQ(closes.count(), 0);
    vm.Accept();
    EXPECT_EQ(closes.count(), 1);
    EXPECT_TRUE(vm.Accepted());
    ASSERT_TRUE(vm.Result());
    EXPECT_EQ(vm.Result()->Document->Objects.size(), 1u);

    ImportViewModel cancelled(QStringLiteral("x"), Hello, 203, Printed, Parts());
    QSignalSpy cancelCloses(&cancelled, &ImportViewModel::CloseRequested);
    cancelled.CancelCommand()->Execute();
    EXPECT_EQ(cancelCloses.count(), 1);
    EXPECT_FALSE(cancelled.Accepted());
}

TEST_F(ImportDialogTest, TheFilesOwnBytesAreImportedWhileTheCodeIsUnchanged)
{
    // Two bytes of a binary graphic that happen to read as UTF-8 ("é"): decoded and encoded again
    // as Latin-1 they would become one byte.
    QByteArray code = "^XA^FO1,1^GFB,2,2,1,";
    // The graphic declares two bytes, one per row, and these are they. A single byte in their
    // place would leave the field short and change the image.
    code.append("\xC3\xA9");
    code.append("^FS^XZ");
    QByteArray received;
    ImportServices parts = Parts();
    // Notes the bytes of the latest call and then imports for real. It captures by reference, so
    // the byte array must outlive the view model.
    parts.Import = [&received](const QByteArray& bytes, int32_t dpi, const QString& name) {
        received = bytes;
        return Core::LabelImporter::Import(bytes, dpi, name);
    };
    ImportViewModel vm(QStringLiteral("x"), code, 203, Printed, parts);
    EXPECT_EQ(vm.Code(), QString::fromUtf8(code));
    EXPECT_EQ(received, code);
    // A direct import of the original bytes gives the graphic data to compare with.
    const QByteArray direct = Core::LabelImporter::Import(code, 203, QStringLiteral("x")).Document->Resources[0].Data;
    EXPECT_EQ(vm.Result()->Document->Resources[0].Data, direct);

    vm.SetDpiIndex(1);
    EXPECT_EQ(received, code);
    // One added line break makes the text differ from the loaded one, so from here on the bytes
    // come from Encode. Refresh runs the import without waiting for the timer.
    vm.SetCode(vm.Code() + QStringLiteral("\n"));
    vm.Refresh();
    EXPECT_EQ(received, ImportViewModel::Encode(vm.Code()));
}

TEST_F(ImportDialogTest, TheUnchangedCodeGoesToTheLanguageItsCallerDetected)
{
    // TSPL that also holds a ZPL start: told it is TSPL, the dialog doesn't detect it again.
    const QByteArray code = "SIZE 50 mm,25 mm\nCLS\nTEXT 10,10,\"3\",0,1,1,\"^XA\"\nPRINT 1\n";
    // Proves the premise: detection alone would choose ZPL because of the ^XA inside the text.
    ASSERT_EQ(Core::LabelImporter::Detect(code), QStringLiteral("zpl"));
    ImportRequest request{QStringLiteral("x"), code, 203, QStringLiteral("tspl")};
    ImportViewModel vm(request, Printed, Parts());
    ASSERT_TRUE(vm.Result());
    EXPECT_TRUE(vm.IsValid()) << vm.Status().toStdString();
    vm.SetDpiIndex(1);
    EXPECT_TRUE(vm.IsValid()) << "a new resolution imports the same bytes in the same language";

    // Edited code is detected anew.
    vm.SetCode(vm.Code() + QStringLiteral("\n"));
    // Now taken for ZPL, the code has a ^XA but no ^XZ, so it becomes invalid.
    vm.Refresh();
    EXPECT_FALSE(vm.IsValid());
}

TEST_F(ImportDialogTest, DecodeAndEncode)
{
    struct Case {
        const char* name;
        QByteArray bytes;
        QString text;
        QByteArray encoded;
    };
    // A lone E9 is not valid UTF-8 and is read as Latin-1. On the way back, text that fits Latin-1
    // becomes single bytes unless the code holds ^CI28. The euro sign and the byte-order mark do
    // not fit Latin-1, so they go out as UTF-8 even without it.
    const Case cases[] = {
        {"plain ASCII", "^XA^XZ", "^XA^XZ", "^XA^XZ"},
        {"Latin-1 bytes", "^FD\xE9^FS", QString::fromLatin1("^FD\xE9^FS"), "^FD\xE9^FS"},
        {"UTF-8 under ^CI28", "^CI28^FD\xC3\xA9", QString::fromUtf8("^CI28^FDé"), "^CI28^FD\xC3\xA9"},
        {"UTF-8 beyond Latin-1", "^FD\xE2\x82\xAC", QString::fromUtf8("^FD€"), "^FD\xE2\x82\xAC"},
        {"a byte-order mark stays", "\xEF\xBB\xBF^XA", QChar(0xFEFF) + QStringLiteral("^XA"), "\xEF\xBB\xBF^XA"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ImportViewModel::Decode(c.bytes), c.text) << c.name;
        EXPECT_EQ(ImportViewModel::Encode(c.text), c.encoded) << c.name;
    }
}
