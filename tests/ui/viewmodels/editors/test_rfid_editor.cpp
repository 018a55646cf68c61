#include "core/barcodes/EpcEncoder.h"
#include "support/QtTestApp.h"
#include "ui/localization/Texts.h"
#include "ui/viewmodels/editors/RfidEditorViewModel.h"

#include <gtest/gtest.h>

#include <functional>

using namespace TarelBarcode;
using namespace TarelBarcode::Core;
using TarelBarcode::UI::Localization::AppLanguage;
using TarelBarcode::UI::Localization::Texts;
using TarelBarcode::UI::ViewModels::RfidViewModel;

namespace {

class RfidEditorTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { Testing::EnsureCoreApplication(); }
    void SetUp() override { Texts::Current().Use(AppLanguage::Spanish); }
};

LabelDocument WithVariables()
{
    LabelDocument document;
    auto gtin = std::make_unique<KeyboardInputVariable>();
    gtin->Name = QStringLiteral("Gtin");
    gtin->InitialValue = QStringLiteral("07501234567893");
    document.Variables.emplace_back(std::move(gtin));
    auto serial = std::make_unique<CounterVariable>();
    serial->Name = QStringLiteral("Serie");
    serial->InitialValue = 42;
    document.Variables.emplace_back(std::move(serial));
    auto epc = std::make_unique<RfidVariable>();
    epc->Name = QStringLiteral("Epc");
    document.Variables.emplace_back(std::move(epc));
    return document;
}

}  // namespace

TEST_F(RfidEditorTest, ANewTagOpensWithItsDefaultsAndTheEncodersEpc)
{
    const LabelDocument document;
    RfidViewModel editor(document, std::nullopt, std::nullopt);
    EXPECT_FALSE(editor.Enabled());
    EXPECT_EQ(editor.TagTypeIndex(), 0);
    EXPECT_TRUE(editor.EpcEnabled());
    EXPECT_EQ(editor.EpcFormatIndex(), 0);
    EXPECT_EQ(editor.EpcSource()->Fixed(), QStringLiteral("07501234567893"));
    EXPECT_EQ(editor.EpcSerial()->Fixed(), QStringLiteral("1"));
    EXPECT_EQ(editor.CompanyPrefixLength(), 7);
    EXPECT_EQ(editor.Filter(), 1);
    EXPECT_TRUE(editor.AutoReadPower() && editor.AutoWritePower() && editor.AutoAntenna() && editor.AutoPosition()
                && editor.AutoTries() && editor.AutoErrorHandling());
    EXPECT_EQ(editor.ReadPower(), 16);
    EXPECT_EQ(editor.Antenna(), QStringLiteral("A1"));
    EXPECT_EQ(editor.Tries(), 3);
    EXPECT_EQ(editor.PrinterNote(), Texts::Current()["RfidPrinterUnknown"]);
    EXPECT_TRUE(editor.Problems().isEmpty());

    const EpcResult sgtin = EpcEncoder::Sgtin96(QStringLiteral("07501234567893"), 7, 1, QStringLiteral("1"));
    EXPECT_EQ(editor.EpcPreview(), sgtin.Hex);
    EXPECT_EQ(editor.EpcUriPreview(), sgtin.Uri);
    EXPECT_EQ(editor.Build(), document.Rfid);
}

TEST_F(RfidEditorTest, ThePreviewMatchesTheEncoderForSgtinAndSscc)
{
    const LabelDocument document = WithVariables();
    RfidViewModel editor(document, QStringLiteral("Bodega"), true);
    EXPECT_EQ(editor.PrinterNote(), Texts::Current().Format("RfidPrinterOk", QStringLiteral("Bodega")));
    EXPECT_EQ(editor.EpcSource()->Options(), (QStringList{Texts::Current()["PropFixedValue"], "Gtin", "Serie"}));

    editor.EpcSource()->SetIndex(1);
    editor.EpcSerial()->SetIndex(2);
    editor.SetCompanyPrefixLength(8);
    editor.SetFilter(3);
    const EpcResult sgtin = EpcEncoder::Sgtin96(QStringLiteral("07501234567893"), 8, 3, QStringLiteral("42"));
    ASSERT_TRUE(sgtin.IsValid());
    EXPECT_EQ(editor.EpcPreview(), sgtin.Hex);
    EXPECT_EQ(editor.EpcUriPreview(), sgtin.Uri);

    editor.SetEpcFormatIndex(1);
    editor.EpcSource()->SetIndex(0);
    editor.EpcSource()->SetFixed(QStringLiteral(" 375012345678901230 "));
    const EpcResult sscc = EpcEncoder::Sscc96(QStringLiteral("375012345678901230"), 8, 3);
    ASSERT_TRUE(sscc.IsValid()) << sscc.Problem->toStdString();
    EXPECT_EQ(editor.EpcPreview(), sscc.Hex);
    EXPECT_EQ(editor.EpcUriPreview(), sscc.Uri);
    EXPECT_FALSE(editor.IsSgtin());
    EXPECT_TRUE(editor.IsGs1Epc());

    for (int format : {2, 3}) {
        editor.SetEpcFormatIndex(format);
        EXPECT_TRUE(editor.EpcUriPreview().isEmpty()) << format;
        EXPECT_FALSE(editor.IsGs1Epc());
    }
}

TEST_F(RfidEditorTest, ProblemsListOnlyWhileTheTagIsEnabledAndNeverShowAPassword)
{
    Texts::Current().Use(AppLanguage::English);
    RfidViewModel editor(LabelDocument(), std::nullopt, false);
    editor.SetEpcEnabled(false);
    EXPECT_EQ(editor.EpcPreview(), QStringLiteral("\u2014"));
    EXPECT_TRUE(editor.Problems().isEmpty());
    editor.SetEnabled(true);
    EXPECT_EQ(editor.Problems(), QStringLiteral("\u2022 Nothing to write: enable the EPC or user memory."));
    EXPECT_TRUE(editor.HasProblems());

    editor.SetAccessCode(QStringLiteral("SECRET99"));
    editor.SetAccessLockIndex(1);
    EXPECT_EQ(editor.Problems(),
              QStringLiteral("\u2022 Passwords must have 8 hex digits.\n"
                             "\u2022 Locking with a password requires an access password other than "
                             "00000000."));
    EXPECT_FALSE(editor.Problems().contains(QStringLiteral("SECRET")));
    editor.SetEnabled(false);
    EXPECT_TRUE(editor.Problems().isEmpty());
    EXPECT_EQ(editor.AccessCode(), QStringLiteral("SECRET99"));

    editor.SetTagTypeIndex(1);
    EXPECT_EQ(editor.EpcValueHint(), Texts::Current().Format("RfidGtinHint"));
    editor.SetEpcFormatIndex(2);
    EXPECT_EQ(editor.EpcValueHint(), Texts::Current().Format("RfidHexHint", 32));
    editor.SetEpcFormatIndex(3);
    EXPECT_EQ(editor.EpcValueHint(), Texts::Current().Format("RfidAsciiHint", 16));
    editor.SetTagTypeIndex(3);
    EXPECT_EQ(editor.EpcValueHint(), Texts::Current().Format("RfidAsciiHint", 12));
    Texts::Current().Use(AppLanguage::Spanish);
}

TEST_F(RfidEditorTest, BuildHoldsEveryValueInsideItsRange)
{
    struct Case {
        const char* name;
        std::function<void(RfidTag&)> stored;
        std::function<void(RfidViewModel&)> edit;
        std::function<void(const RfidTag&)> check;
    };
    const Case cases[] = {
        {"backward position opens as its distance and builds at most 30",
         [](RfidTag& t) { t.Settings.ProgramPosition = -50; },
         [](RfidViewModel& e) {
             EXPECT_EQ(e.PositionMm(), 50);
             EXPECT_EQ(e.DirectionIndex(), 1);
         },
         [](const RfidTag& t) { EXPECT_EQ(t.Settings.ProgramPosition, -30); }},
        {"forward position builds at most 999",
         [](RfidTag& t) { t.Settings.ProgramPosition = 1200; },
         {},
         [](const RfidTag& t) { EXPECT_EQ(t.Settings.ProgramPosition, 999); }},
        {"automatic position builds none",
         {},
         [](RfidViewModel& e) { e.SetPositionMm(12); },
         [](const RfidTag& t) { EXPECT_FALSE(t.Settings.ProgramPosition); }},
        {"powers and tries truncated and held",
         {},
         [](RfidViewModel& e) {
             e.SetAutoReadPower(false);
             e.SetReadPower(30.9);
             e.SetAutoWritePower(false);
             e.SetWritePower(29.9);
             e.SetAutoTries(false);
             e.SetTries(0);
         },
         [](const RfidTag& t) {
             EXPECT_EQ(t.Settings.ReadPower, 30);
             EXPECT_EQ(t.Settings.WritePower, 29);
             EXPECT_EQ(t.Settings.Tries, 1);
         }},
        {"emptied tries and start block",
         {},
         [](RfidViewModel& e) {
             e.SetAutoTries(false);
             e.SetTries(std::nullopt);
             e.SetUserStartBlock(-4);
         },
         [](const RfidTag& t) {
             EXPECT_EQ(t.Settings.Tries, 3);
             EXPECT_EQ(t.User.StartBlock, 0);
         }},
        {"blank antenna opens automatic and is kept when switched off",
         [](RfidTag& t) { t.Settings.Antenna = QStringLiteral("  "); },
         [](RfidViewModel& e) {
             EXPECT_TRUE(e.AutoAntenna());
             e.SetAutoAntenna(false);
         },
         [](const RfidTag& t) { EXPECT_EQ(t.Settings.Antenna, QStringLiteral("  ")); }},
        {"typed passwords are trimmed, a blank current one is none",
         {},
         [](RfidViewModel& e) {
             e.SetAccessCode(QStringLiteral("  a1b2C3d4 "));
             e.SetCurrentAccessCode(QStringLiteral("   "));
         },
         [](const RfidTag& t) {
             EXPECT_EQ(t.Security.AccessCode, ValueSource::Fixed(QStringLiteral("a1b2C3d4")));
             EXPECT_FALSE(t.Security.CurrentAccessCode);
         }},
        {"lock indices stay among the actions",
         {},
         [](RfidViewModel& e) {
             e.SetKillLockIndex(-2);
             e.SetUserLockIndex(9);
         },
         [](const RfidTag& t) {
             EXPECT_EQ(t.Security.KillLock, RfidLockAction::Preserve);
             EXPECT_EQ(t.Security.UserLock, RfidLockAction::PermanentUnlock);
         }},
        {"disabling keeps every other setting",
         [](RfidTag& t) {
             t.Enabled = true;
             t.TagType = RfidTagType::Gen2Epc128;
             t.Settings.Tries = 5;
         },
         [](RfidViewModel& e) { e.SetEnabled(false); },
         [](const RfidTag& t) {
             EXPECT_FALSE(t.Enabled);
             EXPECT_EQ(t.TagType, RfidTagType::Gen2Epc128);
             EXPECT_EQ(t.Settings.Tries, 5);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LabelDocument document;
        if (c.stored) c.stored(document.Rfid);
        RfidViewModel editor(document, std::nullopt, std::nullopt);
        if (c.edit) c.edit(editor);
        c.check(editor.Build());
    }
}

TEST_F(RfidEditorTest, SourcesStayAsStoredUnlessTheirPickerIsTouched)
{
    LabelDocument document = WithVariables();
    document.Rfid.Epc.Source = ValueSource::Variable(QStringLiteral("GTIN"));
    document.Rfid.Epc.Serial = ValueSource::Variable(QStringLiteral("Borrada"));
    document.Rfid.User.Source = ValueSource::Variable(QStringLiteral("Epc"));
    document.Rfid.Security.AccessCode = ValueSource::Variable(QStringLiteral("Serie"));
    document.Rfid.Security.KillCode = ValueSource::Fixed(QStringLiteral("0000ABCD"));

    RfidViewModel untouched(document, std::nullopt, std::nullopt);
    EXPECT_EQ(untouched.EpcSource()->Index(), 1);
    EXPECT_TRUE(untouched.EpcSerial()->IsFixed());
    const RfidTag kept = untouched.Build();
    EXPECT_EQ(kept.Epc.Source, document.Rfid.Epc.Source);
    EXPECT_EQ(kept.Epc.Serial, document.Rfid.Epc.Serial);
    EXPECT_EQ(kept.User.Source, document.Rfid.User.Source);
    EXPECT_EQ(kept.Security.AccessCode, document.Rfid.Security.AccessCode);
    EXPECT_EQ(kept.Security.KillCode, document.Rfid.Security.KillCode);

    RfidViewModel touched(document, std::nullopt, std::nullopt);
    touched.EpcSource()->SetIndex(0);
    touched.EpcSource()->SetIndex(1);
    touched.EpcSerial()->SetFixed(QStringLiteral(" 7 "));
    touched.SetAccessCode(QStringLiteral("1234ABCD"));
    const RfidTag changed = touched.Build();
    EXPECT_EQ(changed.Epc.Source, ValueSource::Variable(QStringLiteral("Gtin")));
    EXPECT_EQ(changed.Epc.Serial, ValueSource::Fixed(QStringLiteral("7")));
    EXPECT_EQ(changed.User.Source, document.Rfid.User.Source);
    EXPECT_EQ(changed.Security.AccessCode, ValueSource::Fixed(QStringLiteral("1234ABCD")));
}
