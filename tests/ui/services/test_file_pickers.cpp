#include "support/AwaitTask.h"
#include "support/QtTestApp.h"
#include "ui/localization/Texts.h"
#include "ui/services/FilePickers.h"
#include "ui/services/IncomingFiles.h"
#include "ui/services/MakerSite.h"
#include "ui/services/UserManual.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThread>

#include <qcoro/qcorotask.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

using namespace TarelBarcode;
using namespace TarelBarcode::UI::Services;
using Core::DataProviderKind;
using UI::Localization::AppLanguage;
using UI::Localization::Texts;

namespace {

// A file of a location without local paths: its content comes only through its stream.
class VirtualFile final : public IStorageFile {
public:
    VirtualFile(QString name, QByteArray content) : name_(std::move(name)), content_(std::move(content)) {}
    QString Name() const override { return name_; }
    std::optional<QString> LocalPath() const override { return std::nullopt; }
    std::unique_ptr<QIODevice> OpenRead() override
    {
        auto buffer = std::make_unique<QBuffer>();
        buffer->setData(content_);
        buffer->open(QIODevice::ReadOnly);
        return buffer;
    }
    void WriteAll(const QByteArray& bytes) override { content_ = bytes; }

private:
    QString name_;
    QByteArray content_;
};

// Records what each dialog was asked to show and answers with the next scripted file.
class ScriptedStorage final : public IStorageProvider {
public:
    QCoro::Task<StorageFile> OpenFileAsync(PickerOptions options) override { co_return Answer(std::move(options)); }
    QCoro::Task<StorageFile> SaveFileAsync(PickerOptions options) override { co_return Answer(std::move(options)); }
    QCoro::Task<StorageFile> FileFromPathAsync(QString path) override
    {
        ++pathLookups;
        co_return LocalStorageFile::Of(path);
    }

    std::vector<StorageFile> answers;
    std::vector<PickerOptions> asked;
    int pathLookups = 0;

private:
    StorageFile Answer(PickerOptions options)
    {
        asked.push_back(std::move(options));
        if (answers.empty()) return nullptr;
        StorageFile next = answers.front();
        answers.erase(answers.begin());
        return next;
    }
};

QByteArray ReadFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Copies go below a temporary folder of the test's own, which takes them away with it.
class FilePickersTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { Testing::EnsureCoreApplication(); }
    void SetUp() override
    {
        Texts::Current().Use(AppLanguage::Spanish);
        savedTemp = qgetenv("TMPDIR");
        qputenv("TMPDIR", temp.path().toLocal8Bit());
    }
    void TearDown() override
    {
        if (savedTemp.isEmpty())
            qunsetenv("TMPDIR");
        else
            qputenv("TMPDIR", savedTemp);
    }

    QTemporaryDir temp;
    QByteArray savedTemp;
    ScriptedStorage storage;
};

TEST_F(FilePickersTest, SaveDialogsSuggestNameExtensionAndTypes)
{
    TarelBarcode::Testing::Await(FilePickers::SavePrintFileAsync(storage, "etiqueta", ".zpl"));
    TarelBarcode::Testing::Await(FilePickers::SaveLabelAsync(storage, "etiqueta"));
    ASSERT_EQ(storage.asked.size(), 2u);

    const PickerOptions& print = storage.asked[0];
    EXPECT_EQ(print.Title, "Imprimir a archivo");
    EXPECT_EQ(print.SuggestedName, "etiqueta.zpl");
    EXPECT_EQ(print.DefaultExtension, "zpl");
    ASSERT_EQ(print.Types.size(), 2u);
    EXPECT_EQ(print.Types[0].Name, QString::fromUtf8("Código de impresora (.zpl)"));
    EXPECT_EQ(print.Types[0].Patterns, QStringList{"*.zpl"});
    EXPECT_EQ(print.Types[1], FileTypes::AllFiles());

    const PickerOptions& label = storage.asked[1];
    EXPECT_EQ(label.Title, "Guardar");
    EXPECT_EQ(label.SuggestedName, "etiqueta.tlab");
    EXPECT_EQ(label.DefaultExtension, "tlab");
    ASSERT_EQ(label.Types.size(), 1u);
    EXPECT_EQ(label.Types[0].Name, "TAREL Dorivur (*.tlab)");
}

TEST_F(FilePickersTest, OpenDialogsOfferTheirTypesInOrderAndCancelGivesNone)
{
    EXPECT_EQ(TarelBarcode::Testing::Await(FilePickers::OpenLabelAsync(storage)), nullptr);
    EXPECT_EQ(TarelBarcode::Testing::Await(FilePickers::OpenImageAsync(storage)), nullptr);
    ASSERT_EQ(storage.asked.size(), 2u);
    EXPECT_EQ(storage.asked[0].Title, "Abrir");
    ASSERT_EQ(storage.asked[0].Types.size(), 3u);
    EXPECT_EQ(storage.asked[0].Types[0], FileTypes::Label());
    EXPECT_EQ(storage.asked[0].Types[1].Patterns, (QStringList{"*.zpl", "*.tspl", "*.epl", "*.prn", "*.txt", "*.lbl"}));
    EXPECT_EQ(storage.asked[0].Types[2], FileTypes::AllFiles());
    EXPECT_EQ(storage.asked[1].Title, "Elegir imagen");
    ASSERT_EQ(storage.asked[1].Types.size(), 1u);
    EXPECT_EQ(storage.asked[1].Types[0].Name, QString::fromUtf8("Imágenes"));
}

TEST_F(FilePickersTest, DataFileDialogFollowsTheProviderKind)
{
    struct Case {
        const char* name;
        DataProviderKind kind;
        const char* title;
        QStringList patterns;
    };
    const Case cases[] = {
        {"csv", DataProviderKind::Csv, "Archivo de texto", {"*.csv", "*.txt", "*.tsv"}},
        {"excel", DataProviderKind::Excel, "Libro de Excel", {"*.xlsx", "*.xlsm"}},
        {"sqlite", DataProviderKind::Sqlite, "Base de datos SQLite", {"*.db", "*.sqlite", "*.sqlite3", "*.db3"}},
        {"access", DataProviderKind::Access, "Base de datos de Access", {"*.accdb", "*.mdb"}},
        {"server kinds fall back to text", DataProviderKind::MySql, "Archivo de texto", {"*.csv", "*.txt", "*.tsv"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        storage.asked.clear();
        EXPECT_EQ(TarelBarcode::Testing::Await(FilePickers::OpenDataFileAsync(storage, c.kind)), std::nullopt);
        ASSERT_EQ(storage.asked.size(), 1u);
        EXPECT_EQ(storage.asked[0].Title, c.title);
        ASSERT_EQ(storage.asked[0].Types.size(), 2u);
        EXPECT_EQ(storage.asked[0].Types[0].Patterns, c.patterns);
        EXPECT_EQ(storage.asked[0].Types[1], FileTypes::AllFiles());
    }
}

TEST_F(FilePickersTest, LocalFileIsUsedInPlace)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("datos.csv");
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("a;b\n");
    f.close();
    storage.answers = {LocalStorageFile::Of(path)};
    EXPECT_EQ(TarelBarcode::Testing::Await(FilePickers::OpenDataFileAsync(storage, DataProviderKind::Csv)), path);
}

TEST_F(FilePickersTest, VirtualFilesOfTheSameNameGetPrivateCopiesOfTheirOwn)
{
    storage.answers = {std::make_shared<VirtualFile>("datos.csv", "first"),
                       std::make_shared<VirtualFile>("datos.csv", "second")};
    const auto first = TarelBarcode::Testing::Await(FilePickers::OpenDataFileAsync(storage, DataProviderKind::Csv));
    const auto second = TarelBarcode::Testing::Await(FilePickers::OpenDataFileAsync(storage, DataProviderKind::Csv));
    ASSERT_TRUE(first && second);
    EXPECT_NE(*first, *second);
    EXPECT_EQ(QFileInfo(*first).fileName(), "datos.csv");
    EXPECT_TRUE(first->startsWith(temp.path() + "/TarelBarcode-datos/pick-"));
    EXPECT_EQ(ReadFile(*first), "first");
    EXPECT_EQ(ReadFile(*second), "second");

    for (const QString& folder : {FilePickers::CopiesFolder(), QFileInfo(*first).absolutePath()}) {
        struct stat st {};
        ASSERT_EQ(::lstat(QFile::encodeName(folder).constData(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0700u) << folder.toStdString();
    }
}

TEST_F(FilePickersTest, CopiesAreRemovedWhenNoProgramHoldsThem)
{
    storage.answers = {std::make_shared<VirtualFile>("datos.csv", "mine")};
    const auto mine = TarelBarcode::Testing::Await(FilePickers::OpenDataFileAsync(storage, DataProviderKind::Csv));
    ASSERT_TRUE(mine);
    const QDir base(FilePickers::CopiesFolder());
    // Left by a program that crashed, one without a lock file, one another program holds, and
    // one another program has only just made.
    const auto makeOld = [&](const char* name, bool withLock) {
        ASSERT_TRUE(base.mkdir(QString::fromUtf8(name)));
        QFile data(base.filePath(QString::fromUtf8(name) + "/datos.csv"));
        ASSERT_TRUE(data.open(QIODevice::WriteOnly));
        if (withLock) {
            QFile lock(base.filePath(QString::fromUtf8(name) + "/.in-use"));
            ASSERT_TRUE(lock.open(QIODevice::WriteOnly));
        }
        const QByteArray path = QFile::encodeName(base.filePath(QString::fromUtf8(name)));
        const timeval old[2] = {{::time(nullptr) - 3600, 0}, {::time(nullptr) - 3600, 0}};
        ASSERT_EQ(::utimes(path.constData(), old), 0);
    };
    makeOld("pick-crashed", true);
    makeOld("pick-oldversion", false);
    makeOld("pick-held", true);
    const int held = ::open(QFile::encodeName(base.filePath("pick-held/.in-use")).constData(), O_RDONLY);
    ASSERT_EQ(::flock(held, LOCK_EX), 0);
    ASSERT_TRUE(base.mkdir("pick-new"));

    FilePickers::RemoveStaleCopies();
    EXPECT_FALSE(base.exists("pick-crashed"));
    EXPECT_FALSE(base.exists("pick-oldversion"));
    EXPECT_TRUE(base.exists("pick-held")) << "in use by another program";
    EXPECT_TRUE(base.exists("pick-new"));
    EXPECT_EQ(ReadFile(*mine), "mine") << "this program's own copy is in use";

    FilePickers::RemoveCopies();
    EXPECT_FALSE(QFileInfo::exists(*mine));
    EXPECT_FALSE(QFileInfo::exists(QFileInfo(*mine).absolutePath()));
    EXPECT_TRUE(base.exists("pick-held"));
    ::close(held);
}

TEST_F(FilePickersTest, HostileNamesStayInsideTheCopyFolder)
{
    storage.answers = {std::make_shared<VirtualFile>("../../escape.csv", "x"),
                       std::make_shared<VirtualFile>("..", "y")};
    for (const char* expected : {"escape.csv", "datos"}) {
        const auto copy = TarelBarcode::Testing::Await(FilePickers::OpenDataFileAsync(storage, DataProviderKind::Csv));
        ASSERT_TRUE(copy);
        EXPECT_EQ(QFileInfo(*copy).fileName(), expected);
        EXPECT_EQ(QFileInfo(QFileInfo(*copy).absolutePath()).absolutePath(), FilePickers::CopiesFolder());
    }
}

TEST_F(FilePickersTest, FileFromPathOfAMissingFileDoesNotAskTheProvider)
{
    QTemporaryDir dir;
    EXPECT_EQ(TarelBarcode::Testing::Await(FilePickers::FileFromPathAsync(storage, dir.filePath("borrado.tlab"))),
              nullptr);
    EXPECT_EQ(storage.pathLookups, 0);
    const QString path = dir.filePath("ok.tlab");
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    const StorageFile file = TarelBarcode::Testing::Await(FilePickers::FileFromPathAsync(storage, path));
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(file->LocalPath(), path);
    EXPECT_EQ(storage.pathLookups, 1);
}

TEST(LocalStorageFile, ReadOnlyFileIsNotReplaced)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("a.tlab");
    LocalStorageFile file(path);
    file.WriteAll("old");
    file.WriteAll("new");
    EXPECT_EQ(ReadFile(path), "new");
    QFile::setPermissions(path, QFile::ReadOwner | QFile::ReadGroup);
    EXPECT_THROW(file.WriteAll("newer"), StorageError);
    EXPECT_EQ(ReadFile(path), "new");
    EXPECT_THROW(LocalStorageFile(dir.filePath("missing/b.tlab")).WriteAll("x"), StorageError);
}

TEST(IncomingFiles, EntriesFromAnotherThreadArriveInOrder)
{
    Testing::EnsureCoreApplication();
    while (IncomingFiles::TryDequeue()) {}
    QSignalSpy arrived(&IncomingFiles::Instance(), &IncomingFiles::Arrived);
    QThread* producer = QThread::create([] {
        IncomingFiles::Enqueue({{"a.tlab", "1"}, {"b.zpl", "2"}});
        IncomingFiles::Enqueue({{"c.tlab", "3"}});
    });
    producer->start();
    producer->wait();
    delete producer;
    EXPECT_EQ(arrived.count(), 2);
    QStringList names;
    while (const auto entry = IncomingFiles::TryDequeue())
        names << entry->Name + "=" + QString::fromUtf8(entry->Content);
    EXPECT_EQ(names, (QStringList{"a.tlab=1", "b.zpl=2", "c.tlab=3"}));
    EXPECT_TRUE(IncomingFiles::IsEmpty());
}

class RecordingShell final : public ISystemShell {
public:
    bool OpenLocalFile(const QString& path) override
    {
        opened << path;
        return fileOpens;
    }
    bool OpenUrl(const QUrl& url) override
    {
        opened << url.toString();
        return pageOpens;
    }
    bool fileOpens = true;
    bool pageOpens = true;
    QStringList opened;
};

TEST(UserManual, OpensTheGuideBesideTheProgramElseTheDownloadsPageAndSaysWhereWhenNothingOpens)
{
    Testing::EnsureCoreApplication();
    QTemporaryDir withGuide, withoutGuide;
    const QString guide = withGuide.filePath(UserManual::GuideFileName());
    QFile f(guide);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    // One address of the maker everywhere: the about box and the package use the same host.
    const QString page = UserManual::DownloadsPage().toString();
    EXPECT_EQ(page, "https://" + MakerSite::Host() + "/Descargas");
    EXPECT_EQ(MakerSite::Host(), "www.tarel.example");

    struct Case {
        const char* name;
        bool hasWindow;
        QString folder;
        bool fileOpens;
        bool pageOpens;
        QStringList expected;
        std::optional<QString> said;
    };
    const QObject window;
    const QString noViewer = QString::fromUtf8("La guía de usuario es el archivo «") + guide
        + QString::fromUtf8("», pero este sistema no tiene un programa para abrir archivos PDF. Instale un lector de "
                            "PDF y ábrala, o léala en ")
        + page;
    const Case cases[] = {
        {"no window does nothing", false, withGuide.path(), true, true, {}, std::nullopt},
        {"guide present", true, withGuide.path(), true, true, {guide}, std::nullopt},
        {"guide missing", true, withoutGuide.path(), true, true, {page}, std::nullopt},
        {"guide refused by the system", true, withGuide.path(), false, true, {guide, page}, noViewer},
        {"no program for the guide nor the page", true, withGuide.path(), false, false, {guide, page}, noViewer},
        {"guide missing and the page refused",
         true,
         withoutGuide.path(),
         true,
         false,
         {page},
         QString::fromUtf8("La guía de usuario está en ") + page},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingShell shell;
        shell.fileOpens = c.fileOpens;
        shell.pageOpens = c.pageOpens;
        EXPECT_EQ(TarelBarcode::Testing::Await(UserManual::OpenAsync(c.hasWindow ? &window : nullptr, shell, c.folder)),
                  c.said);
        EXPECT_EQ(shell.opened, c.expected);
    }
}

// The build puts the guide beside the program under the name the service asks for; a guide that
// is missing, misnamed or cut short would send every F1 to the downloads page.
TEST(UserManual, TheBuiltGuideLiesBesideTheProgram)
{
    Testing::EnsureCoreApplication();
    const QString folder = QStringLiteral(TAREL_TEST_PROGRAM_DIR);
    RecordingShell shell;
    const QObject window;
    TarelBarcode::Testing::Await(UserManual::OpenAsync(&window, shell, folder));
    const QString guide = QDir(folder).filePath(UserManual::GuideFileName());
    ASSERT_EQ(shell.opened, QStringList{guide});

    QFile file(guide);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray pdf = file.readAll();
    EXPECT_TRUE(pdf.startsWith("%PDF-"));
    EXPECT_TRUE(pdf.trimmed().endsWith("%%EOF"));
    static const QRegularExpression page(QStringLiteral("/Type\\s*/Page[^s]"));
    EXPECT_GE(QString::fromLatin1(pdf).count(page), 8);
}

}  // namespace
