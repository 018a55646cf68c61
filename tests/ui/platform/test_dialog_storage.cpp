#include "ui/localization/Texts.h"
#include "ui/platform/DialogStorageProvider.h"
#include "ui/platform/ToolkitTranslations.h"
#include "ui/services/FilePickers.h"
#include "ui/services/FileTypes.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <optional>

using namespace TarelBarcode::UI;
using Localization::AppLanguage;
using Localization::Texts;
using Services::FilePickers;
using Services::FileTypes;
using Services::StorageFile;

namespace {

QApplication& App()
{
    static int argc = 1;
    static char name[] = "tests";
    static char* argv[] = {name, nullptr};
    static auto* app = new QApplication(argc, argv);
    return *app;
}

QFileDialog* OpenDialog()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* d = qobject_cast<QFileDialog*>(w); d && d->isVisible()) return d;
    return nullptr;
}

// Runs the picker as a window would: the task waits while the dialog is open, and the dialog is
// answered from the event loop, not from a nested one.
std::optional<StorageFile> Pick(QCoro::Task<StorageFile> task, const std::function<void(QFileDialog&)>& answer)
{
    std::optional<StorageFile> result;
    task.then([&](StorageFile file) { result = file; });
    QFileDialog* dialog = nullptr;
    EXPECT_TRUE(QTest::qWaitFor([&] { return (dialog = OpenDialog()) != nullptr; }, 3000));
    EXPECT_FALSE(result.has_value());
    if (dialog) answer(*dialog);
    EXPECT_TRUE(QTest::qWaitFor([&] { return result.has_value(); }, 3000));
    return result;
}

TEST(DialogStorageProvider, OpenDialogIsWindowModalAndGivesThePickedFile)
{
    App();
    QTemporaryDir dir;
    const QString path = dir.filePath("caja.tlab");
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    QWidget window;
    window.show();
    Platform::DialogStorageProvider storage(&window);

    QStringList filters;
    const auto picked = Pick(FilePickers::OpenLabelAsync(storage), [&](QFileDialog& d) {
        EXPECT_EQ(d.windowModality(), Qt::WindowModal);
        EXPECT_EQ(d.acceptMode(), QFileDialog::AcceptOpen);
        filters = d.nameFilters();
        d.setDirectory(dir.path());
        d.selectFile(path);
        QMetaObject::invokeMethod(&d, "accept", Qt::QueuedConnection);
    });
    ASSERT_TRUE(picked && *picked);
    EXPECT_EQ((*picked)->LocalPath(), path);
    ASSERT_EQ(filters.size(), 3);
    EXPECT_EQ(filters[0], "TAREL Dorivur (*.tlab)");
    EXPECT_TRUE(filters[1].endsWith("(*.zpl *.tspl *.epl *.prn *.txt *.lbl)"));
}

// Each filter names all of its type's patterns, once, after the type's name.
TEST(DialogStorageProvider, EachFilterShowsItsPatternsOnce)
{
    App();
    Texts::Current().Use(AppLanguage::English);
    struct Case {
        const char* name;
        Services::FileType type;
        const char* filter;
    };
    const Case cases[] = {
        {"label", FileTypes::Label(), "TAREL Dorivur (*.tlab)"},
        {"printer code to import", FileTypes::PrinterCodeImport(), "Label code (*.zpl *.tspl *.epl *.prn *.txt *.lbl)"},
        {"delimited text", FileTypes::DelimitedText(), "Delimited text (*.csv *.txt *.tsv)"},
        {"SQLite", FileTypes::Sqlite(), "SQLite (*.db *.sqlite *.sqlite3 *.db3)"},
        {"Access", FileTypes::Access(), "Access (*.accdb *.mdb)"},
        {"Excel", FileTypes::Excel(), "Excel (*.xlsx *.xlsm)"},
        {"printer code to save", FileTypes::PrinterCode(".zpl"), "Printer code (*.zpl)"},
        {"images, whose name has no list", FileTypes::Image(), "Images (*.png *.jpg *.jpeg *.bmp *.gif *.webp)"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Platform::DialogStorageProvider::NameFilters({c.type}), QStringList{QString::fromUtf8(c.filter)})
            << c.name;
    Texts::Current().Use(AppLanguage::Spanish);
}

// Open and Save as start in the user's documents folder, never the folder the program was started
// from, and later in the folder of the file picked last.
TEST(DialogStorageProvider, DialogsStartInTheFolderLastUsed)
{
    App();
    QTemporaryDir started, picked;
    const QString previous = QDir::currentPath();
    QDir::setCurrent(started.path());
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    const QString first = QFileInfo(documents).isDir() ? documents : QDir::homePath();
    const QString path = picked.filePath("caja.tlab");
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    QWidget window;
    window.show();
    Platform::DialogStorageProvider storage(&window);

    QString openedIn;
    Pick(FilePickers::OpenLabelAsync(storage), [&](QFileDialog& d) {
        openedIn = d.directory().absolutePath();
        d.setDirectory(picked.path());
        d.selectFile(path);
        QMetaObject::invokeMethod(&d, "accept", Qt::QueuedConnection);
    });
    EXPECT_EQ(QDir(openedIn), QDir(first));
    EXPECT_NE(QDir(openedIn), QDir(started.path()));
    QString savedIn;
    Pick(FilePickers::SaveLabelAsync(storage, "otra"), [&](QFileDialog& d) {
        savedIn = d.directory().absolutePath();
        d.reject();
    });
    EXPECT_EQ(QDir(savedIn), QDir(picked.path()));

    // A label opened by its path (from the command line) counts as the last one used.
    QTemporaryDir opened;
    QFile g(opened.filePath("k2.tlab"));
    ASSERT_TRUE(g.open(QIODevice::WriteOnly));
    g.close();
    std::optional<StorageFile> byPath;
    storage.FileFromPathAsync(g.fileName()).then([&](StorageFile file) { byPath = file; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return byPath.has_value(); }, 3000));
    for (bool save : {false, true}) {
        QString startedIn;
        auto answer = [&](QFileDialog& d) {
            startedIn = d.directory().absolutePath();
            d.reject();
        };
        Pick(save ? FilePickers::SaveLabelAsync(storage, "otra") : FilePickers::OpenLabelAsync(storage), answer);
        EXPECT_EQ(QDir(startedIn), QDir(opened.path())) << (save ? "save as" : "open");
    }
    QDir::setCurrent(previous);
}

// In Spanish the dialogs' own labels and buttons are Spanish too, and they follow a switch back.
TEST(DialogStorageProvider, TheDialogsOwnTextsFollowTheProgramsLanguage)
{
    App();
    Texts::Current().Use(AppLanguage::Spanish);
    Platform::ToolkitTranslations::FollowLanguage();
    EXPECT_TRUE(Platform::ToolkitTranslations::IsLoaded());
    QWidget window;
    window.show();
    Platform::DialogStorageProvider storage(&window);
    auto textsOf = [&](AppLanguage language) {
        Texts::Current().Use(language);
        QStringList texts;
        Pick(FilePickers::OpenLabelAsync(storage), [&](QFileDialog& d) {
            for (auto* label : d.findChildren<QLabel*>()) texts << label->text();
            for (auto* button : d.findChildren<QAbstractButton*>()) texts << button->text();
            d.reject();
        });
        return texts;
    };
    const QStringList english{"Look in:", "File &name:", "Files of type:", "&Open", "Cancel"};
    const QStringList spanish = textsOf(AppLanguage::Spanish);
    for (const QString& text : english) EXPECT_FALSE(spanish.contains(text)) << text.toStdString();
    EXPECT_TRUE(spanish.contains(QString::fromUtf8("Cancelar"))) << spanish.join(" | ").toStdString();
    const QStringList back = textsOf(AppLanguage::English);
    EXPECT_TRUE(back.contains("Cancel")) << back.join(" | ").toStdString();
    EXPECT_FALSE(Platform::ToolkitTranslations::IsLoaded());
    Texts::Current().Use(AppLanguage::Spanish);
}

TEST(DialogStorageProvider, SaveDialogSuggestsTheNameAndCancelGivesNone)
{
    App();
    QWidget window;
    window.show();
    Platform::DialogStorageProvider storage(&window);
    QString suffix;
    QStringList selected;
    const auto picked = Pick(FilePickers::SaveLabelAsync(storage, "etiqueta"), [&](QFileDialog& d) {
        suffix = d.defaultSuffix();
        selected = d.selectedFiles();
        d.reject();
    });
    ASSERT_TRUE(picked);
    EXPECT_EQ(*picked, nullptr);
    EXPECT_EQ(suffix, "tlab");
    ASSERT_FALSE(selected.isEmpty());
    EXPECT_TRUE(selected.first().endsWith("/etiqueta.tlab"));
}

}  // namespace
