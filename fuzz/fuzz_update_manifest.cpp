// The update manifest: the first byte picks what the rest is. A raw token never verifies (the key
// is made when the target starts, so no input can know it); a payload signed with that key
// verifies exactly when it is JSON with a usable version, and gives what the payload says; a
// version that parses reads back the same from its text.

#include "FuzzSupport.h"

#include "ui/services/UpdateManifest.h"

#include <openssl/evp.h>
#include <openssl/pem.h>

using namespace TarelBarcode::UI::Services;
using namespace TarelBarcode::Fuzzing;

namespace {

EVP_PKEY* Key()
{
    static EVP_PKEY* key = EVP_PKEY_Q_keygen(nullptr, nullptr, "EC", "P-256");
    if (!key) std::abort();
    return key;
}

QString PublicPem()
{
    static const QString pem = [] {
        BIO* bio = BIO_new(BIO_s_mem());
        PEM_write_bio_PUBKEY(bio, Key());
        char* text = nullptr;
        const long length = BIO_get_mem_data(bio, &text);
        const QString result = QString::fromLatin1(text, length);
        BIO_free(bio);
        return result;
    }();
    return pem;
}

QByteArray SignDer(const QByteArray& payload)
{
    EVP_MD_CTX* ctx = EVP_MD_CTX_new();
    size_t length = 0;
    QByteArray signature;
    if (EVP_DigestSignInit(ctx, nullptr, EVP_sha256(), nullptr, Key()) == 1
        && EVP_DigestSign(ctx, nullptr, &length, reinterpret_cast<const unsigned char*>(payload.constData()),
                          static_cast<size_t>(payload.size()))
            == 1) {
        signature.resize(static_cast<qsizetype>(length));
        if (EVP_DigestSign(ctx, reinterpret_cast<unsigned char*>(signature.data()), &length,
                           reinterpret_cast<const unsigned char*>(payload.constData()),
                           static_cast<size_t>(payload.size()))
            != 1)
            std::abort();
        signature.resize(static_cast<qsizetype>(length));
    }
    EVP_MD_CTX_free(ctx);
    return signature;
}

QByteArray Url64(const QByteArray& bytes)
{
    return bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1) return 0;
    const QByteArray rest = Bytes(data + 1, size - 1);
    switch (data[0] & 3) {
    case 0:
        if (UpdateManifest::Verify(QString::fromUtf8(rest), PublicPem())) Finding("a token nobody signed verified");
        break;
    case 1: {
        const QString token = QString::fromLatin1(Url64(rest) + '.' + Url64(SignDer(rest)));
        const auto verified = UpdateManifest::Verify(token, PublicPem());
        const auto parsed = UpdateManifest::ParsePayload(rest);
        const bool usable = parsed && parsed->Parsed();
        if (verified.has_value() != usable) Finding("a signed payload verified against its rules:", token);
        if (verified && *verified != *parsed) Finding("a verified payload read differently");
        break;
    }
    case 2:
        if (const auto version = AppVersion::Parse(QString::fromUtf8(rest))) {
            const auto again = AppVersion::Parse(version->ToString());
            if (!again || *again != *version) Finding("a version reads back differently:", version->ToString());
        }
        break;
    default:
        UpdateManifest::TryDecode(QString::fromUtf8(rest));
        UpdateManifest::HashMatches(QString::fromUtf8(rest.left(rest.size() / 2)),
                                    QString::fromUtf8(rest.mid(rest.size() / 2)));
        break;
    }
    return 0;
}
