#include "support/TinyDisk.h"
#include "ui/services/AppSettingsStore.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QTemporaryDir>

#include <cerrno>
#include <cstring>

#include <nlohmann/json.hpp>

using namespace TarelBarcode;
using namespace TarelBarcode::UI::Services;

namespace {

class SettingsFile : public ::testing::Test {
protected:
    QString Path() const { return dir.filePath("TarelBarcode/settings.json"); }
    void Write(const QByteArray& bytes)
    {
        QDir().mkpath(QFileInfo(Path()).absolutePath());
        QFile f(Path());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    QByteArray Read() const
    {
        QFile f(Path());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    static nlohmann::ordered_json Json(const QByteArray& bytes)
    {
        return nlohmann::ordered_json::parse(bytes.toStdString());
    }

    QTemporaryDir dir;
};

AppSettings Filled()
{
    AppSettings s;
    s.Language = AppLanguage::English;
    s.Skin = AppSkin::HighContrast;
    s.ShowSplash = false;
    Printing::PrinterProfile network;
    network.Name = QString::fromUtf8("Bodega «1»");
    network.Host = "10.0.0.7";
    network.MaxPrintWidth = 104000;
    network.HasRfid = true;
    network.RfidReaderVersion = "R62.13";
    Printing::PrinterProfile serial;
    serial.Name = "Desk";
    serial.Connection = Printing::ConnectionKind::Serial;
    serial.SerialPort = "/dev/ttyUSB0";
    serial.Parity = Printing::SerialParity::Even;
    serial.FlowControl = Printing::SerialFlowControl::XonXoff;
    serial.IsDefault = true;
    s.Printers = {network, serial};
    s.LastPrinter = "Desk";
    s.StoredFormats = {{"Desk|E:LABEL.ZPL", "0123456789ABCDEF"},
                       {QString::fromUtf8("Bodega «1»|R:A.ZPL"), "FEDCBA9876543210"}};
    s.RecentFiles = {"/home/ana/etiquetas/caja.tlab", QString::fromUtf8("/home/ana/año.tlab")};
    s.ViewShowNames = false;
    s.ViewShowPrinterElements = false;
    s.ViewShowDataSources = false;
    s.ViewSnap = Core::SnapMode::Grid;
    s.ViewRotation = 3;
    s.Unit = Core::LengthUnit::Inch;
    Core::DataConnection store;
    store.Server = "sql01";
    store.Database = "Labels";
    store.User = "printer";
    s.GlobalStore = store;
    return s;
}

TEST_F(SettingsFile, MissingFileGivesTheDefaultsAndCreatesNothing)
{
    const AppSettings s = AppSettingsStore::Load(Path());
    EXPECT_EQ(s.Language, AppSettings::DefaultLanguage());
    EXPECT_EQ(s.Skin, AppSkin::TarelLight);
    EXPECT_TRUE(s.ShowSplash);
    EXPECT_TRUE(s.ViewShowNames && s.ViewShowPrinterElements && s.ViewShowDataSources);
    EXPECT_EQ(s.ViewSnap, Core::SnapMode::Objects);
    EXPECT_EQ(s.ViewRotation, 0);
    EXPECT_EQ(s.Unit, Core::LengthUnit::Millimeter);
    EXPECT_TRUE(s.Printers.empty());
    EXPECT_TRUE(s.RecentFiles.isEmpty());
    EXPECT_TRUE(s.StoredFormats.isEmpty());
    EXPECT_FALSE(s.LastPrinter.has_value());
    EXPECT_FALSE(s.GlobalStore.has_value());
    EXPECT_FALSE(QFileInfo::exists(Path()));
    EXPECT_FALSE(QFileInfo::exists(QFileInfo(Path()).absolutePath()));
}

TEST_F(SettingsFile, SavedSettingsReadBackByteForByte)
{
    AppSettingsStore::Save(Filled(), Path());
    const QByteArray first = Read();
    ASSERT_FALSE(first.isEmpty());
    const AppSettings read = AppSettingsStore::Load(Path());
    EXPECT_EQ(read.Printers.size(), 2u);
    EXPECT_EQ(read.Printers[0].Name, QString::fromUtf8("Bodega «1»"));
    EXPECT_EQ(read.Printers[1].FlowControl, Printing::SerialFlowControl::XonXoff);
    EXPECT_EQ(read.GlobalStore, Filled().GlobalStore);
    EXPECT_EQ(read.StoredFormats, Filled().StoredFormats);
    EXPECT_EQ(read.RecentFiles, Filled().RecentFiles);
    AppSettingsStore::Save(read, Path());
    EXPECT_EQ(Read(), first);
    EXPECT_FALSE(first.startsWith("\xEF\xBB\xBF"));
    EXPECT_TRUE(first.startsWith("{\n  \"language\": \"English\",\n"));
}

TEST_F(SettingsFile, FileHoldsEveryMemberInOrderWithNullsWritten)
{
    AppSettings s = Filled();
    s.LastPrinter.reset();
    s.GlobalStore.reset();
    s.Printers.resize(1);
    AppSettingsStore::Save(s, Path());
    const auto json = Json(Read());
    std::vector<std::string> keys;
    for (const auto& [k, v] : json.items()) keys.push_back(k);
    const std::vector<std::string> order = {"language",
                                            "skin",
                                            "showSplash",
                                            "printers",
                                            "lastPrinter",
                                            "storedFormats",
                                            "recentFiles",
                                            "viewShowNames",
                                            "viewShowPrinterElements",
                                            "viewShowDataSources",
                                            "viewSnap",
                                            "viewRotation",
                                            "unit",
                                            "globalStore"};
    EXPECT_EQ(keys, order);
    EXPECT_TRUE(json["lastPrinter"].is_null());
    EXPECT_TRUE(json["globalStore"].is_null());
    EXPECT_EQ(json["skin"], "HighContrast");
    EXPECT_EQ(json["viewSnap"], "Grid");
    EXPECT_EQ(json["unit"], "Inch");
    EXPECT_EQ(json["printers"][0].size(), 20u);
    EXPECT_TRUE(json["printers"][0].contains("rfidReaderVersion"));
    EXPECT_EQ(json["printers"][0]["connection"], "Network");

    s.GlobalStore = Filled().GlobalStore;
    AppSettingsStore::Save(s, Path());
    const auto store = Json(Read())["globalStore"];
    EXPECT_EQ(store.size(), 14u);
    EXPECT_TRUE(store["filePath"].is_null());
    EXPECT_TRUE(store["port"].is_null());
    EXPECT_EQ(store["server"], "sql01");
    EXPECT_EQ(store["hasHeader"], true);
}

TEST_F(SettingsFile, ValuesAreReadByNameOrNumber)
{
    Write(R"({ "skin": 3, "viewSnap": "None", "unit": 4, "language": 1, "showSplash": false, "unknownKey": [1, 2] })");
    const AppSettings s = AppSettingsStore::Load(Path());
    EXPECT_EQ(s.Skin, AppSkin::Emerald);
    EXPECT_EQ(s.ViewSnap, Core::SnapMode::None);
    EXPECT_EQ(s.Unit, Core::LengthUnit::Dot);
    EXPECT_EQ(s.Language, AppLanguage::English);
    EXPECT_FALSE(s.ShowSplash);
    EXPECT_TRUE(s.ViewShowNames);
    AppSettingsStore::Save(s, Path());
    EXPECT_EQ(Json(Read())["skin"], "Emerald");
    EXPECT_FALSE(Json(Read()).contains("unknownKey"));
}

TEST_F(SettingsFile, AnythingUnreadableGivesAllTheDefaults)
{
    struct Case {
        const char* name;
        QByteArray bytes;
    };
    const Case cases[] = {
        {"truncated in an object", R"({ "showSplash": false, "printers": [ { "name": "A", )"},
        {"member that names no skin", R"({ "showSplash": false, "skin": "Purple" })"},
        {"number beyond the members", R"({ "showSplash": false, "skin": 12 })"},
        {"wrong kind", R"({ "showSplash": "no" })"},
        {"wrong kind deep inside", R"({ "showSplash": false, "printers": [ { "dpi": "300" } ] })"},
        {"comment", "{ // note\n \"showSplash\": false }"},
        {"trailing comma", R"({ "showSplash": false, })"},
        {"not an object", R"([ { "showSplash": false } ])"},
        {"JSON null", "null"},
        {"empty file", ""},
        {"not UTF-8 JSON at all", "\xFF\xFE{\0\"\0"},
    };
    const QByteArray defaults = AppSettingsStore::Serialize(AppSettings{});
    for (const auto& c : cases) {
        Write(c.bytes);
        EXPECT_EQ(AppSettingsStore::Serialize(AppSettingsStore::Load(Path())), defaults) << c.name;
        EXPECT_EQ(Read(), c.bytes) << c.name << ": the file stays until the next save";
    }
}

TEST_F(SettingsFile, ReadingIsLenientWhereTheFormatAllows)
{
    struct Case {
        const char* name;
        QByteArray bytes;
    };
    const Case cases[] = {
        {"byte-order mark", "\xEF\xBB\xBF{ \"showSplash\": false }"},
        {"key in the wrong case is skipped", R"({ "showSplash": false, "Language": "Spanish", "ShowSplash": true })"},
        {"null collections read as empty",
         R"({ "showSplash": false, "printers": null, "storedFormats": null, "recentFiles": null })"},
        {"null global store", R"({ "showSplash": false, "globalStore": null })"},
    };
    for (const auto& c : cases) {
        Write(c.bytes);
        const AppSettings s = AppSettingsStore::Load(Path());
        EXPECT_FALSE(s.ShowSplash) << c.name;
        EXPECT_EQ(s.Language, AppSettings::DefaultLanguage()) << c.name;
        EXPECT_TRUE(s.Printers.empty() && s.StoredFormats.isEmpty() && s.RecentFiles.isEmpty()) << c.name;
        EXPECT_FALSE(s.GlobalStore.has_value()) << c.name;
    }
}

TEST_F(SettingsFile, SaveReplacesTheFileWholeAndNeverThrows)
{
    EXPECT_EQ(AppSettingsStore::Save(AppSettings{}, Path()), std::nullopt);
    const QByteArray before = Read();
    // A reader that has the old file open keeps the old bytes: the new file was renamed over it,
    // so a write that breaks off half-way can never leave a half-written settings file.
    QFile old(Path());
    ASSERT_TRUE(old.open(QIODevice::ReadOnly));
    AppSettingsStore::Save(Filled(), Path());
    EXPECT_EQ(old.readAll(), before);
    EXPECT_EQ(QDir(QFileInfo(Path()).absolutePath()).entryList(QDir::Files | QDir::Hidden),
              QStringList{"settings.json"});

    // A folder that cannot be made: the reason is given and nothing is written.
    Write("x");
    const QString blocked = Path() + "/inside/settings.json";
    std::optional<QString> failure;
    EXPECT_NO_THROW(failure = AppSettingsStore::Save(Filled(), blocked));
    EXPECT_TRUE(failure.has_value());
    EXPECT_EQ(Read(), "x");
}

TEST_F(SettingsFile, AFullDiskIsReportedAndKeepsThePreviousFile)
{
    Testing::TinyDisk disk(16);
    if (!disk.Ready()) GTEST_SKIP() << "no memory file system to fill: " << disk.WhyNot().toStdString();
    const QString path = disk.FilePath("settings.json");
    ASSERT_EQ(AppSettingsStore::Save(AppSettings{}, path), std::nullopt);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray before = file.readAll();
    file.close();

    AppSettings big = Filled();
    for (int i = 0; i < 400; ++i) big.RecentFiles << QStringLiteral("/etiquetas/%1/").arg(i) + QString(60, u'x');
    const std::optional<QString> failure = AppSettingsStore::Save(big, path);
    ASSERT_TRUE(failure.has_value()) << "reported as saved";
    EXPECT_EQ(*failure, QString::fromLocal8Bit(std::strerror(ENOSPC)));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), before);
    EXPECT_EQ(QDir(QFileInfo(path).absolutePath()).entryList(QDir::Files | QDir::Hidden), QStringList{"settings.json"})
        << "no temporary file is left behind";
}

TEST(AppSettingsDefaults, LanguageFollowsTheUserInterfaceLocale)
{
    struct Case {
        const char* locale;
        AppLanguage expected;
    };
    const Case cases[] = {
        {"es_MX", AppLanguage::Spanish}, {"es_ES", AppLanguage::Spanish}, {"pt_BR", AppLanguage::English},
        {"en_US", AppLanguage::English}, {"C", AppLanguage::English},
    };
    const QLocale saved;
    for (const auto& c : cases) {
        QLocale::setDefault(QLocale(c.locale));
        EXPECT_EQ(AppSettings::DefaultLanguage(), c.expected) << c.locale;
        EXPECT_EQ(AppSettings{}.Language, c.expected) << c.locale;
    }
    QLocale::setDefault(saved);
}

TEST(AppSettingsDefaults, DefaultPathIsInTheConfigurationFolder)
{
    // Twice in one process: the answer follows the folder, it is not kept from the first call.
    for (int i = 0; i < 2; ++i) {
        QTemporaryDir config;
        qputenv("XDG_CONFIG_HOME", config.path().toUtf8());
        EXPECT_EQ(AppSettingsStore::DefaultPath(), config.filePath("TarelBarcode/settings.json"));
    }
}

}  // namespace
