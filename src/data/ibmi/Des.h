#pragma once

#include <QByteArray>

#include <cstdint>
#include <span>

namespace TarelBarcode::Data::Des {

// One DES block (FIPS 46-3) of the first 8 bytes of data under the first 8 bytes of key;
// parity bits are ignored. Only encryption is ever needed.
QByteArray Encrypt(const QByteArray& key, const QByteArray& data);
uint64_t ToUlong(const QByteArray& bytes);
// Bit permutation: table entries count bits from 1 at the most significant end of a value of
// that width.
uint64_t Permute(uint64_t value, std::span<const uint8_t> table, int width);

}  // namespace TarelBarcode::Data::Des
