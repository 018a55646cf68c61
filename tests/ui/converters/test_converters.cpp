#include "ui/converters/Converters.h"

#include "ui/localization/Texts.h"

#include <gtest/gtest.h>

using namespace TarelBarcode::UI::Converters;
using TarelBarcode::Core::NewObjectKind;
using TarelBarcode::Core::PrintWarning;
using TarelBarcode::Core::WarningCode;
using TarelBarcode::Core::WarningSeverity;
using TarelBarcode::UI::Assets::IconKey;
using TarelBarcode::UI::Localization::AppLanguage;
using TarelBarcode::UI::Localization::Texts;

namespace {

class ConvertersTest : public ::testing::Test {
protected:
    void TearDown() override { Texts::Current().Use(AppLanguage::Spanish); }
};

TEST_F(ConvertersTest, ToolActiveComparesTheToolNameExactly)
{
    struct Case {
        const char* name;
        std::optional<NewObjectKind> tool;
        QVariant parameter;
        bool expected;
    };
    const Case cases[] = {
        {"same tool", NewObjectKind::Text, QStringLiteral("Text"), true},
        {"other letter case", NewObjectKind::Text, QStringLiteral("text"), false},
        {"other tool", NewObjectKind::Line, QStringLiteral("Text"), false},
        {"no tool", std::nullopt, QStringLiteral("Text"), false},
        {"parameter not a text", NewObjectKind::Text, QVariant(3), false},
        {"barcode tool", NewObjectKind::Barcode, QStringLiteral("Barcode"), true},
    };
    for (const auto& c : cases) EXPECT_EQ(ToolActive(c.tool, c.parameter), c.expected) << c.name;
}

TEST_F(ConvertersTest, FontIconFollowsTheLanguageOfThePrinterFontsName)
{
    const QString spanish = Texts::Get(QStringLiteral("PrinterFontZero"), AppLanguage::Spanish);
    const QString english = Texts::Get(QStringLiteral("PrinterFontZero"), AppLanguage::English);
    EXPECT_EQ(FontIconKey(spanish), IconKey::IconPrint);
    EXPECT_EQ(FontIconKey(QStringLiteral("DejaVu Sans")), IconKey::IconText);
    EXPECT_EQ(FontIconKey(QVariant(7)), IconKey::IconText);
    Texts::Current().Use(AppLanguage::English);
    EXPECT_EQ(FontIconKey(english), IconKey::IconPrint);
    EXPECT_EQ(FontIconKey(spanish), IconKey::IconText);
    EXPECT_TRUE(FontIcon(english).isNull());  // no application here
}

TEST_F(ConvertersTest, WarningTextFillsNameAndArgumentInOnePass)
{
    const PrintWarning unnamed =
        PrintWarning::Of(WarningCode::VariableValueMissing, std::nullopt, QStringLiteral("{0}"));
    // No object name shows a dash; an argument that looks like a placeholder stays as it is.
    EXPECT_EQ(WarningText(QVariant::fromValue(unnamed)),
              QString::fromUtf8("—: la variable «{0}» no tiene valor; se imprime vacío."));
    EXPECT_TRUE(WarningText(QVariant(QStringLiteral("not a warning"))).isNull());

    const PrintWarning rfid =
        PrintWarning::Of(WarningCode::RfidInvalid, QStringLiteral("Tag"), QStringLiteral("Accept"));
    EXPECT_EQ(WarningArgument(rfid), QStringLiteral("Aceptar"));
    const PrintWarning other =
        PrintWarning::Of(WarningCode::FormulaError, QStringLiteral("F"), QStringLiteral("Accept"));
    EXPECT_EQ(WarningArgument(other), QStringLiteral("Accept"));
    EXPECT_EQ(WarningArgument(PrintWarning::Of(WarningCode::FormulaError)), QString());
}

TEST_F(ConvertersTest, WarningBrushAndExpandAngle)
{
    EXPECT_EQ(WarningBrush(QVariant::fromValue(WarningSeverity::Info)), QColor(QStringLiteral("#EEF2F7")));
    EXPECT_EQ(WarningBrush(QVariant::fromValue(WarningSeverity::Warning)), QColor(QStringLiteral("#FFF3DD")));
    EXPECT_EQ(WarningBrush(QVariant::fromValue(WarningSeverity::Error)), QColor(QStringLiteral("#FDECEC")));
    EXPECT_FALSE(WarningBrush(QVariant(1)));
    EXPECT_EQ(ExpandAngle(QVariant(true)), 0.0);
    EXPECT_EQ(ExpandAngle(QVariant(false)), 180.0);
    EXPECT_EQ(ExpandAngle(QVariant()), 180.0);
    EXPECT_EQ(ExpandAngle(QVariant(1)), 180.0);
}

}  // namespace
