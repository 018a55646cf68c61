#include "app/localization/TextFormat.h"
#include "app/localization/TextTable.h"
#include "app/localization/Texts.h"

#include "app/services/AppSkin.h"
#include "core/barcodes/SymbologyInfo.h"
#include "core/model/DataSourceBinding.h"
#include "core/model/PrintWarning.h"
#include "core/values/FormulaError.h"
#include "printing/PrintException.h"
#include "printing/PrintHistory.h"

#include <gtest/gtest.h>

#include <QRegularExpression>
#include <QSet>

using namespace TarelBarcode;
using namespace TarelBarcode::UI::Localization;

namespace {

QSet<QString> Placeholders(const QString& text)
{
    static const QRegularExpression item(QStringLiteral(R"(\{[0-9]+(:[^{}]*)?\})"));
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
    ExpectRowForEveryMember<UI::Services::PrintOutcome>("HistoryOutcome");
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
