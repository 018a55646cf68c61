#include "PropertiesFixture.h"

#include <functional>

using namespace TarelBarcode;
using namespace TarelBarcode::Testing;
using Core::BarcodeObject;
using Core::Decimal;
using Core::Symbology;
using UI::ViewModels::BarcodePropertiesViewModel;
using UI::ViewModels::PropertiesViewModel;

namespace {

class PropertiesBarcode : public PropertiesTest {
protected:
    BarcodeObject& Barcode(Symbology symbology = Symbology::Code128, const QString& value = QStringLiteral("ABC"))
    {
        auto& b = Add<BarcodeObject>();
        b.Symbology = symbology;
        b.Source = Core::ValueSource::Fixed(value);
        return b;
    }
};

TEST_F(PropertiesBarcode, TheModuleShowsInPrinterDotsUpToWhatTheCanvasAllows)
{
    struct Case {
        const char* name;
        int32_t dpi;
        int32_t xDimension;
        int64_t dots;
    } cases[] = {
        {"a new barcode at 203 dpi", 203, 250, 2},
        {"the same at 300 dpi", 300, 250, 3},
        {"a 12-dot module is not cut to 10", 203, 1500, 12},
        {"30 dots, as large as the canvas makes them", 203, 3750, 30},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        doc.Printer.Dpi = c.dpi;
        auto& b = Barcode();
        b.XDimension = c.xDimension;
        Select(b);
        EXPECT_EQ(vm->Barcode().ModuleDots(), Decimal(c.dots));
    }
}

// Every edit rule of the group: the value given, what the barcode then holds, and whether the
// edit was reported under the field's own name.
TEST_F(PropertiesBarcode, EachFieldWritesItsRuleAndRefusesWhatTheRuleRefuses)
{
    using Edit = std::function<void(BarcodePropertiesViewModel&)>;
    using Check = std::function<bool(const BarcodeObject&)>;
    auto pdf = [](const BarcodeObject& b) { return Core::DetailsAs<Core::Pdf417Details>(b.Details); };
    struct Case {
        const char* name;
        Symbology symbology;
        const char* property;
        Edit edit;
        Check holds;
        bool reported;
    } cases[] = {
        {"value", Symbology::Code128, "BarcodeValue", [](auto& v) { v.SetBarcodeValue(QStringLiteral("XYZ")); },
         [](const BarcodeObject& b) { return b.Source.FixedValue == QStringLiteral("XYZ"); }, true},
        {"module 2.5 is 2 dots", Symbology::Code128, "ModuleDots", [](auto& v) { v.SetModuleDots(Dec("2.5")); },
         [](const BarcodeObject& b) { return b.XDimension == Core::UnitConverter::FromDots(2, 203); }, true},
        {"module 3.5 is 4 dots", Symbology::Code128, "ModuleDots", [](auto& v) { v.SetModuleDots(Dec("3.5")); },
         [](const BarcodeObject& b) { return b.XDimension == Core::UnitConverter::FromDots(4, 203); }, true},
        {"module 25 dots", Symbology::Code128, "ModuleDots", [](auto& v) { v.SetModuleDots(Dec("25")); },
         [](const BarcodeObject& b) { return b.XDimension == Core::UnitConverter::FromDots(25, 203); }, true},
        {"empty module", Symbology::Code128, "ModuleDots", [](auto& v) { v.SetModuleDots(std::nullopt); },
         [](const BarcodeObject& b) { return b.XDimension == 250; }, false},
        {"module below 1", Symbology::Code128, "ModuleDots", [](auto& v) { v.SetModuleDots(Dec("0.9")); },
         [](const BarcodeObject& b) { return b.XDimension == 250; }, false},
        {"bar height", Symbology::Code128, "BarHeight", [](auto& v) { v.SetBarHeight(Dec("12.5")); },
         [](const BarcodeObject& b) { return b.BarHeight == 12500; }, true},
        {"bar height 0", Symbology::Code128, "BarHeight", [](auto& v) { v.SetBarHeight(Dec("0")); },
         [](const BarcodeObject& b) { return b.BarHeight == 10000; }, false},
        {"ratio 2.25 is 2.2", Symbology::Code39, "Ratio", [](auto& v) { v.SetRatio(Dec("2.25")); },
         [](const BarcodeObject& b) { return b.WideToNarrowRatio == 2.2; }, true},
        {"ratio 2.35 is 2.4", Symbology::Code39, "Ratio", [](auto& v) { v.SetRatio(Dec("2.35")); },
         [](const BarcodeObject& b) { return b.WideToNarrowRatio == 2.4; }, true},
        {"ratio above 3", Symbology::Code39, "Ratio", [](auto& v) { v.SetRatio(Dec("3.1")); },
         [](const BarcodeObject& b) { return b.WideToNarrowRatio == 3.0; }, false},
        {"human readable none", Symbology::Code128, "HumanReadableIndex", [](auto& v) { v.SetHumanReadableIndex(0); },
         [](const BarcodeObject& b) { return b.HumanReadable->Position == Core::HumanReadablePosition::None; }, true},
        {"human readable above", Symbology::Code128, "HumanReadableIndex", [](auto& v) { v.SetHumanReadableIndex(2); },
         [](const BarcodeObject& b) { return b.HumanReadable->Position == Core::HumanReadablePosition::Above; }, true},
        {"human readable unselected", Symbology::Code128, "HumanReadableIndex",
         [](auto& v) { v.SetHumanReadableIndex(-1); },
         [](const BarcodeObject& b) { return b.HumanReadable->Position == Core::HumanReadablePosition::Below; }, false},
        {"check digit off", Symbology::Code39, "IncludeCheckDigit", [](auto& v) { v.SetIncludeCheckDigit(false); },
         [](const BarcodeObject& b) { return !b.CheckDigit->Include; }, true},
        {"check mode verify", Symbology::Ean13, "CheckModeIndex", [](auto& v) { v.SetCheckModeIndex(1); },
         [](const BarcodeObject& b) { return b.CheckDigit->Mode == Core::CheckDigitMode::Verify; }, true},
        {"bearer frame", Symbology::Itf14, "BearerFrame", [](auto& v) { v.SetBearerFrame(true); },
         [](const BarcodeObject& b) { return b.BearerBar->ShowVerticalBars; }, true},
        {"bearer multiplier 3.7", Symbology::Itf14, "BearerMultiplier",
         [](auto& v) { v.SetBearerMultiplier(Dec("3.7")); },
         [](const BarcodeObject& b) { return b.BearerBar->Multiplier == 3; }, true},
        {"bearer multiplier 0", Symbology::Itf14, "BearerMultiplier", [](auto& v) { v.SetBearerMultiplier(Dec("0")); },
         [](const BarcodeObject& b) { return b.BearerBar->Multiplier == 1; }, false},
        {"code 128 subset C", Symbology::Code128, "Code128SubsetIndex", [](auto& v) { v.SetCode128SubsetIndex(3); },
         [](const BarcodeObject& b) {
             auto* d = Core::DetailsAs<Core::Code128Details>(b.Details);
             return d && d->Subset == Core::Code128Subset::C;
         },
         true},
        {"QR correction H", Symbology::QrCode, "QrCorrectionIndex", [](auto& v) { v.SetQrCorrectionIndex(3); },
         [](const BarcodeObject& b) {
             auto* d = Core::DetailsAs<Core::QrCodeDetails>(b.Details);
             return d && d->ErrorCorrection == Core::QrErrorCorrection::H && d->Model == 2;
         },
         true},
        {"QR model 1 keeps correction M", Symbology::QrCode, "QrModelIndex", [](auto& v) { v.SetQrModelIndex(0); },
         [](const BarcodeObject& b) {
             auto* d = Core::DetailsAs<Core::QrCodeDetails>(b.Details);
             return d && d->Model == 1 && d->ErrorCorrection == Core::QrErrorCorrection::M;
         },
         true},
        {"data matrix rectangle", Symbology::DataMatrix, "DataMatrixShapeIndex",
         [](auto& v) { v.SetDataMatrixShapeIndex(1); },
         [](const BarcodeObject& b) {
             auto* d = Core::DetailsAs<Core::DataMatrixDetails>(b.Details);
             return d && d->Shape == Core::DataMatrixShape::Rectangle;
         },
         true},
        {"PDF417 security 5", Symbology::Pdf417, "Pdf417SecurityIndex", [](auto& v) { v.SetPdf417SecurityIndex(5); },
         [pdf](const BarcodeObject& b) { return pdf(b) && pdf(b)->SecurityLevel == 5; }, true},
        {"PDF417 columns 0 is automatic", Symbology::Pdf417, "Pdf417Columns",
         [](auto& v) {
             v.SetPdf417Columns(Dec("5"));
             v.SetPdf417Columns(Dec("0"));
         },
         [pdf](const BarcodeObject& b) { return pdf(b) && pdf(b)->Columns == 0; }, true},
        {"PDF417 columns 31", Symbology::Pdf417, "Pdf417Columns", [](auto& v) { v.SetPdf417Columns(Dec("31")); },
         [](const BarcodeObject& b) { return !b.Details; }, false},
        {"PDF417 truncated", Symbology::Pdf417, "Pdf417Truncated", [](auto& v) { v.SetPdf417Truncated(true); },
         [pdf](const BarcodeObject& b) { return pdf(b) && pdf(b)->Truncated; }, true},
        {"row height 4.9", Symbology::Pdf417, "RowHeightModules", [](auto& v) { v.SetRowHeightModules(Dec("4.9")); },
         [](const BarcodeObject& b) { return b.RowHeight == 4; }, true},
        {"row height 0", Symbology::Pdf417, "RowHeightModules", [](auto& v) { v.SetRowHeightModules(Dec("0")); },
         [](const BarcodeObject& b) { return b.RowHeight == 0; }, false},
        {"micro PDF mode 33", Symbology::MicroPdf417, "MicroPdf417Mode",
         [](auto& v) { v.SetMicroPdf417Mode(Dec("33")); },
         [](const BarcodeObject& b) {
             auto* d = Core::DetailsAs<Core::MicroPdf417Details>(b.Details);
             return d && d->Mode == 33;
         },
         true},
        {"micro PDF mode 34", Symbology::MicroPdf417, "MicroPdf417Mode",
         [](auto& v) { v.SetMicroPdf417Mode(Dec("34")); }, [](const BarcodeObject& b) { return !b.Details; }, false},
        {"aztec 23 %", Symbology::Aztec, "AztecCorrection", [](auto& v) { v.SetAztecCorrection(Dec("23")); },
         [](const BarcodeObject& b) {
             auto* d = Core::DetailsAs<Core::AztecDetails>(b.Details);
             return d && d->ErrorCorrection == 23;
         },
         true},
        {"aztec 100 %", Symbology::Aztec, "AztecCorrection", [](auto& v) { v.SetAztecCorrection(Dec("100")); },
         [](const BarcodeObject& b) { return !b.Details; }, false},
        {"maxicode mode 6", Symbology::MaxiCode, "MaxiCodeModeIndex", [](auto& v) { v.SetMaxiCodeModeIndex(4); },
         [](const BarcodeObject& b) {
             auto* d = Core::DetailsAs<Core::MaxiCodeDetails>(b.Details);
             return d && d->Mode == 6;
         },
         true},
        {"segments 7 is 6", Symbology::Gs1DataBarExpandedStacked, "DataBarSegments",
         [](auto& v) { v.SetDataBarSegments(Dec("7")); },
         [](const BarcodeObject& b) {
             auto* d = Core::DetailsAs<Core::DataBarDetails>(b.Details);
             return d && d->SegmentsPerRow == 6;
         },
         true},
        {"segments 21 is 20", Symbology::Gs1DataBarExpandedStacked, "DataBarSegments",
         [](auto& v) { v.SetDataBarSegments(Dec("21")); },
         [](const BarcodeObject& b) {
             auto* d = Core::DetailsAs<Core::DataBarDetails>(b.Details);
             return d && d->SegmentsPerRow == 20;
         },
         true},
        {"segments 23", Symbology::Gs1DataBarExpandedStacked, "DataBarSegments",
         [](auto& v) { v.SetDataBarSegments(Dec("23")); }, [](const BarcodeObject& b) { return !b.Details; }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto& b = Barcode(c.symbology, Core::SymbologyInfo::Get(c.symbology).Sample);
        Select(b);
        c.edit(vm->Barcode());
        EXPECT_TRUE(c.holds(b));
        if (c.reported) {
            ASSERT_FALSE(keys.empty());
            EXPECT_EQ(keys.back(), KeyOf(b, c.property));
        } else {
            EXPECT_TRUE(keys.empty());
        }
    }
}

TEST_F(PropertiesBarcode, BearerBarsTurnedOnGetATwoModuleBarShownAtOnce)
{
    auto& b = Barcode(Symbology::Itf14, QStringLiteral("1750123456789"));
    Select(b);
    vm->Barcode().SetBearerBars(true);
    EXPECT_EQ(b.BearerBar->Mode, Core::BearerBarMode::Variable);
    EXPECT_EQ(b.BearerBar->Multiplier, 2);
    EXPECT_EQ(vm->Barcode().BearerMultiplier(), Decimal(2));
    EXPECT_EQ(keys, std::vector<QString>{KeyOf(b, "BearerBars")});

    vm->Barcode().SetBearerBars(false);
    EXPECT_EQ(b.BearerBar->Mode, Core::BearerBarMode::None);
    EXPECT_EQ(b.BearerBar->Multiplier, 2);

    b.BearerBar->Mode = Core::BearerBarMode::Fixed;
    Select(b);
    EXPECT_TRUE(vm->Barcode().BearerBars());
}

TEST_F(PropertiesBarcode, MissingOrForeignDetailsShowTheDefaultsOfTheNeededKind)
{
    struct Case {
        const char* name;
        Symbology symbology;
        std::function<void(BarcodeObject&)> stored;
        std::function<bool(const BarcodePropertiesViewModel&)> shows;
    } cases[] = {
        {"QR without details", Symbology::QrCode, [](BarcodeObject&) {},
         [](const auto& v) { return v.QrCorrectionIndex() == 1 && v.QrModelIndex() == 1; }},
        {"data matrix with PDF417 details", Symbology::DataMatrix,
         [](BarcodeObject& b) {
             b.Details = Core::ClonePtr<Core::BarcodeDetails>(std::make_unique<Core::Pdf417Details>());
         },
         [](const auto& v) { return v.DataMatrixShapeIndex() == 0; }},
        {"maxicode without details", Symbology::MaxiCode, [](BarcodeObject&) {},
         [](const auto& v) { return v.MaxiCodeModeIndex() == 2; }},
        {"maxicode mode 0", Symbology::MaxiCode,
         [](BarcodeObject& b) { BarcodePropertiesViewModel::Details<Core::MaxiCodeDetails>(b).Mode = 0; },
         [](const auto& v) { return v.MaxiCodeModeIndex() == 0; }},
        {"maxicode mode 9", Symbology::MaxiCode,
         [](BarcodeObject& b) { BarcodePropertiesViewModel::Details<Core::MaxiCodeDetails>(b).Mode = 9; },
         [](const auto& v) { return v.MaxiCodeModeIndex() == 4; }},
        {"PDF417 security 12", Symbology::Pdf417,
         [](BarcodeObject& b) { BarcodePropertiesViewModel::Details<Core::Pdf417Details>(b).SecurityLevel = 12; },
         [](const auto& v) { return v.Pdf417SecurityIndex() == 8; }},
        {"PDF417 security below 0", Symbology::Pdf417,
         [](BarcodeObject& b) { BarcodePropertiesViewModel::Details<Core::Pdf417Details>(b).SecurityLevel = -3; },
         [](const auto& v) { return v.Pdf417SecurityIndex() == 0; }},
        {"row height 0 on PDF417", Symbology::Pdf417, [](BarcodeObject&) {},
         [](const auto& v) { return v.RowHeightModules() == Decimal(3); }},
        {"row height 0 on MicroPDF417", Symbology::MicroPdf417, [](BarcodeObject&) {},
         [](const auto& v) { return v.RowHeightModules() == Decimal(2); }},
        {"ratio 3.5 from a file", Symbology::Code39, [](BarcodeObject& b) { b.WideToNarrowRatio = 3.5; },
         [](const auto& v) { return v.Ratio() == Decimal(3); }},
        {"human readable above", Symbology::Code128,
         [](BarcodeObject& b) { b.HumanReadable->Position = Core::HumanReadablePosition::Above; },
         [](const auto& v) { return v.HumanReadableIndex() == 2; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto& b = Barcode(c.symbology, Core::SymbologyInfo::Get(c.symbology).Sample);
        c.stored(b);
        Select(b);
        EXPECT_TRUE(c.shows(vm->Barcode()));
    }

    // The first edit of an option replaces foreign details.
    auto& dm = Barcode(Symbology::DataMatrix);
    dm.Details = Core::ClonePtr<Core::BarcodeDetails>(std::make_unique<Core::Pdf417Details>());
    Select(dm);
    vm->Barcode().SetDataMatrixShapeIndex(1);
    ASSERT_TRUE(Core::DetailsAs<Core::DataMatrixDetails>(dm.Details));
    EXPECT_EQ(Core::DetailsAs<Core::DataMatrixDetails>(dm.Details)->Shape, Core::DataMatrixShape::Rectangle);
}

TEST_F(PropertiesBarcode, TheLiveCheckNamesTheFirstProblemAndClearsWithTheEditThatFixesIt)
{
    auto& b = Barcode(Symbology::Ean13, QString());
    Select(b);
    EXPECT_EQ(vm->Barcode().BarcodeProblem(), QStringLiteral("Data is missing."));
    EXPECT_TRUE(vm->Barcode().HasBarcodeProblem());

    vm->Barcode().SetBarcodeValue(QStringLiteral("75012345678A"));
    EXPECT_EQ(vm->Barcode().BarcodeProblem(), QStringLiteral("Character not accepted: “A”."));
    vm->Barcode().SetBarcodeValue(QStringLiteral("750123456789"));
    EXPECT_EQ(vm->Barcode().BarcodeProblem(), QString());
    EXPECT_FALSE(vm->Barcode().HasBarcodeProblem());

    UI::Localization::Texts::Current().Use(UI::Localization::AppLanguage::Spanish);
    vm->Barcode().SetBarcodeValue(QString());
    EXPECT_EQ(vm->Barcode().BarcodeProblem(), QStringLiteral("Falta el dato."));
}

TEST_F(PropertiesBarcode, AVariableBoundBarcodeIsCheckedWithTheVariablesValue)
{
    auto keyboard = std::make_unique<Core::KeyboardInputVariable>();
    keyboard->Name = QStringLiteral("Code");
    doc.Variables.emplace_back(std::move(keyboard));
    auto& b = Barcode(Symbology::Ean13);
    b.Source = Core::ValueSource::Variable(QStringLiteral("Code"));
    Select(b);
    EXPECT_TRUE(vm->IsVariableSource());
    EXPECT_TRUE(vm->Barcode().HasBarcodeProblem());
}

TEST_F(PropertiesBarcode, WithoutADocumentThereIsNoProblemText)
{
    BarcodeObject b;
    b.Source = Core::ValueSource::Fixed(QString());
    vm->Barcode().UpdateBarcodeProblem(b);
    EXPECT_EQ(vm->Barcode().BarcodeProblem(), QString());
}

TEST_F(PropertiesBarcode, CapabilityFlagsFollowTheSymbologyAndAreAnnouncedOnEveryLoad)
{
    struct Case {
        Symbology symbology;
        bool module, barHeight, ratio, human, checkOption, checkMode, bearer, rowHeight, gs1, approximate;
    } cases[] = {
        {Symbology::Code128, true, true, false, true, false, false, false, false, false, false},
        {Symbology::Code39, true, true, true, true, true, false, false, false, false, false},
        {Symbology::Itf14, true, true, true, true, false, true, true, false, false, false},
        {Symbology::Gs1_128, true, true, false, true, false, true, false, false, true, false},
        {Symbology::Gs1DataBarExpandedStacked, true, false, false, false, false, true, false, false, true, true},
        {Symbology::Pdf417, true, false, false, false, false, false, false, true, false, false},
        {Symbology::MaxiCode, false, false, false, false, false, false, false, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Core::EnumName(c.symbology).toStdString());
        auto& b = Barcode(c.symbology);
        Select(b);
        EXPECT_EQ(vm->Barcode().HasModule(), c.module);
        EXPECT_EQ(vm->Barcode().HasBarHeight(), c.barHeight);
        EXPECT_EQ(vm->Barcode().HasRatio(), c.ratio);
        EXPECT_EQ(vm->Barcode().HasHumanReadable(), c.human);
        EXPECT_EQ(vm->Barcode().HasCheckDigitOption(), c.checkOption);
        EXPECT_EQ(vm->Barcode().HasCheckMode(), c.checkMode);
        EXPECT_EQ(vm->Barcode().HasBearer(), c.bearer);
        EXPECT_EQ(vm->Barcode().HasRowHeight(), c.rowHeight);
        EXPECT_EQ(vm->Barcode().IsGs1Data(), c.gs1);
        EXPECT_EQ(vm->Barcode().IsApproximatePreview(), c.approximate);
    }
    EXPECT_TRUE(vm->Barcode().IsMaxiCode());

    auto& qr = Barcode(Symbology::QrCode);
    vm->Show(doc, {&qr});
    for (auto changed : UI::ViewModels::PropertiesTables::BarcodeCapabilitySignals())
        EXPECT_EQ(Count(changed), 1) << QMetaMethod::fromSignal(changed).name().constData();
    EXPECT_TRUE(vm->Barcode().IsQr());
    EXPECT_EQ(vm->Barcode().SymbologyName(), QStringLiteral("QR Code"));
}

TEST_F(PropertiesBarcode, ASymbologyOutsideTheCatalogueShowsNoFieldsAndIsLeftAlone)
{
    auto& b = Barcode();
    b.Symbology = static_cast<Symbology>(999);
    Select(b);
    EXPECT_EQ(vm->Barcode().Info(), nullptr);
    EXPECT_FALSE(vm->Barcode().HasModule());
    EXPECT_EQ(vm->Barcode().SymbologyName(), QString());
    EXPECT_TRUE(keys.empty());
}

TEST_F(PropertiesBarcode, ALanguageSwitchRebuildsTheListsWithoutTouchingTheBarcode)
{
    auto& b = Barcode(Symbology::QrCode);
    Select(b);
    const QStringList before = vm->Barcode().QrCorrectionOptions();
    UI::Localization::Texts::Current().Use(UI::Localization::AppLanguage::Spanish);
    vm->RefreshTexts();
    EXPECT_NE(vm->Barcode().QrCorrectionOptions(), before);
    EXPECT_EQ(vm->Barcode().HumanReadableOptions().front(), QStringLiteral("Ninguno"));
    EXPECT_EQ(vm->Barcode().Pdf417SecurityOptions().size(), 9);
    EXPECT_TRUE(keys.empty());
    EXPECT_FALSE(b.Details);
}

}  // namespace
