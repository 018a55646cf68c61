#include "ui/localization/Texts.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QSignalSpy>

#include <stdexcept>

using namespace TarelBarcode::UI::Localization;

namespace {

// The service is one per process: every test leaves it in Spanish, as it starts.
class TextsTest : public ::testing::Test {
protected:
    void TearDown() override { Texts::Current().Use(AppLanguage::Spanish); }
    Texts& texts = Texts::Current();
};

TEST_F(TextsTest, LookupGivesTheLanguagesTextOrTheKeyItself)
{
    struct Case {
        const char* name;
        QString key;
        QString spanish;
        QString english;
    };
    const Case cases[] = {
        {"row of the table", "Accept", "Aceptar", "OK"},
        {"missing key", "NoSuchKeyAnywhere", "NoSuchKeyAnywhere", "NoSuchKeyAnywhere"},
        {"keys are case-sensitive", "accept", "accept", "accept"},
        {"empty text is not the key", "DataServerHintCsv", "", ""},
        {"line breaks are real", "FileOpenFailed", QString::fromUtf8("No se pudo abrir «{0}».\n{1}"),
         QString::fromUtf8("Could not open “{0}”.\n{1}")},
        {"backslash kept", "DataServerHintMySql", QString::fromUtf8("Nombre o IP. Puerto vacío = 3306."),
         "Name or IP. Empty port = 3306."},
        {"literal backslash", "DataServerHintSqlServer",
         QString::fromUtf8("Nombre o IP; con instancia: SERVIDOR\\SQLEXPRESS. Puerto vacío = 1433."),
         "Name or IP; with instance: SERVER\\SQLEXPRESS. Empty port = 1433."},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Texts::Get(c.key, AppLanguage::Spanish), c.spanish) << c.name;
        EXPECT_EQ(Texts::Get(c.key, AppLanguage::English), c.english) << c.name;
        EXPECT_EQ(texts[c.key], c.spanish) << c.name;
    }
    EXPECT_TRUE(Texts::Get("DataServerHintCsv", AppLanguage::English).isEmpty());
}

TEST_F(TextsTest, NullKeyIsRefused)
{
    EXPECT_THROW(Texts::Get(QString(), AppLanguage::Spanish), std::invalid_argument);
    EXPECT_THROW(texts.Format(QString(), 1), std::invalid_argument);
    EXPECT_THROW(texts.Bind(QString()), std::invalid_argument);
    // An empty key is a key like any other.
    EXPECT_EQ(Texts::Get(QString(""), AppLanguage::English), QString(""));
}

TEST_F(TextsTest, FormatFillsTheCurrentLanguagesText)
{
    EXPECT_EQ(texts.Format("PrinterTestSent", 512), QString::fromUtf8("Prueba enviada (512 bytes)."));
    texts.Use(AppLanguage::English);
    EXPECT_EQ(texts.Format("PrinterTestSent", 512), "Test sent (512 bytes).");
    // {4} comes before {1} in the text.
    EXPECT_EQ(texts.Format("PrintRollWidth", "104", 2, "50", "2", "1"),
              "Total width: 104 mm = 1 margin + 2 × 50 + gaps of 2. It must fit the printer head.");
    EXPECT_EQ(texts.Format("PrintSavedFile", 3, 1234567), "Saved: 3 labels, 1,234,567 bytes.");
    EXPECT_EQ(texts.Format("ImpValid", 4, 50.04, 25.25), QString::fromUtf8("Valid code · 4 objects · 50 × 25.3 mm"));
}

// A count of bytes reads the same on every screen: grouped as the language groups numbers.
TEST_F(TextsTest, ByteCountsAreGroupedWhereverTheyShow)
{
    struct Case {
        const char* key;
        QVariantList arguments;
    };
    const Case cases[] = {
        {"CodeByteCount", {4718}},
        {"PrintSummary", {"ZPL II", 203, "127.0.0.1:9100", 4718}},
        {"PrintSavedFile", {3, 4718}},
        {"SendDone", {4718, "Almacén"}},
        {"PrinterTestSent", {4718}},
        {"WarnGraphicImage", {"Logo", 4718}},
        {"WarnGraphicRequested", {"Logo", 4718}},
    };
    for (const AppLanguage language : {AppLanguage::Spanish, AppLanguage::English}) {
        texts.Use(language);
        for (const Case& c : cases) {
            const QString text = texts.Format(QString::fromUtf8(c.key), c.arguments);
            EXPECT_TRUE(text.contains(u"4,718 byte")) << c.key << ": " << text.toStdString();
        }
    }
}

TEST_F(TextsTest, FormatWithoutArgumentsLeavesBracesAlone)
{
    EXPECT_EQ(texts.Format("DataSqlHint"), Texts::Get("DataSqlHint", AppLanguage::Spanish));
    EXPECT_TRUE(texts.Format("DataSqlHint").contains("{Variable}"));
    EXPECT_TRUE(texts.Format("PrinterTestSent").contains("{0:N0}"));
    EXPECT_EQ(texts.Format("NoSuchKeyAnywhere", 1, 2), "NoSuchKeyAnywhere");
}

TEST_F(TextsTest, ArgumentsTypedByUsersAreInsertedAsTheyAre)
{
    texts.Use(AppLanguage::English);
    // A printer or variable name holding placeholders of either style must not be expanded.
    EXPECT_EQ(texts.Format("FileOpenFailed", "lot {1} %2 {{0}}", "%1 {0}"),
              QString::fromUtf8("Could not open “lot {1} %2 {{0}}”.\n%1 {0}"));
    EXPECT_EQ(texts.Format("SendDone", 10, QString("%1")), QString::fromUtf8("Sent 10 bytes to “%1”."));
}

TEST_F(TextsTest, FormatFailsWhenTheTextNeedsMoreArguments)
{
    EXPECT_THROW(texts.Format("FileOpenFailed", "a"), TextFormatError);
    EXPECT_THROW(texts.Format("DataSqlHint", "a"), TextFormatError);
}

TEST_F(TextsTest, CultureFollowsTheLanguage)
{
    EXPECT_EQ(texts.Culture().bcp47Name(), "es-419");
    const QDateTime at(QDate(2024, 3, 5), QTime(14, 7));
    const QString spanishDate = texts.Format("DataUsingCopy", at);
    texts.Use(AppLanguage::English);
    EXPECT_EQ(texts.Culture().name(), "en_US");
    EXPECT_TRUE(texts.Format("DataUsingCopy", at).startsWith("Data from the copy saved on 3/5/2024 2:07"));
    EXPECT_EQ(spanishDate, "Datos de la copia guardada el 5/3/2024 14:07");
    EXPECT_NE(QLocale("es_419").toString(at, QLocale::ShortFormat),
              QLocale("en_US").toString(at, QLocale::ShortFormat));
}

TEST_F(TextsTest, SwitchRefreshesEveryBoundEntryAndAnnouncesTheLanguage)
{
    TextEntry& close = texts.Bind("Close");
    TextEntry& missing = texts.Bind("NoSuchKeyAnywhere");
    EXPECT_EQ(&texts.Bind("Close"), &close);

    QSignalSpy language(&texts, &Texts::LanguageChanged);
    QSignalSpy closeRefreshed(&close, &TextEntry::ValueChanged);

    EXPECT_FALSE(texts.Use(AppLanguage::Spanish));
    EXPECT_EQ(language.count(), 0);
    EXPECT_EQ(closeRefreshed.count(), 0);

    EXPECT_TRUE(texts.Use(AppLanguage::English));
    EXPECT_EQ(close.Value(), "Close");
    EXPECT_EQ(missing.Value(), "NoSuchKeyAnywhere");
    EXPECT_TRUE(texts.Use(AppLanguage::Spanish));
    EXPECT_EQ(close.Value(), "Cerrar");

    ASSERT_EQ(language.count(), 2);
    EXPECT_EQ(closeRefreshed.count(), 2);
}

TEST_F(TextsTest, SubscribersShareOneEntryAndLeaveIndependently)
{
    TextEntry& entry = texts.Bind("Cancel");
    QStringList first;
    QStringList second;
    QObject context;
    const auto a = entry.Subscribe(&context, [&](const QString& t) { first << t; });
    const auto b = texts.Bind("Cancel").Subscribe(&context, [&](const QString& t) { second << t; });
    // The current text arrives before Subscribe returns.
    EXPECT_EQ(first, QStringList{"Cancelar"});

    QObject::disconnect(a);
    QObject::disconnect(a);  // again: nothing more happens
    texts.Use(AppLanguage::English);
    EXPECT_EQ(first, QStringList{"Cancelar"});
    EXPECT_EQ(second, (QStringList{"Cancelar", "Cancel"}));
    QObject::disconnect(b);
}

}  // namespace
