#include "ui/services/AppSettingsStore.h"
#include "ui/services/StoredFormats.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

using namespace TarelBarcode::UI::Services;

namespace {

TEST(StoredFormatsHash, FirstSixteenUpperCaseHexDigitsOfSha256)
{
    EXPECT_EQ(StoredFormats::Hash("abc"), "BA7816BF8F01CFEA");
    EXPECT_EQ(StoredFormats::Hash(""), "E3B0C44298FC1C14");
    EXPECT_NE(StoredFormats::Hash("^XA^FDx^XZ"), StoredFormats::Hash("^XA^FDy^XZ"));
    EXPECT_EQ(StoredFormats::Hash(QString::fromUtf8("Año")), "9100502B8574B07B");  // UTF-8, not Latin-1
}

TEST(StoredFormatsRemember, RecognisesOnlyTheSameTextAtTheSameKey)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("settings.json");
    AppSettings settings;
    StoredFormats formats(settings, path);
    formats.Remember("Office", "E:LABEL.ZPL", "^XA one ^XZ");
    EXPECT_TRUE(formats.IsStored("Office", "E:LABEL.ZPL", "^XA one ^XZ"));
    EXPECT_FALSE(formats.IsStored("Office", "E:LABEL.ZPL", "^XA two ^XZ"));
    EXPECT_FALSE(formats.IsStored("Other", "E:LABEL.ZPL", "^XA one ^XZ"));
    formats.Remember("Office", "E:LABEL.ZPL", "^XA two ^XZ");
    EXPECT_TRUE(formats.IsStored("Office", "E:LABEL.ZPL", "^XA two ^XZ"));
    EXPECT_FALSE(formats.IsStored("Office", "E:LABEL.ZPL", "^XA one ^XZ"));

    const AppSettings reloaded = AppSettingsStore::Load(path);
    EXPECT_EQ(reloaded.StoredFormats.value("Office|E:LABEL.ZPL"), StoredFormats::Hash("^XA two ^XZ"));
}

TEST(StoredFormatsRemember, FailedWriteKeepsEarlierEntries)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("settings.json");
    ASSERT_TRUE(QDir().mkpath(path));  // a folder where the file should go
    AppSettings settings;
    StoredFormats formats(settings, path);
    formats.Remember("A", "E:ONE.ZPL", "one");
    formats.Remember("A", "E:TWO.ZPL", "two");
    EXPECT_TRUE(formats.IsStored("A", "E:ONE.ZPL", "one"));
    EXPECT_TRUE(formats.IsStored("A", "E:TWO.ZPL", "two"));
}

}  // namespace
