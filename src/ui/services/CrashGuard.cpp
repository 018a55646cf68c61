#include "ui/services/CrashGuard.h"

#include "ui/localization/Texts.h"
#include "ui/services/PrivateFiles.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QSysInfo>

#include <cxxabi.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <mutex>
#include <string>
#include <typeinfo>
#include <vector>

extern char** environ;

namespace TarelBarcode::UI::Services {

using Localization::Texts;

namespace {

constexpr qint64 LogLimit = 1048576;
const QString StartDetail = QStringLiteral("La sesión anterior terminó de forma inesperada (sin cierre normal).");

struct GuardState {
    std::mutex logLock;
    std::mutex folderLock;
    QString folder;
    std::atomic<bool> handlersInstalled{false};
    bool desktop = false;
    bool previousRunCrashed = false;
    bool dialogOpen = false;
    std::shared_ptr<IErrorDialogs> dialogs;
    std::shared_ptr<IFatalErrorBox> fatalBox;
};

GuardState& State()
{
    static GuardState state;
    return state;
}

QString Demangle(const char* name)
{
    int status = 0;
    char* readable = abi::__cxa_demangle(name, nullptr, nullptr, &status);
    QString result = QString::fromLatin1(status == 0 && readable ? readable : name);
    std::free(readable);
    return result;
}

struct Failure {
    QString type;
    QString message;
    QString text;  // the whole description, nested failures included
    bool isException = false;
};

Failure Examine(std::exception_ptr error)
{
    Failure failure;
    if (!error) return failure;
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        failure.isException = true;
        failure.type = Demangle(typeid(e).name());
        failure.message = QString::fromUtf8(e.what());
        failure.text = failure.type + QStringLiteral(": ") + failure.message;
        try {
            std::rethrow_if_nested(e);
        } catch (...) {
            const Failure inner = Examine(std::current_exception());
            failure.text += QStringLiteral("\r\n ---> ") + (inner.isException ? inner.text : inner.message);
        }
    } catch (const QString& text) {
        failure.message = text;
    } catch (const char* text) {
        failure.message = QString::fromUtf8(text);
    } catch (const std::string& text) {
        failure.message = QString::fromStdString(text);
    } catch (...) {
        failure.message = QStringLiteral("(objeto desconocido)");
    }
    return failure;
}

QString VersionText()
{
    QStringList parts = QCoreApplication::applicationVersion().split(u'.', Qt::SkipEmptyParts);
    while (parts.size() < 4) parts << QStringLiteral("0");
    return parts.mid(0, 4).join(u'.');
}

// Read once: the system's name comes from files that every entry would read again.
QString OsDescription()
{
    static const QString description = QSysInfo::kernelType() + u' ' + QSysInfo::kernelVersion() + QStringLiteral(" (")
        + QSysInfo::prettyProductName() + u')';
    return description;
}

QString ReadlinkExe(pid_t pid)
{
    const QByteArray link = "/proc/" + QByteArray::number(pid) + "/exe";
    char buffer[4096];
    const ssize_t n = readlink(link.constData(), buffer, sizeof buffer - 1);
    if (n <= 0) return {};
    QString target = QFile::decodeName(QByteArray(buffer, static_cast<qsizetype>(n)));
    // A program replaced by an update while running still is this program.
    if (target.endsWith(QStringLiteral(" (deleted)"))) target.chop(10);
    return target;
}

void WriteMarker()
{
    const QByteArray line = QByteArray::number(static_cast<qint64>(getpid())) + ' '
        + QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")).toUtf8();
    try {
        PrivateFiles::WriteAtomically(CrashGuard::MarkerPath(), line);
    } catch (const std::runtime_error&) {}
}

}  // namespace

HelperFatalErrorBox::HelperFatalErrorBox(QString program) : program_(std::move(program))
{}

void HelperFatalErrorBox::Show(const QString& title, const QString& text)
{
    // Built before spawning: the dying process runs no event loop and takes no Qt locks after this.
    std::vector<std::string> argv{QFile::encodeName(program_).toStdString(), FatalErrorBoxRequest::Flag,
                                  title.toStdString(), text.toStdString()};
    std::vector<char*> args;
    for (auto& a : argv) args.push_back(a.data());
    args.push_back(nullptr);
    pid_t pid = -1;
    if (posix_spawn(&pid, args[0], nullptr, nullptr, args.data(), environ) != 0) return;
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {}
}

std::optional<FatalErrorBoxRequest> FatalErrorBoxRequest::FromArguments(const QStringList& arguments)
{
    const qsizetype at = arguments.indexOf(QString::fromLatin1(Flag));
    if (at < 0 || at + 2 >= arguments.size()) return std::nullopt;
    return FatalErrorBoxRequest{arguments[at + 1], arguments[at + 2]};
}

void CrashGuard::SetFolder(const QString& folder)
{
    std::lock_guard lock(State().folderLock);
    State().folder = folder;
}

QString CrashGuard::Folder()
{
    std::lock_guard lock(State().folderLock);
    if (State().folder.isEmpty())
        State().folder = QDir(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation))
                             .filePath(QStringLiteral("TarelBarcode"));
    return State().folder;
}

QString CrashGuard::LogPath()
{
    return QDir(Folder()).filePath(QStringLiteral("errores.log"));
}
QString CrashGuard::PreviousLogPath()
{
    return QDir(Folder()).filePath(QStringLiteral("errores.anterior.log"));
}
QString CrashGuard::MarkerPath()
{
    return QDir(Folder()).filePath(QStringLiteral("sesion.abierta"));
}

QString CrashGuard::Describe(std::exception_ptr error)
{
    const Failure failure = Examine(error);
    return failure.isException ? failure.text : failure.message;
}

void CrashGuard::Log(const QString& area, std::exception_ptr error, const std::optional<QString>& detail)
{
    QString entry = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) + QStringLiteral(" · ")
        + area + QStringLiteral(" · versión ") + VersionText() + QStringLiteral(" · ") + OsDescription()
        + QStringLiteral("\r\n");
    if (detail) entry += *detail + QStringLiteral("\r\n");
    if (error) {
        const Failure failure = Examine(error);
        entry += (failure.isException ? failure.text : failure.message) + QStringLiteral("\r\n");
    }
    entry += QString(80, u'-') + QStringLiteral("\r\n");
    const QByteArray bytes = PrivateFiles::Redact(entry).toUtf8();

    std::lock_guard lock(State().logLock);
    if (!PrivateFiles::EnsureFolder(Folder())) return;
    const QByteArray logPath = QFile::encodeName(LogPath());
    struct stat st {};
    if (lstat(logPath.constData(), &st) == 0 && S_ISREG(st.st_mode) && st.st_size > LogLimit)
        rename(logPath.constData(), QFile::encodeName(PreviousLogPath()).constData());
    const int fd = open(logPath.constData(), O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) return;
    QByteArray out;
    if (fstat(fd, &st) == 0 && st.st_size == 0) out = "\xEF\xBB\xBF";
    out += bytes;
    qsizetype done = 0;
    while (done < out.size()) {
        const ssize_t n = write(fd, out.constData() + done, static_cast<size_t>(out.size() - done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        done += n;
    }
    close(fd);
}

void CrashGuard::InstallProcessHandlers()
{
    if (State().handlersInstalled.exchange(true)) return;
    std::set_terminate([] {
        OnFatalException(std::current_exception(), true);
        std::abort();
    });
}

void CrashGuard::Install(bool desktopLifetime, std::shared_ptr<IErrorDialogs> dialogs,
                         std::shared_ptr<IFatalErrorBox> fatalBox)
{
    InstallProcessHandlers();
    auto& state = State();
    state.desktop = desktopLifetime;
    state.dialogs = std::move(dialogs);
    state.fatalBox = fatalBox          ? std::move(fatalBox)
        : QCoreApplication::instance() ? std::make_shared<HelperFatalErrorBox>(QCoreApplication::applicationFilePath())
                                       : nullptr;
    if (!desktopLifetime) return;
    if (PrivateFiles::EnsureFolder(Folder())) {
        if (QFile::exists(MarkerPath()) && !MarkerOwnerIsRunning()) state.previousRunCrashed = true;
        WriteMarker();
    }
    if (auto* app = QCoreApplication::instance())
        QObject::connect(app, &QCoreApplication::aboutToQuit, app, [] { DeleteMarker(); });
}

void CrashGuard::OnFatalException(std::exception_ptr error, bool terminating)
{
    const QString area = terminating ? QStringLiteral("Error fatal") : QStringLiteral("Error no controlado");
    const Failure failure = Examine(error);
    if (!error || failure.isException)
        Log(area, error);
    else
        Log(area, nullptr, failure.message);
    if (!terminating) return;
    DeleteMarker();
    const auto box = State().fatalBox;
    if (!box) return;
    const QString message = failure.isException ? PrivateFiles::Redact(failure.message) : QString();
    const QString text = Texts::Current().Format(QStringLiteral("ErrorFatal"), message, LogPath());
    box->Show(Texts::Current()[QStringLiteral("ErrorTitle")], text);
}

bool CrashGuard::Deliver(const std::function<bool()>& deliver)
{
    try {
        return deliver();
    } catch (...) {
        const auto error = std::current_exception();
        Log(QStringLiteral("Interfaz"), error);
        Show(error);
        return false;
    }
}

namespace {

void OpenDialog(const ErrorDialogContent& content)
{
    auto& state = State();
    if (!state.dialogs) return;
    try {
        state.dialogOpen = true;
        if (!state.dialogs->Show(content, [] { State().dialogOpen = false; })) state.dialogOpen = false;
    } catch (...) {
        state.dialogOpen = false;
        CrashGuard::Log(QStringLiteral("Cuadro de error"), std::current_exception());
    }
}

}  // namespace

void CrashGuard::Show(std::exception_ptr error)
{
    auto& state = State();
    if (state.dialogOpen || !state.desktop) return;
    const Failure failure = Examine(error);
    const auto& texts = Texts::Current();
    ErrorDialogContent content{texts[QStringLiteral("ErrorUnexpected")],
                               PrivateFiles::Redact(failure.message) + QStringLiteral("\r\n\r\n")
                                   + texts.Format(QStringLiteral("ErrorLogSaved"), LogPath()),
                               failure.type};
    OpenDialog(content);
}

void CrashGuard::ShowPreviousCrashNotice()
{
    auto& state = State();
    if (!state.previousRunCrashed) return;
    state.previousRunCrashed = false;
    Log(QStringLiteral("Inicio"), nullptr, StartDetail);
    const auto& texts = Texts::Current();
    // No crash dumps are kept on this platform, so the notice names only the log.
    OpenDialog({texts[QStringLiteral("ErrorPreviousSession")],
                texts.Format(QStringLiteral("ErrorPreviousSessionDetailLog"), LogPath()), std::nullopt});
}

bool CrashGuard::PreviousRunCrashed()
{
    return State().previousRunCrashed;
}

bool CrashGuard::MarkerOwnerIsRunning()
{
    const auto bytes = PrivateFiles::ReadOwned(MarkerPath(), 4096);
    if (!bytes) return false;
    const QString text = QString::fromUtf8(*bytes);
    const qsizetype blank = text.indexOf(u' ');
    const QString number = blank <= 0 ? text : text.left(blank);
    bool ok = false;
    const qint64 pid = number.trimmed().toLongLong(&ok);
    if (!ok || pid <= 0 || pid > 0x7fffffff || pid == getpid()) return false;
    const QString own = ReadlinkExe(getpid());
    const QString other = ReadlinkExe(static_cast<pid_t>(pid));
    return !own.isEmpty() && own == other;
}

void CrashGuard::DeleteMarker()
{
    unlink(QFile::encodeName(MarkerPath()).constData());
}

void CrashGuard::ResetForTesting()
{
    auto& state = State();
    state.desktop = false;
    state.previousRunCrashed = false;
    state.dialogOpen = false;
    state.dialogs.reset();
    state.fatalBox.reset();
}

}  // namespace TarelBarcode::UI::Services
