/*
 * Checks that labels written as JSON read back unchanged and that malformed input is refused with
 * the expected kind of error. Small helpers write, rewrite or parse bytes, and the tests compare
 * the resulting bytes, members or exceptions. One large sample label feeds the round trip, member
 * order and truncation tests, which rely on the positions of its variables and objects. The JSON
 * parser beneath is also called directly, with a small nesting limit, and its tree compared with
 * the library's. The tests build their own labels and share no state, so their order does not
 * matter.
 */
#include "core/model/JsonLayer.h"
#include "core/model/TlabSerializer.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <chrono>
#include <thread>

using namespace TarelBarcode::Core;

namespace {

// Takes the label by value, so a test can pass a temporary, a moved label or a const reference;
// the last costs a copy.
QByteArray Write(LabelDocument doc)
{
    return TlabSerializer::Serialize(doc);
}

// Comparing the result with the input shows a member that was lost, changed or moved on the way
// through the model. It holds only for bytes the serializer wrote itself, as hand-written JSON has
// other spacing and leaves members out.
QByteArray Rewrite(const QByteArray& bytes)
{
    return Write(TlabSerializer::Deserialize(bytes));
}

// The ordered variant keeps members as they stand in the file. The plain json type sorts them by
// name, and the checks on member order would then prove nothing.
nlohmann::ordered_json Tree(const QByteArray& bytes)
{
    return nlohmann::ordered_json::parse(bytes.begin(), bytes.end());
}

// Passes only if the read throws a TlabFormatException carrying the given error. The name goes
// into each message because most callers run through a table or loop.
void ExpectFailure(const QByteArray& bytes, TlabError error, const char* name)
{
    try {
        TlabSerializer::Deserialize(bytes);
        // Reached only when nothing was thrown. ADD_FAILURE records the failure without leaving
        // the test, so later cases still run.
        ADD_FAILURE() << name << ": read without failure";
    } catch (const TlabFormatException& e) {
        EXPECT_EQ(e.Error(), error) << name << ": " << e.what();
    } catch (const std::exception& e) {
        // An exception of another type is reported as a failure of this case instead of ending the
        // whole test.
        ADD_FAILURE() << name << ": failed with another kind: " << e.what();
    }
}

// A label with a member of everything the file can hold, set away from its default.
LabelDocument FullDocument()
{
    LabelDocument doc;
    // Letters outside ASCII stand here on purpose: the full round trip requires pure ASCII output,
    // so they have to be written as escapes and come back as the same letters.
    doc.Name = QString::fromUtf8("Etiqueta de cajón ñ");
    doc.Description = "Descripción";
    doc.Author = "Ana";
    // One time with milliseconds and, below, one without, so both ways of writing the seconds take
    // part in the round trip.
    doc.Created = QDateTime(QDate(2026, 3, 4), QTime(5, 6, 7, 890));
    doc.Modified = QDateTime(QDate(2026, 12, 15), QTime(23, 59, 1));
    doc.Style.Background = "#FFEEDD";
    doc.Style.ShowGrid = false;
    // Zero is a value of its own and must be written, not dropped as if it were unset; the member
    // order test looks for it.
    doc.Style.GridSpacingY = 0;
    doc.Style.GridOffsetX = -3;
    doc.Storage.Enabled = true;
    doc.Storage.Memory = PrinterMemory::Flash;
    doc.Storage.Name = "FMT1";
    doc.Rfid.Enabled = true;
    // With this tag type the file carries epcBits 128, which the member order test checks. A label
    // left at its defaults gives 96.
    doc.Rfid.TagType = RfidTagType::Gen2Epc128;
    doc.Rfid.Epc.Scheme = EpcScheme::Sscc96;
    doc.Rfid.Epc.Serial = ValueSource::Variable("Serie");
    doc.Rfid.User.Enabled = true;
    doc.Rfid.User.Source = ValueSource::Fixed("CAFE");
    doc.Rfid.Security.CurrentAccessCode = "00000000";
    doc.Rfid.Security.EpcLock = RfidLockAction::PermanentLock;
    doc.Rfid.Settings.ReadPower = 10;
    doc.Rfid.Settings.Antenna = "A1";
    doc.Rfid.Settings.ErrorHandling = RfidErrorHandling::Pause;
    doc.Setup.Width = 101600;
    doc.Setup.Margins = Margins(1, 2, 3, 4);
    doc.Setup.Orientation = LabelOrientation::Landscape;
    doc.Setup.Rotated180 = true;
    doc.Setup.Media = MediaKind::Sheet;
    doc.Setup.PaperWidth = 210000;
    doc.Setup.PredefinedRoll = "a4-3x8";
    doc.Setup.Grid.Columns = 3;
    doc.Setup.Grid.Fill = GridFill::SameInRow;
    doc.Setup.Grid.StartCorner = StartCorner::BottomRight;
    doc.Setup.DisplayUnit = LengthUnit::Inch;
    doc.Printer.ProfileName = "Bodega";
    doc.Printer.LanguageId = "tspl";
    doc.Printer.Dpi = 300;
    doc.PrintDefaults.Speed = 4;
    doc.PrintDefaults.Darkness = 0;
    doc.PrintDefaults.Sensing = MediaSensing::BlackMark;
    doc.PrintDefaults.Method = PrintMethod::ThermalTransfer;

    DataSourceBinding binding;
    binding.Provider = DataProviderKind::MySql;
    binding.Connection->Server = "127.0.0.1";
    binding.Connection->Port = 3306;
    // A tab is a control character, which JSON allows inside a text only as an escape.
    binding.Connection->Delimiter = "\t";
    binding.Connection->Options = "SslMode=None";
    binding.Container = "spare";
    binding.Table = "dbo.Clientes";
    binding.Fields = {"Nombre", "Código"};
    DataFilter filter;
    // Set apart from the default so that the join is seen to survive even on a first filter, where
    // no other filter stands before it.
    filter.Join = FilterJoin::Or;
    filter.Field = "Pais";
    filter.Operator = DataFilterOperator::StartsWith;
    filter.Value = ValueSource::Variable("Pais");
    binding.Filters.push_back(filter);
    binding.Sort.push_back({"Nombre", true});
    DataSnapshot snapshot;
    snapshot.TakenAt = QDateTime(QDate(2026, 1, 2), QTime(3, 4, 5));
    snapshot.Columns = {"A", "B"};
    // The second row has one cell for two columns. It must come back just as short, not filled up
    // with an empty cell.
    snapshot.Rows = {{"1", "dos"}, {"3"}};
    snapshot.Truncated = true;
    binding.Snapshot = snapshot;
    binding.OfflineMode = DataOfflineMode::CopyOnly;
    binding.CopiesMode = DataCopiesMode::FromField;
    binding.Copies = 2;
    binding.QuantityField = "Cantidad";
    doc.DataSource = binding;

    // The tests find variables by position: keyboard is 0, date 1, time 2, counter 3, database
    // field 4, RFID 5 and formula 6. A new one belongs at the end, and the expected count of seven
    // then changes too.
    auto keyboard = std::make_unique<KeyboardInputVariable>();
    keyboard->Name = "Lote";
    keyboard->Description = "lote";
    keyboard->DataType = InputDataType::Currency;
    keyboard->InitialValue = "12.5";
    keyboard->PromptText = "¿Lote?";
    keyboard->Required = true;
    keyboard->Input.MaxLength = 8;
    keyboard->Input.FixedLength = true;
    keyboard->Input.AllowedCharacters = "0123456789.";
    keyboard->Input.Minimum = "0";
    keyboard->Input.InputFormat = "#";
    keyboard->Output.PadCharacter = QChar(u'0');
    keyboard->Output.PadLeft = false;
    keyboard->Output.Prefix = "L-";
    keyboard->Output.DecimalSeparator = ",";
    keyboard->Output.CurrencySymbolAfter = true;
    doc.Variables.push_back(std::move(keyboard));
    auto date = std::make_unique<CurrentDateVariable>();
    date->Name = "Fecha";
    date->OffsetMonths = -1;
    doc.Variables.push_back(std::move(date));
    auto time = std::make_unique<CurrentTimeVariable>();
    time->Name = "Hora";
    time->OffsetMinutes = 30;
    doc.Variables.push_back(std::move(time));
    auto counter = std::make_unique<CounterVariable>();
    counter->Name = "Serie";
    // Beyond 2147483647, so a counter value squeezed into 32 bits anywhere between writing and
    // reading would show. The maximum below has ten digits, matching the fixed length.
    counter->InitialValue = 9000000000LL;
    counter->FixedLength = 10;
    counter->Minimum = -5;
    counter->Maximum = 9999999999LL;
    counter->Reset = CounterReset::OnVariableChange;
    counter->ResetVariableName = "Lote";
    counter->RememberLastValue = true;
    // A counter with a global name must report IsGlobal after reading, although the file has no
    // member for that.
    counter->GlobalName = "serie-global";
    doc.Variables.push_back(std::move(counter));
    auto field = std::make_unique<DatabaseFieldVariable>();
    field->Name = "Nombre";
    field->FieldName = "Nombre";
    field->SampleValue = "Ana";
    doc.Variables.push_back(std::move(field));
    auto rfid = std::make_unique<RfidVariable>();
    rfid->Name = "Epc";
    rfid->Content = RfidValue::EpcUri;
    doc.Variables.push_back(std::move(rfid));
    auto formula = std::make_unique<FormulaVariable>();
    formula->Name = "Total";
    // The quotes inside the expression have to be escaped in the file and come back unescaped.
    formula->Expression = "[Lote] & \"-\" & LOOKUP(\"Paises\", [Pais])";
    doc.Variables.push_back(std::move(formula));

    doc.LookupTables.push_back({"Paises", {{"SV", "El Salvador"}, {"MX", "México"}}});

    auto text = std::make_unique<TextObject>();
    text->Name = "Texto1";
    text->Description = "titulo";
    // Puts a quote, a line break, a backslash and angle brackets in one text, so that a missing or
    // doubled escape changes the value read back.
    text->Source = ValueSource::Fixed("Hola \"mundo\"\n\\ <b>");
    text->Font.IsPrinterFont = false;
    text->Font.PrinterFontId.reset();
    text->Font.Family = "DejaVu Sans";
    // 12.75 has an exact binary form, so the tests can compare it with plain equality; the ratio
    // of 2.5 further down is chosen by the same rule.
    text->Font.SizePoints = 12.75;
    text->Bold = text->Italic = text->Underline = text->Strikeout = true;
    // An emptied optional must come back empty, not as whatever a new text object starts with. The
    // file therefore has to say so, since a member left out keeps its default on reading.
    text->Color.reset();
    text->WidthScale = 150;
    text->Alignment = TextAlignment::Justify;
    text->WrapLines = 3;
    text->CutsOverflow = true;
    text->Inverse = text->RightToLeft = true;
    text->PrintOptimization = PrintOptimization::AlwaysGraphic;
    text->Anchor = AnchorPoint::MiddleCenter;
    text->Rotation = 270;
    text->Locked = text->NotPrintable = true;
    text->Visible = false;

    auto barcode = std::make_unique<BarcodeObject>();
    barcode->Name = "Codigo";
    barcode->Symbology = Symbology::Gs1DataMatrix;
    barcode->WideToNarrowRatio = 2.5;
    barcode->RowHeight = 500;
    barcode->CheckDigit->Mode = CheckDigitMode::Verify;
    // Gives the optional font a value, the opposite case to the emptied optionals of the text
    // object.
    barcode->HumanReadable->CustomFont = FontRef{};
    barcode->HumanReadable->Position = HumanReadablePosition::Above;
    barcode->BearerBar->Mode = BearerBarMode::Variable;
    barcode->QuietZone = false;
    // Data matrix details get values of their own here, which is why the list of kinds near the
    // end leaves them out.
    auto dm = std::make_unique<DataMatrixDetails>();
    dm->Shape = DataMatrixShape::Rectangle;
    dm->Rows = 16;
    dm->Columns = 48;
    barcode->Details = std::move(dm);

    auto image = std::make_unique<ImageObject>();
    EmbeddedResource picture;
    picture.FileName = "logo.png";
    picture.MediaType = "image/png";
    // The length is given because the data holds a zero byte: without it the array would end after
    // eight bytes instead of ten. The last byte, 0xff, can't occur in UTF-8, so the data survives
    // only if it is encoded and not written as text.
    picture.Data = QByteArray("\x89PNG\r\n\x1a\n\0\xff", 10);
    // Links the image to its resource by id. The id comes with the newly built resource, and the
    // copy put into the list below carries the same one.
    image->ResourceId = picture.Id;
    image->FilePath = "/tmp/logo.png";
    image->Dithering = DitheringMode::Atkinson;
    image->ResizeMode = ImageResizeMode::KeepOriginal;
    image->Brightness = -10;
    image->Invert = true;
    doc.Resources.push_back(picture);

    auto rect = std::make_unique<RectangleObject>();
    rect->CornerRadius = 800;
    rect->Fill = FillStyle::Percent75;
    rect->OutlineStyle = StrokeStyle::Dash;
    auto ellipse = std::make_unique<EllipseObject>();
    ellipse->FillColor.reset();
    auto line = std::make_unique<LineObject>();
    line->Rotation = 45;
    line->Style = StrokeStyle::Dot;
    auto inverse = std::make_unique<InverseObject>();
    inverse->Width = 1000;

    // Nests a group within a group, so reading has to descend more than one level. The children
    // are moved in, which leaves their local pointers null; set their members before this point.
    auto group = std::make_unique<GroupObject>();
    group->Children.push_back(std::move(barcode));
    group->Children.push_back(std::move(image));
    auto inner = std::make_unique<GroupObject>();
    inner->Children.push_back(std::move(ellipse));
    group->Children.push_back(std::move(inner));

    // The tests read these by index: text at 0, group at 1, rectangle at 2. Add new objects
    // further down.
    doc.Objects.push_back(std::move(text));
    doc.Objects.push_back(std::move(group));
    doc.Objects.push_back(std::move(rect));
    doc.Objects.push_back(std::move(line));
    doc.Objects.push_back(std::move(inverse));

    // One barcode for each details kind except data matrix, which the grouped barcode already
    // carries. They keep their default values, so what they test is that the kind itself is
    // written and recognised.
    const BarcodeDetailsKind others[] = {BarcodeDetailsKind::Code128, BarcodeDetailsKind::QrCode,
                                         BarcodeDetailsKind::Pdf417,  BarcodeDetailsKind::MicroPdf417,
                                         BarcodeDetailsKind::Aztec,   BarcodeDetailsKind::MaxiCode,
                                         BarcodeDetailsKind::DataBar};
    for (auto kind : others) {
        auto b = std::make_unique<BarcodeObject>();
        switch (kind) {
        case BarcodeDetailsKind::Code128:
            b->Details = std::make_unique<Code128Details>();
            break;
        case BarcodeDetailsKind::QrCode:
            b->Details = std::make_unique<QrCodeDetails>();
            break;
        // Never reached from the list above; the case only completes the switch over the kinds.
        case BarcodeDetailsKind::DataMatrix:
            break;
        case BarcodeDetailsKind::Pdf417:
            b->Details = std::make_unique<Pdf417Details>();
            break;
        case BarcodeDetailsKind::MicroPdf417:
            b->Details = std::make_unique<MicroPdf417Details>();
            break;
        case BarcodeDetailsKind::Aztec:
            b->Details = std::make_unique<AztecDetails>();
            break;
        case BarcodeDetailsKind::MaxiCode:
            b->Details = std::make_unique<MaxiCodeDetails>();
            break;
        case BarcodeDetailsKind::DataBar:
            b->Details = std::make_unique<DataBarDetails>();
            break;
        }
        doc.Objects.push_back(std::move(b));
    }
    return doc;
}

}  // namespace

TEST(TlabSerializer, NewDocumentRoundTripsByteForByte)
{
    const QByteArray first = Write(LabelDocument{});
    // Equal bytes mean that the defaults written and the defaults assumed on reading agree.
    EXPECT_EQ(Rewrite(first), first);
    // A label without a data source leaves the member out; it is not written as null.
    EXPECT_FALSE(first.contains("dataSource"));
    // Looks for a raw carriage return, so line ends are a bare line feed on each platform and the
    // same label gives the same bytes.
    EXPECT_FALSE(first.contains("\r"));
    // The style follows the version directly, which shows that the unset name, description, author
    // and dates are left out. It also fixes the indent of two spaces.
    EXPECT_TRUE(first.startsWith("{\n  \"schemaVersion\": 2,\n  \"style\": {"));
}

TEST(TlabSerializer, FullDocumentRoundTripsByteForByte)
{
    const QByteArray first = Write(FullDocument());
    const QByteArray second = Rewrite(first);
    // Equal bytes can't reveal a member that the writer forgets, because it would be missing both
    // times. The checks on single members below cover part of that gap.
    EXPECT_EQ(second, first);
    // The cast is needed where char is signed: a byte such as 0xC3 would be negative there and
    // pass as less than 0x80. ASSERT stops at the first bad byte instead of reporting thousands.
    for (char c : first) ASSERT_TRUE(static_cast<unsigned char>(c) < 0x80) << "the file is pure ASCII";

    const LabelDocument back = TlabSerializer::Deserialize(first);
    EXPECT_EQ(back.Name, QString::fromUtf8("Etiqueta de cajón ñ"));
    EXPECT_EQ(back.Created, QDateTime(QDate(2026, 3, 4), QTime(5, 6, 7, 890)));
    EXPECT_EQ(back.Resources.at(0).Data, QByteArray("\x89PNG\r\n\x1a\n\0\xff", 10));
    ASSERT_TRUE(back.DataSource.has_value());
    // Compares with a binding built afresh, so equality has to go by content and not by the
    // identity of the parts it points to.
    EXPECT_EQ(*back.DataSource, *FullDocument().DataSource);
    EXPECT_EQ(back.Variables.size(), 7u);
    const auto* counter = VariableAs<CounterVariable>(back.Variables[3].get());
    // Stops before the pointer is used if the variable at this position is of another kind.
    ASSERT_NE(counter, nullptr);
    EXPECT_EQ(counter->InitialValue, 9000000000LL);
    EXPECT_TRUE(counter->IsGlobal());
    const auto* group = ObjectAs<GroupObject>(back.Objects[1].get());
    ASSERT_NE(group, nullptr);
    // Child 0 of the group is the barcode, as it was added before the image and the inner group.
    const auto* barcode = ObjectAs<BarcodeObject>(group->Children[0].get());
    ASSERT_NE(barcode, nullptr);
    const auto* dm = DetailsAs<DataMatrixDetails>(barcode->Details);
    ASSERT_NE(dm, nullptr);
    EXPECT_EQ(dm->Columns, 48);
    EXPECT_EQ(barcode->WideToNarrowRatio, 2.5);
    EXPECT_EQ(ObjectAs<TextObject>(back.Objects[0].get())->Font.SizePoints, 12.75);
    EXPECT_FALSE(ObjectAs<TextObject>(back.Objects[0].get())->Color.has_value());
    EXPECT_EQ(ObjectAs<TextObject>(back.Objects[0].get())->WrapLines, 3);
    EXPECT_TRUE(ObjectAs<TextObject>(back.Objects[0].get())->CutsOverflow);
    EXPECT_EQ(back.Rfid, FullDocument().Rfid);
}

TEST(TlabSerializer, MemberOrderAndDerivedMembers)
{
    // The sample label sets each optional top-level member, so none is left out and the whole
    // order can be compared.
    const auto tree = Tree(Write(FullDocument()));
    std::vector<std::string> top;
    for (const auto& [name, value] : tree.items()) top.push_back(name);
    const std::vector<std::string> expected{
        "schemaVersion", "name",      "description",  "author",  "created",  "modified",
        "style",         "storage",   "rfid",         "setup",   "printer",  "printDefaults",
        "dataSource",    "variables", "lookupTables", "objects", "resources"};
    EXPECT_EQ(top, expected);

    const auto& rect = tree["objects"][2];
    // Written first, although the reader also accepts the kind at the end of an entry.
    EXPECT_EQ(rect.begin().key(), "$type");
    EXPECT_EQ(rect["$type"], "rectangle");
    std::vector<std::string> rectMembers;
    for (const auto& [name, value] : rect.items()) rectMembers.push_back(name);
    // After the kind come the rectangle's own members, then those shared with other objects, from
    // id to visible. A new rectangle member would move id away from position 8.
    EXPECT_EQ(rectMembers[1], "cornerRadius");
    EXPECT_EQ(rectMembers[2], "outlineStyle");
    EXPECT_EQ(rectMembers[8], "id");
    EXPECT_EQ(rectMembers.back(), "visible");

    // Derived from the other RFID settings: it is written for whoever reads the file, but ignored
    // when a label is read.
    EXPECT_EQ(tree["rfid"]["epcBits"], 128);
    EXPECT_EQ(tree["variables"][0]["$type"], "keyboard");
    EXPECT_EQ(tree["variables"][3]["$type"], "counter");
    // Also derived, but not written at all; the reader gets it back from the global name.
    EXPECT_FALSE(tree["variables"][3].contains("isGlobal"));
    EXPECT_EQ(tree["setup"]["orientation"], "Landscape");
    // Ordered objects compare member by member in sequence, so this fixes the order of the four
    // sides as well as their values.
    EXPECT_EQ(tree["setup"]["margins"], (nlohmann::ordered_json{{"left", 1}, {"top", 2}, {"right", 3}, {"bottom", 4}}));
    EXPECT_EQ(tree["style"]["gridSpacingY"], 0);
    // Tells the two number forms apart: sizes in points may have a fraction, lengths are whole
    // numbers. The reader refuses 1.0 where it expects an integer.
    EXPECT_TRUE(tree["objects"][0]["font"]["sizePoints"].is_number_float());
    EXPECT_TRUE(tree["objects"][0]["width"].is_number_integer());
}

TEST(TlabSerializer, NewBindingIsWrittenWithItsDefaults)
{
    LabelDocument doc;
    doc.DataSource = DataSourceBinding{};
    // The tree is a temporary that ends with this statement, so the member is copied out of it
    // instead of being held by reference.
    const auto binding = Tree(Write(std::move(doc)))["dataSource"];
    EXPECT_EQ(binding["provider"], "Csv");
    EXPECT_EQ(binding["connection"]["hasHeader"], true);
    EXPECT_EQ(binding["connection"]["trustServerCertificate"], false);
    EXPECT_EQ(binding["connection"]["integratedSecurity"], false);
    EXPECT_EQ(binding["commandKind"], "Table");
    // Empty lists are written as [], unlike unset optional members, which are left out.
    EXPECT_EQ(binding["fields"], nlohmann::ordered_json::array());
    EXPECT_EQ(binding["filters"], nlohmann::ordered_json::array());
    EXPECT_EQ(binding["sort"], nlohmann::ordered_json::array());
    EXPECT_EQ(binding["offlineMode"], "SourceThenCopy");
    EXPECT_EQ(binding["copiesMode"], "Fixed");
    EXPECT_EQ(binding["copies"], 1);
    // A binding that names no table or other source shows a dash as its display name.
    EXPECT_EQ(binding["displayName"], "\u2014");
    // The first five are unset in a new binding. The last two are older members that can still be
    // read but are no longer written.
    for (const char* absent : {"container", "table", "sql", "snapshot", "quantityField", "sortField", "sortDescending"})
        EXPECT_FALSE(binding.contains(absent)) << absent;
    // The derived name closes the record; stepping back once from end() gives the last member.
    EXPECT_EQ((--binding.end()).key(), "displayName");
}

TEST(TlabSerializer, ReadingRules)
{
    struct Case {
        const char* name;
        const char* json;
        // Gets the label read from the JSON of its row. An ASSERT inside it leaves only this
        // function, so the remaining rows still run.
        std::function<void(const LabelDocument&)> check;
    };
    const Case cases[] = {
        {"only the version gives every default", R"({"schemaVersion": 1})",
         [](const LabelDocument& d) { EXPECT_EQ(Write(d), Write(LabelDocument{})); }},
        {"orientation by number", R"({"schemaVersion":1,"setup":{"orientation":1}})",
         [](const LabelDocument& d) { EXPECT_EQ(d.Setup.Orientation, LabelOrientation::Landscape); }},
        {"orientation by name", R"({"schemaVersion":1,"setup":{"orientation":"Landscape"}})",
         [](const LabelDocument& d) { EXPECT_EQ(d.Setup.Orientation, LabelOrientation::Landscape); }},
        {"$type may stand last",
         R"({"schemaVersion":1,"objects":[{"x":7,"source":{"fixedValue":"a"},"$type":"text"}]})",
         [](const LabelDocument& d) {
             // The kind stands after the other members here, so the reader has to look through the
             // entry for it before it can fill in a text object.
             const auto* t = ObjectAs<TextObject>(d.Objects.at(0).get());
             ASSERT_NE(t, nullptr);
             EXPECT_EQ(t->X, 7);
             EXPECT_EQ(t->Source.FixedValue, QString("a"));
         }},
        {"unknown members are ignored anywhere",
         R"({"zzz":[1,2],"schemaVersion":1,"setup":{"nope":{"a":1},"width":5},"objects":[{"$type":"line","extra":null}]})",
         [](const LabelDocument& d) {
             EXPECT_EQ(d.Setup.Width, 5);
             EXPECT_EQ(d.Objects.size(), 1u);
         }},
        {"null sets an optional member to none", R"({"schemaVersion":1,"objects":[{"$type":"text","color":null}]})",
         [](const LabelDocument& d) { EXPECT_FALSE(ObjectAs<TextObject>(d.Objects.at(0).get())->Color.has_value()); }},
        {"null details read as none", R"({"schemaVersion":1,"objects":[{"$type":"barcode","details":null}]})",
         [](const LabelDocument& d) { EXPECT_FALSE(ObjectAs<BarcodeObject>(d.Objects.at(0).get())->Details); }},
        {"an integer is accepted for a real",
         R"({"schemaVersion":1,"objects":[{"$type":"barcode","wideToNarrowRatio":2}]})",
         [](const LabelDocument& d) {
             EXPECT_EQ(ObjectAs<BarcodeObject>(d.Objects.at(0).get())->WideToNarrowRatio, 2.0);
         }},
        {"the written display name is ignored", R"({"schemaVersion":1,"dataSource":{"displayName":"X","table":"T"}})",
         [](const LabelDocument& d) { EXPECT_EQ(d.DataSource->DisplayName(), "T"); }},
        {"epcBits is ignored", R"({"schemaVersion":1,"rfid":{"epcBits":240}})",
         [](const LabelDocument& d) { EXPECT_EQ(d.Rfid.EpcBits(), 96); }},
        // The first files printed a text's width held to 50 to 200 per cent; they still do.
        {"a first file's narrow and wide texts, in a group too",
         R"({"schemaVersion":1,"objects":[{"$type":"text","widthScale":30},{"$type":"text","widthScale":500},)"
         R"({"$type":"group","children":[{"$type":"text","widthScale":20},{"$type":"text","widthScale":120}]}]})",
         [](const LabelDocument& d) {
             // Of the version 1 widths, 30 and 20 print as 50, 500 prints as 200, and 120 is
             // within the range and stays. The grouped texts show that the rule reaches into
             // children.
             const auto scale = [](const LabelObject* o) { return ObjectAs<TextObject>(o)->PrintedWidthScale(); };
             EXPECT_EQ(scale(d.Objects.at(0).get()), 50);
             EXPECT_EQ(scale(d.Objects.at(1).get()), 200);
             const auto* group = ObjectAs<GroupObject>(d.Objects.at(2).get());
             ASSERT_NE(group, nullptr);
             EXPECT_EQ(scale(group->Children.at(0).get()), 50);
             EXPECT_EQ(scale(group->Children.at(1).get()), 120);
         }},
        {"a width apart from the height",
         R"({"schemaVersion":2,"objects":[{"$type":"text","widthScale":33.5},{"$type":"text","widthScale":5000}]})",
         [](const LabelDocument& d) {
             // From version 2 on the lower bound of 50 no longer applies, so 33.5 stays as it is.
             // 5000 is still held, now to the model's own maximum.
             EXPECT_EQ(ObjectAs<TextObject>(d.Objects.at(0).get())->PrintedWidthScale(), 33.5);
             EXPECT_EQ(ObjectAs<TextObject>(d.Objects.at(1).get())->PrintedWidthScale(), TextObject::MaxWidthScale);
         }},
        {"time with offset reads as the same instant", R"({"schemaVersion":1,"created":"2026-01-02T03:04:05.5+02:00"})",
         [](const LabelDocument& d) {
             // 03:04:05.5 at two hours ahead of UTC is 01:04:05.500 in UTC. Comparing in UTC keeps
             // the result independent of the time zone of the machine.
             EXPECT_EQ(d.Created->toUTC(), QDateTime(QDate(2026, 1, 2), QTime(1, 4, 5, 500), Qt::UTC));
         }},
    };
    for (const auto& c : cases) {
        // The checks don't know which row they belong to; the trace adds its name to their
        // failures.
        SCOPED_TRACE(c.name);
        try {
            // The label is a temporary that lives until the check returns, so a check must not
            // keep pointers into it. An exception from the read or from at() is caught below and
            // counts against this row only.
            c.check(TlabSerializer::Deserialize(QByteArray(c.json)));
        } catch (const std::exception& e) {
            ADD_FAILURE() << e.what();
        }
    }
}

TEST(TlabSerializer, LegacySortMembersFoldIntoSortKeys)
{
    struct Case {
        const char* name;
        // Only the binding's record; the loop wraps it into a whole label.
        const char* binding;
        std::vector<DataSortKey> expected;
    };
    // The older pair of members amounts to one sort key, whichever of the two comes first. With a
    // "sort" list of B, a sortField of A gives A then B, while a direction without a field turns B
    // itself to descending.
    const Case cases[] = {
        {"field then direction", R"({"sortField":"Name","sortDescending":true})", {{"Name", true}}},
        {"direction then field", R"({"sortDescending":true,"sortField":"Name"})", {{"Name", true}}},
        {"field alone is ascending", R"({"sortField":"Name"})", {{"Name", false}}},
        {"blank field changes nothing", R"({"sortField":"  ","sortDescending":true})", {}},
        {"field goes in front of newer keys",
         R"({"sort":[{"field":"B"}],"sortField":"A"})",
         {{"A", false}, {"B", false}}},
        {"direction alone turns the first key", R"({"sort":[{"field":"B"}],"sortDescending":true})", {{"B", true}}},
        {"null direction counts as false", R"({"sortDescending":null,"sortField":"A"})", {{"A", false}}},
    };
    for (const auto& c : cases) {
        const QByteArray json = QByteArray(R"({"schemaVersion":1,"dataSource":)") + c.binding + "}";
        const auto doc = TlabSerializer::Deserialize(json);
        EXPECT_EQ(doc.DataSource->Sort, c.expected) << c.name;
        // Once read and saved again, the label holds the sort keys only, so the older form does
        // not come back.
        EXPECT_FALSE(Rewrite(json).contains("sortField")) << c.name;
    }
}

TEST(TlabSerializer, FailureTable)
{
    struct Case {
        const char* name;
        QByteArray bytes;
        TlabError error;
        // Has three states: nullopt leaves the detail unchecked, an empty text means that the
        // exception must carry none, and any other text must match exactly.
        std::optional<QString> detail;  // checked when set
    };
    const Case cases[] = {
        {"empty bytes", "", TlabError::InvalidFormat, std::nullopt},
        {"not json", "hello", TlabError::InvalidFormat, std::nullopt},
        {"trailing comma", R"({"schemaVersion":1,})", TlabError::InvalidFormat, std::nullopt},
        {"comment", "{\"schemaVersion\":1 /* x */}", TlabError::InvalidFormat, std::nullopt},
        {"an array", "[]", TlabError::InvalidFormat, QString()},
        {"a number", "1", TlabError::InvalidFormat, QString()},
        {"empty object", "{}", TlabError::MissingSchemaVersion, QString()},
        {"version 1.5", R"({"schemaVersion":1.5})", TlabError::MissingSchemaVersion, QString()},
        {"version as text", R"({"schemaVersion":"1"})", TlabError::MissingSchemaVersion, QString()},
        {"version 0", R"({"schemaVersion":0})", TlabError::MissingSchemaVersion, QString()},
        {"version -1", R"({"schemaVersion":-1})", TlabError::MissingSchemaVersion, QString()},
        {"version beyond 32 bits", R"({"schemaVersion":4294967297})", TlabError::MissingSchemaVersion, QString()},
        {"newer version", R"({"schemaVersion":3})", TlabError::NewerSchemaVersion, QString("3")},
        {"unknown kind", R"({"schemaVersion":1,"objects":[{"$type":"star"}]})", TlabError::InvalidFormat, std::nullopt},
        {"entry without kind", R"({"schemaVersion":1,"objects":[{"x":1}]})", TlabError::InvalidFormat, std::nullopt},
        {"variable without kind", R"({"schemaVersion":1,"variables":[{"name":"a"}]})", TlabError::InvalidFormat,
         std::nullopt},
        {"details without kind", R"({"schemaVersion":1,"objects":[{"$type":"barcode","details":{"mode":1}}]})",
         TlabError::InvalidFormat, std::nullopt},
        {"kind not a text", R"({"schemaVersion":1,"objects":[{"$type":3}]})", TlabError::InvalidFormat, std::nullopt},
        {"enum number naming no member", R"({"schemaVersion":1,"setup":{"orientation":7}})", TlabError::InvalidFormat,
         std::nullopt},
        {"enum negative number", R"({"schemaVersion":1,"setup":{"media":-1}})", TlabError::InvalidFormat, std::nullopt},
        {"enum name in wrong case", R"({"schemaVersion":1,"setup":{"orientation":"landscape"}})",
         TlabError::InvalidFormat, std::nullopt},
        {"integer out of range", R"({"schemaVersion":1,"setup":{"width":2147483648}})", TlabError::InvalidFormat,
         std::nullopt},
        {"real for an integer", R"({"schemaVersion":1,"setup":{"width":1.0}})", TlabError::InvalidFormat, std::nullopt},
        {"text for a number", R"({"schemaVersion":1,"setup":{"width":"5"}})", TlabError::InvalidFormat, std::nullopt},
        {"null for a number", R"({"schemaVersion":1,"setup":{"width":null}})", TlabError::InvalidFormat, std::nullopt},
        {"null for a record", R"({"schemaVersion":1,"setup":null})", TlabError::InvalidFormat, std::nullopt},
        {"null object entry", R"({"schemaVersion":1,"objects":[null]})", TlabError::InvalidFormat, std::nullopt},
        {"bad base64", R"({"schemaVersion":1,"resources":[{"data":"@@@@"}]})", TlabError::InvalidFormat, std::nullopt},
        {"base64 without padding", R"({"schemaVersion":1,"resources":[{"data":"QQ"}]})", TlabError::InvalidFormat,
         std::nullopt},
        {"bad date", R"({"schemaVersion":1,"created":"yesterday"})", TlabError::InvalidFormat, std::nullopt},
        {"impossible date", R"({"schemaVersion":1,"created":"2026-02-30T00:00:00"})", TlabError::InvalidFormat,
         std::nullopt},
        {"two-character pad",
         R"({"schemaVersion":1,"variables":[{"$type":"keyboard","output":{"padCharacter":"ab"}}]})",
         TlabError::InvalidFormat, std::nullopt},
        {"record where a list stands", R"({"schemaVersion":1,"objects":{}})", TlabError::InvalidFormat, std::nullopt},
        {"invalid utf-8", QByteArray("{\"schemaVersion\":1,\"name\":\"\xff\"}"), TlabError::InvalidFormat,
         std::nullopt},
        {"lone surrogate", R"({"schemaVersion":1,"name":"\ud800"})", TlabError::InvalidFormat, std::nullopt},
        {"counter digits no printer field takes",
         R"({"schemaVersion":1,"variables":[{"$type":"date"},{"$type":"counter","name":"N","fixedLength":200000000}]})",
         TlabError::InvalidFormat,
         QString("$.variables[1].fixedLength: 200000000 is beyond the longest printer field (4000)")},
        {"keyboard maximum no printer field takes",
         R"({"schemaVersion":1,"variables":[{"$type":"keyboard","input":{"maxLength":4001}}]})",
         TlabError::InvalidFormat,
         QString("$.variables[0].input.maxLength: 4001 is beyond the longest printer field (4000)")},
    };
    for (const auto& c : cases) {
        ExpectFailure(c.bytes, c.error, c.name);
        if (!c.detail) continue;
        // Reads a second time to look at the message. A read that does not throw was already
        // reported by ExpectFailure, so nothing is recorded for it here.
        try {
            TlabSerializer::Deserialize(c.bytes);
        } catch (const TlabFormatException& e) {
            if (c.detail->isEmpty()) {
                EXPECT_FALSE(e.Detail().has_value()) << c.name;
                // Without a detail the message is the bare name of the error, with no colon after
                // it.
                EXPECT_EQ(e.Message(), EnumName(c.error)) << c.name;
            } else {
                EXPECT_EQ(e.Detail(), c.detail) << c.name;
                // With a detail, the message is the error's name, a colon and the detail. For the
                // two length cases the detail starts with the path of the member, such as
                // $.variables[1].fixedLength, whose index counts from zero.
                EXPECT_EQ(e.Message(), EnumName(c.error) + ": " + *c.detail) << c.name;
            }
        }
    }
}

TEST(TlabSerializer, LengthsUpToTheLongestPrinterFieldRead)
{
    // 4000 is the longest length that still reads; the failure table holds the other side, with
    // 4001 refused. For the keyboard variable it is enough that the read does not throw.
    const auto doc = TlabSerializer::Deserialize(
        QByteArray(R"({"schemaVersion":1,"variables":[{"$type":"counter","fixedLength":4000},)"
                   R"({"$type":"keyboard","input":{"maxLength":4000}}]})"));
    EXPECT_EQ(VariableAs<CounterVariable>(doc.Variables[0].get())->FixedLength, 4000);
}

TEST(TlabSerializer, DeepGroupsReopenAndHostileNestingIsRefused)
{
    LabelDocument doc;
    auto innermost = std::make_unique<GroupObject>();
    innermost->Children.push_back(std::make_unique<TextObject>());
    std::unique_ptr<GroupObject> current = std::move(innermost);
    // Wraps the first group a hundred times, which makes 101 nested groups. Each one adds two
    // levels to the JSON, its own record and its list of children, so the nesting limit of the
    // reader has to lie above 200.
    for (int i = 0; i < 100; ++i) {
        auto outer = std::make_unique<GroupObject>();
        // The move leaves current null until the next line hands it the new outer group.
        outer->Children.push_back(std::move(current));
        current = std::move(outer);
    }
    doc.Objects.push_back(std::move(current));
    const QByteArray bytes = Write(std::move(doc));
    EXPECT_EQ(Rewrite(bytes), bytes) << "a label that saves must reopen";

    // The brackets are never closed, so this is no valid JSON either way. What counts is that the
    // read ends in an ordinary format error and does not use up the stack.
    const QByteArray hostile = QByteArray(R"({"schemaVersion":1,"x":)") + QByteArray(200000, '[');
    ExpectFailure(hostile, TlabError::InvalidFormat, "200000 open brackets");
    // Here the brackets are closed and the JSON is valid, so only the depth can cause the refusal.
    // The limit also holds inside a member that the label would otherwise ignore.
    QByteArray balanced =
        QByteArray(R"({"schemaVersion":1,"x":)") + QByteArray(5000, '[') + QByteArray(5000, ']') + "}";
    ExpectFailure(balanced, TlabError::InvalidFormat, "5000 nested arrays");
}

TEST(TlabSerializer, LongArraysAndWideObjectsOpen)
{
    // A million empty objects in a member the label ignores, and an object of 200,000 members.
    QByteArray junk = "[" + QByteArray("{},").repeated(1000000);
    // Each repeat ends in a comma; overwriting the last one closes the array without leaving a
    // trailing comma, which the reader refuses. The wide object below is closed the same way.
    junk.back() = ']';
    QByteArray wide = "{";
    for (int i = 0; i < 200000; ++i) wide += "\"k" + QByteArray::number(i) + "\":0,";
    wide.back() = '}';
    const QByteArray bytes = R"({"schemaVersion":1,"name":"Envio","junk":)" + junk + R"(,"wide":)" + wide + "}";
    // Depth is limited, but the number of entries is not: a large flat value must not keep the
    // label from opening.
    EXPECT_EQ(TlabSerializer::Deserialize(bytes).Name, "Envio");
}

TEST(JsonLayer, NestingPastTheLimitIsRefusedAndTheTreeIsTheLibrarysOwn)
{
    struct Case {
        const char* name;
        std::string text;
        bool refused;
    };
    // Builds an object of 41 names, "a" and k0 to k39, and then repeats "a" and "k3" with new
    // values. Each piece ends in a comma, so the closing part can be appended directly.
    std::string many = R"({"a":1,)";
    for (int i = 0; i < 40; ++i) many += "\"k" + std::to_string(i) + "\":" + std::to_string(i) + ",";
    many += R"("a":[2],"k3":{"x":null}})";
    // The limit is three levels of arrays and objects together. A bracket inside a text does not
    // count, and a level is given back when it closes, so siblings at the third level are fine.
    // The last two rows are refused for their syntax, not for their depth.
    const Case cases[] = {
        {"three levels", "[[[1]]]", false},
        {"four levels", "[[[[1]]]]", true},
        {"an object at the fourth level", R"({"a":[{"b":{}}]})", true},
        {"brackets inside texts do not nest", R"([["[[[[\"{{", {"{{{{":"]]]]"}]])", false},
        {"siblings at the deepest level", "[[[1],[2]],[[3,true]],{}]", false},
        {"a repeated name keeps its first place and takes the last value", R"({"a":1,"b":2.5,"a":"c"})", false},
        {"so it does past forty members", many, false},
        {"a text at the top", R"("x")", false},
        {"unclosed", "[[1]", true},
        {"something after the value", "[1] 2", true},
    };
    for (const Case& c : cases) {
        const char* begin = c.text.data();
        if (c.refused) {
            // Any standard exception will do, because the parser is called directly here and not
            // through the serializer, which reports its own error type.
            EXPECT_THROW(ParseJson(begin, begin + c.text.size(), 3), std::exception) << c.name;
            continue;
        }
        // Must give the same tree as the library's own parse, including what happens to repeated
        // names.
        EXPECT_EQ(ParseJson(begin, begin + c.text.size(), 3), Json::parse(c.text)) << c.name;
    }
    const Json repeated = ParseJson(many.data(), many.data() + many.size(), 3);
    // The two repeated names add no members, so the count stays at 41.
    EXPECT_EQ(repeated.size(), 41u);
    EXPECT_EQ(repeated.begin().key(), "a");
    // The name keeps its place at the front but holds the later value, the list, and not the 1 it
    // had first.
    EXPECT_EQ(repeated["a"], Json::array({2}));
}

TEST(TlabSerializer, FontSizesOutsideTheModelAreRefused)
{
    // A size counts as a height in micrometres, which must be a model length.
    struct Case {
        double points;
        bool refused;
    };
    // A point is 1/72 inch, about 352.8 micrometres. 6e6 points come to about 2.117e9 micrometres,
    // just under the 32-bit limit of 2147483647, while 7e6 come to about 2.469e9 and go past it.
    // -9.3e18 lies below even the smallest 64-bit integer, so the range must be checked before any
    // conversion to an integer. Zero and small negative sizes are read as they stand.
    const Case cases[] = {{-9.3e18, true}, {7e6, true}, {-7e6, true}, {6e6, false}, {-3, false}, {0, false}};
    for (const Case& c : cases) {
        LabelDocument doc;
        auto text = std::make_unique<TextObject>();
        text->Font.SizePoints = c.points;
        doc.Objects.push_back(std::move(text));
        // Writing does not refuse these sizes, which lets the test produce its input with the
        // serializer; the limit applies on reading.
        const QByteArray bytes = Write(std::move(doc));
        if (!c.refused) {
            EXPECT_EQ(ObjectAs<TextObject>(TlabSerializer::Deserialize(bytes).Objects[0].get())->Font.SizePoints,
                      c.points);
            continue;
        }
        ExpectFailure(bytes, TlabError::InvalidFormat, "a size past the model's");
        try {
            TlabSerializer::Deserialize(bytes);
        } catch (const TlabFormatException& e) {
            // The message must name the member by its path, so that the bad size can be found in
            // the file.
            EXPECT_TRUE(QString::fromUtf8(e.what()).contains(QStringLiteral("$.objects[0].font.sizePoints")))
                << e.what();
        }
    }
}

TEST(TlabSerializer, EveryTruncationFailsCleanly)
{
    const QByteArray bytes = Write(FullDocument());
    // Tries the lengths 0, 7, 14 and so on, short of the whole file. A label cut off inside its
    // outer record is no complete JSON, so the error is InvalidFormat even if the version was
    // already there to read.
    for (qsizetype n = 0; n < bytes.size(); n += 7) ExpectFailure(bytes.left(n), TlabError::InvalidFormat, "truncated");
}

TEST(TlabSerializer, SerializeWritesTheSchemaVersionAndLeavesTheDocument)
{
    LabelDocument doc;
    // A number that no file version has yet, to show that the writer ignores the label's own
    // value.
    doc.SchemaVersion = 9;
    // Calls the serializer directly because the Write helper works on its own copy, and the check
    // on the next line would then prove nothing.
    const QByteArray bytes = TlabSerializer::Serialize(doc);
    EXPECT_EQ(doc.SchemaVersion, 9);
    EXPECT_TRUE(bytes.contains(R"("schemaVersion": 2,)")) << bytes.left(40).toStdString();
    EXPECT_EQ(TlabSerializer::Deserialize(bytes).SchemaVersion, 2);
}

TEST(TlabSerializer, DatesThatReadWriteBackReadably)
{
    // Read dates are kept in local time; one that crosses into year 10000 (or before year 1)
    // there could never be written back in four digits, so it must not read either.
    const char* dates[] = {"9999-12-31T23:00-05:00", "9999-12-31T23:00-14:00", "0001-01-01T00:00+14:00",
                           "9999-12-31T23:59:59.9999999Z", "0001-01-01T00:00:00Z"};
    // Whether a date reads depends on the time zone of the machine, so both outcomes are accepted.
    // 9999-12-31T23:00-05:00 is 04:00 on the first day of year 10000 in UTC, but still in year
    // 9999 at five hours behind it. Only a date that reads and then can't be reopened or comes
    // back different is a failure.
    for (const char* date : dates) {
        const QByteArray file = QByteArray(R"({"schemaVersion":1,"created":")") + date + "\"}";
        LabelDocument read;
        try {
            read = TlabSerializer::Deserialize(file);
        } catch (const TlabFormatException&) {
            // A refusal is a valid outcome here, and there is nothing to write back.
            continue;
        }
        const QByteArray written = TlabSerializer::Serialize(read);
        try {
            const LabelDocument again = TlabSerializer::Deserialize(written);
            // Compares the two values read, not the texts, so digits finer than the model keeps
            // may be lost in the first read but nothing may change after that.
            EXPECT_EQ(again.Created, read.Created) << date;
        } catch (const TlabFormatException& e) {
            ADD_FAILURE() << date << " read, but its saved form can't be reopened: " << e.what();
        }
    }
}

// A cancelled read is no unreadable file: it stops with the cancellation, in the parse and in the
// reading of the objects (a token cancelled from another thread while a large label is read).
TEST(TlabSerializer, ACancelledReadStopsWithTheCancellation)
{
    LabelDocument doc;
    // Makes the label big enough for the second read to be still running when the cancellation
    // arrives. With far fewer objects it could finish first and throw nothing.
    for (int i = 0; i < 100000; ++i) {
        auto box = std::make_unique<RectangleObject>();
        box->X = i;
        doc.Objects.emplace_back(std::move(box));
    }
    const QByteArray bytes = TlabSerializer::Serialize(doc);
    CancellationSource cancelled;
    // Cancelled before the read begins, so the token has to be checked during the work and not
    // just waited on.
    cancelled.Cancel();
    // The type matters: a format error here would tell the user that a good file is unreadable.
    EXPECT_THROW(TlabSerializer::Deserialize(bytes, cancelled.Token()), OperationCanceledException);

    CancellationSource later;
    // Holds the source by reference, so the thread must be joined before the source goes out of
    // scope.
    std::thread canceller([&later] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        later.Cancel();
    });
    const auto start = std::chrono::steady_clock::now();
    // EXPECT lets the test go on after a failure. ASSERT would return before the join, and
    // destroying a thread that was not joined ends the program.
    EXPECT_THROW(TlabSerializer::Deserialize(bytes, later.Token()), OperationCanceledException);
    canceller.join();
    // The time includes the 50 ms wait before the cancellation, which leaves the read most of a
    // second to notice it. A reader that checks the token too rarely fails here even if it throws
    // the right exception in the end.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(1000));
}
