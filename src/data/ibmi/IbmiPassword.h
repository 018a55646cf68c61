#pragma once

#include <QByteArray>
#include <QString>

namespace TarelBarcode::Data::IbmiPassword {

// The user profile trimmed, upper-cased, blank-padded and cut to 10: CCSID 37 (10 bytes) or
// UTF-16 big-endian (20 bytes).
QByteArray UserIdEbcdic(const QString& user);
QByteArray UserIdUnicode(const QString& user);

// The password substitute for the server's password level: 8 (DES, level < 2), 20 (SHA-1,
// levels 2 and 3) or 64 bytes (PBKDF2 with SHA-512, level 4 and up). Refusals are
// DataSourceException "DataLoginFailed" before anything is sent.
QByteArray Substitute(int level, const QString& user, const QString& password, const QByteArray& clientSeed,
                      const QByteArray& serverSeed);

QByteArray DesSubstitute(const QByteArray& userIdEbcdic, const QByteArray& passwordEbcdic, const QByteArray& clientSeed,
                         const QByteArray& serverSeed);
QByteArray Token(const QByteArray& userIdEbcdic, const QByteArray& passwordEbcdic);
QByteArray Blank8();
int EbcdicLength(const QByteArray& bytes);
QByteArray& Twiddle(QByteArray& bytes);
QByteArray Xor(const QByteArray& a, const QByteArray& b);
void Add(const QByteArray& a, const QByteArray& b, QByteArray& result);

}  // namespace TarelBarcode::Data::IbmiPassword
