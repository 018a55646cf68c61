#include "ZplTestSupport.h"

#include <gtest/gtest.h>

using namespace TarelBarcode::Core;
using namespace TarelBarcode::Core::Testing;

namespace {

CounterVariable& Counter(LabelDocument& d, const QString& name, int64_t start, int32_t repetition = 1)
{
    auto c = std::make_unique<CounterVariable>();
    c->Name = name;
    c->InitialValue = start;
    c->Repetition = repetition;
    auto& ref = *c;
    d.Variables.emplace_back(std::move(c));
    return ref;
}

TextObject& Text(LabelDocument& d, const QString& variable)
{
    auto& t = Add<TextObject>(d, 0, 0, 40000, 5000);
    t.Source = ValueSource::Variable(variable);
    return t;
}

QString Formats(const QString& text)
{
    return QString::number(text.count(QStringLiteral("^XA")));
}

}  // namespace

TEST(ZplCounters, PrinterCountsWhenItCan)
{
    LabelDocument d;
    Counter(d, QStringLiteral("N"), 1).FixedLength = 5;
    Text(d, QStringLiteral("N"));
    auto r = Compile(d, Quantity(100));
    EXPECT_EQ(Body(r.Text), QStringLiteral("^FO0,0^A0N,28,28^FD00001^SFddddd,1^FS\n"));
    EXPECT_TRUE(r.Text.endsWith(QStringLiteral("^PQ100\n^XZ\n")));
    EXPECT_TRUE(r.Warnings.empty());

    auto& c = *VariableAs<CounterVariable>(d.Variables[0].get());
    c.Repetition = 5;
    c.Output.Prefix = QStringLiteral("L-");
    c.Step = 2;
    c.Direction = CounterDirection::Decrement;
    c.InitialValue = 90000;
    r = Compile(d, Quantity(25));
    EXPECT_EQ(Body(r.Text), QStringLiteral("^FO0,0^A0N,28,28^FDL-90000^SF%%ddddd,-2^FS\n"));
    EXPECT_TRUE(r.Text.endsWith(QStringLiteral("^PQ25,0,5,N\n^XZ\n")));
}

TEST(ZplCounters, ComputerCountsWhenThePrinterCannot)
{
    struct Case {
        const char* name;
        std::function<void(LabelDocument&)> build;
        int32_t quantity;
        QString formats;
        QString firstQuantity;
    };
    const Case cases[] = {
        {"different repetitions print in blocks of their gcd",
         [](LabelDocument& d) {
             Counter(d, QStringLiteral("A"), 1, 2);
             Counter(d, QStringLiteral("B"), 1, 3);
             Text(d, QStringLiteral("A"));
             Text(d, QStringLiteral("B"));
         },
         6, QStringLiteral("6"), QStringLiteral("^PQ1\n")},
        {"repetitions 2 and 4 print in pairs",
         [](LabelDocument& d) {
             Counter(d, QStringLiteral("A"), 1, 2);
             Counter(d, QStringLiteral("B"), 1, 4);
             Text(d, QStringLiteral("A"));
             Text(d, QStringLiteral("B"));
         },
         7, QStringLiteral("4"), QStringLiteral("^PQ2\n")},
        {"the last value is one digit longer",
         [](LabelDocument& d) {
             Counter(d, QStringLiteral("A"), 995);
             Text(d, QStringLiteral("A"));
         },
         10, QStringLiteral("10"), QStringLiteral("^PQ1\n")},
        {"a global counter",
         [](LabelDocument& d) {
             Counter(d, QStringLiteral("A"), 1).GlobalName = QStringLiteral("shared");
             Text(d, QStringLiteral("A"));
         },
         3, QStringLiteral("3"), QStringLiteral("^PQ1\n")},
        {"a counter with a reset rule",
         [](LabelDocument& d) {
             Counter(d, QStringLiteral("A"), 1).Reset = CounterReset::OnLimit;
             Text(d, QStringLiteral("A"));
         },
         3, QStringLiteral("3"), QStringLiteral("^PQ1\n")},
        {"a counter in a two-line text",
         [](LabelDocument& d) {
             Counter(d, QStringLiteral("A"), 1).Output.Suffix = QStringLiteral("\nkg");
             Text(d, QStringLiteral("A"));
         },
         3, QStringLiteral("3"), QStringLiteral("^PQ1\n")},
    };
    for (const auto& c : cases) {
        LabelDocument d;
        c.build(d);
        const auto r = Compile(d, Quantity(c.quantity));
        EXPECT_EQ(Formats(r.Text), c.formats) << c.name;
        EXPECT_FALSE(r.Text.contains(QStringLiteral("^SF"))) << c.name;
        EXPECT_TRUE(r.Text.contains(QStringLiteral("^PQ") + c.firstQuantity.mid(3))) << c.name;
        ASSERT_FALSE(r.Warnings.empty()) << c.name;
        EXPECT_EQ(r.Warnings[0], PrintWarning::Of(WarningCode::CounterByComputer, std::nullopt, d.Variables[0]->Name))
            << c.name;
    }
}

TEST(ZplCounters, BarcodeDataMustEqualTheValueToCountInThePrinter)
{
    LabelDocument d;
    auto& c = Counter(d, QStringLiteral("N"), 750123456789);
    auto& b = Add<BarcodeObject>(d, 0, 0, 40000, 15000);
    b.Symbology = Symbology::Ean13;
    b.Source = ValueSource::Variable(QStringLiteral("N"));
    auto r = Compile(d, Quantity(3));
    EXPECT_TRUE(r.Text.contains(QStringLiteral("^FD750123456789^SFdddddddddddd,1^FS\n")));
    EXPECT_EQ(Formats(r.Text), QStringLiteral("1"));

    c.InitialValue = 7501234567893;  // the printer sends 12 of the 13 digits: it cannot count them
    r = Compile(d, Quantity(3));
    EXPECT_FALSE(r.Text.contains(QStringLiteral("^SF")));
    EXPECT_EQ(Formats(r.Text), QStringLiteral("3"));
}

TEST(ZplCounters, ComputerBatchesCarryTheirOwnValues)
{
    LabelDocument d;
    Counter(d, QStringLiteral("A"), 8, 2);
    Counter(d, QStringLiteral("B"), 1, 3);
    Text(d, QStringLiteral("A"));
    Text(d, QStringLiteral("B"));
    const auto r = Compile(d, Quantity(6));
    // Label by label: A = 8 8 9 9 10 10, B = 1 1 1 2 2 2.
    QStringList values;
    for (const auto& line : r.Text.split(u'\n'))
        if (line.startsWith(QStringLiteral("^FO"))) values << line.section(QStringLiteral("^FD"), 1).chopped(3);
    EXPECT_EQ(values.join(u' '), QStringLiteral("8 1 8 1 9 1 9 2 10 2 10 2"));
}

// ^PQ takes at most 99,999,999 labels: more go in several formats, a counter's values with them.
TEST(ZplCounters, AQuantityPastWhatPqTakesGoesInSeveralFormats)
{
    // The ^PQ quantities and the first text of each format.
    const auto formats = [](const QString& text) {
        QStringList out;
        for (const auto& line : text.split(u'\n')) {
            if (line.startsWith(QStringLiteral("^PQ"))) out << line.mid(3);
            if (line.startsWith(QStringLiteral("^FO")) || line.startsWith(QStringLiteral("^FN")))
                out << line.section(QStringLiteral("^FD"), 1).chopped(3);
        }
        return out.join(u' ');
    };
    struct Case {
        const char* name;
        std::function<void(LabelDocument&)> build;
        const char* expected;
    };
    const Case cases[] = {
        {"a fixed text",
         [](LabelDocument& d) { Add<TextObject>(d, 0, 0, 40000, 5000).Source = ValueSource::Fixed("x"); },
         "x 99999999 x 99999999 x 50000002"},
        {"a counter the printer could count within one format",
         [](LabelDocument& d) {
             Counter(d, QStringLiteral("N"), 1, 100000000);
             Text(d, QStringLiteral("N"));
         },
         "1 99999999 1 1 2 99999999 2 1 3 50000000"},
        {"a stored format",
         [](LabelDocument& d) {
             d.Storage.Enabled = true;
             Add<TextObject>(d, 0, 0, 40000, 5000).Source = ValueSource::Fixed("x");
         },
         "x 99999999 99999999 50000002"},
    };
    for (const Case& c : cases) {
        LabelDocument d;
        c.build(d);
        const CompileResult r = Compile(d, Quantity(250000000));
        EXPECT_EQ(formats(r.Text), c.expected) << c.name;
    }
}

TEST(ZplStorage, StoredPath)
{
    struct Case {
        const char* name;
        PrinterMemory memory;
        std::optional<QString> storageName;
        std::optional<QString> documentName;
        QString expected;
    };
    const Case cases[] = {
        {"flash", PrinterMemory::Flash, QStringLiteral("Etiqueta 1"), std::nullopt, QStringLiteral("E:ETIQUETA_1.ZPL")},
        {"accents and symbols", PrinterMemory::Dram, QStringLiteral("Caja Ñandú / 2"), std::nullopt,
         QStringLiteral("R:CAJA_NANDU__2.ZPL")},
        {"sixteen characters", PrinterMemory::Card, QStringLiteral("Etiqueta de envío grande"), std::nullopt,
         QStringLiteral("B:ETIQUETA_DE_ENVI.ZPL")},
        {"the document name", PrinterMemory::Dram, std::nullopt, QStringLiteral("caja"), QStringLiteral("R:CAJA.ZPL")},
        {"no name", PrinterMemory::Dram, std::nullopt, std::nullopt, QStringLiteral("R:TAREL.ZPL")},
        {"symbols only", PrinterMemory::Dram, QStringLiteral("^XZ~JA\r\n"), std::nullopt, QStringLiteral("R:XZJA.ZPL")},
        {"nothing left", PrinterMemory::Dram, QStringLiteral("¿?"), std::nullopt, QStringLiteral("R:TAREL.ZPL")},
        {"sharp s has no single upper case and drops out", PrinterMemory::Dram, QStringLiteral("Straße"), std::nullopt,
         QStringLiteral("R:STRAE.ZPL")},
    };
    for (const auto& c : cases) {
        FormatStorage s;
        s.Memory = c.memory;
        s.Name = c.storageName;
        EXPECT_EQ(ZplCompiler::StoredPath(s, c.documentName), c.expected) << c.name;
    }
}

class ZplStored : public ::testing::Test {
protected:
    ZplStored()
    {
        d.Storage.Enabled = true;
        d.Storage.Name = QStringLiteral("caja");
        d.PrintDefaults.Darkness = 8;
        auto& fixed = Add<TextObject>(d, 0, 0, 40000, 5000);
        fixed.Source = ValueSource::Fixed(QStringLiteral("Fijo"));
        auto lot = std::make_unique<KeyboardInputVariable>();
        lot->Name = QStringLiteral("Lote");
        d.Variables.emplace_back(std::move(lot));
        Text(d, QStringLiteral("Lote"));
    }
    LabelDocument d;
    const QString format = QStringLiteral("^XA\n^DFR:CAJA.ZPL^FS\n^CI28\n^PW800\n^LL400\n^LH0,0\n"
                                          "^FO0,0^A0N,28,28^FDFijo^FS\n^FO0,0^A0N,28,28^FN1^FS\n^XZ\n");
};

TEST_F(ZplStored, FormatAndRecall)
{
    PrintJobSettings s;
    s.Values[QStringLiteral("LOTE")] = QStringLiteral("A^1");
    s.Quantity = 3;
    const auto r = Compile(d, Job(s));
    const QString recall = QStringLiteral("~SD08\n^XA\n^XFR:CAJA.ZPL^FS\n^FN1^FH_^FDA_5E1^FS\n^PQ3\n^XZ\n");
    EXPECT_EQ(r.StoredFormat, format);
    EXPECT_EQ(r.Recall, recall);
    EXPECT_EQ(r.Text, format + recall);
    EXPECT_EQ(r.Data, (format + recall).toUtf8());

    s.IncludeStoredFormat = false;
    EXPECT_EQ(Compile(d, Job(s)).Text, recall);
}

TEST_F(ZplStored, CountersInStorage)
{
    Counter(d, QStringLiteral("N"), 1);
    Text(d, QStringLiteral("N"));
    auto r = Compile(d, Quantity(4));
    EXPECT_TRUE(r.StoredFormat->contains(QStringLiteral("^FN2^FS\n")));
    EXPECT_EQ(r.Recall->count(QStringLiteral("^XF")), 1);
    EXPECT_TRUE(r.Recall->contains(QStringLiteral("^FN2^FD1^SFd,1^FS\n^PQ4\n")));

    auto& counter = *VariableAs<CounterVariable>(d.Variables.back().get());
    counter.Source = CounterSource::AlwaysComputer;
    counter.InitialValue = 7;
    r = Compile(d, Quantity(3));
    EXPECT_EQ(r.Recall->count(QStringLiteral("^XF")), 3);
    EXPECT_TRUE(r.Recall->contains(QStringLiteral("^FN2^FD8^FS\n^PQ1\n")));
    EXPECT_TRUE(r.Recall->contains(QStringLiteral("^FN2^FD9^FS\n^PQ1\n")));
    EXPECT_EQ(r.Warnings.back(), PrintWarning::Of(WarningCode::CounterByComputer, std::nullopt, QStringLiteral("N")));
}

class ZplRfid : public ::testing::Test {
protected:
    ZplRfid() { d.Rfid.Enabled = true; }
    LabelDocument d;
    QString Rfid(PrintJob job = Job()) { return Body(Compile(d, job).Text); }
};

TEST_F(ZplRfid, DefaultEpc)
{
    const QString body = Rfid();
    EXPECT_TRUE(body.startsWith(QStringLiteral("^RS8\n^RFW,H^FD"))) << body.toStdString();
    EXPECT_TRUE(body.endsWith(QStringLiteral("^FS\n")));
}

TEST_F(ZplRfid, PrinterWithoutRfid)
{
    PrintJobSettings s;
    s.PrinterHasRfid = false;
    const auto r = Compile(d, Job(s));
    EXPECT_FALSE(r.Text.contains(QStringLiteral("^RS8")));
    EXPECT_EQ(r.Warnings, (std::vector{PrintWarning::Of(WarningCode::RfidPrinterWithoutRfid)}));
}

TEST_F(ZplRfid, SettingsLines)
{
    struct Case {
        const char* name;
        RfidPrinterSettings settings;
        QString expected;
    };
    const auto settings = [](std::optional<int32_t> read, std::optional<int32_t> write, std::optional<QString> antenna,
                             std::optional<int32_t> position, std::optional<int32_t> tries,
                             std::optional<RfidErrorHandling> handling) {
        return RfidPrinterSettings{read, write, antenna, position, tries, handling};
    };
    const Case cases[] = {
        {"forward position, tries, pause", settings({}, {}, {}, 1500, 0, RfidErrorHandling::Pause),
         QStringLiteral("^RS8,F999,,1,P\n")},
        {"backward position", settings({}, {}, {}, -50, {}, {}), QStringLiteral("^RS8,B30,,,\n")},
        {"powers and antenna", settings(40, -2, QStringLiteral(" a4 "), {}, 3, RfidErrorHandling::Error),
         QStringLiteral("^RS8,,,3,E\n^RW30,0,A4\n")},
        {"antenna with a command is left out", settings(10, {}, QStringLiteral("A1^XZ~JA"), {}, {}, {}),
         QStringLiteral("^RS8\n^RW10,\n")},
        {"a line break is no antenna", settings({}, {}, QStringLiteral("B12\r\n^XA"), {}, {}, {}),
         QStringLiteral("^RS8\n")},
        {"antenna alone", settings({}, {}, QStringLiteral("c12"), {}, {}, RfidErrorHandling::None),
         QStringLiteral("^RS8,,,,N\n^RW,,C12\n")},
    };
    for (const auto& c : cases) {
        d.Rfid.Settings = c.settings;
        EXPECT_TRUE(Rfid().startsWith(c.expected + QStringLiteral("^RFW,H^FD"))) << c.name << "\n"
                                                                                 << Rfid().toStdString();
    }
}

TEST_F(ZplRfid, PasswordsLocksUserMemoryAndProblems)
{
    d.Rfid.TagType = RfidTagType::Gen2Epc128;
    d.Rfid.Epc.Format = RfidDataFormat::Hex;
    d.Rfid.Epc.Source = ValueSource::Fixed(QStringLiteral("ABCD"));
    d.Rfid.User.Enabled = true;
    d.Rfid.User.Source = ValueSource::Fixed(QStringLiteral("0102"));
    d.Rfid.User.StartBlock = -3;
    d.Rfid.Security.AccessCode = ValueSource::Fixed(QStringLiteral("11112222"));
    d.Rfid.Security.CurrentAccessCode = QStringLiteral("0000 0001");
    d.Rfid.Security.EpcLock = RfidLockAction::Lock;
    const QString body = Rfid();
    EXPECT_TRUE(body.startsWith(QStringLiteral("^RS8\n^RFS,H,P^FD00000001^FS\n^RFW,H,,,A^FDABCD")));
    EXPECT_TRUE(body.contains(QStringLiteral("^FS\n^RFW,H,0,2,3^FD0102^FS\n^RFW,H,P^FD11112222^FS\n^RLM,,,L,^FS\n")))
        << body.toStdString();

    d.Rfid.User.Source = ValueSource::Fixed(QStringLiteral("xyz"));
    const auto r = Compile(d);
    EXPECT_FALSE(r.Text.contains(QStringLiteral("^RS8")));
    EXPECT_TRUE(r.HasErrors());
    EXPECT_EQ(r.Warnings[0].Code, WarningCode::RfidInvalid);
}

TEST_F(ZplRfid, TidReadFillsMarkedFields)
{
    auto tid = std::make_unique<RfidVariable>();
    tid->Name = QStringLiteral("Tid");
    tid->Content = RfidValue::TidRead;
    d.Variables.emplace_back(std::move(tid));
    Text(d, QStringLiteral("Tid"));
    EXPECT_TRUE(Rfid().endsWith(QStringLiteral("^FO0,0^A0N,28,28^FN9990^FS\n^FN9990^RFR,H,0,8,2^FS\n")));
}
