// glib's headers use the word Qt defines as a keyword, so they come first.
#undef signals
#include <libsecret/secret.h>
#define signals Q_SIGNALS

#include "ui/services/SecretStore.h"

#include "ui/services/CrashGuard.h"
#include "ui/services/PrivateFiles.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QLockFile>
#include <QStandardPaths>

#include <nlohmann/json.hpp>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

namespace TarelBarcode::UI::Services {

namespace {

constexpr int KeyBytes = 32;
constexpr int NonceBytes = 12;
constexpr int TagBytes = 16;
constexpr char BlobVersion = 1;
constexpr qint64 MaxFileBytes = 16 * 1024 * 1024;

// Associated data of every blob: values of one build family only open in that family.
QByteArray AssociatedData()
{
    static const QByteArray bytes = [] {
        constexpr std::array<unsigned char, 16> head{0x54, 0x61, 0x72, 0x65, 0x6c, 0x2d, 0x44, 0x6f,
                                                     0x72, 0x69, 0x76, 0x75, 0x72, 0x2d, 0x53, 0x53};
        constexpr std::array<unsigned char, 4> tail{0x01, 0x06, 0x10, 0x04};
        QByteArray b(reinterpret_cast<const char*>(head.data()), head.size());
        b.append(reinterpret_cast<const char*>(tail.data()), tail.size());
        return b;
    }();
    return bytes;
}

QByteArray RandomBytes(int count)
{
    QByteArray bytes(count, Qt::Uninitialized);
    if (RAND_bytes(reinterpret_cast<unsigned char*>(bytes.data()), count) != 1)
        throw std::runtime_error("No random bytes for the secret store");
    return bytes;
}

const SecretSchema* KeySchema()
{
    static const SecretSchema schema = {
        "org.tarel.Dorivur.SecretStoreKey",
        SECRET_SCHEMA_NONE,
        {{"purpose", SECRET_SCHEMA_ATTRIBUTE_STRING}, {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING}},
        0,
        nullptr,
        nullptr,
        nullptr,
        nullptr,
        nullptr,
        nullptr,
        nullptr};
    return &schema;
}

QString DefaultFolder()
{
    return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation))
        .filePath(QStringLiteral("TarelBarcode"));
}

}  // namespace

bool KeyringKeySource::Available()
{
    // Without a session bus libsecret would try to start one; there is no keyring then.
    const char* bus = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    if (!bus || !*bus) return false;
    GError* error = nullptr;
    SecretService* service = secret_service_get_sync(SECRET_SERVICE_NONE, nullptr, &error);
    if (error) g_error_free(error);
    if (!service) return false;
    g_object_unref(service);
    return true;
}

std::optional<QByteArray> KeyringKeySource::Key(bool create)
{
    GError* error = nullptr;
    gchar* found = secret_password_lookup_sync(KeySchema(), nullptr, &error, "purpose", "secret-store", nullptr);
    if (error) {
        g_error_free(error);
        return std::nullopt;
    }
    if (found) {
        const QByteArray key = QByteArray::fromBase64(QByteArray(found));
        secret_password_free(found);
        if (key.size() == KeyBytes) return key;
        return std::nullopt;
    }
    if (!create) return std::nullopt;
    const QByteArray key = RandomBytes(KeyBytes);
    const QByteArray text = key.toBase64();
    const gboolean stored =
        secret_password_store_sync(KeySchema(), SECRET_COLLECTION_DEFAULT, "TAREL Dorivur secret store key",
                                   text.constData(), nullptr, &error, "purpose", "secret-store", nullptr);
    if (error) g_error_free(error);
    if (!stored) return std::nullopt;
    return key;
}

KeyFileKeySource::KeyFileKeySource(std::optional<QString> path)
    : path_(path.value_or(QDir(DefaultFolder()).filePath(QStringLiteral("secretos.key"))))
{}

namespace {

// A key file shorter than a key and this young is one another program is still writing in
// place; it is waited for, briefly, instead of being taken as damaged.
constexpr std::chrono::seconds KeyBeingMadeAge{10};
constexpr std::chrono::milliseconds KeyWaitLimit{3000};
constexpr std::chrono::milliseconds KeyWaitStep{20};

bool BeingMade(const QString& path)
{
    struct stat st {};
    if (lstat(QFile::encodeName(path).constData(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
    const auto age = std::chrono::system_clock::now() - std::chrono::system_clock::from_time_t(st.st_mtime);
    return st.st_size < KeyBytes && age < KeyBeingMadeAge;
}

void SyncFolder(const QString& folder)
{
    const int fd = open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    fsync(fd);
    close(fd);
}

// Puts the complete file under its name unless a file is there already; false when one is.
bool PlaceWithoutReplacing(const QByteArray& from, const QByteArray& to)
{
    if (link(from.constData(), to.constData()) == 0) return true;
    if (errno == EEXIST) return false;
    // Some file systems have no hard links; renaming that refuses an existing name is as safe.
    if (renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE) == 0) return true;
    return false;
}

}  // namespace

std::optional<QByteArray> KeyFileKeySource::Key(bool create)
{
    const QString folder = QFileInfo(path_).path();
    if (!PrivateFiles::EnsureFolder(folder)) return std::nullopt;
    auto read = [this]() -> std::optional<QByteArray> {
        const auto bytes = PrivateFiles::ReadOwned(path_, 4096, true);
        if (!bytes) return std::nullopt;
        const QByteArray key = QByteArray::fromBase64(bytes->trimmed());
        if (key.size() != KeyBytes) return std::nullopt;
        return key;
    };
    auto readOrWait = [&]() -> std::optional<QByteArray> {
        const auto end = std::chrono::steady_clock::now() + KeyWaitLimit;
        for (;;) {
            if (auto key = read()) return key;
            if (!BeingMade(path_) || std::chrono::steady_clock::now() >= end) return std::nullopt;
            std::this_thread::sleep_for(KeyWaitStep);
        }
    };
    if (auto key = readOrWait()) return key;
    if (!create) return std::nullopt;
    // One placed since it was read is taken; one that can't be read is never replaced.
    if (QFileInfo::exists(path_) || QFileInfo(path_).isSymLink()) return read();

    // Written whole under a name of its own first, so that a reader never meets half a key, and
    // only then put in place: when two programs make a key at once, the first one placed is kept.
    const QString temporary = path_ + QStringLiteral(".nueva-") + QString::fromLatin1(RandomBytes(8).toHex());
    const int fd = PrivateFiles::CreateExclusive(temporary);
    if (fd < 0) return std::nullopt;
    const QByteArray key = RandomBytes(KeyBytes);
    const QByteArray text = key.toBase64() + '\n';
    const bool ok = write(fd, text.constData(), static_cast<size_t>(text.size())) == text.size();
    const bool synced = fsync(fd) == 0;
    close(fd);
    const QByteArray from = QFile::encodeName(temporary), to = QFile::encodeName(path_);
    const bool placed = ok && synced && PlaceWithoutReplacing(from, to);
    unlink(from.constData());  // the link made, or a write that failed
    if (!placed) return readOrWait();  // another program placed its key first
    SyncFolder(folder);
    return key;
}

AesGcmProtector::AesGcmProtector(std::shared_ptr<ISecretKeySource> keys) : keys_(std::move(keys))
{}

std::shared_ptr<AesGcmProtector> AesGcmProtector::ForCurrentUser()
{
    if (KeyringKeySource::Available()) return std::make_shared<AesGcmProtector>(std::make_shared<KeyringKeySource>());
    return std::make_shared<AesGcmProtector>(std::make_shared<KeyFileKeySource>());
}

QByteArray AesGcmProtector::Protect(const QByteArray& plain)
{
    const auto key = keys_->Key(true);
    if (!key) throw std::runtime_error("No key to protect the secret");
    const QByteArray nonce = RandomBytes(NonceBytes);
    const QByteArray aad = AssociatedData();
    QByteArray cipher(plain.size() + 16, Qt::Uninitialized);
    QByteArray tag(TagBytes, Qt::Uninitialized);
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    int len = 0, total = 0;
    bool ok = ctx && EVP_EncryptInit_ex(ctx, EVP_aes_256_gcm(), nullptr, nullptr, nullptr) == 1
        && EVP_CIPHER_CTX_ctrl(ctx, EVP_CTRL_GCM_SET_IVLEN, NonceBytes, nullptr) == 1
        && EVP_EncryptInit_ex(ctx, nullptr, nullptr, reinterpret_cast<const unsigned char*>(key->constData()),
                              reinterpret_cast<const unsigned char*>(nonce.constData()))
            == 1
        && EVP_EncryptUpdate(ctx, nullptr, &len, reinterpret_cast<const unsigned char*>(aad.constData()),
                             static_cast<int>(aad.size()))
            == 1
        && EVP_EncryptUpdate(ctx, reinterpret_cast<unsigned char*>(cipher.data()), &len,
                             reinterpret_cast<const unsigned char*>(plain.constData()), static_cast<int>(plain.size()))
            == 1;
    total = len;
    ok = ok && EVP_EncryptFinal_ex(ctx, reinterpret_cast<unsigned char*>(cipher.data()) + total, &len) == 1;
    total += len;
    ok = ok && EVP_CIPHER_CTX_ctrl(ctx, EVP_CTRL_GCM_GET_TAG, TagBytes, tag.data()) == 1;
    EVP_CIPHER_CTX_free(ctx);
    if (!ok) throw std::runtime_error("The secret could not be protected");
    cipher.truncate(total);
    return QByteArray(1, BlobVersion) + nonce + cipher + tag;
}

std::optional<QByteArray> AesGcmProtector::Unprotect(const QByteArray& blob)
{
    if (blob.size() < 1 + NonceBytes + TagBytes || blob[0] != BlobVersion) return std::nullopt;
    const auto key = keys_->Key(false);
    if (!key) return std::nullopt;
    const QByteArray nonce = blob.mid(1, NonceBytes);
    const QByteArray cipher = blob.mid(1 + NonceBytes, blob.size() - 1 - NonceBytes - TagBytes);
    QByteArray tag = blob.right(TagBytes);
    const QByteArray aad = AssociatedData();
    QByteArray plain(cipher.size() + 16, Qt::Uninitialized);
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    int len = 0, total = 0;
    bool ok = ctx && EVP_DecryptInit_ex(ctx, EVP_aes_256_gcm(), nullptr, nullptr, nullptr) == 1
        && EVP_CIPHER_CTX_ctrl(ctx, EVP_CTRL_GCM_SET_IVLEN, NonceBytes, nullptr) == 1
        && EVP_DecryptInit_ex(ctx, nullptr, nullptr, reinterpret_cast<const unsigned char*>(key->constData()),
                              reinterpret_cast<const unsigned char*>(nonce.constData()))
            == 1
        && EVP_DecryptUpdate(ctx, nullptr, &len, reinterpret_cast<const unsigned char*>(aad.constData()),
                             static_cast<int>(aad.size()))
            == 1
        && EVP_DecryptUpdate(ctx, reinterpret_cast<unsigned char*>(plain.data()), &len,
                             reinterpret_cast<const unsigned char*>(cipher.constData()),
                             static_cast<int>(cipher.size()))
            == 1;
    total = len;
    ok = ok && EVP_CIPHER_CTX_ctrl(ctx, EVP_CTRL_GCM_SET_TAG, TagBytes, tag.data()) == 1
        && EVP_DecryptFinal_ex(ctx, reinterpret_cast<unsigned char*>(plain.data()) + total, &len) == 1;
    total += len;
    EVP_CIPHER_CTX_free(ctx);
    if (!ok) return std::nullopt;
    plain.truncate(total);
    return plain;
}

QString FileSecretStore::DefaultPath()
{
    static const QString path = QDir(DefaultFolder()).filePath(QStringLiteral("secretos.dat"));
    return path;
}

FileSecretStore::FileSecretStore(std::optional<QString> path, std::shared_ptr<ISecretProtector> protector)
    : path_(path.value_or(DefaultPath())),
      protector_(protector ? std::move(protector) : AesGcmProtector::ForCurrentUser()),
      map_(Read(path_).value_or(Map{}))
{}

std::optional<FileSecretStore::Map> FileSecretStore::Read(const QString& path)
{
    // Non-blocking, so that a FIFO in the file's place can't stall the store; the type is
    // checked on the opened file itself, and only a regular file is read.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        if (errno == ENOENT && !QFileInfo(path).isSymLink()) return Map{};
        return std::nullopt;
    }
    struct stat info {};
    QFile file;
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)
        || !file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return std::nullopt;
    }
    // As many bytes as the file holds, not the most it may hold: read() makes room for all it
    // is asked for, and each save reads the file again.
    if (info.st_size > MaxFileBytes) return std::nullopt;
    const QByteArray bytes = file.read(qint64(info.st_size) + 1);
    if (bytes.size() > info.st_size || file.error() != QFileDevice::NoError) return std::nullopt;
    const auto json = nlohmann::json::parse(bytes.constData(), bytes.constData() + bytes.size(), nullptr, false);
    if (!json.is_object()) return std::nullopt;
    Map map;
    for (const auto& [name, value] : json.items()) {
        if (!value.is_string()) continue;  // one damaged entry must not hide the others
        map.insert(QString::fromStdString(name), QString::fromStdString(value.get<std::string>()));
    }
    return map;
}

void FileSecretStore::SetAside() const
{
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    for (int n = 1; n <= 100; ++n) {
        QString aside = path_ + QStringLiteral(".ilegible-") + stamp;
        if (n > 1) aside += u'-' + QString::number(n);
        if (QFileInfo::exists(aside) || QFileInfo(aside).isSymLink()) continue;
        // rename() replaces a name that appeared meanwhile; link() and unlink() never do.
        const QByteArray from = QFile::encodeName(path_), to = QFile::encodeName(aside);
        if (link(from.constData(), to.constData()) != 0) {
            if (errno == EEXIST) continue;
            break;
        }
        unlink(from.constData());
        CrashGuard::Log(QStringLiteral("Contraseñas guardadas"), nullptr,
                        QStringLiteral("El archivo de contraseñas no se pudo leer; se guardó aparte como «%1» y se "
                                       "empezó uno nuevo con las contraseñas que el programa tenía.")
                            .arg(aside));
        return;
    }
    throw std::runtime_error("The damaged secret file can't be set aside: " + path_.toStdString());
}

void FileSecretStore::Write(const Map& map) const
{
    nlohmann::ordered_json json = nlohmann::ordered_json::object();
    for (auto it = map.begin(); it != map.end(); ++it) json[it.key().toStdString()] = it.value().toStdString();
    PrivateFiles::WriteAtomically(path_, QByteArray::fromStdString(json.dump()));
}

std::optional<QString> FileSecretStore::Retrieve(const QString& name)
{
    std::lock_guard lock(mutex_);
    const auto it = map_.constFind(name);
    if (it == map_.cend()) return std::nullopt;
    const auto blob = QByteArray::fromBase64Encoding(it.value().toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!blob) return std::nullopt;
    const auto plain = protector_->Unprotect(*blob);
    if (!plain) return std::nullopt;
    return QString::fromUtf8(*plain);
}

void FileSecretStore::Store(const QString& name, const std::optional<QString>& value)
{
    if (name.isEmpty()) throw std::invalid_argument("name");
    std::lock_guard lock(mutex_);
    const bool removing = !value || value->isEmpty();
    std::optional<QString> encoded;
    if (!removing) encoded = QString::fromLatin1(protector_->Protect(value->toUtf8()).toBase64());

    // The change is kept in memory even when the file can't be written.
    const bool heldHere = map_.contains(name);
    if (removing)
        map_.remove(name);
    else
        map_.insert(name, *encoded);

    const QString folder = QFileInfo(path_).path();
    if (!PrivateFiles::EnsureFolder(folder)) throw std::runtime_error("Can't use the folder " + folder.toStdString());
    QLockFile lockFile(path_ + QStringLiteral(".lock"));
    lockFile.setStaleLockTime(10000);
    if (!lockFile.tryLock(10000)) throw std::runtime_error("The secret file is locked: " + path_.toStdString());

    // Entries that other store objects wrote meanwhile are kept; a file that can't be read is
    // kept too, under another name, and the entries held here start the new one.
    std::optional<Map> read = Read(path_);
    if (!read) {
        if (removing && !heldHere) return;
        SetAside();
    }
    Map merged = read ? *read : map_;
    if (removing) {
        if (merged.remove(name) == 0 && !heldHere) return;
    } else {
        merged.insert(name, *encoded);
    }
    Write(merged);
    map_ = merged;
}

}  // namespace TarelBarcode::UI::Services
