#include "PropertiesFixture.h"

using namespace TarelBarcode;
using namespace TarelBarcode::Testing;
using Core::BarcodeObject;
using Core::Symbology;
using UI::ViewModels::SymbologyChoice;

namespace {

class SymbologyPicker : public PropertiesTest {
protected:
    // "#Caption" for a header, the name for a symbology.
    QStringList Rows() const
    {
        QStringList rows;
        for (const SymbologyChoice& c : vm->Barcode().SymbologyChoices())
            rows << (c.IsHeader() ? QStringLiteral("#") + c.Text : c.Text);
        return rows;
    }
    BarcodeObject& Barcode(Symbology symbology, const QString& value)
    {
        auto& b = Add<BarcodeObject>();
        b.Symbology = symbology;
        b.Source = Core::ValueSource::Fixed(value);
        return b;
    }
    void Pick(Symbology symbology) { vm->Barcode().PickSymbology(SymbologyChoice{QString(), symbology}); }
};

TEST_F(SymbologyPicker, TheSearchNarrowsTheCatalogueByNameOrMemberName)
{
    struct Case {
        const char* search;
        QStringList rows;
    } cases[] = {
        {"ean", {"#Linear (1D)", "EAN-13", "EAN-8", "#GS1", "EAN-14 (GTIN-14)"}},
        {"upca", {"#Linear (1D)", "UPC-A"}},
        {"  QR ", {"#Two-dimensional (2D)", "QR Code", "Micro QR", "GS1 QR Code"}},
        {"gs1",
         {"#GS1", "GS1-128", "#GS1 DataBar", "GS1 DataBar Omnidirectional", "GS1 DataBar Truncated",
          "GS1 DataBar Stacked", "GS1 DataBar Stacked Omnidirectional", "GS1 DataBar Limited", "GS1 DataBar Expanded",
          "GS1 DataBar Expanded Stacked", "#Two-dimensional (2D)", "GS1 QR Code", "GS1 DataMatrix"}},
        {"nothing like it", {}},
    };
    for (const Case& c : cases) {
        vm->Barcode().SetSymbologySearch(QString::fromUtf8(c.search));
        EXPECT_EQ(Rows(), c.rows) << c.search;
    }

    vm->Barcode().SetSymbologySearch(QString());
    const QStringList all = Rows();
    EXPECT_EQ(all.size(), 44);
    EXPECT_EQ(all.filter(QRegularExpression(QStringLiteral("^#"))),
              (QStringList{"#Linear (1D)", "#GS1", "#GS1 DataBar", "#Postal", "#Two-dimensional (2D)"}));
}

TEST_F(SymbologyPicker, ALanguageSwitchEmptiesTheSearchAndTranslatesTheCaptions)
{
    vm->Barcode().SetSymbologySearch(QStringLiteral("qr"));
    UI::Localization::Texts::Current().Use(UI::Localization::AppLanguage::Spanish);
    vm->RefreshTexts();
    EXPECT_EQ(vm->Barcode().SymbologySearch(), QString());
    EXPECT_EQ(Rows().front(), QStringLiteral("#Lineales (1D)"));
}

TEST_F(SymbologyPicker, PickingResetsWhatDependsOnTheSymbology)
{
    struct Case {
        const char* name;
        int32_t dpi;
        Symbology from;
        QString value;
        Symbology to;
        QString valueAfter;
        bool include;
        int32_t dots;
    } cases[] = {
        {"Code 39 keeps a value it takes", 203, Symbology::Code128, "ABC", Symbology::Code39, "ABC", false, 2},
        {"EAN-13 replaces a value it refuses", 203, Symbology::Code128, "ABC", Symbology::Ean13, "750123456789", true,
         2},
        {"QR at 300 dpi", 300, Symbology::Code128, "ABC", Symbology::QrCode, "ABC", true, 7},
        {"QR at 203 dpi", 203, Symbology::Code128, "ABC", Symbology::QrCode, "ABC", true, 5},
        {"linear at 600 dpi", 600, Symbology::QrCode, "ABC", Symbology::Code128, "ABC", true, 6},
        {"linear at 152 dpi", 152, Symbology::QrCode, "ABC", Symbology::Code128, "ABC", true, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        doc.Printer.Dpi = c.dpi;
        auto& b = Barcode(c.from, c.value);
        b.XDimension = 1000;
        Select(b);
        Pick(c.to);
        EXPECT_EQ(b.Symbology, c.to);
        EXPECT_EQ(b.Source.FixedValue, c.valueAfter);
        EXPECT_EQ(b.CheckDigit->Include, c.include);
        EXPECT_EQ(b.XDimension, Core::UnitConverter::FromDots(c.dots, c.dpi));
        EXPECT_EQ(keys, std::vector<QString>{KeyOf(b, "Symbology")});
        EXPECT_EQ(vm->Barcode().ModuleDots(), Core::Decimal(c.dots));
    }
}

TEST_F(SymbologyPicker, AStackedSymbolLosesItsDetailsAndRowHeight)
{
    auto& b = Barcode(Symbology::Pdf417, QStringLiteral("TAREL"));
    b.RowHeight = 6;
    UI::ViewModels::BarcodePropertiesViewModel::Details<Core::Pdf417Details>(b).Columns = 4;
    Select(b);
    Pick(Symbology::MicroPdf417);
    EXPECT_FALSE(b.Details);
    EXPECT_EQ(b.RowHeight, 0);
    EXPECT_EQ(vm->Barcode().RowHeightModules(), Core::Decimal(2));
    EXPECT_EQ(vm->Barcode().MicroPdf417Mode(), Core::Decimal(0));
}

TEST_F(SymbologyPicker, AVariableBindingSurvivesAnySymbology)
{
    auto v = std::make_unique<Core::KeyboardInputVariable>();
    v->Name = QStringLiteral("Lot");
    doc.Variables.emplace_back(std::move(v));
    auto& b = Barcode(Symbology::Code128, QString());
    b.Source = Core::ValueSource::Variable(QStringLiteral("Lot"));
    Select(b);
    Pick(Symbology::Ean13);
    EXPECT_EQ(b.Source.Kind, Core::ValueSourceKind::Variable);
    EXPECT_EQ(b.Source.VariableName, QStringLiteral("Lot"));
}

TEST_F(SymbologyPicker, PicksThatChangeNothingReportNothing)
{
    auto& b = Barcode(Symbology::Code128, QStringLiteral("ABC"));
    Select(b);
    vm->Barcode().PickSymbology(SymbologyChoice{QStringLiteral("Linear (1D)"), std::nullopt});
    vm->Barcode().PickSymbology(std::nullopt);
    int refreshes = 0;
    QObject::connect(vm.get(), &UI::ViewModels::PropertiesViewModel::IsEmptyChanged, [&] { ++refreshes; });
    Pick(Symbology::Code128);
    EXPECT_TRUE(keys.empty());
    EXPECT_EQ(refreshes, 1);  // the panel still reloads

    b.Locked = true;
    Select(b);
    Pick(Symbology::QrCode);
    EXPECT_EQ(b.Symbology, Symbology::Code128);
    EXPECT_TRUE(keys.empty());
}

}  // namespace
