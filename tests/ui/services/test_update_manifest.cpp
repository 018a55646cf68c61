#include "UpdateTestSupport.h"

#include "ui/services/UpdateManifest.h"

#include <QBuffer>

#include <gtest/gtest.h>

using namespace TarelBarcode::UI::Services;
using TarelBarcode::Testing::ManifestSigner;

namespace {

const ManifestSigner& Signer()
{
    static const ManifestSigner signer;
    return signer;
}

const QByteArray Payload = R"({"version":"1.3.0","publicada":"2026-05-01","minima":"1.2.5","notas":"Arreglos",)"
                           R"("paquetes":{"linux-x64":{"url":"https://h/p.deb","sha256":"AB","bytes":12}}})";

}  // namespace

TEST(UpdateManifest, SignaturesMadeByOpensslVerifyInBothForms)
{
    const auto& s = Signer();
    struct Case {
        const char* name;
        QString token;
        bool trusted;
    };
    const QByteArray p = ManifestSigner::Url64(Payload);
    const Case cases[] = {
        {"DER", s.Token(Payload), true},
        {"P1363", QString::fromLatin1(p + '.' + ManifestSigner::Url64(s.SignP1363(Payload))), true},
        {"surrounding blanks and a final line break", QStringLiteral("  ") + s.Token(Payload) + QStringLiteral("\r\n"),
         true},
        {"with its padding",
         QString::fromLatin1(Payload.toBase64(QByteArray::Base64UrlEncoding) + '.'
                             + ManifestSigner::Url64(s.SignDer(Payload))),
         true},
        {"signed over the Base64url text", QString::fromLatin1(p + '.' + ManifestSigner::Url64(s.SignDer(p))), false},
        {"a third part", s.Token(Payload) + QStringLiteral(".x"), false},
        {"two full stops", QString::fromLatin1(p + ".." + ManifestSigner::Url64(s.SignDer(Payload))), false},
        {"another payload",
         QString::fromLatin1(ManifestSigner::Url64(Payload + ' ') + '.' + ManifestSigner::Url64(s.SignDer(Payload))),
         false},
        {"empty", QString(), false},
        // Garbage that still decodes: OpenSSL reports an error for it, never a match.
        {"garbage signature", QString::fromLatin1(p + '.' + ManifestSigner::Url64("not a signature")), false},
        {"64 zero bytes", QString::fromLatin1(p + '.' + ManifestSigner::Url64(QByteArray(64, '\0'))), false},
        {"DER cut short", QString::fromLatin1(p + '.' + ManifestSigner::Url64(s.SignDer(Payload).chopped(3))), false},
        {"empty signature", QString::fromLatin1(p + '.'), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(UpdateManifest::Verify(c.token, s.PublicPem()).has_value(), c.trusted);
    }
    EXPECT_FALSE(UpdateManifest::Verify(s.Token(Payload), ManifestSigner().PublicPem())) << "another key";
    EXPECT_FALSE(UpdateManifest::Verify(s.Token(Payload), QStringLiteral("no key at all")));

    const auto info = UpdateManifest::Verify(s.Token(Payload), s.PublicPem());
    ASSERT_TRUE(info);
    EXPECT_EQ(info->Minimum, QStringLiteral("1.2.5"));
    ASSERT_TRUE(info->For(QStringLiteral("linux-x64")));
    EXPECT_EQ(info->For(QStringLiteral("linux-x64"))->Bytes, 12);
    EXPECT_FALSE(info->For(QStringLiteral("Linux-x64")));
}

TEST(UpdateManifest, PayloadRulesMakeSignedButUnusableManifestsUntrusted)
{
    struct Case {
        const char* name;
        QByteArray json;
        bool trusted;
    };
    const Case cases[] = {
        {"only a version", R"({"version":"2.0"})", true},
        {"capital Version is ignored", R"({"Version":"2.0"})", false},
        {"version as a number", R"({"version":2.0})", false},
        {"unparsable version", R"({"version":"2.x"})", false},
        {"one component", R"({"version":"2"})", false},
        {"bytes as text", R"({"version":"2.0","paquetes":{"linux-x64":{"url":"u","sha256":"s","bytes":"3"}}})", false},
        {"a comment", "{\"version\":\"2.0\" /* c */}", false},
        {"a trailing comma", R"({"version":"2.0",})", false},
        {"not an object", R"(["2.0"])", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(UpdateManifest::Verify(Signer().Token(c.json), Signer().PublicPem()).has_value(), c.trusted);
    }
}

TEST(UpdateManifest, Base64UrlPaddingFollowsTheLength)
{
    struct Case {
        const char* name;
        QString text;
        std::optional<QByteArray> bytes;
    };
    const Case cases[] = {
        {"0 mod 4", QStringLiteral("YWJj"), QByteArray("abc")},
        {"2 mod 4", QStringLiteral("YQ"), QByteArray("a")},
        {"3 mod 4", QStringLiteral("YWI"), QByteArray("ab")},
        {"1 mod 4", QStringLiteral("YWJjZ"), std::nullopt},
        {"url alphabet", QStringLiteral("-_8"), QByteArray("\xfb\xff")},
        {"empty", QString(), QByteArray()},
        {"not Base64", QStringLiteral("a*bc"), std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(UpdateManifest::TryDecode(c.text), c.bytes);
    }
}

TEST(UpdateManifest, VersionsRankMissingComponentsLowest)
{
    struct Case {
        const char* a;
        const char* b;
        int order;  // sign of a <=> b
    };
    const Case cases[] = {
        {"1.4.0", "1.4.0.0", -1}, {"1.4", "1.4.0", -1},     {"1.10", "1.9", 1},
        {"1.2.5", "1.2.5", 0},    {"2.0", "1.99.99.99", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.a) + " vs " + c.b);
        const auto a = AppVersion::Parse(QString::fromLatin1(c.a));
        const auto b = AppVersion::Parse(QString::fromLatin1(c.b));
        ASSERT_TRUE(a && b);
        const auto order = *a <=> *b;
        EXPECT_EQ(order < 0 ? -1 : order > 0 ? 1 : 0, c.order);
    }
    for (const char* bad : {"", "1", "1.2.3.4.5", "1.-2", "1. 2", "1.2a", "+1.2", "99999999999.1"})
        EXPECT_FALSE(AppVersion::Parse(QString::fromLatin1(bad))) << bad;
}

TEST(UpdateManifest, HashesAreLowerHexAndMatchIgnoringCaseAndBlanks)
{
    QByteArray data("abc");
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    const QString hash = UpdateManifest::HashOf(&buffer);
    EXPECT_EQ(hash, QStringLiteral("ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"));
    EXPECT_TRUE(UpdateManifest::HashMatches(QStringLiteral(" ") + hash.toUpper() + QStringLiteral("\n"), hash));
    EXPECT_FALSE(UpdateManifest::HashMatches(QStringLiteral("  "), QStringLiteral("  ")));
    EXPECT_FALSE(UpdateManifest::HashMatches(hash.left(63) + u'0', hash));
    EXPECT_THROW(UpdateManifest::HashOf(nullptr), std::invalid_argument);
}
