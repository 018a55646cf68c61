#pragma once

#include <QByteArray>
#include <QIODevice>
#include <QMap>
#include <QString>

#include <array>
#include <compare>
#include <cstdint>
#include <optional>

namespace TarelBarcode::UI::Services {

// A version of two to four numbers; a number left out ranks below 0, so 1.4 < 1.4.0 < 1.4.0.0.
struct AppVersion {
    std::array<int32_t, 4> Parts{-1, -1, -1, -1};

    static std::optional<AppVersion> Parse(const QString& text);
    QString ToString() const;
    auto operator<=>(const AppVersion&) const = default;
};

struct UpdatePackage {
    QString Url;
    QString Sha256;
    int64_t Bytes = 0;
    bool operator==(const UpdatePackage&) const = default;
};

// The signed payload of the manifest.
struct UpdateInfo {
    QString Version;
    QString Published;
    QString Minimum;
    QString Notes;
    QMap<QString, UpdatePackage> Packages;

    std::optional<AppVersion> Parsed() const { return AppVersion::Parse(Version); }
    std::optional<AppVersion> ParsedMinimum() const { return AppVersion::Parse(Minimum); }
    // The package under exactly that key.
    std::optional<UpdatePackage> For(const QString& platform) const;
    bool operator==(const UpdateInfo&) const = default;
};

struct UpdatePlatform {
    // The key of this build's packages.
    static QString Current() { return QStringLiteral("linux-x64"); }
};

namespace UpdateManifest {

// The payload of "base64url(json).base64url(signature)" when the ECDSA P-256 / SHA-256 signature
// over the JSON bytes holds under the key and the payload has a usable version.
std::optional<UpdateInfo> Verify(const QString& token, const QString& publicKeyPem);
std::optional<QByteArray> TryDecode(const QString& base64Url);
// The signature in DER form or as the 64-byte r||s.
bool IsSigned(const QByteArray& payload, const QByteArray& signature, const QString& publicKeyPem);
// SHA-256 of what is left in the device, 64 lower-case hex digits; throws std::runtime_error
// when reading fails and std::invalid_argument for no device.
QString HashOf(QIODevice* device);
bool HashMatches(const QString& expected, const QString& actual);
// Reads the payload JSON; none for malformed JSON or a member of the wrong type.
std::optional<UpdateInfo> ParsePayload(const QByteArray& json);

}  // namespace UpdateManifest

}  // namespace TarelBarcode::UI::Services
