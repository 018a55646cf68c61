#include "data/DataSourceException.h"
#include "data/ibmi/Des.h"
#include "data/ibmi/IbmiFrames.h"
#include "data/ibmi/IbmiPassword.h"
#include "data/ibmi/IbmiText.h"

#include <QCryptographicHash>
#include <QRandomGenerator>

#define OPENSSL_SUPPRESS_DEPRECATED
#include <openssl/des.h>
#include <openssl/evp.h>

#include <gtest/gtest.h>

using namespace TarelBarcode::Data;

namespace {

QByteArray Hex(const char* hex)
{
    return QByteArray::fromHex(hex);
}

QByteArray OpensslDes(const QByteArray& key, const QByteArray& block)
{
    DES_cblock k, in, out;
    memcpy(k, key.constData(), 8);
    memcpy(in, block.constData(), 8);
    DES_key_schedule schedule;
    DES_set_key_unchecked(&k, &schedule);
    DES_ecb_encrypt(&in, &out, &schedule, DES_ENCRYPT);
    return QByteArray(reinterpret_cast<const char*>(out), 8);
}

QByteArray Utf16Be(const QString& s)
{
    QByteArray b;
    for (QChar c : s) b += char(c.unicode() >> 8), b += char(c.unicode() & 0xFF);
    return b;
}

const QByteArray ClientSeed = Hex("0102030405060708");
const QByteArray ServerSeed = Hex("F1E2D3C4B5A69788");
const QByteArray Seq = Hex("0000000000000001");

}  // namespace

TEST(IbmiCodec, DesMatchesTheStandardVectorAndOpenssl)
{
    EXPECT_EQ(Des::Encrypt(Hex("133457799BBCDFF1"), Hex("0123456789ABCDEF")).toHex(), "85e813540f0ab405");
    EXPECT_EQ(Des::Encrypt(Hex("0E329232EA6D0D73"), Hex("8787878787878787")).toHex(), "0000000000000000");
    QRandomGenerator random(2024);
    for (int i = 0; i < 200; ++i) {
        QByteArray key(8, '\0'), block(8, '\0');
        random.generate(key.begin(), key.end());
        random.generate(block.begin(), block.end());
        ASSERT_EQ(Des::Encrypt(key, block), OpensslDes(key, block)) << key.toHex().toStdString();
    }
}

TEST(IbmiCodec, RequestFramesAndHostileReplies)
{
    const QByteArray empty = IbmiRequest::Database(0x1803, 1, 0xEA000000).Build(5);
    EXPECT_EQ(empty.size(), 40);
    EXPECT_EQ(empty.mid(38, 2).toHex(), "0000");
    const QByteArray text =
        IbmiRequest::Database(0x1806, 1, 0xE2000000).Text(0x3807, QStringLiteral("Ñ"), 13488).Build(1);
    EXPECT_EQ(text.mid(38).toHex(),
              "0001"
              "0000000c3807"
              "34b00002"
              "00d1");
    EXPECT_THROW(IbmiRequest::Database(0x1806, 1, 0).Text(0x3807, QString(40000, u'x'), 13488), DataSourceException);

    struct Case {
        const char* name;
        QByteArray parameters;
        int items;
    };
    const Case cases[] = {
        {"two items",
         Hex("00000007380101"
             "000000083802FFFF"),
         2},
        {"LL below 6 stops", Hex("00000005380101"), 0},
        {"LL past the end stops",
         Hex("000000073801"
             "01"
             "7FFFFFFF3802"),
         1},
        {"LL near 2^32 stops", Hex("FFFFFFFA380101"), 0},
        {"a short tail",
         Hex("000000073801"
             "01"
             "0000"),
         1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const IbmiReply reply(QByteArray(40, '\0') + c.parameters);
        EXPECT_EQ(reply.Parameters(40).size(), size_t(c.items));
    }
    const IbmiReply shortReply(QByteArray(30, '\0'));
    EXPECT_THROW(shortReply.S32(36), std::out_of_range);
    EXPECT_THROW(shortReply.Slice(20, -1), std::out_of_range);
    EXPECT_THROW(shortReply.Slice(INT64_MAX - 2, 8), std::out_of_range);
    EXPECT_EQ(shortReply.Find(40, 0x3801), -1);
}

TEST(IbmiCodec, SubstitutesAtEveryPasswordLevelMatchIndependentComputations)
{
    const QString user = QStringLiteral("etiquetas");
    const QByteArray uid = Utf16Be(QStringLiteral("ETIQUETAS "));
    struct Case {
        const char* name;
        int level;
        QString password;
        QByteArray expected;
    };
    auto sha1 = [&](const QString& trimmed) {
        const QByteArray token = QCryptographicHash::hash(uid + Utf16Be(trimmed), QCryptographicHash::Sha1);
        return QCryptographicHash::hash(token + ServerSeed + ClientSeed + uid + Seq, QCryptographicHash::Sha1);
    };
    auto pbkdf2 = [&](const QString& password, const QString& tail) {
        const QByteArray salt =
            QCryptographicHash::hash(Utf16Be(QStringLiteral("ETIQUETAS ") + tail), QCryptographicHash::Sha256);
        const QByteArray secret = password.toUtf8();
        unsigned char key[64];
        PKCS5_PBKDF2_HMAC(secret.constData(), int(secret.size()),
                          reinterpret_cast<const unsigned char*>(salt.constData()), int(salt.size()), 10022,
                          EVP_sha512(), 64, key);
        return QCryptographicHash::hash(QByteArray(reinterpret_cast<const char*>(key), 64) + ServerSeed + ClientSeed
                                            + uid + Seq,
                                        QCryptographicHash::Sha512);
    };
    const Case cases[] = {
        {"level 2", 2, QStringLiteral("Clave 2024"), sha1(QStringLiteral("Clave 2024"))},
        {"level 3 ignores surrounding blanks", 3, QStringLiteral("  Clave 2024 "), sha1(QStringLiteral("Clave 2024"))},
        {"level 4, long password", 4, QStringLiteral("Clave 2024"),
         pbkdf2(QStringLiteral("Clave 2024"), QStringLiteral("2024"))},
        {"level 4, two characters", 4, QStringLiteral("ab"), pbkdf2(QStringLiteral("ab"), QStringLiteral("ab  "))},
        {"level 4 keeps blanks", 4, QStringLiteral(" Clave 2024"),
         pbkdf2(QStringLiteral(" Clave 2024"), QStringLiteral("2024"))},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(IbmiPassword::Substitute(c.level, user, c.password, ClientSeed, ServerSeed), c.expected);
    }
    EXPECT_NE(IbmiPassword::Substitute(4, user, QStringLiteral(" Clave 2024"), ClientSeed, ServerSeed),
              IbmiPassword::Substitute(4, user, QStringLiteral("Clave 2024"), ClientSeed, ServerSeed));
    for (const QString& refused : {QString(), QStringLiteral("*NOPWD")})
        EXPECT_THROW(IbmiPassword::Substitute(2, user, refused, ClientSeed, ServerSeed), DataSourceException);
}

// The DES route written out step by step over OpenSSL's DES.
QByteArray ReferenceDes(const QByteArray& uid, const QByteArray& pwd)
{
    auto twiddle = [](QByteArray k) {
        uint64_t v = 0;
        for (int i = 0; i < 8; ++i) v = (v << 8) | (uint8_t(k[i]) ^ 0x55);
        v <<= 1;
        for (int i = 0; i < 8; ++i) k[i] = char(v >> (56 - 8 * i));
        return k;
    };
    auto x = [](QByteArray a, const QByteArray& b) {
        for (int i = 0; i < 8; ++i) a[i] = char(a[i] ^ b[i]);
        return a;
    };
    auto length = [](const QByteArray& b) {
        int n = 0;
        while (n < 10 && uint8_t(b[n]) != 0x40 && b[n] != 0) ++n;
        return n;
    };
    QByteArray u = uid;
    if (length(uid) > 8) {
        for (int half = 0; half < 2; ++half) {
            const uint8_t b = uint8_t(uid[8 + half]);
            u[4 * half + 0] = char(u[4 * half + 0] ^ (b & 0xC0));
            u[4 * half + 1] = char(u[4 * half + 1] ^ ((b & 0x30) << 2));
            u[4 * half + 2] = char(u[4 * half + 2] ^ ((b & 0x0C) << 4));
            u[4 * half + 3] = char(u[4 * half + 3] ^ ((b & 0x03) << 6));
        }
    }
    const QByteArray data = u.left(8);
    const int n = length(pwd);
    QByteArray k1(8, char(0x40));
    k1.replace(0, std::min(n, 8), pwd.left(std::min(n, 8)));
    QByteArray token = OpensslDes(twiddle(k1), data);
    if (n > 8) {
        QByteArray k2(8, char(0x40));
        k2.replace(0, n - 8, pwd.mid(8, n - 8));
        token = x(token, OpensslDes(twiddle(k2), data));
    }
    QByteArray rds(8, '\0');
    unsigned carry = 0;
    for (int i = 7; i >= 0; --i) {
        const unsigned s = uint8_t(Seq[i]) + uint8_t(ServerSeed[i]) + carry;
        rds[i] = char(s);
        carry = s >> 8;
    }
    auto e = [&](const QByteArray& v) { return OpensslDes(token, v); };
    const QByteArray e2 = e(x(e(rds), ClientSeed));
    const QByteArray e3 = e(x(x(uid.left(8), rds), e2));
    const QByteArray e4 = e(x(x(rds, uid.mid(8, 2) + QByteArray(6, char(0x40))), e3));
    return e(x(Seq, e4));
}

TEST(IbmiCodec, DesSubstitutesFoldLongNamesAndUseASecondKeyForLongPasswords)
{
    const auto ebcdic = *IbmiText::For(37);
    struct Case {
        const char* name;
        QString user;
        QString password;  // as the server compares it
        QString typed;
    };
    const Case cases[] = {
        {"short user and password", QStringLiteral("ANA"), QStringLiteral("SECRETO"), QStringLiteral("secreto")},
        {"9-character password, second key", QStringLiteral("ANA"), QStringLiteral("SECRETO12"),
         QStringLiteral("secreto12")},
        {"10-character user folds", QStringLiteral("ETIQUETA10"), QStringLiteral("SECRETO"), QStringLiteral("secreto")},
        {"digits get a Q", QStringLiteral("ANA"), QStringLiteral("Q123"), QStringLiteral("123")},
        {"11-character user is cut", QStringLiteral("ETIQUETA10"), QStringLiteral("X"), QStringLiteral("x")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString typedUser = QString::fromLatin1(c.name).contains(QStringLiteral("11-character"))
            ? QStringLiteral("etiqueta10X")
            : c.user.toLower();
        const QByteArray uid = ebcdic.Encode(c.user.leftJustified(10, u' '));
        const QByteArray pwd = ebcdic.Encode(c.password.leftJustified(10, u' '));
        EXPECT_EQ(IbmiPassword::UserIdEbcdic(typedUser), uid);
        EXPECT_EQ(IbmiPassword::Substitute(0, typedUser, c.typed, ClientSeed, ServerSeed), ReferenceDes(uid, pwd));
    }
    try {
        IbmiPassword::Substitute(1, QStringLiteral("ANA"), QStringLiteral("1234567890"), ClientSeed, ServerSeed);
        ADD_FAILURE();
    } catch (const DataSourceException& e) {
        EXPECT_EQ(e.Key(), QStringLiteral("DataLoginFailed"));
        EXPECT_EQ(e.Detail(), QStringLiteral("La contraseña tiene más de 10 caracteres (QPWDLVL 0/1)."));
    }
    EXPECT_EQ(IbmiPassword::UserIdUnicode(QStringLiteral(" etiqueta10X ")).size(), 20);
}

TEST(IbmiCodec, CcsidsMapToCodePages)
{
    struct Case {
        int ccsid;
        bool found;
        bool singleByteEbcdic;
    };
    const Case cases[] = {{37, true, true},      {284, true, true},    {273, true, true},   {0, false, false},
                          {65535, false, false}, {13488, true, false}, {1208, true, false}, {819, true, false},
                          {367, true, false},    {1252, true, false},  {9999, false, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ccsid);
        EXPECT_EQ(IbmiText::For(c.ccsid).has_value(), c.found);
        EXPECT_EQ(IbmiText::IsSingleByteEbcdic(c.ccsid), c.singleByteEbcdic);
    }
    EXPECT_EQ(IbmiText::For(37)->Encode(u"A1 "), Hex("C1F140"));
    EXPECT_EQ(IbmiText::For(13488)->Decode(Hex("00D1")), QStringLiteral("Ñ"));
}
