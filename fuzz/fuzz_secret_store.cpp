// The secret store's file, as another program or a damaged disk may leave it. Whatever it holds
// opens; every well-formed entry reads, before a save and after it, next to the new one, and no
// store object throws for what the file holds. A file that is not one JSON object is set aside
// byte for byte before the save, and only then.

#include "FuzzSupport.h"

#include "ui/services/CrashGuard.h"
#include "ui/services/SecretStore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <nlohmann/json.hpp>

#include <unistd.h>

#include <filesystem>
#include <string>
#include <system_error>

using namespace TarelBarcode::UI::Services;
using namespace TarelBarcode::Fuzzing;

namespace {

// Reversible, so the target needs no key.
class PlainProtector : public ISecretProtector {
public:
    QByteArray Protect(const QByteArray& plain) override { return "p:" + plain; }
    std::optional<QByteArray> Unprotect(const QByteArray& blob) override
    {
        if (!blob.startsWith("p:")) return std::nullopt;
        return blob.mid(2);
    }
};

QString FilePath()
{
    static const QString path = [] {
        const QString folder = QDir::tempPath() + QStringLiteral("/tarel-fuzz-secrets-") + QString::number(getpid());
        QDir().mkpath(folder);
        QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        CrashGuard::SetFolder(folder + QStringLiteral("/guard"));
        return folder + QStringLiteral("/secretos.dat");
    }();
    return path;
}

// Whether the store reads the file as a whole: one JSON object of at most 16 MiB.
bool WholeFileReads(const nlohmann::json& json, const QByteArray& bytes)
{
    return json.is_object() && bytes.size() <= 16 * 1024 * 1024;
}

// The names of the files set aside, read straight from the folder: a listing through QDir's
// name filters costs more than the store's own work.
QStringList SetAside()
{
    QStringList names;
    std::error_code error;
    for (const auto& entry :
         std::filesystem::directory_iterator(QFile::encodeName(QFileInfo(FilePath()).path()).toStdString(), error)) {
        const std::string name = entry.path().filename().string();
        if (name.starts_with("secretos.dat.ilegible-") && entry.is_regular_file(error))
            names << QString::fromStdString(name);
    }
    return names;
}

// The values the file's well-formed entries hold, read here on their own: every text that is
// Base64 of something the protector opens.
QMap<QString, QString> Readable(const nlohmann::json& json, const QByteArray& bytes, ISecretProtector& protector)
{
    QMap<QString, QString> values;
    if (!WholeFileReads(json, bytes)) return values;
    for (const auto& [name, value] : json.items()) {
        if (!value.is_string()) continue;
        const auto blob = QByteArray::fromBase64Encoding(QByteArray::fromStdString(value.get<std::string>()),
                                                         QByteArray::AbortOnBase64DecodingErrors);
        if (!blob) continue;
        if (const auto plain = protector.Unprotect(*blob))
            values.insert(QString::fromStdString(name), QString::fromUtf8(*plain));
    }
    return values;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString path = FilePath();
    const QByteArray bytes = Bytes(data, size);
    {
        QFile out(path);
        if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate)) std::abort();
        out.write(bytes);
    }
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    const auto protector = std::make_shared<PlainProtector>();
    FileSecretStore store(path, protector);
    // Parsed once here: the target's own reading must not cost more than the store's.
    const auto json = nlohmann::json::parse(bytes.constData(), bytes.constData() + bytes.size(), nullptr, false);
    const bool wholeFileReads = WholeFileReads(json, bytes);
    const QMap<QString, QString> before = Readable(json, bytes, *protector);
    for (auto it = before.begin(); it != before.end(); ++it)
        if (store.Retrieve(it.key()) != it.value()) Finding("a well-formed entry does not read:", it.key());
    const QString added = QStringLiteral("fuzz|new");
    try {
        store.Store(added, QStringLiteral("nuevo"));
    } catch (const std::runtime_error& e) {
        Finding("a store failed over the file's content:", QString::fromUtf8(e.what()));
    }
    const QStringList aside = SetAside();
    const QDir folder = QFileInfo(path).dir();
    if (wholeFileReads != aside.isEmpty()) Finding("a file was set aside, or not, against what it holds");
    if (aside.size() > 1) Finding("more than one file set aside");
    if (!aside.isEmpty()) {
        QFile kept(folder.filePath(aside.front()));
        if (!kept.open(QIODevice::ReadOnly) || kept.readAll() != bytes) Finding("the file set aside is not the file");
        kept.close();
        QFile::remove(folder.filePath(aside.front()));
    }
    FileSecretStore reopened(path, protector);
    if (reopened.Retrieve(added) != QStringLiteral("nuevo")) Finding("the new entry was lost");
    for (auto it = before.begin(); it != before.end(); ++it)
        if (it.key() != added && reopened.Retrieve(it.key()) != it.value())
            Finding("an entry that read before the save was lost:", it.key());
    return 0;
}
