#include "ImportSupport.h"

#include "ui/localization/Texts.h"

#include <optional>

using namespace TarelBarcode::Core;
using namespace TarelBarcode::Core::Testing;

TEST(Detection, TellsTheLanguageFromTheFirstBytes)
{
    const QByteArray pad(9000, ' ');
    const QByteArray far(17000, ' ');
    struct Case {
        const char* name;
        QByteArray code;
        std::optional<QString> expected;
    };
    const Case cases[] = {
        {"ZPL format", "^XA^FO10,10^FDA^FS^XZ", "zpl"},
        {"lower-case ^xa", "^xa^xz", "zpl"},
        {"only a ~DG graphic", "~DGR:LOGO.GRF,8,1,FFFFFFFFFFFFFFFF", "zpl"},
        {"^XA past byte 8192 is not seen", pad + "^XA^XZ", std::nullopt},
        {"ZPL before a TSPL SIZE line", "^XA\nSIZE 50 mm,25 mm\n^XZ", "zpl"},
        {"TSPL SIZE in lower case", "size 50 mm, 25 mm\nCLS\n", "tspl"},
        {"TSPL SIZE after blanks", "  SIZE 2.5,1\n", "tspl"},
        {"TSPL CLS and PRINT", "CLS\r\nTEXT 10,10,\"3\",0,1,1,\"A\"\r\nPRINT 1\r\n", "tspl"},
        {"TSPL CLS alone", "CLS\n", std::nullopt},
        {"TSPL PRINT alone", "PRINT 1\n", std::nullopt},
        {"TSPL marker past byte 16384", far + "SIZE 50 mm,25 mm\n", std::nullopt},
        {"EPL start and text", "\nN\nA50,0,0,3,1,1,N,\"Hola\"\n", "epl"},
        {"EPL start and print", "N\r\nP1\r\n", "epl"},
        {"EPL start with trailing blanks", "N  \nLO10,10,100,5\n", "epl"},
        {"EPL text without the start line", "A50,0,0,3,1,1,N,\"Hola\"\nP1\n", std::nullopt},
        {"EPL start alone", "N\n", std::nullopt},
        {"lower-case n is no EPL start", "n\nP1\n", std::nullopt},
        {"empty", "", std::nullopt},
        {"plain text", "hello world", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(LabelImporter::Detect(c.code), c.expected) << c.name;
}

TEST(Detection, ImportHandsUnknownCodeToTheZplImporter)
{
    const ZplImportResult r = LabelImporter::Import(QByteArray(), 203, QStringLiteral("Vacía"));
    ASSERT_TRUE(r.Document);
    EXPECT_FALSE(r.IsValid());
    EXPECT_EQ(r.Error, (ImportNote{ImportCode::ErrNotZpl, std::nullopt}));
    EXPECT_EQ(Codes(r.Notes), std::vector<ImportCode>{ImportCode::NothingImported});
    EXPECT_EQ(r.Document->Name, QStringLiteral("Vacía"));
}

TEST(Detection, ZplRefusesAResolutionOutsideItsRange)
{
    for (int32_t dpi : {99, 1201, 0, -203})
        EXPECT_THROW(LabelImporter::Import("^XA^FO1,1^FDA^FS^XZ", dpi, QStringLiteral("x")), ArgumentOutOfRangeError)
            << dpi;
    for (int32_t dpi : {100, 1200}) EXPECT_TRUE(LabelImporter::Import("^XA^FO1,1^FDA^FS^XZ", dpi, {}).IsValid()) << dpi;
}

TEST(Detection, EveryNoteHasItsTextInBothLanguages)
{
    using TarelBarcode::UI::Localization::AppLanguage;
    using TarelBarcode::UI::Localization::Texts;
    for (int32_t v = 0; v < EnumNamesOf(ImportCode{}).Count(); ++v) {
        const ImportNote note{static_cast<ImportCode>(v), std::nullopt};
        for (auto language : {AppLanguage::Spanish, AppLanguage::English})
            EXPECT_NE(Texts::Get(note.TextKey(), language), note.TextKey()) << note.TextKey().toStdString();
    }
    EXPECT_EQ(Texts::Get(QStringLiteral("ImpGraphicNotInFile"), AppLanguage::English),
              QStringLiteral("Image {0} is stored in the printer and is not in the file: an empty frame was left."));
}
