#include "core/model/LabelDocument.h"
#include "core/model/PrintWarning.h"

#include <gtest/gtest.h>

#include <QRegularExpression>

using namespace TarelBarcode::Core;

TEST(LabelModel, NewDocumentDefaults)
{
    LabelDocument doc;
    EXPECT_EQ(doc.SchemaVersion, 2);
    EXPECT_EQ(doc.Setup.Width, 100000);
    EXPECT_EQ(doc.Setup.Height, 50000);
    EXPECT_EQ(doc.Setup.Grid.Columns, 1);
    EXPECT_EQ(doc.Setup.Grid.Rows, 1);
    EXPECT_EQ(doc.Setup.DisplayUnit, LengthUnit::Millimeter);
    EXPECT_EQ(doc.Printer.LanguageId, "zpl");
    EXPECT_EQ(doc.Printer.Dpi, 203);
    EXPECT_EQ(doc.Style.Background, "#FFFFFF");
    EXPECT_EQ(doc.Style.GridSpacing, 2000);
    EXPECT_FALSE(doc.Style.GridSpacingY.has_value());
    EXPECT_FALSE(doc.DataSource.has_value());
    EXPECT_TRUE(doc.Objects.empty());
    EXPECT_EQ(doc.Rfid.EpcBits(), 96);
}

TEST(LabelModel, ObjectDefaults)
{
    TextObject text;
    EXPECT_EQ(text.Width, 0);
    EXPECT_EQ(text.Height, 0);
    EXPECT_EQ(text.Source.Kind, ValueSourceKind::Fixed);
    EXPECT_FALSE(text.Source.FixedValue.has_value());
    EXPECT_TRUE(text.Font.IsPrinterFont);
    EXPECT_EQ(text.Font.PrinterFontId, QString("0"));
    EXPECT_EQ(text.Font.SizePoints, 10.0);
    EXPECT_EQ(text.WidthScale, 100);
    EXPECT_TRUE(text.Visible);
    EXPECT_TRUE(text.Name.isEmpty());

    BarcodeObject barcode;
    EXPECT_EQ(barcode.Symbology, Symbology::Code128);
    EXPECT_EQ(barcode.XDimension, 250);
    EXPECT_EQ(barcode.BarHeight, 10000);
    EXPECT_EQ(barcode.WideToNarrowRatio, 3.0);
    EXPECT_TRUE(barcode.QuietZone);
    EXPECT_FALSE(barcode.Details);
    ASSERT_TRUE(barcode.CheckDigit && barcode.HumanReadable && barcode.BearerBar);
    EXPECT_TRUE(barcode.CheckDigit->Include);
    EXPECT_EQ(barcode.HumanReadable->Position, HumanReadablePosition::Below);

    EXPECT_NE(TextObject().Id, TextObject().Id);
}

TEST(LabelModel, IdsAreFreshLowerCaseHex)
{
    const QRegularExpression hex32(QStringLiteral("^[0-9a-f]{32}$"));
    EmbeddedResource a, b;
    EXPECT_NE(a.Id, b.Id);
    EXPECT_TRUE(hex32.match(a.Id).hasMatch()) << a.Id.toStdString();
    EXPECT_TRUE(hex32.match(RectangleObject().Id).hasMatch());
}

TEST(LabelModel, ValueSourcesAndMargins)
{
    const auto variable = ValueSource::Variable("Lote");
    EXPECT_EQ(variable.Kind, ValueSourceKind::Variable);
    EXPECT_FALSE(variable.FixedValue.has_value());
    const auto empty = ValueSource::Fixed("");
    ASSERT_TRUE(empty.FixedValue.has_value());
    EXPECT_TRUE(empty.FixedValue->isEmpty());

    EXPECT_EQ(Margins(0, 0, 0, 0), Margins());
    EXPECT_NE(Margins(1, 0, 0, 0), Margins());
}

TEST(LabelModel, VariableDefaults)
{
    CounterVariable counter;
    EXPECT_EQ(counter.InitialValue, 1);
    EXPECT_EQ(counter.Step, 1);
    EXPECT_EQ(counter.Repetition, 1);
    EXPECT_EQ(counter.Direction, CounterDirection::Increment);
    EXPECT_EQ(counter.Reset, CounterReset::Never);
    EXPECT_EQ(counter.Source, CounterSource::PreferPrinter);
    EXPECT_FALSE(counter.FixedLength || counter.Minimum || counter.Maximum || counter.GlobalName);
    EXPECT_TRUE(counter.Output.PadLeft);

    struct Case {
        const char* name;
        std::optional<QString> globalName;
        bool isGlobal;
    };
    const Case cases[] = {
        {"none", std::nullopt, false}, {"empty", "", false}, {"blanks", "   ", false}, {"a letter", "A", true}};
    for (const auto& c : cases) {
        counter.GlobalName = c.globalName;
        EXPECT_EQ(counter.IsGlobal(), c.isGlobal) << c.name;
    }

    EXPECT_EQ(CurrentDateVariable().Output.Format, QString("dd/MM/yyyy"));
    EXPECT_EQ(CurrentTimeVariable().Output.Format, QString("HH:mm"));
    EXPECT_FALSE(KeyboardInputVariable().Output.Format.has_value());
    EXPECT_FALSE(FormulaVariable().Output.Format.has_value());
}

TEST(LabelModel, DisplayNameOfBinding)
{
    struct Case {
        const char* name;
        DataSourceBinding binding;
        QString expected;
    };
    auto make = [](auto edit) {
        DataSourceBinding b;
        edit(b);
        return b;
    };
    const Case cases[] = {
        {"nothing named", DataSourceBinding{}, QString::fromUtf8("\u2014")},
        {"query wins over table", make([](auto& b) {
             b.CommandKind = DataSourceCommandKind::Query;
             b.Table = "Clientes";
         }),
         "SQL"},
        {"table", make([](auto& b) { b.Table = "Clientes"; }), "Clientes"},
        {"empty table is still a name", make([](auto& b) { b.Table = ""; }), ""},
        {"windows path", make([](auto& b) { b.Connection->FilePath = "C:\\data\\clients.csv"; }), "clients.csv"},
        {"unix path", make([](auto& b) { b.Connection->FilePath = "/home/ana/datos/clients.csv"; }), "clients.csv"},
        {"bare file name", make([](auto& b) { b.Connection->FilePath = "clients.csv"; }), "clients.csv"},
        {"database", make([](auto& b) { b.Connection->Database = "ventas"; }), "ventas"},
        {"dsn", make([](auto& b) { b.Connection->Dsn = "Almacen"; }), "Almacen"},
        {"no connection", make([](auto& b) { b.Connection.reset(); }), QString::fromUtf8("\u2014")},
    };
    for (const auto& c : cases) EXPECT_EQ(c.binding.DisplayName(), c.expected) << c.name;
}

TEST(LabelModel, CopiesAreDeep)
{
    LabelDocument doc;
    auto group = std::make_unique<GroupObject>();
    group->Children.push_back(std::make_unique<TextObject>());
    doc.Objects.push_back(std::move(group));
    auto barcode = std::make_unique<BarcodeObject>();
    barcode->Details = std::make_unique<QrCodeDetails>();
    doc.Objects.push_back(std::move(barcode));

    LabelDocument copy = doc;
    ObjectAs<GroupObject>(copy.Objects[0].get())->Children[0]->X = 5;
    ASSERT_NE(DetailsAs<QrCodeDetails>(ObjectAs<BarcodeObject>(copy.Objects[1].get())->Details), nullptr);
    EXPECT_EQ(ObjectAs<GroupObject>(doc.Objects[0].get())->Children[0]->X, 0);
    EXPECT_NE(copy.Objects[0].get(), doc.Objects[0].get());
}

// The compile-time count that sizes the kind tables agrees with the member names.
TEST(EnumNames, CountIsKnownAtCompileTime)
{
    static_assert(EnumCount<ObjectKind> == 8);
    static_assert(CountEnumMembers("A, B,\n C,") == 3);
    EXPECT_EQ(EnumCount<ObjectKind>, EnumNamesOf(ObjectKind{}).Count());
    EXPECT_EQ(EnumCount<VariableKind>, EnumNamesOf(VariableKind{}).Count());
    EXPECT_EQ(EnumCount<Symbology>, EnumNamesOf(Symbology{}).Count());
    EXPECT_EQ(EnumCount<WarningCode>, EnumNamesOf(WarningCode{}).Count());
}
