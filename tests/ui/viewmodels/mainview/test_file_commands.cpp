#include "ViewModelFixture.h"

#include "core/model/TlabSerializer.h"
#include "data/access/DataAccess.h"
#include "support/TinyDisk.h"
#include "ui/viewmodels/data/DataViewerViewModel.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sys/resource.h>
#include <unistd.h>

using namespace TarelBarcode;
using namespace TarelBarcode::Testing;
using Core::NewObjectKind;
using UI::Services::LocalStorageFile;
using UI::Services::StorageFile;
using UI::ViewModels::LabelSetupResult;
using UI::ViewModels::SaveChoice;

namespace {

using FileCommandsTest = MainViewModelTest;

QByteArray LabelBytes(std::optional<QString> name = std::nullopt)
{
    Core::LabelDocument d;
    if (name) d.Name.emplace(std::move(*name));
    d.Setup.Width = 60000;
    return Core::TlabSerializer::Serialize(d);
}

LabelSetupResult WizardResult(std::optional<QString> printer = std::nullopt)
{
    LabelSetupResult r;
    r.Setup.Width = 80000;
    r.Setup.DisplayUnit = Core::LengthUnit::Inch;
    r.PrinterName = std::move(printer);
    r.LanguageId = "epl";
    r.Dpi = 300;
    return r;
}

void MakeDirty(UI::ViewModels::MainViewModel& vm)
{
    vm.Controller().Document().Setup.Width += 1000;
    vm.Controller().Commit();
}

TEST_F(FileCommandsTest, NewAsksOnlyForADirtyLabelAndStopsWhenTheQuestionSaysSo)
{
    struct Case {
        const char* name;
        bool dirty;
        std::vector<ScriptedDialogs::Answer> script;
        bool replaced;
    };
    const std::vector<Case> cases = {
        {"clean asks nothing", false, {{"LabelSetup", std::optional(WizardResult())}}, true},
        {"cancel stops", true, {{"AskSaveChanges", SaveChoice::Cancel}}, false},
        {"save cancelled in the picker stops",
         true,
         {{"AskSaveChanges", SaveChoice::Save}, {"SaveFile", StorageFile()}},
         false},
        {"discard goes on",
         true,
         {{"AskSaveChanges", SaveChoice::Discard}, {"LabelSetup", std::optional(WizardResult())}},
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        vm->Controller().SetDocument({});
        if (c.dirty) MakeDirty(*vm);
        dialogs.script.assign(c.script.begin(), c.script.end());
        Wait(vm->NewAsync());
        EXPECT_TRUE(dialogs.Done());
        EXPECT_EQ(vm->Controller().Document().Setup.Width == 80000, c.replaced);
    }
}

TEST_F(FileCommandsTest, NewLabelTakesTheWizardsPrinterAndStartsClean)
{
    Printing::PrinterProfile p;
    p.Name = "Bodega";
    p.LanguageId = "zpl";
    p.Dpi = 203;
    settings.Printers = {p};
    Make();
    dialogs.Then("LabelSetup", std::optional(WizardResult("bodega")));
    Wait(vm->NewAsync());
    const Core::LabelDocument& d = vm->Controller().Document();
    EXPECT_EQ(d.Author, "ana");
    EXPECT_EQ(d.Created, QDateTime(QDate(2026, 3, 4), QTime(10, 30)));
    EXPECT_EQ(d.Setup.Width, 80000);
    // The store's profile wins over the wizard's language and resolution.
    EXPECT_EQ(d.Printer.ProfileName, "Bodega");
    EXPECT_EQ(d.Printer.Dpi, 203);
    EXPECT_FALSE(vm->Controller().IsDirty());
    EXPECT_FALSE(vm->Controller().CanUndo());
    EXPECT_EQ(settings.Unit, Core::LengthUnit::Inch);
    EXPECT_EQ(UI::Services::AppSettingsStore::Load(SettingsPath()).Unit, Core::LengthUnit::Inch);
    EXPECT_EQ(fits, 1);
}

TEST_F(FileCommandsTest, CancelledWizardKeepsTheLabel)
{
    MakeDirty(*vm);
    const int32_t width = vm->Controller().Document().Setup.Width;
    dialogs.Then("AskSaveChanges", SaveChoice::Discard).Then("LabelSetup");
    Wait(vm->NewAsync());
    EXPECT_EQ(vm->Controller().Document().Setup.Width, width);
    EXPECT_TRUE(vm->Controller().IsDirty());
}

TEST_F(FileCommandsTest, OpenReadsLabelsAndHandsPrinterCodeToTheImport)
{
    const QByteArray zpl = "^XA^FO10,10^FDHola^FS^XZ";
    Write(Path("a.zpl"), zpl);
    Write(Path("b.tlab"), zpl);
    Write(Path("c.txt"), LabelBytes());

    dialogs.Then("ImportZpl");
    Wait(vm->OpenFileAsync(LocalStorageFile::Of(Path("a.zpl"))));
    ASSERT_EQ(dialogs.calls.back().Arguments.value(0), "a");
    EXPECT_EQ(dialogs.calls.back().Arguments.value(1), QString::fromUtf8(zpl));
    ASSERT_TRUE(dialogs.lastImport);
    EXPECT_EQ(dialogs.lastImport->Language, QStringLiteral("zpl")) << "the language found on opening goes on";

    dialogs.Then("ShowMessage");
    Wait(vm->OpenFileAsync(LocalStorageFile::Of(Path("b.tlab"))));
    EXPECT_EQ(dialogs.calls.back().Arguments.value(0), "Abrir");
    EXPECT_TRUE(dialogs.calls.back().Arguments.value(1).startsWith(QString::fromUtf8("No se pudo abrir «b.tlab».\n")));

    Wait(vm->OpenFileAsync(LocalStorageFile::Of(Path("c.txt"))));
    EXPECT_EQ(vm->Controller().Document().Name, "c");
    EXPECT_EQ(vm->Controller().Document().Setup.Width, 60000);
    EXPECT_EQ(vm->CurrentFile()->LocalPath(), Path("c.txt"));
    EXPECT_EQ(settings.RecentFiles, QStringList{Path("c.txt")});
}

// A stored label whose query calls a procedure still opens as it was saved; its data source reads
// nothing and says why, before it looks for the database.
TEST_F(FileCommandsTest, ALabelWhoseQueryCallsAProcedureOpensAndItsSourceSaysWhy)
{
    Core::LabelDocument stored;
    Core::DataSourceBinding binding;
    binding.Provider = Core::DataProviderKind::Sqlite;
    binding.Connection->FilePath = Path("falta.db");
    binding.CommandKind = Core::DataSourceCommandKind::Query;
    binding.Sql = QStringLiteral("CALL confirma()");
    stored.DataSource = binding;
    Write(Path("pedido.tlab"), Core::TlabSerializer::Serialize(stored));

    Wait(vm->OpenFileAsync(LocalStorageFile::Of(Path("pedido.tlab"))));
    ASSERT_TRUE(vm->Controller().Document().DataSource);
    EXPECT_EQ(vm->Controller().Document().DataSource->Sql, QStringLiteral("CALL confirma()"));
    EXPECT_EQ(vm->CurrentFile()->LocalPath(), Path("pedido.tlab"));

    Data::DataAccess access(nullptr, {});
    UI::ViewModels::DataViewerViewModel viewer(vm->Controller().Document(), access);
    Wait(viewer.LoadAsync());
    EXPECT_TRUE(viewer.IsError());
    EXPECT_EQ(viewer.Status(), UI::Localization::Texts::Current().Format("DataSqlStatementRefused", "CALL"));
    EXPECT_TRUE(viewer.Rows().isEmpty());
}

TEST_F(FileCommandsTest, FailureMessagesTakeOutsideTextAsItIs)
{
    Write(Path("{1} %2.tlab"), "no es json");
    dialogs.Then("ShowMessage");
    Wait(vm->OpenFileAsync(LocalStorageFile::Of(Path("{1} %2.tlab"))));
    EXPECT_TRUE(
        dialogs.calls.back().Arguments.value(1).startsWith(QString::fromUtf8("No se pudo abrir «{1} %2.tlab».")));

    dialogs.Then("ShowMessage");
    Wait(vm->OpenBytesAsync("x%1.tlab", "{"));
    EXPECT_TRUE(dialogs.calls.back().Arguments.value(1).startsWith(QString::fromUtf8("No se pudo abrir «x%1.tlab».")));
    EXPECT_EQ(vm->CurrentFile(), nullptr);
}

TEST_F(FileCommandsTest, AnUnreadableLabelIsDescribedInTheUsersWords)
{
    struct Case {
        const char* name;
        QByteArray content;
        QString expected;  // the text after the "could not open" line
        bool detailFollows;
    };
    const Case cases[] = {
        {"newer format", R"({"schemaVersion": 99})",
         QString::fromUtf8("La etiqueta se guardó con una versión más nueva del programa (formato 99). "
                           "Actualice el programa para abrirla."),
         false},
        {"no format version", "{}",
         QString::fromUtf8("El archivo no indica su versión de formato: no es una etiqueta de este programa."), false},
        {"damaged", "{\"schemaVersion\": 1,", QString::fromUtf8("El archivo no es una etiqueta legible o está dañado."),
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Write(Path("e.tlab"), c.content);
        dialogs.Then("ShowMessage");
        Wait(vm->OpenFileAsync(LocalStorageFile::Of(Path("e.tlab"))));
        const QString text = dialogs.calls.back().Arguments.value(1);
        const QString head = QString::fromUtf8("No se pudo abrir «e.tlab».\n") + c.expected;
        EXPECT_TRUE(c.detailFollows ? text.startsWith(head + "\n") : text == head) << text.toStdString();
        EXPECT_FALSE(text.contains("SchemaVersion") || text.contains("InvalidFormat")) << text.toStdString();
    }
}

TEST_F(FileCommandsTest, SaveAsksOnceSaveAsAlwaysAndUnusedPicturesGo)
{
    auto& d = vm->Controller().Document();
    Core::EmbeddedResource used, unused;
    used.Data = "png";
    unused.Data = "old";
    auto image = Core::ObjectFactory::Create(NewObjectKind::Image, 0, 0, "I");
    Core::ObjectAs<Core::ImageObject>(image.get())->ResourceId = used.Id;
    auto group = std::make_unique<Core::GroupObject>();
    group->Children.emplace_back(std::move(image));
    d.Objects.emplace_back(std::move(group));
    d.Resources = {used, unused};
    vm->Controller().Commit();

    dialogs.Then("SaveFile", LocalStorageFile::Of(Path("caja.tlab")));
    Wait(vm->SaveAsync());
    EXPECT_EQ(dialogs.calls.back().Picker.SuggestedName, "sin_titulo.tlab");
    EXPECT_FALSE(vm->Controller().IsDirty());
    EXPECT_EQ(vm->WindowTitle(), QString::fromUtf8("TAREL Dorivur — caja.tlab"));
    const Core::LabelDocument saved = Core::TlabSerializer::Deserialize(Read(Path("caja.tlab")));
    EXPECT_EQ(saved.Name, "caja");
    ASSERT_EQ(saved.Resources.size(), 1u);
    EXPECT_EQ(saved.Resources[0].Id, used.Id);

    MakeDirty(*vm);
    Wait(vm->SaveAsync());  // no picker: the same file
    EXPECT_FALSE(vm->Controller().IsDirty());
    dialogs.Then("SaveFile", LocalStorageFile::Of(Path("otra.tlab")));
    Wait(vm->SaveAsAsync());
    EXPECT_TRUE(QFileInfo::exists(Path("otra.tlab")));
    EXPECT_EQ(settings.RecentFiles, (QStringList{Path("otra.tlab"), Path("caja.tlab")}));
}

TEST_F(FileCommandsTest, ASaveIsNoUndoStepAndTheHistoryKnowsTheSavedState)
{
    MakeDirty(*vm);
    dialogs.Then("SaveFile", LocalStorageFile::Of(Path("k2.tlab")));
    Wait(vm->SaveAsync());
    MakeDirty(*vm);
    Wait(vm->SaveAsync());

    // The first undo takes back the last edit, not what the save wrote.
    vm->Controller().Undo();
    EXPECT_EQ(vm->Controller().Document().Setup.Width, 101000);
    EXPECT_TRUE(vm->Controller().IsDirty());
    vm->Controller().Undo();
    EXPECT_EQ(vm->Controller().Document().Setup.Width, 100000);
    EXPECT_FALSE(vm->Controller().CanUndo());
    dialogs.Then("AskSaveChanges", SaveChoice::Cancel);
    Wait(vm->ConfirmDiscardAsync());
    EXPECT_EQ(dialogs.calls.back().Arguments, QStringList{"k2"}) << "the name the first save gave stays";

    // Redo comes back to the saved state, as the file holds it, name and dates included.
    vm->Controller().Redo();
    vm->Controller().Redo();
    EXPECT_FALSE(vm->Controller().CanRedo());
    EXPECT_EQ(Core::TlabSerializer::Serialize(vm->Controller().Document()), Read(Path("k2.tlab")));
}

TEST_F(FileCommandsTest, AFailedSaveKeepsTheOldFileTheNameAndTheDirtyFlag)
{
    Write(Path("viejo.tlab"), LabelBytes(QStringLiteral("viejo")));
    Wait(vm->OpenFileAsync(LocalStorageFile::Of(Path("viejo.tlab"))));
    MakeDirty(*vm);
    QFile::setPermissions(Path("viejo.tlab"), QFile::ReadOwner);
    dialogs.Then("SaveFile", LocalStorageFile::Of(Path("viejo.tlab"))).Then("ShowMessage");
    vm->Controller().Document().Name = QStringLiteral("nuevo");
    Wait(vm->SaveAsAsync());
    EXPECT_EQ(dialogs.calls.back().Arguments.value(0), "Guardar");
    EXPECT_TRUE(
        dialogs.calls.back().Arguments.value(1).startsWith(QString::fromUtf8("No se pudo guardar «viejo.tlab».")));
    EXPECT_TRUE(vm->Controller().IsDirty());
    EXPECT_EQ(vm->Controller().Document().Name, "nuevo");
    EXPECT_FALSE(vm->Controller().Document().Modified);
    EXPECT_EQ(Read(Path("viejo.tlab")), LabelBytes(QStringLiteral("viejo")));
    EXPECT_EQ(vm->CurrentFile()->LocalPath(), Path("viejo.tlab"));
}

TEST_F(FileCommandsTest, AFullDiskNamesTheSystemsReasonAndKeepsTheOldFile)
{
    Testing::TinyDisk disk(64);
    if (!disk.Ready()) GTEST_SKIP() << "no memory file system to fill: " << disk.WhyNot().toStdString();
    const QString path = disk.FilePath("lleno.tlab");
    dialogs.Then("SaveFile", LocalStorageFile::Of(path));
    ASSERT_TRUE(Wait(vm->SaveCoreAsync(false)));
    const QByteArray before = Read(path);
    Add(NewObjectKind::Text, 1000, 1000, "largo")->Name = QString(200000, u'x');
    vm->Controller().Commit();
    dialogs.Then("ShowMessage");
    EXPECT_FALSE(Wait(vm->SaveCoreAsync(false)));
    EXPECT_EQ(dialogs.calls.back().Arguments.value(1),
              QString::fromUtf8("No se pudo guardar «lleno.tlab».\n") + QString::fromLocal8Bit(std::strerror(ENOSPC)));
    EXPECT_EQ(Read(path), before);
    EXPECT_TRUE(vm->Controller().IsDirty());
}

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TAREL_ADDRESS_SANITIZER
#endif
#endif
#if !defined(__SANITIZE_ADDRESS__) && !defined(TAREL_ADDRESS_SANITIZER)
using FileCommandsDeathTest = MainViewModelTest;

// A label too big to write in the memory left: the save says so and the file keeps its old bytes.
TEST_F(FileCommandsDeathTest, ASaveOutOfMemoryIsReportedAndKeepsTheOldFile)
{
    const QString path = Path("grande.tlab");
    dialogs.Then("SaveFile", LocalStorageFile::Of(path));
    ASSERT_TRUE(Wait(vm->SaveCoreAsync(false)));
    const QByteArray before = Read(path);
    Add(NewObjectKind::Text, 1000, 1000, "largo")->Name = QString(40000000, u'x');
    vm->Controller().Commit();
    dialogs.Then("ShowMessage");
    const auto saveWithoutRoom = [&] {
        long pages = 0;
        if (FILE* statm = std::fopen("/proc/self/statm", "r")) {
            if (std::fscanf(statm, "%ld", &pages) != 1) pages = 0;
            std::fclose(statm);
        }
        rlimit limit{};
        limit.rlim_cur = limit.rlim_max =
            static_cast<rlim_t>(pages) * static_cast<rlim_t>(sysconf(_SC_PAGESIZE)) + (rlim_t{64} << 20);
        if (pages == 0 || setrlimit(RLIMIT_AS, &limit) != 0) return 2;
        if (Wait(vm->SaveCoreAsync(false))) return 3;
        const QString expected = QString::fromUtf8("No se pudo guardar «grande.tlab».\n")
            + QString::fromUtf8("No hay memoria suficiente para escribir la etiqueta.");
        if (dialogs.calls.back().Arguments.value(1) != expected) return 4;
        if (Read(path) != before) return 5;
        return vm->Controller().IsDirty() ? 0 : 6;
    };
    EXPECT_EXIT(std::_Exit(saveWithoutRoom()), ::testing::ExitedWithCode(0), "");
    dialogs.script.clear();  // the child answered the message
}
#endif

TEST_F(FileCommandsTest, RecentFilesAreCappedCaseSensitiveAndPrunedWhenMissing)
{
    for (int i = 0; i < 12; ++i) {
        const QString path = Path(QString("r%1.tlab").arg(i));
        Write(path, LabelBytes());
        vm->RememberRecent(LocalStorageFile::Of(path));
    }
    EXPECT_EQ(settings.RecentFiles.size(), 10);
    EXPECT_EQ(settings.RecentFiles.front(), Path("r11.tlab"));
    Write(Path("R11.tlab"), LabelBytes());
    vm->RememberRecent(LocalStorageFile::Of(Path("R11.tlab")));
    EXPECT_EQ(settings.RecentFiles.mid(0, 2), (QStringList{Path("R11.tlab"), Path("r11.tlab")}));
    vm->RememberRecent(LocalStorageFile::Of(Path("r5.tlab")));
    EXPECT_EQ(settings.RecentFiles.count(Path("r5.tlab")), 1);
    EXPECT_EQ(settings.RecentFiles.front(), Path("r5.tlab"));

    // 12 stored, 3 of them gone: the first 9 that exist.
    settings.RecentFiles.clear();
    for (int i = 0; i < 12; ++i) settings.RecentFiles << Path(QString("r%1.tlab").arg(i));
    for (int i : {1, 4, 7}) QFile::remove(Path(QString("r%1.tlab").arg(i)));
    vm->LoadRecent();
    ASSERT_EQ(vm->RecentFiles().size(), 9u);
    EXPECT_EQ(vm->RecentFiles()[1].Name(), "r2");
    EXPECT_EQ(vm->RecentFiles()[1].Folder(), dir.path());

    dialogs.Then("ShowMessage");
    Wait(vm->OpenRecentAsync({Path("r4.tlab")}));
    EXPECT_EQ(dialogs.calls.back().Arguments.value(1),
              QString::fromUtf8("El archivo ya no existe: ") + Path("r4.tlab"));
    EXPECT_FALSE(settings.RecentFiles.contains(Path("r4.tlab")));
    EXPECT_FALSE(UI::Services::AppSettingsStore::Load(SettingsPath()).RecentFiles.contains(Path("r4.tlab")));
    EXPECT_EQ(vm->RecentFiles().size(), 9u) << "the list shown changes when the backstage opens again";
}

TEST_F(FileCommandsTest, ImportFromTheRibbonStartsEmptyAndTheResultIsUnsaved)
{
    Core::LabelDocument imported;
    imported.Printer.LanguageId = "tspl";
    imported.Setup.Width = 44000;
    dialogs.Then("ImportZpl", std::optional(imported));
    Wait(vm->ImportCodeAsync());
    ASSERT_EQ(dialogs.calls.back().Arguments, (QStringList{"Etiqueta importada", "<none>", "203"}));
    EXPECT_EQ(vm->Controller().Document().Setup.Width, 44000);
    EXPECT_TRUE(vm->Controller().IsDirty()) << "the imported label is in no file yet";
    EXPECT_TRUE(vm->WindowTitle().endsWith(" *"));
    EXPECT_FALSE(vm->Controller().CanUndo()) << "the import itself is no undo step";
    ASSERT_NE(codePanel->language, nullptr);
    EXPECT_EQ(codePanel->language->Id(), "tspl");
    EXPECT_EQ(vm->CurrentFile(), nullptr);

    // Every way of leaving it asks first: a new label, opening one, closing the window.
    dialogs.Then("AskSaveChanges", SaveChoice::Cancel);
    Wait(vm->NewAsync());
    dialogs.Then("AskSaveChanges", SaveChoice::Cancel);
    Wait(vm->OpenAsync());
    dialogs.Then("AskSaveChanges", SaveChoice::Cancel);
    EXPECT_FALSE(Wait(vm->ConfirmDiscardAsync()));
    EXPECT_EQ(vm->Controller().Document().Setup.Width, 44000);

    // Once saved it is clean like any other label.
    dialogs.Then("SaveFile", LocalStorageFile::Of(Path("importada.tlab")));
    EXPECT_TRUE(Wait(vm->SaveCoreAsync(false)));
    EXPECT_FALSE(vm->Controller().IsDirty());
}

TEST_F(FileCommandsTest, AFreshLabelAsksNothing)
{
    EXPECT_FALSE(vm->Controller().IsDirty());
    EXPECT_TRUE(Wait(vm->ConfirmDiscardAsync()));
}

TEST_F(FileCommandsTest, CloseAsksAndGivesAFreshLabel)
{
    MakeDirty(*vm);
    dialogs.Then("AskSaveChanges", SaveChoice::Cancel);
    Wait(vm->CloseLabelAsync());
    EXPECT_TRUE(vm->Controller().IsDirty());
    dialogs.Then("AskSaveChanges", SaveChoice::Discard);
    Wait(vm->CloseLabelAsync());
    EXPECT_FALSE(vm->Controller().IsDirty());
    EXPECT_EQ(vm->Controller().Document().Setup.Width, 100000);
    EXPECT_EQ(dialogs.calls.front().Arguments, QStringList{"sin_titulo"});
}

}  // namespace
