/*
 * Checks the three ways to set up a label: the properties dialog, the new-label wizard and the
 * gallery of standard labels. Their view models take lengths in the unit on display, keep
 * micrometres and hand over a setup or a document when accepted. The properties dialog and the
 * wizard also choose a printer through a store that saves the last one used to a settings file.
 * Each test has its own settings in a temporary folder, and the store must be built before the
 * view model that uses it. A closing test sends what the wizard and the gallery produce through
 * the serializer and back.
 */
#include "core/model/TlabSerializer.h"
#include "support/QtTestApp.h"
#include "ui/localization/Texts.h"
#include "ui/services/AppSettingsStore.h"
#include "ui/services/PrinterStore.h"
#include "ui/viewmodels/labelsetup/LabelPropertiesViewModel.h"
#include "ui/viewmodels/labelsetup/NewLabelWizardViewModel.h"
#include "ui/viewmodels/labelsetup/SetupLengths.h"
#include "ui/viewmodels/labelsetup/StandardGalleryViewModel.h"

#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace TarelBarcode;
using namespace TarelBarcode::UI::ViewModels;
using Core::LengthUnit;

namespace {

// Settings in a temporary folder, a store over them, English texts.
class SetupScreenTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { Testing::EnsureCoreApplication(); }
    // A failed assertion here keeps the test body from running, so no test works with a folder
    // that could not be created.
    void SetUp() override
    {
        UI::Localization::Texts::Current().Use(UI::Localization::AppLanguage::English);
        ASSERT_TRUE(dir.isValid());
    }
    void TearDown() override { UI::Localization::Texts::Current().Use(UI::Localization::AppLanguage::Spanish); }

    QString SettingsPath() const { return dir.filePath(QStringLiteral("settings.json")); }

    // Puts the printers into the settings and builds a new store over them. Each call destroys the
    // previous store, so a view model or reference made from an earlier call must no longer be
    // used. Other settings, such as the last printer, have to be set before the call.
    UI::Services::PrinterStore& Store(std::vector<Printing::PrinterProfile> printers = {})
    {
        settings.Printers = std::move(printers);
        store.emplace(settings, SettingsPath());
        return *store;
    }

    // Fields not set here keep the defaults of the profile; the tests count on ZPL, 203 dpi and
    // port 9100.
    static Printing::PrinterProfile Network(const QString& name, const QString& host, bool isDefault = false)
    {
        Printing::PrinterProfile p;
        p.Name = name;
        p.Host = host;
        p.IsDefault = isDefault;
        return p;
    }

    // Takes the document by value, so serializing cannot alter the one the test goes on using.
    static QByteArray Bytes(Core::LabelDocument document) { return Core::TlabSerializer::Serialize(document); }

    // Declared first and therefore destroyed last: the store and the settings are gone before the
    // folder is deleted.
    QTemporaryDir dir;
    UI::Services::AppSettings settings;
    // Optional because it can only be built once a test has chosen its printers and settings.
    std::optional<UI::Services::PrinterStore> store;
};

// ---- label properties ----

using LabelPropertiesTest = SetupScreenTest;

TEST_F(LabelPropertiesTest, ALandscapeLabelShowsThePrintedPairAndWritesItBack)
{
    Core::LabelDocument document;
    document.Setup.Orientation = Core::LabelOrientation::Landscape;
    LabelPropertiesViewModel vm(Store(), document);
    // The document holds 100 × 50 mm by default. In landscape the fields show the pair swapped,
    // and ApplyTo swaps it back, so an untouched dialog writes the same numbers.
    EXPECT_EQ(vm.LabelWidth(), 50.0);
    EXPECT_EQ(vm.LabelHeight(), 100.0);

    Core::LabelDocument unchanged = document;
    vm.ApplyTo(unchanged);
    EXPECT_EQ(unchanged.Setup.Width, 100000);
    EXPECT_EQ(unchanged.Setup.Height, 50000);

    // The fields keep 50 × 100 when the orientation changes; what changes is the written pair,
    // which is no longer swapped.
    vm.SetLandscape(false);
    EXPECT_TRUE(vm.IsPortrait());
    EXPECT_TRUE(vm.PreviewText().startsWith(QStringLiteral("Label 50 × 100 mm · page 50 × 100 mm.")))
        << vm.PreviewText().toStdString();
    Core::LabelDocument turned = document;
    vm.ApplyTo(turned);
    EXPECT_EQ(turned.Setup.Width, 50000);
    EXPECT_EQ(turned.Setup.Height, 100000);
    EXPECT_EQ(turned.Setup.Orientation, Core::LabelOrientation::Portrait);
}

TEST_F(LabelPropertiesTest, LengthsShowRoundedInTheUnitAndTheUnitSwitchKeepsMicrometres)
{
    struct Case {
        const char* name;
        int32_t micrometres;
        LengthUnit unit;
        double shown;
    };
    // Millimetres show two decimals, with ties going to the even digit: 12.345 becomes 12.34 and
    // 12.355 becomes 12.36. Inches show three: 100000 / 25400 = 3.93700… gives 3.937.
    const Case cases[] = {
        {"tie down to even", 12345, LengthUnit::Millimeter, 12.34},
        {"tie up to even", 12355, LengthUnit::Millimeter, 12.36},
        {"inch in mm", 25400, LengthUnit::Millimeter, 25.4},
        {"inch in cm", 25400, LengthUnit::Centimeter, 2.54},
        {"inch in in", 25400, LengthUnit::Inch, 1.0},
        {"three decimals in inches", 100000, LengthUnit::Inch, 3.937},
    };
    for (const Case& c : cases) {
        Core::LabelDocument document;
        document.Setup.Width = c.micrometres;
        document.Setup.DisplayUnit = c.unit;
        LabelPropertiesViewModel vm(Store(), document);
        EXPECT_EQ(vm.LabelWidth(), c.shown) << c.name;
    }

    Core::LabelDocument document;
    LabelPropertiesViewModel vm(Store(), document);
    EXPECT_EQ(vm.UnitSuffix(), QStringLiteral("mm"));
    EXPECT_EQ(vm.Increment(), 0.5);
    EXPECT_EQ(vm.NumberFormat(), QStringLiteral("0.##"));
    QStringList names;
    using Signal = void (LabelPropertiesViewModel::*)();
    const std::pair<const char*, Signal> watched[] = {{"LabelWidth", &LabelPropertiesViewModel::LabelWidthChanged},
                                                      {"PaperHeight", &LabelPropertiesViewModel::PaperHeightChanged},
                                                      {"MarginBottom", &LabelPropertiesViewModel::MarginBottomChanged},
                                                      {"CornerRadius", &LabelPropertiesViewModel::CornerRadiusChanged},
                                                      {"GridSpacing", &LabelPropertiesViewModel::GridSpacingChanged},
                                                      {"Preview", &LabelPropertiesViewModel::PreviewChanged}};
    // Each signal adds its name to one list, so the test can ask which fields were announced
    // without caring about order or repeats.
    for (const auto& [name, signal] : watched)
        QObject::connect(&vm, signal, &vm, [&names, name] { names << QString::fromLatin1(name); });
    // Taken before the unit changes, to show that the drawing stays equal while its caption, which
    // names the unit, does not.
    const LabelPreviewModel preview = vm.Preview();
    const QString previewText = vm.PreviewText();
    vm.SetUnit(LengthUnit::Centimeter);
    EXPECT_EQ(vm.UnitSuffix(), QStringLiteral("cm"));
    EXPECT_EQ(vm.Increment(), 0.05);
    EXPECT_EQ(vm.NumberFormat(), QStringLiteral("0.###"));
    vm.SetUnit(LengthUnit::Inch);
    EXPECT_EQ(vm.UnitSuffix(), QStringLiteral("in"));
    EXPECT_EQ(vm.Increment(), 0.01);
    for (const char* field : {"LabelWidth", "PaperHeight", "MarginBottom", "CornerRadius", "GridSpacing"})
        EXPECT_TRUE(names.contains(QString::fromLatin1(field))) << field;
    EXPECT_FALSE(names.contains(QStringLiteral("Preview"))) << "no member of the drawing changed";
    EXPECT_EQ(vm.Preview(), preview);
    EXPECT_NE(vm.PreviewText(), previewText);
    Core::LabelDocument written = document;
    vm.ApplyTo(written);
    EXPECT_EQ(written.Setup.Width, 100000);
    // The height shows as 1.969 in, which would convert back to 50013 µm. Getting 50000 proves
    // that the switch of unit does not recompute the stored length from the rounded one.
    EXPECT_EQ(written.Setup.Height, 50000);
    EXPECT_EQ(written.Setup.DisplayUnit, LengthUnit::Inch);
}

TEST_F(LabelPropertiesTest, EntriesFollowTheStoreRulesAndBadOnesAreIgnored)
{
    Core::LabelDocument document;
    // All four margins start alike, so an ignored entry is recognized by its 3000 while the
    // accepted zero stands out.
    document.Setup.Margins = Core::Margins(3000, 3000, 3000, 3000);
    LabelPropertiesViewModel vm(Store(), document);
    // Positive entries that are too small are raised: the label to 1 mm, the grid spacing to 0.25
    // mm. Negative, empty and overflowing entries leave the old value.
    vm.SetLabelWidth(0.5);
    vm.SetGridSpacing(0.1);
    vm.SetMarginLeft(0.0);
    vm.SetMarginTop(-1.0);
    vm.SetMarginRight(std::nullopt);
    vm.SetLabelHeight(1e12);  // beyond 32 bits of micrometres
    vm.SetPaperWidth(100.0);
    // The paper size is written only for a sheet. The width is the one entered, and the height is
    // still that of the Letter sheet, 279.4 mm.
    vm.SetIsSheet(true);
    vm.ApplyTo(document);
    EXPECT_EQ(document.Setup.Width, 1000);
    EXPECT_EQ(document.Style.GridSpacing, 250);
    EXPECT_EQ(document.Setup.Margins, Core::Margins(0, 3000, 3000, 3000));
    EXPECT_EQ(document.Setup.Height, 50000);
    EXPECT_EQ(document.Setup.PaperWidth, 100000);
    EXPECT_EQ(document.Setup.PaperHeight, 279400);
}

TEST_F(LabelPropertiesTest, PrintDefaultsAreClampedAndIndicesMapped)
{
    struct Case {
        const char* name;
        bool useSpeed;
        std::optional<double> speed;
        bool useDarkness;
        std::optional<double> darkness;
        std::optional<int32_t> speedWritten;
        std::optional<int32_t> darknessWritten;
    };
    // Speed is held to 1–14 and darkness to 0–30, after fractions are cut rather than rounded:
    // 12.7 gives 12. With the switch off nothing is written, whatever number the field holds.
    const Case cases[] = {
        {"empty fields take the defaults", true, std::nullopt, true, std::nullopt, 4, 15},
        {"fractions are cut", true, 4.9, true, 12.7, 4, 12},
        {"above the range", true, 20, true, 31, 14, 30},
        {"below the range", true, 0, true, -2, 1, 0},
        {"off means none", false, 7, false, 9, std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        Core::LabelDocument document;
        LabelPropertiesViewModel vm(Store(), document);
        vm.SetUseSpeed(c.useSpeed);
        vm.SetSpeed(c.speed);
        vm.SetUseDarkness(c.useDarkness);
        vm.SetDarkness(c.darkness);
        vm.ApplyTo(document);
        EXPECT_EQ(document.PrintDefaults.Speed, c.speedWritten) << c.name;
        EXPECT_EQ(document.PrintDefaults.Darkness, c.darknessWritten) << c.name;
    }

    Core::LabelDocument document;
    LabelPropertiesViewModel vm(Store(), document);
    vm.SetSensingIndex(2);
    vm.SetMethodIndex(1);
    // An index of -1, as a list without a chosen row gives, falls back to Dram.
    vm.SetMemoryIndex(-1);
    vm.SetStorageName(QStringLiteral("   "));
    vm.ApplyTo(document);
    EXPECT_EQ(document.PrintDefaults.Sensing, Core::MediaSensing::BlackMark);
    EXPECT_EQ(document.PrintDefaults.Method, Core::PrintMethod::DirectThermal);
    EXPECT_EQ(document.Storage.Memory, Core::PrinterMemory::Dram);
    EXPECT_FALSE(document.Storage.Name.has_value());
    // Index 0 means no choice, and it must clear the BlackMark that the previous ApplyTo wrote.
    vm.SetSensingIndex(0);
    vm.ApplyTo(document);
    EXPECT_FALSE(document.PrintDefaults.Sensing.has_value());
}

TEST_F(LabelPropertiesTest, TheStoredPathFallsBackToTheLabelNameThenTheDefault)
{
    Core::LabelDocument document;
    LabelPropertiesViewModel vm(Store(), document);
    // Index 1 gives drive E: and index 0 gives R:.
    vm.SetMemoryIndex(1);
    vm.SetLabelName(QStringLiteral("Caja 1"));
    EXPECT_EQ(vm.StoredPathText(), QStringLiteral("It will be stored as E:CAJA_1.ZPL."));
    // The storage name wins over the label name. It is trimmed and put in capitals, the accent and
    // the braces go, and the inner space becomes an underscore.
    vm.SetStorageName(QStringLiteral("  Envío {0}  "));
    EXPECT_EQ(vm.StoredPathText(), QStringLiteral("It will be stored as E:ENVIO_0.ZPL."));
    // Blank names count as missing, so with both blank the path ends in the default TAREL.
    vm.SetStorageName(QStringLiteral(" "));
    vm.SetLabelName(QStringLiteral(" "));
    vm.SetMemoryIndex(0);
    EXPECT_EQ(vm.StoredPathText(), QStringLiteral("It will be stored as R:TAREL.ZPL."));
}

TEST_F(LabelPropertiesTest, APrinterWhoseLanguageStoresNoFormatsIsShownNoPath)
{
    Printing::PrinterProfile tspl = Network(QStringLiteral("TSC"), QStringLiteral("10.0.0.9"));
    tspl.LanguageId = QStringLiteral("tspl");
    Core::LabelDocument document;
    // The indices below follow the order of this list: 0 is the ZPL printer, 1 the TSPL one.
    LabelPropertiesViewModel vm(Store({Network(QStringLiteral("Zebra"), QStringLiteral("10.0.0.8")), tspl}), document);
    vm.SetLabelName(QStringLiteral("Caja 1"));
    vm.SetPrinterIndex(0);
    EXPECT_EQ(vm.StoredPathText(), QStringLiteral("It will be stored as R:CAJA_1.ZPL."));
    vm.SetPrinterIndex(1);
    EXPECT_EQ(vm.StoredPathText(),
              QStringLiteral("TSPL / TSPL2 printers keep no stored formats: the label is sent whole each time."));
}

TEST_F(LabelPropertiesTest, ARollWritesNoPaperSizeAndTheSheetFieldsKeepTheLetterSheet)
{
    Core::LabelDocument document;
    LabelPropertiesViewModel vm(Store(), document);
    // 8.5 × 11 in, ready for when the user changes to a sheet. As long as the label is on a roll,
    // zeros are written in its place.
    EXPECT_EQ(vm.PaperWidth(), 215.9);
    EXPECT_EQ(vm.PaperHeight(), 279.4);
    vm.ApplyTo(document);
    EXPECT_EQ(document.Setup.PaperWidth, 0);
    EXPECT_EQ(document.Setup.PaperHeight, 0);
    EXPECT_EQ(vm.CreatedText(), QStringLiteral("—"));
}

// Accepting the dialog untouched must not lose what it does not show.
TEST_F(LabelPropertiesTest, OkWithoutChangesChangesNothing)
{
    Core::LabelDocument document;
    document.Name.emplace(QStringLiteral("Caja"));
    // The dialog has a single radius field, so differing radii show whether the second one
    // survives. The other values likewise differ from what a fresh document would hold.
    document.Setup.CornerRadiusX = 2000;
    document.Setup.CornerRadiusY = 3000;
    document.Setup.Grid.Columns = 2;
    document.Setup.Grid.Fill = Core::GridFill::SameInRow;
    document.Setup.Grid.Direction = Core::FillDirection::Vertical;
    document.Setup.PredefinedRoll = QStringLiteral("4 × 6 in");
    document.Style.GridSpacingY = 1500;
    document.Style.GridOffsetX = 250;
    document.Style.GridOffsetY = 500;
    document.PrintDefaults.Speed = 6;
    document.Storage.Enabled = true;
    document.Storage.Memory = Core::PrinterMemory::Flash;
    const QByteArray before = Bytes(document);

    // Starts from the reopened document, as a saved label would, and compares the serialized bytes
    // so that no field is left out.
    Core::LabelDocument copy = Core::TlabSerializer::Deserialize(before);
    LabelPropertiesViewModel vm(Store(), copy);
    // The field shows the X radius. As long as it is not edited, the Y radius of 3000 µm is left
    // alone.
    EXPECT_EQ(vm.CornerRadius(), 2.0);
    vm.AcceptCommand()->Execute();
    ASSERT_TRUE(vm.Accepted());
    vm.ApplyTo(copy);
    EXPECT_EQ(Bytes(copy), before);

    // A radius the user typed applies to both corners.
    vm.SetCornerRadius(2.5);
    vm.ApplyTo(copy);
    EXPECT_EQ(copy.Setup.CornerRadiusX, 2500);
    EXPECT_EQ(copy.Setup.CornerRadiusY, 2500);
}

TEST_F(LabelPropertiesTest, ThePrinterIsFoundByNameIgnoringCaseAndRemembered)
{
    auto& printers = Store({Network(QStringLiteral("Bodega"), QStringLiteral("10.0.0.5")),
                            Network(QStringLiteral("Mostrador"), QStringLiteral("10.0.0.6"), true)});
    Core::LabelDocument document;
    // Written in capitals to differ from the stored "Bodega". The name in the document also wins
    // over the default printer, which is the other one.
    document.Printer.ProfileName = QStringLiteral("BODEGA");
    LabelPropertiesViewModel vm(printers, document);
    ASSERT_NE(vm.Printer(), nullptr);
    EXPECT_EQ(vm.Printer()->Name, QStringLiteral("Bodega"));
    EXPECT_EQ(vm.PrinterDetails(), QStringLiteral("ZPL II · 203 dpi · 10.0.0.5:9100"));

    vm.SetPrinterIndex(1);
    // ApplyTo returns the chosen profile, writes its name into the document and saves it as the
    // last printer; the next check reads the settings file from disk to prove it.
    EXPECT_EQ(vm.ApplyTo(document)->Name, QStringLiteral("Mostrador"));
    EXPECT_EQ(document.Printer.ProfileName, QStringLiteral("Mostrador"));
    EXPECT_EQ(UI::Services::AppSettingsStore::Load(SettingsPath()).LastPrinter, QStringLiteral("Mostrador"));

    // A printer the store lost gives the last one used.
    document.Printer.ProfileName = QStringLiteral("Gone");
    LabelPropertiesViewModel other(printers, document);
    EXPECT_EQ(other.Printer()->Name, QStringLiteral("Mostrador"));

    printers.Replace({Network(QStringLiteral("Nueva"), QStringLiteral("10.0.0.7"))});
    // The dialog keeps its own list until it is told to reload. The printer it had chosen no
    // longer exists, so the remaining one is taken.
    other.ReloadPrinters();
    ASSERT_EQ(other.Printers().size(), 1u);
    EXPECT_EQ(other.Printer()->Name, QStringLiteral("Nueva"));
}

TEST_F(LabelPropertiesTest, WithoutPrintersNothingIsRememberedAndTheTargetStays)
{
    Core::LabelDocument document;
    document.Printer.ProfileName.emplace(QStringLiteral("Bodega"));
    document.Printer.Dpi = 300;
    // Set before Store(), so the store is built over settings that already remember a printer.
    settings.LastPrinter = QStringLiteral("Bodega");
    LabelPropertiesViewModel vm(Store(), document);
    EXPECT_EQ(vm.Printer(), nullptr);
    EXPECT_EQ(vm.PrinterDetails(), QStringLiteral("No printer"));
    // With no printer to choose, ApplyTo returns null and leaves the printer name and the 300 dpi
    // as they were, so a label edited on a computer without printers keeps its target.
    EXPECT_EQ(vm.ApplyTo(document), nullptr);
    EXPECT_EQ(document.Printer.ProfileName, QStringLiteral("Bodega"));
    EXPECT_EQ(document.Printer.Dpi, 300);
    EXPECT_EQ(settings.LastPrinter, QStringLiteral("Bodega"));
}

TEST_F(LabelPropertiesTest, OnlyEditsOfTheDrawingRebuildThePreview)
{
    Core::LabelDocument document;
    LabelPropertiesViewModel vm(Store(), document);
    QSignalSpy changes(&vm, &LabelPropertiesViewModel::PreviewChanged);
    const auto previewChanges = [&] { return changes.count(); };
    // None of these edits changes what the sketch shows, so it must not be announced as changed.
    vm.SetStartCornerIndex(2);
    vm.SetDirectionIndex(1);
    vm.SetShowGrid(false);
    vm.SetSensingIndex(1);
    vm.SetMethodIndex(2);
    vm.SetSpeed(9);
    vm.SetAuthor(QStringLiteral("Ana"));
    EXPECT_EQ(previewChanges(), 0);
    vm.SetColumns(3);
    EXPECT_EQ(previewChanges(), 1);
    EXPECT_EQ(vm.Preview().Columns, 3);
    vm.SetRotated(true);
    vm.SetBackground(QStringLiteral("#FFF8E7"));
    // One for the columns plus one each for the rotation and the background: the signal comes once
    // per edit.
    EXPECT_EQ(previewChanges(), 3);
    EXPECT_TRUE(vm.Preview().Rotated);
    EXPECT_EQ(vm.Preview().Background, QStringLiteral("#FFF8E7"));
    // A sheet has at least one column, so zero is drawn as 1.
    vm.SetColumns(0);
    EXPECT_EQ(vm.Preview().Columns, 1);
    vm.SetSectionIndex(5);
    EXPECT_TRUE(vm.IsInfoSection());
    EXPECT_FALSE(vm.IsPrinterSection());
}

TEST_F(LabelPropertiesTest, CancelRequestsTheCloseWithoutAccepting)
{
    Core::LabelDocument document;
    LabelPropertiesViewModel vm(Store(), document);
    QSignalSpy closes(&vm, &LabelPropertiesViewModel::CloseRequested);
    QSignalSpy manage(&vm, &LabelPropertiesViewModel::ManagePrintersRequested);
    // Asking for the printer manager only emits a signal and leaves the dialog open: the single
    // close below comes from Cancel.
    vm.ManagePrintersCommand()->Execute();
    vm.CancelCommand()->Execute();
    EXPECT_EQ(manage.count(), 1);
    EXPECT_EQ(closes.count(), 1);
    EXPECT_FALSE(vm.Accepted());
}

// ---- new-label wizard ----

using WizardTest = SetupScreenTest;

TEST_F(WizardTest, ANewLabelOpensOnTheDefaultsWithItsSketchAndSummary)
{
    NewLabelWizardViewModel vm(Store(), LengthUnit::Millimeter);
    EXPECT_EQ(vm.Step(), 0);
    EXPECT_EQ(vm.StepTitle(), QStringLiteral("Select printer"));
    EXPECT_EQ(vm.Title(), QStringLiteral("New label wizard"));
    EXPECT_EQ(vm.LabelWidth(), 100.0);
    EXPECT_EQ(vm.LabelHeight(), 50.0);
    // The sketch keeps the proportions of the label with its longer side at 150, so 100 × 50 mm
    // becomes 150 × 75. The orientation icons do the same with 28.
    EXPECT_EQ(vm.PreviewWidth(), 150.0);
    EXPECT_EQ(vm.PreviewHeight(), 75.0);
    EXPECT_DOUBLE_EQ(vm.PortraitIconWidth(), 28.0);
    EXPECT_DOUBLE_EQ(vm.PortraitIconHeight(), 14.0);
    EXPECT_DOUBLE_EQ(vm.LandscapeIconWidth(), 14.0);
    EXPECT_DOUBLE_EQ(vm.LandscapeIconHeight(), 28.0);
    EXPECT_EQ(vm.SummaryLabel(), QStringLiteral("100 × 50 mm"));
    EXPECT_EQ(vm.SummaryPaper(), QStringLiteral("100 × 50 mm"));
    EXPECT_EQ(vm.SummaryLayout(), QStringLiteral("Portrait"));
    EXPECT_EQ(vm.SummaryPrinter(), QStringLiteral("No printer"));
    ASSERT_TRUE(vm.Format().has_value());
    // A format is preselected from the start, yet the label stays at 100 × 50 mm because the
    // predefined size is not switched on.
    EXPECT_EQ(vm.Format()->Name, QStringLiteral("4 × 6 in"));
    EXPECT_EQ(NewLabelWizardViewModel::Formats().size(), 21u);
    EXPECT_EQ(NewLabelWizardViewModel::Formats()[10], (LabelFormat{QStringLiteral("100 × 150 mm"), 100000, 150000}));

    vm.SetUnit(LengthUnit::Inch);
    EXPECT_EQ(vm.LabelWidth(), 3.937);
    // 50 mm is 1.9685 in, shown as 1.969. Finish still writes 50000 µm, since changing the unit
    // leaves the stored lengths alone.
    EXPECT_EQ(vm.LabelHeight(), 1.969);
    EXPECT_EQ(vm.Increment(), 0.01);
    EXPECT_EQ(vm.NumberFormat(), QStringLiteral("0.###"));
    vm.FinishCommand()->Execute();
    EXPECT_EQ(vm.Result()->Setup.Width, 100000);
    EXPECT_EQ(vm.Result()->Setup.Height, 50000);
}

TEST_F(WizardTest, StepsStopAtBothEnds)
{
    NewLabelWizardViewModel vm(Store(), LengthUnit::Millimeter);
    EXPECT_FALSE(vm.BackCommand()->CanExecute());
    QSignalSpy nextChanged(vm.NextCommand(), &Command::CanExecuteChanged);
    // Six calls for four possible moves: the last two find the command disabled and change
    // nothing.
    for (int i = 0; i < 6; ++i) vm.NextCommand()->Execute();
    EXPECT_EQ(vm.Step(), 4);
    // Step counts from 0 and IsStep from 1, so the last step is 4 for one and 5 for the other.
    EXPECT_TRUE(vm.IsStep(5));
    EXPECT_FALSE(vm.NextCommand()->CanExecute());
    EXPECT_EQ(vm.StepTitle(), QStringLiteral("Summary"));
    // The signal comes with each of the four moves, although only the last one disables the
    // command.
    EXPECT_EQ(nextChanged.count(), 4);
    for (int i = 0; i < 6; ++i) vm.BackCommand()->Execute();
    EXPECT_EQ(vm.Step(), 0);
    EXPECT_TRUE(vm.FinishCommand()->CanExecute());
}

TEST_F(WizardTest, APredefinedSizeReachesTheLabelOnlyThroughNextOrFinish)
{
    const LabelFormat twoByOne = NewLabelWizardViewModel::Formats()[8];
    ASSERT_EQ(twoByOne.Name, QStringLiteral("2 × 1 in"));
    {
        // Each case has its own block because Store() replaces the store, so the wizard before it
        // must be gone by then.
        NewLabelWizardViewModel vm(Store(), LengthUnit::Millimeter);
        vm.Next();
        vm.SetIsPredefined(true);
        vm.SetFormat(twoByOne);
        // Leaving the page-size step forwards copies the format into the label: 2 × 1 in is 50.8 ×
        // 25.4 mm.
        vm.Next();
        EXPECT_EQ(vm.LabelWidth(), 50.8);
        EXPECT_EQ(vm.LabelHeight(), 25.4);
    }
    {
        NewLabelWizardViewModel vm(Store(), LengthUnit::Millimeter);
        vm.Next();
        vm.SetIsPredefined(true);
        vm.SetFormat(twoByOne);
        // Going back leaves the size uncopied, and Finish on the first step does not copy it
        // either. The name of the chosen format is recorded all the same.
        vm.Back();
        EXPECT_EQ(vm.LabelWidth(), 100.0);
        vm.Finish();
        EXPECT_EQ(vm.Result()->Setup.Width, 100000);
        EXPECT_EQ(vm.Result()->Setup.PredefinedRoll, QStringLiteral("2 × 1 in"));
    }
    {
        NewLabelWizardViewModel vm(Store(), LengthUnit::Millimeter);
        vm.Next();
        vm.SetIsPredefined(true);
        vm.SetFormat(twoByOne);
        // Finish on this step copies the size just as Next does, so the user need not visit the
        // later steps.
        vm.Finish();  // on the page-size step
        EXPECT_EQ(vm.Result()->Setup.Width, 50800);
        EXPECT_EQ(vm.Result()->Setup.Height, 25400);
    }
}

TEST_F(WizardTest, TheSummaryShowsThePageOfTheRollOrTheSheet)
{
    NewLabelWizardViewModel vm(Store(), LengthUnit::Millimeter);
    vm.SetLabelWidth(50.0);
    vm.SetLabelHeight(25.0);
    vm.SetMarginLeft(1.0);
    vm.SetMarginRight(1.0);
    EXPECT_EQ(vm.SummaryPaper(), QStringLiteral("50 × 25 mm")) << "one column: no margins";
    vm.SetColumns(2);
    vm.SetHorizontalGap(2.0);
    // 1 + 50 + 2 + 50 + 1 mm: both margins, two labels and the gap between them. With a single
    // column the page is just the label, without the margins.
    EXPECT_EQ(vm.SummaryPaper(), QStringLiteral("104 × 25 mm"));
    EXPECT_EQ(vm.SummaryLayout(), QStringLiteral("Portrait · 2 × 1"));
    vm.SetRotated(true);
    EXPECT_EQ(vm.SummaryLayout(), QStringLiteral("Portrait · 180° · 2 × 1"));
    vm.SetIsSheet(true);
    EXPECT_EQ(vm.SummaryPaper(), QStringLiteral("215.9 × 279.4 mm"));
    vm.SetIsSheet(false);
    EXPECT_TRUE(vm.IsSheet()) << "false does not leave the choice";
    // Raised to the minimum of 1 mm. The negative and the empty entry that follow are ignored and
    // leave that 1 mm.
    vm.SetLabelWidth(0.5);
    EXPECT_EQ(vm.SummaryLabel(), QStringLiteral("1 × 25 mm"));
    vm.SetLabelWidth(-3.0);
    vm.SetLabelWidth(std::nullopt);
    EXPECT_EQ(vm.LabelWidth(), 1.0);
}

TEST_F(WizardTest, LandscapeSwapsTheSketchAndTheWrittenSize)
{
    NewLabelWizardViewModel vm(Store(), LengthUnit::Centimeter);
    vm.SetLandscape(true);
    // The field keeps the 10 cm entered; only the sketch and the written setup swap width and
    // height.
    EXPECT_EQ(vm.LabelWidth(), 10.0);
    EXPECT_EQ(vm.PreviewWidth(), 75.0);
    EXPECT_EQ(vm.PreviewHeight(), 150.0);
    EXPECT_EQ(vm.SummaryLayout(), QStringLiteral("Landscape"));
    vm.Finish();
    const Core::LabelSetup& setup = vm.Result()->Setup;
    EXPECT_EQ(setup.Width, 50000);
    EXPECT_EQ(setup.Height, 100000);
    EXPECT_EQ(setup.Orientation, Core::LabelOrientation::Landscape);
    EXPECT_EQ(setup.DisplayUnit, LengthUnit::Centimeter);
}

TEST_F(WizardTest, FinishWithoutPrintersGivesTheDefaultTargetAndClearsTheLastPrinter)
{
    settings.LastPrinter = QStringLiteral("Old");
    NewLabelWizardViewModel vm(Store(), LengthUnit::Millimeter);
    QSignalSpy closes(&vm, &NewLabelWizardViewModel::CloseRequested);
    EXPECT_FALSE(vm.HasPrinters());
    EXPECT_TRUE(vm.PrinterDetails().isEmpty());
    vm.Finish();
    ASSERT_TRUE(vm.Result().has_value());
    // A wizard finished without edits gives exactly the default setup.
    EXPECT_EQ(vm.Result()->Setup, Core::LabelSetup{});
    EXPECT_FALSE(vm.Result()->PrinterName.has_value());
    EXPECT_EQ(vm.Result()->LanguageId, QStringLiteral("zpl"));
    EXPECT_EQ(vm.Result()->Dpi, 203);
    EXPECT_EQ(closes.count(), 1);
    // Read back from disk: finishing with no printer also removes the remembered "Old" from the
    // file.
    EXPECT_FALSE(UI::Services::AppSettingsStore::Load(SettingsPath()).LastPrinter.has_value());
}

TEST_F(WizardTest, ThePrinterOfTheResultIsTheChosenOneAndCancelGivesNothing)
{
    Printing::PrinterProfile epl = Network(QStringLiteral("Epl"), QStringLiteral("10.0.0.9"));
    epl.LanguageId = QStringLiteral("epl");
    epl.Dpi = 300;
    auto& printers = Store({Network(QStringLiteral("Zebra"), QStringLiteral("10.0.0.8"), true), epl});
    NewLabelWizardViewModel vm(printers, LengthUnit::Millimeter);
    // Nothing has been remembered yet, so the printer marked as default comes first.
    EXPECT_EQ(vm.SummaryPrinter(), QStringLiteral("Zebra"));
    vm.SetPrinterIndex(1);
    EXPECT_TRUE(vm.PrinterDetails().startsWith(QStringLiteral("EPL2 · 300 dpi · ")));
    vm.Finish();
    EXPECT_EQ(vm.Result()->PrinterName, QStringLiteral("Epl"));
    EXPECT_EQ(vm.Result()->LanguageId, QStringLiteral("epl"));
    EXPECT_EQ(vm.Result()->Dpi, 300);
    EXPECT_EQ(UI::Services::AppSettingsStore::Load(SettingsPath()).LastPrinter, QStringLiteral("Epl"));

    // A second wizard over the same store: the printer saved by the first Finish now comes before
    // the default one.
    NewLabelWizardViewModel cancelled(printers, LengthUnit::Millimeter);
    cancelled.CancelCommand()->Execute();
    EXPECT_FALSE(cancelled.Result().has_value());
    EXPECT_EQ(cancelled.Printer()->Name, QStringLiteral("Epl")) << "the last printer comes first";
}

TEST(WizardConvertersTest, ConvertStepAngleAndUnit)
{
    // There is no fixture here to choose the language, and the unit names depend on it.
    UI::Localization::Texts::Current().Use(UI::Localization::AppLanguage::Spanish);
    EXPECT_EQ(WizardConverters::StepNumber(0), QStringLiteral("1"));
    EXPECT_EQ(WizardConverters::RotatedAngle(true), 180.0);
    EXPECT_EQ(WizardConverters::RotatedAngle(false), 0.0);
    EXPECT_EQ(WizardConverters::UnitName(LengthUnit::Inch), QStringLiteral("pulgadas"));
    // Units without a name of their own here, such as points, show as millimetres.
    EXPECT_EQ(WizardConverters::UnitName(LengthUnit::Point), QStringLiteral("mm"));
}

// ---- standard gallery ----

using GalleryTest = SetupScreenTest;

// Searches only the entries now listed, so the selected category matters, and returns null if the
// id is not among them. It hands back the listed object itself, which is what SetSelectedItem
// receives.
std::shared_ptr<StandardItem> ItemOf(const StandardGalleryViewModel& vm, const QString& id)
{
    for (const auto& item : vm.Items())
        if (item->Label().Id == id) return item;
    return nullptr;
}

TEST_F(GalleryTest, OpensOnEveryEntryWithTheFirstChosenAndItsPreview)
{
    StandardGalleryViewModel vm;
    ASSERT_TRUE(vm.SelectedCategory().has_value());
    EXPECT_EQ(vm.SelectedCategory()->Name, QStringLiteral("All"));
    // Includes the "All" row, which comes first; the others follow from index 1.
    EXPECT_EQ(vm.Categories().size(), 10u);
    EXPECT_EQ(vm.Categories()[8].Name, QStringLiteral("Letter sheets (office)"));
    EXPECT_EQ(vm.Items().size(), Core::StandardLabels::All().size());
    ASSERT_NE(vm.SelectedItem(), nullptr);
    EXPECT_EQ(vm.SelectedItem(), vm.Items().front());
    EXPECT_EQ(vm.SelectedItem()->Name(), QStringLiteral("4 × 6 in"));
    EXPECT_EQ(vm.LabelWidth(), 4.0);
    EXPECT_EQ(vm.UnitText(), QStringLiteral("in"));
    EXPECT_FALSE(vm.IsSheet());
    EXPECT_EQ(vm.Columns(), 1.0);
    EXPECT_EQ(vm.GapX(), 0.0);
    // An entry that is not a sheet has no count to report and always counts as fitting, so it can
    // be accepted.
    EXPECT_TRUE(vm.SheetStatus().isEmpty());
    EXPECT_TRUE(vm.SheetFits());
    ASSERT_NE(vm.PreviewDocument(), nullptr);
    EXPECT_EQ(vm.PreviewJob()->Quantity(), 1);
    EXPECT_TRUE(vm.AcceptCommand()->CanExecute());
}

TEST_F(GalleryTest, TheLetterSheetShowsItsMeasuresAndStopsFittingWhenTooWide)
{
    StandardGalleryViewModel vm;
    vm.SetSelectedItem(ItemOf(vm, QStringLiteral("letter-30")));
    EXPECT_EQ(vm.SelectedItem()->Name(), QStringLiteral("Letter · 30 per sheet · 2.625 × 1 in"));
    EXPECT_EQ(vm.LabelWidth(), 2.625);
    EXPECT_EQ(vm.LabelHeight(), 1.0);
    EXPECT_EQ(vm.Columns(), 3.0);
    EXPECT_EQ(vm.Rows(), 10.0);
    EXPECT_EQ(vm.MarginLeft(), 0.1875);
    EXPECT_EQ(vm.MarginTop(), 0.5);
    EXPECT_EQ(vm.GapX(), 0.125);
    EXPECT_EQ(vm.GapY(), 0.0);
    EXPECT_TRUE(vm.IsSheet());
    // 3 columns × 10 rows; the preview job asks for the same 30 labels, enough to fill the sheet.
    EXPECT_EQ(vm.SheetStatus(), QStringLiteral("30 labels per sheet"));
    EXPECT_EQ(vm.PreviewJob()->Quantity(), 30);

    QSignalSpy canAccept(vm.AcceptCommand(), &Command::CanExecuteChanged);
    // Three labels of 2.8 in with the left margin and two gaps take 0.1875 + 8.4 + 0.25 = 8.8375
    // in, more than the 8.5 in of a Letter sheet. At 2.625 in they took 8.3125.
    vm.SetLabelWidth(2.8);
    EXPECT_FALSE(vm.SheetFits());
    EXPECT_EQ(vm.SheetStatus(), UI::Localization::Texts::Current()[QStringLiteral("StdDoesNotFit")]);
    EXPECT_FALSE(vm.AcceptCommand()->CanExecute());
    EXPECT_GE(canAccept.count(), 1);
    // Two columns need only 5.9125 in, so the sheet fits again, with 2 × 10 labels.
    vm.SetColumns(2);
    EXPECT_TRUE(vm.SheetFits());
    EXPECT_EQ(vm.SheetStatus(), QStringLiteral("20 labels per sheet"));
    EXPECT_TRUE(vm.AcceptCommand()->CanExecute());
}

TEST_F(GalleryTest, CountsAreCutAndClampedAndEmptyFieldsHaveDefaults)
{
    StandardGalleryViewModel vm;
    vm.SetSelectedItem(ItemOf(vm, QStringLiteral("letter-30")));
    const Core::StandardLabel& entry = vm.SelectedItem()->Label();
    struct Case {
        const char* name;
        std::optional<double> columns;
        int32_t built;
    };
    // Columns are cut to a whole number and held to 1–50; an empty field counts as 1.
    const Case cases[] = {{"fraction", 2.9, 2}, {"zero", 0, 1}, {"above", 75, 50}, {"empty", std::nullopt, 1}};
    for (const Case& c : cases) {
        vm.SetColumns(c.columns);
        EXPECT_EQ(vm.CurrentSheet(entry)->Columns, c.built) << c.name;
    }
    // A negative margin becomes 0 here instead of being ignored as in the properties dialog: the
    // entry's own margin is not kept.
    vm.SetMarginLeft(-1.0);
    vm.SetGapX(std::nullopt);
    EXPECT_EQ(vm.CurrentSheet(entry)->Left, 0);
    EXPECT_EQ(vm.CurrentSheet(entry)->HorizontalGap, 0);
    vm.SetLabelWidth(std::nullopt);
    // An empty width falls to the minimum of 1 mm, so the preview still has a label to draw.
    EXPECT_EQ(vm.PreviewDocument()->Setup.Width, 1000);
}

TEST_F(GalleryTest, ACategoryShowsOnlyItsEntriesAndNamesFollowTheUnit)
{
    StandardGalleryViewModel vm;
    const StandardCategoryItem a4 = vm.Categories().back();
    vm.SetSelectedCategory(a4);
    ASSERT_EQ(vm.Items().size(), 2u);
    EXPECT_EQ(vm.SelectedItem(), vm.Items().front());
    EXPECT_EQ(vm.SelectedItem()->Name(), QStringLiteral("A4 · 21 per sheet · 63.5 × 38.1 mm"));
    EXPECT_EQ(vm.UnitText(), QStringLiteral("mm"));
    EXPECT_EQ(vm.MarginTop(), 15.15);
    EXPECT_EQ(vm.SelectedItem()->Details(), QStringLiteral("Address: name, address and phone"));

    const auto chosen = vm.SelectedItem();
    // One counter for all the signals that a change of category could cause, so a single stray one
    // is noticed.
    int changes = 0;
    for (auto signal :
         {&StandardGalleryViewModel::SelectedCategoryChanged, &StandardGalleryViewModel::ItemsChanged,
          &StandardGalleryViewModel::SelectedItemChanged, &StandardGalleryViewModel::HasSelectionChanged,
          &StandardGalleryViewModel::IsSheetChanged, &StandardGalleryViewModel::UnitTextChanged,
          &StandardGalleryViewModel::LabelWidthChanged, &StandardGalleryViewModel::MarginTopChanged,
          &StandardGalleryViewModel::PreviewDocumentChanged, &StandardGalleryViewModel::SheetStatusChanged})
        QObject::connect(&vm, signal, &vm, [&changes] { ++changes; });
    // A new object with the same values: rows are compared by content, so choosing an equal one
    // must neither rebuild the list nor lose the selected entry.
    vm.SetSelectedCategory(StandardCategoryItem{a4.Name, a4.Category});
    EXPECT_EQ(changes, 0) << "an equal row changes nothing";
    EXPECT_EQ(vm.SelectedItem(), chosen);

    vm.SetSelectedCategory(vm.Categories()[4]);  // shelf price
    for (const auto& item : vm.Items()) EXPECT_EQ(item->Label().Category, Core::StandardCategory::ShelfPrice);
    // Each entry is named in its own unit, even when inch and millimetre sizes share a category.
    EXPECT_EQ(ItemOf(vm, QStringLiteral("shelf-2.25x1.25"))->Name(), QStringLiteral("2.25 × 1.25 in"));
    EXPECT_EQ(ItemOf(vm, QStringLiteral("shelf-70x38"))->Name(), QStringLiteral("70 × 38 mm"));
}

TEST_F(GalleryTest, AcceptUsesTheChangedSheetAndLeavesTheCatalogueAlone)
{
    StandardGalleryViewModel vm;
    vm.SetSelectedItem(ItemOf(vm, QStringLiteral("letter-30")));
    // A copy, not a reference, so it still holds the original values if the edits were to reach
    // the entry.
    const Core::StandardLabel before = vm.SelectedItem()->Label();
    vm.SetColumns(2);
    vm.SetMarginLeft(0.25);
    vm.SetGapX(0.5);
    QSignalSpy closes(&vm, &StandardGalleryViewModel::CloseRequested);
    vm.AcceptCommand()->Execute();
    ASSERT_TRUE(vm.Accepted());
    ASSERT_TRUE(vm.Result().has_value());
    EXPECT_EQ(closes.count(), 1);
    const Core::LabelSetup& setup = vm.Result()->Setup;
    EXPECT_EQ(setup.Grid.Columns, 2);
    // 0.25 in × 25400 = 6350 µm; the gap of 0.5 in likewise gives 12700.
    EXPECT_EQ(setup.Margins.Left, 6350);
    EXPECT_EQ(setup.Grid.HorizontalGap, 12700);
    // The edits go into the result alone. Looking the entry up again shows that the shared
    // catalogue keeps its three columns.
    EXPECT_EQ(*Core::StandardLabels::Find(QStringLiteral("letter-30")), before);

    StandardGalleryViewModel cancelled;
    cancelled.CancelCommand()->Execute();
    EXPECT_FALSE(cancelled.Accepted());
    EXPECT_FALSE(cancelled.Result().has_value());
}

// A label made through the wizard or the gallery saves and reopens byte for byte.
TEST_F(SetupScreenTest, NewLabelsSaveAndReopenByteForByte)
{
    NewLabelWizardViewModel wizard(Store({Network(QStringLiteral("Zebra"), QStringLiteral("10.0.0.8"))}),
                                   LengthUnit::Inch);
    // Follows the steps in order, setting a sheet, landscape, several columns and fractions of an
    // inch, so that many parts of the setup differ from their defaults before saving.
    wizard.Next();
    wizard.SetIsSheet(true);
    wizard.Next();
    wizard.SetLandscape(true);
    wizard.Next();
    wizard.SetColumns(3);
    wizard.SetRows(7);
    wizard.SetHorizontalGap(0.125);
    wizard.SetMarginTop(0.5);
    wizard.Finish();
    Core::LabelDocument fromWizard;
    fromWizard.Setup = wizard.Result()->Setup;
    fromWizard.Printer.ProfileName = wizard.Result()->PrinterName;
    const QByteArray wizardBytes = Bytes(fromWizard);
    // Serializes, reads back and serializes again: equal bytes mean that nothing was lost or
    // rewritten on the way.
    EXPECT_EQ(Bytes(Core::TlabSerializer::Deserialize(wizardBytes)), wizardBytes);

    StandardGalleryViewModel gallery;
    for (const auto& item : gallery.Items()) {
        gallery.SetSelectedItem(item);
        // The same gallery is accepted again and again, and each Accept replaces the result with
        // the document of the entry just selected.
        gallery.Accept();
        const QByteArray bytes = Bytes(*gallery.Result());
        EXPECT_EQ(Bytes(Core::TlabSerializer::Deserialize(bytes)), bytes) << item->Label().Id.toStdString();
    }
}

}  // namespace
