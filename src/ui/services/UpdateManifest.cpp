#include "ui/services/UpdateManifest.h"

#include <QCryptographicHash>
#include <QStringList>

#include <nlohmann/json.hpp>
#include <openssl/bn.h>
#include <openssl/ec.h>
#include <openssl/ecdsa.h>
#include <openssl/evp.h>
#include <openssl/pem.h>

#include <memory>
#include <stdexcept>

namespace TarelBarcode::UI::Services {

std::optional<AppVersion> AppVersion::Parse(const QString& text)
{
    const QStringList parts = text.split(u'.');
    if (parts.size() < 2 || parts.size() > 4) return std::nullopt;
    AppVersion version;
    for (qsizetype i = 0; i < parts.size(); ++i) {
        const QString& part = parts[i];
        if (part.isEmpty() || part.size() > 10) return std::nullopt;
        for (const QChar c : part)
            if (c < u'0' || c > u'9') return std::nullopt;
        const qint64 value = part.toLongLong();
        if (value > INT32_MAX) return std::nullopt;
        version.Parts[static_cast<size_t>(i)] = static_cast<int32_t>(value);
    }
    return version;
}

QString AppVersion::ToString() const
{
    QStringList parts;
    for (const int32_t p : Parts)
        if (p >= 0) parts << QString::number(p);
    return parts.join(u'.');
}

std::optional<UpdatePackage> UpdateInfo::For(const QString& platform) const
{
    const auto it = Packages.constFind(platform);
    if (it == Packages.cend()) return std::nullopt;
    return it.value();
}

namespace UpdateManifest {

namespace {

struct KeyDeleter {
    void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
};
struct BioDeleter {
    void operator()(BIO* bio) const { BIO_free(bio); }
};
struct CtxDeleter {
    void operator()(EVP_MD_CTX* ctx) const { EVP_MD_CTX_free(ctx); }
};
struct SigDeleter {
    void operator()(ECDSA_SIG* sig) const { ECDSA_SIG_free(sig); }
};

bool VerifyDer(EVP_PKEY* key, const QByteArray& payload, const QByteArray& der)
{
    std::unique_ptr<EVP_MD_CTX, CtxDeleter> ctx(EVP_MD_CTX_new());
    if (!ctx || EVP_DigestVerifyInit(ctx.get(), nullptr, EVP_sha256(), nullptr, key) != 1) return false;
    return EVP_DigestVerify(
               ctx.get(), reinterpret_cast<const unsigned char*>(der.constData()), static_cast<size_t>(der.size()),
               reinterpret_cast<const unsigned char*>(payload.constData()), static_cast<size_t>(payload.size()))
        == 1;
}

std::optional<QByteArray> P1363ToDer(const QByteArray& raw)
{
    if (raw.size() != 64) return std::nullopt;
    std::unique_ptr<ECDSA_SIG, SigDeleter> sig(ECDSA_SIG_new());
    BIGNUM* r = BN_bin2bn(reinterpret_cast<const unsigned char*>(raw.constData()), 32, nullptr);
    BIGNUM* s = BN_bin2bn(reinterpret_cast<const unsigned char*>(raw.constData()) + 32, 32, nullptr);
    if (!sig || !r || !s || ECDSA_SIG_set0(sig.get(), r, s) != 1) {
        BN_free(r);
        BN_free(s);
        return std::nullopt;
    }
    unsigned char* out = nullptr;
    const int length = i2d_ECDSA_SIG(sig.get(), &out);
    if (length <= 0) return std::nullopt;
    QByteArray der(reinterpret_cast<const char*>(out), length);
    OPENSSL_free(out);
    return der;
}

template <class T>
bool Take(const nlohmann::json& object, const char* key, T& target)
{
    const auto it = object.find(key);
    if (it == object.end()) return true;
    if constexpr (std::is_same_v<T, QString>) {
        if (!it->is_string()) return false;
        target = QString::fromStdString(it->get<std::string>());
    } else {
        if (!it->is_number_integer()) return false;
        target = it->get<int64_t>();
    }
    return true;
}

}  // namespace

std::optional<QByteArray> TryDecode(const QString& base64Url)
{
    QByteArray text = base64Url.toLatin1();
    if (QString::fromLatin1(text) != base64Url) return std::nullopt;
    text.replace('-', '+').replace('_', '/');
    switch (text.size() % 4) {
    case 0:
        break;
    case 2:
        text += "==";
        break;
    case 3:
        text += '=';
        break;
    default:
        return std::nullopt;
    }
    auto result = QByteArray::fromBase64Encoding(text, QByteArray::AbortOnBase64DecodingErrors);
    if (!result) return std::nullopt;
    return *result;
}

bool IsSigned(const QByteArray& payload, const QByteArray& signature, const QString& publicKeyPem)
{
    const QByteArray pem = publicKeyPem.toUtf8();
    std::unique_ptr<BIO, BioDeleter> bio(BIO_new_mem_buf(pem.constData(), static_cast<int>(pem.size())));
    if (!bio) return false;
    std::unique_ptr<EVP_PKEY, KeyDeleter> key(PEM_read_bio_PUBKEY(bio.get(), nullptr, nullptr, nullptr));
    if (!key || EVP_PKEY_get_base_id(key.get()) != EVP_PKEY_EC) return false;
    char curve[64] = {};
    size_t curveLength = 0;
    if (EVP_PKEY_get_utf8_string_param(key.get(), "group", curve, sizeof curve, &curveLength) != 1
        || std::string(curve) != "prime256v1")
        return false;
    if (VerifyDer(key.get(), payload, signature)) return true;
    const auto der = P1363ToDer(signature);
    return der && VerifyDer(key.get(), payload, *der);
}

std::optional<UpdateInfo> ParsePayload(const QByteArray& json)
{
    const auto root = nlohmann::json::parse(json.constData(), json.constData() + json.size(), nullptr, false);
    if (root.is_discarded() || !root.is_object()) return std::nullopt;
    UpdateInfo info;
    if (!Take(root, "version", info.Version) || !Take(root, "publicada", info.Published)
        || !Take(root, "minima", info.Minimum) || !Take(root, "notas", info.Notes))
        return std::nullopt;
    if (const auto it = root.find("paquetes"); it != root.end()) {
        if (!it->is_object()) return std::nullopt;
        for (const auto& [platform, entry] : it->items()) {
            if (!entry.is_object()) return std::nullopt;
            UpdatePackage package;
            if (!Take(entry, "url", package.Url) || !Take(entry, "sha256", package.Sha256)
                || !Take(entry, "bytes", package.Bytes))
                return std::nullopt;
            info.Packages.insert(QString::fromStdString(platform), package);
        }
    }
    return info;
}

std::optional<UpdateInfo> Verify(const QString& token, const QString& publicKeyPem)
{
    if (token.trimmed().isEmpty() || publicKeyPem.trimmed().isEmpty()) return std::nullopt;
    const QStringList parts = token.trimmed().split(u'.');
    if (parts.size() != 2) return std::nullopt;
    const auto payload = TryDecode(parts[0]);
    const auto signature = TryDecode(parts[1]);
    if (!payload || !signature || !IsSigned(*payload, *signature, publicKeyPem)) return std::nullopt;
    auto info = ParsePayload(*payload);
    if (!info || !info->Parsed()) return std::nullopt;
    return info;
}

QString HashOf(QIODevice* device)
{
    if (!device) throw std::invalid_argument("stream");
    QCryptographicHash hash(QCryptographicHash::Sha256);
    QByteArray buffer(81920, Qt::Uninitialized);
    for (;;) {
        const qint64 n = device->read(buffer.data(), buffer.size());
        if (n < 0) throw std::runtime_error("Can't read: " + device->errorString().toStdString());
        if (n == 0) break;
        hash.addData(QByteArrayView(buffer.constData(), n));
    }
    return QString::fromLatin1(hash.result().toHex());
}

bool HashMatches(const QString& expected, const QString& actual)
{
    if (expected.trimmed().isEmpty() || actual.trimmed().isEmpty()) return false;
    return expected.trimmed().compare(actual.trimmed(), Qt::CaseInsensitive) == 0;
}

}  // namespace UpdateManifest

}  // namespace TarelBarcode::UI::Services
