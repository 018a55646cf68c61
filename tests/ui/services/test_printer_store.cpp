#include "ui/services/AppSettingsStore.h"
#include "ui/services/PrinterStore.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QSignalSpy>
#include <QTemporaryDir>

using namespace TarelBarcode;
using namespace TarelBarcode::UI::Services;
using Printing::PrinterProfile;

namespace {

PrinterProfile Named(const QString& name, bool isDefault = false)
{
    PrinterProfile p;
    p.Name = name;
    p.IsDefault = isDefault;
    return p;
}

class PrinterStoreTest : public ::testing::Test {
protected:
    QString Path() const { return dir.filePath("TarelBarcode/settings.json"); }
    QTemporaryDir dir;
    AppSettings settings;
};

TEST_F(PrinterStoreTest, DefaultLastAndFind)
{
    struct Case {
        const char* name;
        std::vector<PrinterProfile> printers;
        std::optional<QString> last;
        const char* expectedDefault;  // nullptr: none
        const char* expectedLast;
    };
    const Case cases[] = {
        {"no profiles", {}, "A", nullptr, nullptr},
        {"only B marked default", {Named("A"), Named("B", true)}, std::nullopt, "B", "B"},
        {"none marked: the first", {Named("A"), Named("B")}, std::nullopt, "A", "A"},
        {"last found ignoring case", {Named("A"), Named("Office Printer")}, "office printer", "A", "Office Printer"},
        {"last removed falls back", {Named("A"), Named("B", true)}, "C", "B", "B"},
    };
    for (const auto& c : cases) {
        settings.Printers = c.printers;
        settings.LastPrinter = c.last;
        const PrinterStore store(settings, Path());
        const auto name = [](const PrinterProfile* p) { return p ? p->Name.toStdString() : std::string("none"); };
        EXPECT_EQ(name(store.Default()), c.expectedDefault ? c.expectedDefault : "none") << c.name;
        EXPECT_EQ(name(store.Last()), c.expectedLast ? c.expectedLast : "none") << c.name;
    }
    settings.Printers = {Named("Office Printer")};
    const PrinterStore store(settings, Path());
    ASSERT_TRUE(store.Find("office printer"));
    EXPECT_EQ(store.Find("office printer")->Name, "Office Printer");
    EXPECT_FALSE(store.Find(QString()));
    EXPECT_FALSE(store.Find("Office"));
}

TEST_F(PrinterStoreTest, ChangesAreAnnouncedAndWrittenToTheFile)
{
    settings.Printers = {Named("A")};
    PrinterStore store(settings, Path());
    QSignalSpy inserted(&store.Printers(), &QAbstractItemModel::rowsInserted);
    QSignalSpy removed(&store.Printers(), &QAbstractItemModel::rowsRemoved);
    store.Replace({Named("B"), Named("C", true)});
    EXPECT_FALSE(removed.isEmpty());
    EXPECT_FALSE(inserted.isEmpty());
    store.Remember(store.Find("b"));

    const AppSettings reloaded = AppSettingsStore::Load(Path());
    ASSERT_EQ(reloaded.Printers.size(), 2u);
    EXPECT_EQ(reloaded.Printers[0].Name, "B");
    EXPECT_TRUE(reloaded.Printers[1].IsDefault);
    EXPECT_EQ(reloaded.LastPrinter, "B");

    store.Remember(nullptr);
    EXPECT_FALSE(AppSettingsStore::Load(Path()).LastPrinter);
}

TEST_F(PrinterStoreTest, ReplacingWithItsOwnListKeepsTheProfiles)
{
    settings.Printers = {Named("A"), Named("B")};
    PrinterStore store(settings, Path());
    store.Replace(store.Printers().Items());
    ASSERT_EQ(store.Printers().Count(), 2);
    EXPECT_EQ(store.Printers().At(1).Name, "B");
    EXPECT_EQ(settings.Printers.size(), 2u);
}

TEST_F(PrinterStoreTest, FailedWriteKeepsEverythingInMemory)
{
    // The settings path is a folder, so the file can't be written.
    ASSERT_TRUE(QDir().mkpath(Path()));
    settings.Printers = {Named("A")};
    PrinterStore store(settings, Path());
    EXPECT_TRUE(store.Replace({Named("B"), Named("C")}).has_value()) << "the failure is reported";
    store.Remember(store.Find("C"));
    ASSERT_EQ(store.Printers().Count(), 2);
    EXPECT_EQ(settings.Printers.size(), 2u);
    EXPECT_EQ(settings.LastPrinter, "C");
    EXPECT_EQ(store.Last()->Name, "C");
}

}  // namespace
