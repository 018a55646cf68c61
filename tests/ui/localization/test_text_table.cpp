#include "ui/localization/TextFormat.h"
#include "ui/localization/TextTable.h"
#include "ui/localization/Texts.h"

#include "core/barcodes/SymbologyInfo.h"
#include "core/model/DataSourceBinding.h"
#include "core/model/PrintWarning.h"
#include "core/values/FormulaError.h"
#include "printing/PrintException.h"
#include "printing/PrintHistory.h"
#include "ui/services/AppSkin.h"

#include "support/TestPaths.h"

#include <gtest/gtest.h>

#include <QFile>

#include <algorithm>

#include <QRegularExpression>
#include <QSet>

using namespace TarelBarcode;
using namespace TarelBarcode::UI::Localization;

namespace {

// A plural choice ("{0:label|labels}") holds words of its language: it is left out.
QSet<QString> Placeholders(const QString& text)
{
    static const QRegularExpression item(QStringLiteral(R"(\{[0-9]+(:[^{}|]*)?\})"));
    QSet<QString> found;
    for (auto it = item.globalMatch(text); it.hasNext();) found.insert(it.next().captured());
    return found;
}

int ArgumentCount(const QSet<QString>& placeholders)
{
    int count = 0;
    for (const auto& p : placeholders) count = std::max(count, p.mid(1).section(u':', 0, 0).remove(u'}').toInt() + 1);
    return count;
}

TEST(TextTable, RowsAreWellFormed)
{
    static const QRegularExpression keyForm(QStringLiteral("^[A-Z][A-Za-z0-9]{3,34}$"));
    QSet<QString> keys;
    for (const TextRow& row : TextTableRows()) {
        const QString key = QString::fromUtf16(row.Key);
        const QString spanish = QString::fromUtf16(row.Spanish);
        const QString english = QString::fromUtf16(row.English);
        EXPECT_TRUE(keyForm.match(key).hasMatch()) << key.toStdString();
        EXPECT_FALSE(keys.contains(key)) << "twice: " << key.toStdString();
        keys.insert(key);
        // A lookup never falls back from one language to the other.
        EXPECT_EQ(spanish.isEmpty(), english.isEmpty()) << key.toStdString();
        const auto items = Placeholders(spanish);
        EXPECT_EQ(items, Placeholders(english)) << key.toStdString();
        if (items.isEmpty()) continue;
        // Every text with placeholders formats with as many arguments as its highest index asks.
        QVariantList arguments;
        for (int i = 0; i < ArgumentCount(items); ++i) arguments << 1.5;
        for (const auto& text : {spanish, english})
            EXPECT_NO_THROW(FormatText(text, arguments, QLocale("en_US"))) << key.toStdString();
    }
}

// Codes become keys by prefixing their member names; a member without a row would show the bare key.
template <class E>
void ExpectRowForEveryMember(const char* prefix)
{
    for (int32_t v = 0; v < EnumNamesOf(E{}).Count(); ++v) {
        const QString key = QString::fromLatin1(prefix) + Core::EnumName(static_cast<E>(v));
        EXPECT_NE(Texts::Get(key, AppLanguage::Spanish), key) << key.toStdString();
        EXPECT_NE(Texts::Get(key, AppLanguage::English), key) << key.toStdString();
    }
}

TEST(TextTable, ComposedKeysHaveTheirRows)
{
    ExpectRowForEveryMember<Core::WarningCode>("Warn");
    ExpectRowForEveryMember<Printing::PrintError>("PrintError");
    ExpectRowForEveryMember<Printing::PrintOutcome>("HistoryOutcome");
    ExpectRowForEveryMember<Core::FormulaErrorCode>("FormulaErr");
    ExpectRowForEveryMember<UI::Services::AppSkin>("Skin");
    ExpectRowForEveryMember<Core::SymbologyFamily>("Family");
    ExpectRowForEveryMember<Core::DataProviderKind>("DataKind");
    for (const char* step : {"Connection", "Table", "Fields", "Filter", "Copies", "Objects", "Preview"}) {
        EXPECT_NE(Texts::Get(QString("DataStep") + step, AppLanguage::English), QString("DataStep") + step) << step;
        EXPECT_NE(Texts::Get(QString("DataStepHint") + step, AppLanguage::English), QString("DataStepHint") + step)
            << step;
    }
}

TEST(TextTable, ServerHintsOfFileSourcesAreEmptyRows)
{
    for (auto kind : {Core::DataProviderKind::Sqlite, Core::DataProviderKind::Access, Core::DataProviderKind::Odbc,
                      Core::DataProviderKind::Csv, Core::DataProviderKind::Excel}) {
        const QString key = "DataServerHint" + Core::EnumName(kind);
        EXPECT_EQ(Texts::Get(key, AppLanguage::Spanish), QString("")) << key.toStdString();
        EXPECT_EQ(Texts::Get(key, AppLanguage::English), QString("")) << key.toStdString();
    }
    EXPECT_NE(Texts::Get("DataServerHintSqlServer", AppLanguage::English), QString(""));
}

}  // namespace

// Every count reads right for one, for none and for more, in both languages: the table writes no
// "label(s)" and picks the form by the count.
TEST(TextTable, CountsTakeTheSingularForOneAndThePluralOtherwise)
{
    static const QRegularExpression bracketed(QStringLiteral(R"(\p{L}\((s|es|ies)\))"));
    for (const TextRow& row : TextTableRows())
        for (const char16_t* text : {row.Spanish, row.English})
            EXPECT_FALSE(bracketed.match(QString::fromUtf16(text)).hasMatch())
                << QString::fromUtf16(row.Key).toStdString() << ": " << QString::fromUtf16(text).toStdString();

    struct Case {
        const char* key;
        QVariantList arguments;
        const char* spanish;
        const char* english;
    };
    const Case cases[] = {
        {"WarnDataRecords", {"", "1"}, "Base de datos: 1 registro.", "Database: 1 record."},
        {"WarnDataRecords", {"", "0"}, "Base de datos: 0 registros.", "Database: 0 records."},
        {"PrintSent", {1, "Z"}, "Enviada 1 etiqueta a «Z».", "Sent 1 label to “Z”."},
        {"PrintSent", {3, "Z"}, "Enviadas 3 etiquetas a «Z».", "Sent 3 labels to “Z”."},
        {"ImpValid", {1, 50.0, 25.0}, "Código válido · 1 objeto · 50 × 25 mm", "Valid code · 1 object · 50 × 25 mm"},
        {"PreviewStripAll", {0}, "0 etiquetas en total", "0 labels in total"},
        {"PrintLabelsToPrint", {1}, "Se imprimirá 1 etiqueta.", "1 label will be printed."},
        {"DataColumnsRead", {1, 1, ""}, "1 campo, 1 registro leído.", "1 field, 1 record read."},
        {"DataColumnsRead", {4, 1000, "+"}, "4 campos, 1000+ registros leídos.", "4 fields, 1000+ records read."},
        {"DataTestOkTable",
         {"t", 1},
         "Conexión correcta: la tabla t tiene 1 campo.",
         "Connection OK: table t has 1 field."},
        {"PrintTotalText",
         {1, 2, 1, 2},
         "1 etiqueta × 2 copias × 1 juego = 2 impresas",
         "1 label × 2 copies × 1 set = 2 printed"},
        {"PrintLiveRemaining", {1}, "Falta 1 etiqueta", "1 label to go"},
        {"HistorySummary", {1, 12}, "1 trabajo · 12 etiquetas", "1 job · 12 labels"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(FormatText(Texts::Get(c.key, AppLanguage::Spanish), c.arguments, QLocale("es_419")),
                  QString::fromUtf8(c.spanish));
        EXPECT_EQ(FormatText(Texts::Get(c.key, AppLanguage::English), c.arguments, QLocale("en_US")),
                  QString::fromUtf8(c.english));
    }
}

// This program runs on Linux: what the about box and the backstage's home card claim across
// systems is that a label is the same .tlab file.
TEST(TextTable, TheAboutBoxAndTheHomeCardSayWhatThisBuildDoes)
{
    for (const char* key : {"AboutUse4", "AboutFeat6Note", "BackstageHeroFacts"})
        for (AppLanguage language : {AppLanguage::Spanish, AppLanguage::English}) {
            const QString text = Texts::Get(QString::fromLatin1(key), language);
            EXPECT_FALSE(text.contains(QStringLiteral("Windows"))) << key << ": " << text.toStdString();
            EXPECT_TRUE(text.contains(QStringLiteral(".tlab"))) << key << ": " << text.toStdString();
        }
    EXPECT_EQ(Texts::Get(QStringLiteral("AboutFeat6"), AppLanguage::English), QString("One file"));

    // The guide explains the package, built without the update key, with the about box's words.
    QFile guide(TarelBarcode::Testing::TestDataFolder() + QStringLiteral("/../../docs/guide/guia-de-usuario.md"));
    ASSERT_TRUE(guide.open(QIODevice::ReadOnly)) << guide.fileName().toStdString();
    const QString text = QString::fromUtf8(guide.readAll()).simplified();
    EXPECT_TRUE(text.contains(Texts::Get(QStringLiteral("UpdNotConfigured"), AppLanguage::Spanish)));
    EXPECT_FALSE(text.contains(QStringLiteral("Windows")));
}

// The barcode tool and its objects use the generic word in English, as in Spanish.
TEST(TextTable, BarcodeTextsUseTheGenericWord)
{
    struct Case {
        const char* key;
        const char* english;
    };
    const Case cases[] = {
        {"ToolBarcode", "Barcode"},
        {"TypeBarcode", "Barcode"},
        {"NamePrefixBarcode", "Barcode"},
        {"PropSectionBarcode", "Barcode"},
        {"ImpBarcodeNotSupported", "Barcode {0}: not recognized and was skipped."},
    };
    for (const auto& c : cases) EXPECT_EQ(Texts::Get(c.key, AppLanguage::English), QString(c.english)) << c.key;
}

// Texts of the print page and the data picker as their screens word them.
TEST(TextTable, PrintPageAndDataPickerTextsSayWhatTheScreensDo)
{
    struct Case {
        const char* key;
        const char* spanish;
        const char* english;
    };
    const Case cases[] = {
        {"PrintRecordClickHint", "Haga clic en una fila para verla; marque la casilla para imprimirla.",
         "Click a row to preview it; tick the box to print it."},
        {"PrintLabelCount", "Número de etiquetas", "Number of labels"},
        {"PrintPromptsTitle", "Datos al imprimir", "Data at print time"},
        {"PrintFillOrder", "Orden", "Order"},
        {"DataFixed", "Datos fijos", "Fixed data"},
        {"DataNewVariable", "Nueva variable", "New variable"},
        {"DataRfidTag", "Tag RFID", "RFID tag"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Texts::Get(c.key, AppLanguage::Spanish), QString::fromUtf8(c.spanish)) << c.key;
        EXPECT_EQ(Texts::Get(c.key, AppLanguage::English), QString::fromUtf8(c.english)) << c.key;
    }
}

// Every name the guide quotes («…») or sets in bold is worded as the program shows it: a whole
// text of the table, or a part of one between word boundaries (a menu path names each step). A
// bold phrase that opens a paragraph and ends in a full stop titles that paragraph, not a screen.
TEST(TextTable, TheGuideQuotesTheNamesTheScreensShow)
{
    QFile guide(TarelBarcode::Testing::TestDataFolder() + QStringLiteral("/../../docs/guide/guia-de-usuario.md"));
    ASSERT_TRUE(guide.open(QIODevice::ReadOnly)) << guide.fileName().toStdString();
    const QString text = QString::fromUtf8(guide.readAll());
    QStringList shown;
    for (const TextRow& row : TextTableRows())
        shown << QString::fromUtf16(row.Spanish).remove(u'&').simplified().toCaseFolded();

    const QRegularExpression named(QStringLiteral("«([^»]+)»|\\*\\*([^*]+)\\*\\*"));
    QStringList unknown;
    int quoted = 0;
    for (auto it = named.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        const bool bold = m.capturedLength(1) == 0;
        QString name = (bold ? m.captured(2) : m.captured(1)).simplified();
        const qsizetype start = m.capturedStart();
        const bool opensParagraph = start == 0 || text.mid(start - 2, 2) == QStringLiteral("\n\n");
        if (bold && opensParagraph && name.endsWith(u'.')) continue;
        ++quoted;
        for (QString part : name.split(QStringLiteral(" › "))) {
            while (!part.isEmpty() && QStringLiteral(".:…").contains(part.back())) part.chop(1);
            const QString folded = part.trimmed().toCaseFolded();
            const QRegularExpression within(QStringLiteral("(^|[^\\w])") + QRegularExpression::escape(folded)
                                            + QStringLiteral("($|[^\\w])"));
            const bool found = std::any_of(shown.begin(), shown.end(),
                                           [&](const QString& s) { return s == folded || within.match(s).hasMatch(); });
            if (!found) unknown << part;
        }
    }
    EXPECT_GT(quoted, 50) << "the guide's names were not found at all";
    EXPECT_TRUE(unknown.isEmpty()) << "named in the guide but shown nowhere: " << unknown.join(" | ").toStdString();
}
