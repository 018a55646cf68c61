#pragma once

#include <QByteArray>
#include <QMap>
#include <QString>

#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>

namespace TarelBarcode::UI::Services {

// The per-user store of named secrets (remembered passwords). Names are built by its users.
class ISecretStore {
public:
    virtual ~ISecretStore() = default;
    // The value under the name, or none when it is absent or can no longer be unprotected.
    virtual std::optional<QString> Retrieve(const QString& name) = 0;
    // A missing or empty value removes the name. An empty name is refused with std::invalid_argument.
    virtual void Store(const QString& name, const std::optional<QString>& value) = 0;
};

// Protection of one value's bytes for the current user.
class ISecretProtector {
public:
    virtual ~ISecretProtector() = default;
    // Throws std::runtime_error when the value can't be protected (no usable key).
    virtual QByteArray Protect(const QByteArray& plain) = 0;
    // None when the blob was made under another key, is damaged or has an unknown version.
    virtual std::optional<QByteArray> Unprotect(const QByteArray& blob) = 0;
};

// Where the per-user 256-bit key lives.
class ISecretKeySource {
public:
    virtual ~ISecretKeySource() = default;
    // The key, made at random on first use when create is true; none when there is none or the
    // place can't be used.
    virtual std::optional<QByteArray> Key(bool create) = 0;
};

// The key as a password item of the desktop keyring (Secret Service over the session bus).
class KeyringKeySource : public ISecretKeySource {
public:
    // True when a Secret Service answers on the session bus.
    static bool Available();
    std::optional<QByteArray> Key(bool create) override;
};

// The key in a file only the user can read (file 0600, folder 0700, owned by the user).
class KeyFileKeySource : public ISecretKeySource {
public:
    // "secretos.key" beside the secret file when no path is given.
    explicit KeyFileKeySource(std::optional<QString> path = std::nullopt);
    std::optional<QByteArray> Key(bool create) override;
    const QString& Path() const { return path_; }

private:
    QString path_;
};

// AES-256-GCM under the key of a key source. A blob is a version byte, a 12-byte nonce, the
// cipher text and the 16-byte tag; the fixed program bytes only enter as associated data.
class AesGcmProtector : public ISecretProtector {
public:
    explicit AesGcmProtector(std::shared_ptr<ISecretKeySource> keys);
    // The keyring when a Secret Service runs, else the key file.
    static std::shared_ptr<AesGcmProtector> ForCurrentUser();

    QByteArray Protect(const QByteArray& plain) override;
    std::optional<QByteArray> Unprotect(const QByteArray& blob) override;

private:
    std::shared_ptr<ISecretKeySource> keys_;
};

// Named values in "secretos.dat" (compact JSON: name -> Base64 of the protected UTF-8 bytes).
// Each change re-reads the file under a lock file and merges into it before an atomic rewrite,
// so several store objects (or programs) never lose each other's entries. A file that is there
// but can't be read as a whole is never written over: the next change sets it aside under
// another name (noted in the error log) and starts a new one from the entries held here.
class FileSecretStore : public ISecretStore {
public:
    // "TarelBarcode/secretos.dat" in the user's configuration folder.
    static QString DefaultPath();

    explicit FileSecretStore(std::optional<QString> path = std::nullopt,
                             std::shared_ptr<ISecretProtector> protector = nullptr);

    std::optional<QString> Retrieve(const QString& name) override;
    // Failures to write reach the caller (std::runtime_error); the change stays in memory.
    void Store(const QString& name, const std::optional<QString>& value) override;

    const QString& Path() const { return path_; }

private:
    using Map = QMap<QString, QString>;
    // None when the file is there but can't be read as a whole; no file reads as empty.
    static std::optional<Map> Read(const QString& path);
    void Write(const Map& map) const;
    // Renames the damaged file to a name not taken yet; std::runtime_error when it can't.
    void SetAside() const;

    QString path_;
    std::shared_ptr<ISecretProtector> protector_;
    Map map_;
    std::mutex mutex_;
};

}  // namespace TarelBarcode::UI::Services
