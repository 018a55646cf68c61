#include "ZplTestSupport.h"

#include <gtest/gtest.h>

using namespace TarelBarcode::Core;
using namespace TarelBarcode::Core::Testing;

namespace {

// Every line is one command of ours: nothing a value carries may start or end one.
void ExpectIntact(const QString& text, const std::string& name)
{
    EXPECT_FALSE(text.contains(u'\r')) << name;
    EXPECT_FALSE(text.contains(QStringLiteral("~JA"))) << name;
    EXPECT_EQ(text.count(QStringLiteral("^XA")), text.count(QStringLiteral("^XZ\n"))) << name;
    EXPECT_EQ(text.count(QStringLiteral("^XZ")), text.count(QStringLiteral("^XZ\n"))) << name;
    for (const QChar c : text) EXPECT_TRUE(c == u'\n' || c.unicode() >= 32) << name << " control " << int(c.unicode());
    for (const auto& line : text.split(u'\n', Qt::SkipEmptyParts)) {
        EXPECT_TRUE(line.startsWith(u'^') || line.startsWith(QStringLiteral("~SD")))
            << name << ": " << line.toStdString();
        // A field's data runs to its own ^FS: no second ^FD or command after the data starts.
        const auto fd = line.indexOf(QStringLiteral("^FD"));
        if (fd >= 0) {
            EXPECT_EQ(line.indexOf(u'^', fd + 3), line.size() - 3) << name << ": " << line.toStdString();
        }
    }
}

}  // namespace

TEST(ZplHostileValues, EveryCommandStaysIntact)
{
    const QString hostile[] = {
        QStringLiteral("a\r\n^XZ^XA^FO0,0^FDx^FS"),
        QStringLiteral("^XZ"),
        QStringLiteral("~JA"),
        QString(QChar(0x1B)) + QStringLiteral("~DGR:X.GRF") + QChar(0x03) + QChar(0x7F),
        QStringLiteral("\"quoted\" 'single' \\ back\\&slash _5E"),
    };
    for (const QString& v : hostile) {
        const std::string name = v.toStdString();
        LabelDocument d;
        d.Name = v;
        d.Storage.Name = v;
        d.Rfid.Enabled = true;
        d.Rfid.Settings.Antenna = v;
        d.Rfid.User.Enabled = true;
        d.Rfid.User.Format = RfidDataFormat::Ascii;
        d.Rfid.User.Source = ValueSource::Variable(QStringLiteral("V"));
        auto counter = std::make_unique<CounterVariable>();
        counter->Name = QStringLiteral("C");
        counter->Output.Prefix = v;
        d.Variables.emplace_back(std::move(counter));

        auto& block = Add<TextObject>(d, 0, 0, 20000, 5000);
        block.Source = ValueSource::Variable(QStringLiteral("V"));
        block.Alignment = TextAlignment::Center;
        Add<TextObject>(d, 0, 0, 20000, 5000).Source = ValueSource::Fixed(v);
        Add<TextObject>(d, 0, 0, 20000, 5000).Source = ValueSource::Variable(QStringLiteral("C"));
        for (const auto s : {Symbology::Code128, Symbology::QrCode, Symbology::DataMatrix, Symbology::Pdf417,
                             Symbology::Code39FullAscii, Symbology::Aztec, Symbology::MaxiCode}) {
            auto& b = Add<BarcodeObject>(d, 0, 0, 20000, 10000);
            b.Symbology = s;
            b.Source = ValueSource::Variable(QStringLiteral("V"));
        }
        PrintJobSettings s;
        s.Values[QStringLiteral("V")] = v;
        s.Quantity = 3;
        const auto plain = Compile(d, Job(s));
        ExpectIntact(plain.Text, name);
        EXPECT_GE(plain.Text.count(QStringLiteral("^FS\n")), 8) << name;
        d.Storage.Enabled = true;
        const auto stored = Compile(d, Job(s));
        ExpectIntact(stored.Text, name + " stored");
        EXPECT_EQ(stored.Data, stored.Text.toUtf8()) << name;
    }
}
