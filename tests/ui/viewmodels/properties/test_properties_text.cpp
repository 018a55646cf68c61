#include "PropertiesFixture.h"

using namespace TarelBarcode;
using namespace TarelBarcode::Testing;
using Core::Decimal;
using Core::TextObject;
using UI::ViewModels::PropertiesViewModel;
using UI::ViewModels::TextPropertiesViewModel;
using UI::ViewModels::PropertiesTables::SystemFontNames;

namespace {

class PropertiesText : public PropertiesTest {};

// Tests that need installed fonts.
class PropertiesFonts : public PropertiesTest {
protected:
    void SetUp() override
    {
        PropertiesTest::SetUp();
        // Only when the whole program runs in one process, after a suite made a console application.
        if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
            GTEST_SKIP() << "the font list needs a GUI application; run this test on its own";
        ASSERT_FALSE(SystemFontNames().isEmpty()) << "no fonts installed";
        font = SystemFontNames().front();
    }
    TextObject& PcText(const QString& family)
    {
        auto& t = Add<TextObject>();
        t.Font.IsPrinterFont = false;
        t.Font.Family = family;
        return t;
    }
    QString font;
};

TEST_F(PropertiesFonts, SystemFontsAreUniqueIgnoringCaseAndSorted)
{
    const QStringList& names = SystemFontNames();
    QStringList folded;
    for (const QString& n : names) folded << n.toCaseFolded();
    folded.removeDuplicates();
    EXPECT_EQ(folded.size(), names.size());
    for (qsizetype i = 1; i < names.size(); ++i)
        EXPECT_LE(QString::compare(names[i - 1], names[i], Qt::CaseInsensitive), 0)
            << names[i - 1].toStdString() << " " << names[i].toStdString();
}

TEST_F(PropertiesFonts, TheFontListShowsThePrinterEntryUntilAPcFontIsLoaded)
{
    EXPECT_TRUE(vm->Text().PrinterFontsOnly());
    EXPECT_EQ(vm->Text().FontChoices(), QStringList{TextPropertiesViewModel::PrinterEntry()});
    EXPECT_EQ(vm->Text().FontChoice(), TextPropertiesViewModel::PrinterEntry());

    auto& pc = PcText(font);
    Select(pc);
    EXPECT_FALSE(vm->Text().PrinterFontsOnly());
    EXPECT_EQ(vm->Text().FontChoice(), font);
    EXPECT_EQ(vm->Text().FontChoices().size(), SystemFontNames().size() + 1);
    EXPECT_TRUE(vm->Text().IsSystemFontText());

    // A printer-font text does not narrow the list again.
    auto& printer = Add<TextObject>();
    Select(printer);
    EXPECT_FALSE(vm->Text().PrinterFontsOnly());
    EXPECT_EQ(vm->Text().FontChoice(), TextPropertiesViewModel::PrinterEntry());
    EXPECT_TRUE(vm->Text().IsPrinterFontText());
}

TEST_F(PropertiesFonts, AFontThatIsNotInstalledShowsThePrinterEntryAndStaysInTheText)
{
    struct Case {
        const char* name;
        QString family;
    } cases[] = {
        {"missing", QStringLiteral("No Such Family 123")},
        {"installed name in other case", QString()},
    };
    cases[1].family = font.toUpper() == font ? font.toLower() : font.toUpper();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto& t = PcText(c.family);
        Select(t);
        EXPECT_EQ(vm->Text().FontChoice(), TextPropertiesViewModel::PrinterEntry());
        EXPECT_FALSE(vm->Text().PrinterFontsOnly());
        EXPECT_EQ(t.Font.Family, c.family);
        EXPECT_FALSE(t.Font.IsPrinterFont);
        EXPECT_TRUE(keys.empty());
    }
}

TEST_F(PropertiesFonts, PrinterFontsOnlyConvertsAPcFontTextAndClearsItsStyles)
{
    auto& t = PcText(font);
    t.Bold = t.Underline = t.Strikeout = true;
    Select(t);
    vm->Text().SetPrinterFontsOnly(true);
    EXPECT_TRUE(t.Font.IsPrinterFont);
    EXPECT_FALSE(t.Font.Family.has_value());
    EXPECT_FALSE(t.Bold || t.Italic || t.Underline || t.Strikeout);
    EXPECT_EQ(keys, std::vector<QString>{KeyOf(t, "FontChoice")});
    EXPECT_EQ(t.Font.PrinterFontId, QStringLiteral("0"));

    vm->Text().SetPrinterFontsOnly(false);
    EXPECT_TRUE(t.Font.IsPrinterFont);
    EXPECT_EQ(keys.size(), 1u);
}

TEST_F(PropertiesFonts, ChoosingThePrinterEntryClearsEveryStyleInOneEdit)
{
    auto& t = PcText(font);
    t.Bold = t.Underline = true;
    Select(t);
    vm->Text().SetFontChoice(TextPropertiesViewModel::PrinterEntry());
    EXPECT_TRUE(t.Font.IsPrinterFont);
    EXPECT_FALSE(t.Bold || t.Underline);
    EXPECT_EQ(keys.size(), 1u);

    vm->Text().SetFontChoice(font);
    EXPECT_FALSE(t.Font.IsPrinterFont);
    EXPECT_EQ(t.Font.Family, font);
}

TEST_F(PropertiesFonts, StylesExistOnlyForPcFonts)
{
    auto& printer = Add<TextObject>();
    Select(printer);
    vm->Text().SetBold(true);
    vm->Text().SetStrikeout(true);
    EXPECT_FALSE(printer.Bold || printer.Strikeout);
    EXPECT_TRUE(keys.empty());

    auto& pc = PcText(font);
    Select(pc);
    vm->Text().SetItalic(true);
    vm->Text().SetStrikeout(true);
    EXPECT_TRUE(pc.Italic && pc.Strikeout);
    EXPECT_EQ(keys, (std::vector<QString>{KeyOf(pc, "Italic"), KeyOf(pc, "Strikeout")}));
}

TEST_F(PropertiesText, NumericFieldsWriteOnlyTheirRanges)
{
    struct Case {
        const char* name;
        std::function<void(TextPropertiesViewModel&)> edit;
        std::function<bool(const TextObject&)> holds;
        bool reported;
    } cases[] = {
        {"font size 12.5", [](auto& v) { v.SetFontSize(Dec("12.5")); },
         [](const TextObject& t) { return t.Font.SizePoints == 12.5; }, true},
        {"font size 0", [](auto& v) { v.SetFontSize(Dec("0")); },
         [](const TextObject& t) { return t.Font.SizePoints == 10.0; }, false},
        {"width scale 150.7", [](auto& v) { v.SetWidthScale(Dec("150.7")); },
         [](const TextObject& t) { return t.WidthScale == 150; }, true},
        {"width scale 30, a third of the height", [](auto& v) { v.SetWidthScale(Dec("30")); },
         [](const TextObject& t) { return t.WidthScale == 30; }, true},
        {"width scale 1001", [](auto& v) { v.SetWidthScale(Dec("1001")); },
         [](const TextObject& t) { return t.WidthScale == 100; }, false},
        {"line spacing 10 pt", [](auto& v) { v.SetLineSpacing(Dec("10")); },
         [](const TextObject& t) { return t.LineSpacing == 3528; }, true},
        {"line spacing 1 pt", [](auto& v) { v.SetLineSpacing(Dec("1")); },
         [](const TextObject& t) { return t.LineSpacing == 353; }, true},
        {"character spacing 0.5 pt", [](auto& v) { v.SetCharacterSpacing(Dec("0.5")); },
         [](const TextObject& t) { return t.CharacterSpacing == 176; }, true},
        {"negative spacing", [](auto& v) { v.SetCharacterSpacing(Dec("-1")); },
         [](const TextObject& t) { return t.CharacterSpacing == 0; }, false},
        {"centre", [](auto& v) { v.SetAlignCenter(true); },
         [](const TextObject& t) { return t.Alignment == Core::TextAlignment::Center; }, true},
        {"unselected alignment", [](auto& v) { v.SetAlignmentIndex(-1); },
         [](const TextObject& t) { return t.Alignment == Core::TextAlignment::Left; }, false},
        {"inverse", [](auto& v) { v.SetInverse(true); }, [](const TextObject& t) { return t.Inverse; }, true},
        {"right to left", [](auto& v) { v.SetRightToLeft(true); }, [](const TextObject& t) { return t.RightToLeft; },
         true},
        {"a token typed becomes the character", [](auto& v) { v.SetTextValue(QStringLiteral("A<GS>B")); },
         [](const TextObject& t) {
             return t.Source.FixedValue
                 == QStringLiteral("A\x1D"
                                   "B");
         },
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto& t = Add<TextObject>();
        Select(t);
        c.edit(vm->Text());
        EXPECT_TRUE(c.holds(t));
        EXPECT_EQ(keys.size(), c.reported ? 1u : 0u);
    }
}

TEST_F(PropertiesText, LoadingShowsSpacingsInPointsAndLimitsTheWidthScale)
{
    struct Case {
        int32_t um;
        const char* points;
    } cases[] = {{3528, "10.00"}, {1000, "2.83"}, {176, "0.50"}, {0, "0"}};
    for (const Case& c : cases) {
        auto& t = Add<TextObject>();
        t.LineSpacing = c.um;
        Select(t);
        EXPECT_EQ(vm->Text().LineSpacing(), Dec(c.points)) << c.um;
    }
    auto& narrow = Add<TextObject>();
    narrow.WidthScale = 0.5;
    narrow.Alignment = Core::TextAlignment::Justify;
    Select(narrow);
    EXPECT_EQ(vm->Text().WidthScale(), Decimal(1));
    EXPECT_EQ(narrow.WidthScale, 0.5);
    EXPECT_TRUE(vm->Text().AlignLeft());
    vm->Text().SetAlignLeft(true);
    EXPECT_EQ(narrow.Alignment, Core::TextAlignment::Justify);
    EXPECT_TRUE(keys.empty());
}

TEST_F(PropertiesText, TheSizeListFollowsWholeStandardSizes)
{
    auto& t = Add<TextObject>();
    t.Font.SizePoints = 10.5;
    Select(t);
    EXPECT_FALSE(vm->Text().SelectedFontSize().has_value());
    vm->Text().SetFontSize(Dec("10"));
    EXPECT_EQ(vm->Text().SelectedFontSize(), 10);
    vm->Text().SetSelectedFontSize(14);
    EXPECT_EQ(vm->Text().FontSize(), Decimal(14));
    EXPECT_EQ(t.Font.SizePoints, 14.0);
    vm->Text().SetFontSize(Dec("13"));
    EXPECT_FALSE(vm->Text().SelectedFontSize().has_value());
}

TEST_F(PropertiesFonts, TheFontSearchFiltersWithoutChangingTheChoice)
{
    auto& t = PcText(font);
    Select(t);
    vm->Text().SetFontSearch(QStringLiteral("zzzz-no-font"));
    EXPECT_TRUE(vm->Text().FilteredFonts().isEmpty());
    EXPECT_FALSE(vm->Text().SelectedFont().has_value());
    EXPECT_EQ(vm->Text().FontChoice(), font);
    EXPECT_TRUE(keys.empty());

    vm->Text().SetFontSearch(QStringLiteral("  ") + font.left(3).toLower() + QStringLiteral(" "));
    EXPECT_TRUE(vm->Text().FilteredFonts().contains(font));
    EXPECT_EQ(vm->Text().SelectedFont(), font);

    vm->Text().SetFontSearch(QString());
    vm->Text().SetSelectedFont(TextPropertiesViewModel::PrinterEntry());
    EXPECT_TRUE(t.Font.IsPrinterFont);
}

TEST_F(PropertiesFonts, ALanguageSwitchRebuildsThePrinterEntryAndKeepsAPcFont)
{
    auto& pc = PcText(font);
    Select(pc);
    UI::Localization::Texts::Current().Use(UI::Localization::AppLanguage::Spanish);
    vm->RefreshTexts();
    EXPECT_EQ(vm->Text().FontChoice(), font);
    EXPECT_EQ(vm->Text().FontChoices().front(), TextPropertiesViewModel::PrinterEntry());
    EXPECT_EQ(vm->Text().AlignmentOptions().front(), QStringLiteral("Izquierda"));

    auto& printer = Add<TextObject>();
    Select(printer);
    UI::Localization::Texts::Current().Use(UI::Localization::AppLanguage::English);
    vm->RefreshTexts();
    EXPECT_EQ(vm->Text().FontChoice(), TextPropertiesViewModel::PrinterEntry());
    EXPECT_TRUE(keys.empty());
}

}  // namespace
