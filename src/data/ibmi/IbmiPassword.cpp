/*
 * Computes what a sign-on sends in place of the clear password, so that each answer fits only one
 * pair of seeds. Substitute chooses the scheme from the password level. The oldest one turns the
 * password into a DES key with Twiddle, makes a Token from it, and runs DesSubstitute's chain of
 * encryptions under that token. The newer ones hash a password-derived value together with both
 * seeds, the user and Seq. The DES helpers work on blocks of eight bytes and don't check their
 * lengths, so callers must pass padded input.
 */
#include "data/ibmi/IbmiPassword.h"

#include "data/DataSourceException.h"
#include "data/ibmi/Des.h"
#include "data/ibmi/IbmiText.h"

#include <QCryptographicHash>

#include <openssl/evp.h>

#include <algorithm>

namespace TarelBarcode::Data::IbmiPassword {

namespace {

// The explicit length is needed: read as a C string, the literal would end at its first zero byte
// and give an empty array.
const QByteArray Seq("\0\0\0\0\0\0\0\1", 8);

QString Padded10(const QString& user)
{
    return user.trimmed().toUpper().leftJustified(10, u' ', true);
}

QByteArray Utf16Be(const QString& text)
{
    QByteArray out;
    out.reserve(text.size() * 2);
    for (const QChar c : text) {
        out.append(char(c.unicode() >> 8));
        out.append(char(c.unicode() & 0xFF));
    }
    return out;
}

QByteArray Ebcdic37(const QString& text)
{
    return IbmiText::For(37)->Encode(text);
}

}  // namespace

QByteArray UserIdEbcdic(const QString& user)
{
    return Ebcdic37(Padded10(user));
}
QByteArray UserIdUnicode(const QString& user)
{
    return Utf16Be(Padded10(user));
}

QByteArray Blank8()
{
    return QByteArray(8, char(0x40));
}

// Counts the bytes before the first EBCDIC blank (0x40) or zero, at most 10, so padding doesn't
// count.
int EbcdicLength(const QByteArray& bytes)
{
    int n = 0;
    while (n < std::min<qsizetype>(bytes.size(), 10) && uint8_t(bytes[n]) != 0x40 && uint8_t(bytes[n]) != 0x00) ++n;
    return n;
}

// Changes the eight bytes in place: each is XORed with 0x55, then all 64 bits move left by one.
// DES ignores the lowest bit of every key byte, so the shift moves the significant bits into the
// seven it uses. Eight blanks (0x40) become 0x15 each, then 0x2A.
QByteArray& Twiddle(QByteArray& bytes)
{
    uint64_t v = 0;
    for (int i = 0; i < 8; ++i) v = (v << 8) | (uint8_t(bytes[i]) ^ 0x55);
    v <<= 1;
    for (int i = 0; i < 8; ++i) bytes[i] = char(v >> (56 - 8 * i));
    return bytes;
}

QByteArray Xor(const QByteArray& a, const QByteArray& b)
{
    QByteArray out(8, '\0');
    for (int i = 0; i < 8; ++i) out[i] = char(a[i] ^ b[i]);
    return out;
}

// Big-endian addition from the last byte up. A carry out of the first byte is dropped, so the sum
// wraps at 64 bits: 00…01 plus 00…FF gives 00…01 00.
void Add(const QByteArray& a, const QByteArray& b, QByteArray& result)
{
    result.resize(8);
    unsigned carry = 0;
    for (int i = 7; i >= 0; --i) {
        const unsigned sum = uint8_t(a[i]) + uint8_t(b[i]) + carry;
        result[i] = char(sum & 0xFF);
        carry = sum >> 8;
    }
}

QByteArray Token(const QByteArray& userIdEbcdic, const QByteArray& passwordEbcdic)
{
    QByteArray u = userIdEbcdic;
    // DES takes eight bytes, so bytes 9 and 10 of a longer user are folded into the first eight,
    // two bits at a time, into the top bits. 0xC9 XORs 0xC0, 0x00, 0x80 and 0x40 into four
    // successive bytes.
    if (EbcdicLength(userIdEbcdic) > 8) {
        auto fold = [&u](uint8_t b, int first) {
            u[first] = char(uint8_t(u[first]) ^ (b & 0xC0));
            u[first + 1] = char(uint8_t(u[first + 1]) ^ uint8_t((b & 0x30) << 2));
            u[first + 2] = char(uint8_t(u[first + 2]) ^ uint8_t((b & 0x0C) << 4));
            u[first + 3] = char(uint8_t(u[first + 3]) ^ uint8_t((b & 0x03) << 6));
        };
        fold(uint8_t(u[8]), 0);
        fold(uint8_t(u[9]), 4);
    }
    const QByteArray data = u.left(8);
    const int n = EbcdicLength(passwordEbcdic);
    QByteArray k1 = Blank8();
    std::copy_n(passwordEbcdic.constData(), std::min(n, 8), k1.data());
    QByteArray token = Des::Encrypt(Twiddle(k1), data);
    // Characters 9 and 10 get a blank-padded key of their own. Both keys encrypt the same user
    // block and the results are XORed.
    if (n > 8) {
        QByteArray k2 = Blank8();
        std::copy_n(passwordEbcdic.constData() + 8, n - 8, k2.data());
        token = Xor(token, Des::Encrypt(Twiddle(k2), data));
    }
    return token;
}

QByteArray DesSubstitute(const QByteArray& uid, const QByteArray& pwd, const QByteArray& clientSeed,
                         const QByteArray& serverSeed)
{
    const QByteArray token = Token(uid, pwd);
    auto e = [&token](const QByteArray& x) { return Des::Encrypt(token, x); };
    // The server seed plus one takes part in the first, third and fourth steps. Each step also
    // mixes in the previous result, so the order can't change.
    QByteArray rds;
    Add(Seq, serverSeed, rds);
    const QByteArray e1 = e(rds);
    const QByteArray e2 = e(Xor(e1, clientSeed));
    const QByteArray e3 = e(Xor(Xor(uid.left(8), rds), e2));
    QByteArray t = uid.mid(8, 2) + QByteArray(6, char(0x40));
    const QByteArray e4 = e(Xor(Xor(rds, t), e3));
    return e(Xor(Seq, e4));
}

QByteArray Substitute(int level, const QString& user, const QString& password, const QByteArray& clientSeed,
                      const QByteArray& serverSeed)
{
    const QString refused = QStringLiteral("DataLoginFailed");
    if (level < 2) {
        QString pwd = password;
        // The prefix comes before the length check, so "1234" becomes "Q1234", while ten digits
        // grow to 11 characters and are refused.
        if (!pwd.isEmpty() && pwd[0] >= u'0' && pwd[0] <= u'9') pwd.prepend(u'Q');
        if (pwd.size() > 10)
            throw DataSourceException(refused,
                                      QStringLiteral("La contraseña tiene más de 10 caracteres (QPWDLVL 0/1)."));
        return DesSubstitute(UserIdEbcdic(user), Ebcdic37(pwd.toUpper().leftJustified(10, u' ')), clientSeed,
                             serverSeed);
    }
    if (password.isEmpty() || password.startsWith(u'*')) throw DataSourceException(refused);
    const QByteArray uid = UserIdUnicode(user);
    if (level < 4) {
        // Only blanks at the ends go; inner blanks and letter case count in the hash.
        qsizetype start = 0, end = password.size();
        while (start < end && password[start] == u' ') ++start;
        while (end > start && password[end - 1] == u' ') --end;
        const QByteArray token =
            QCryptographicHash::hash(uid + Utf16Be(password.mid(start, end - start)), QCryptographicHash::Sha1);
        return QCryptographicHash::hash(token + serverSeed + clientSeed + uid + Seq, QCryptographicHash::Sha1);
    }
    // The salt covers the padded user and the last four password characters, blank-filled on the
    // right: "abc" gives "abc ". The password itself enters the derivation as UTF-8, not UTF-16.
    const QString tail = password.size() > 4 ? password.right(4) : password.leftJustified(4, u' ');
    const QByteArray salt = QCryptographicHash::hash(Utf16Be(Padded10(user) + tail), QCryptographicHash::Sha256);
    const QByteArray secret = password.toUtf8();
    QByteArray key(64, '\0');
    // OpenSSL returns 1 on success. A failure here is reported under another code than a refused
    // login.
    if (PKCS5_PBKDF2_HMAC(secret.constData(), int(secret.size()),
                          reinterpret_cast<const unsigned char*>(salt.constData()), int(salt.size()), 10022,
                          EVP_sha512(), 64, reinterpret_cast<unsigned char*>(key.data()))
        != 1)
        throw DataSourceException(QStringLiteral("DataServerError"), QStringLiteral("PBKDF2"));
    return QCryptographicHash::hash(key + serverSeed + clientSeed + uid + Seq, QCryptographicHash::Sha512);
}

}  // namespace TarelBarcode::Data::IbmiPassword
