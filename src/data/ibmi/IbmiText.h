#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <optional>

namespace TarelBarcode::Data {

// One text encoding of the host: a converter name, or UTF-16 big-endian.
class IbmiEncoding {
public:
    explicit IbmiEncoding(QByteArray converter, bool singleByte)
        : converter_(std::move(converter)),
          singleByte_(singleByte)
    {}
    QString Decode(QByteArrayView bytes) const;
    QByteArray Encode(QStringView text) const;
    bool IsSingleByte() const { return singleByte_; }
    const QByteArray& Name() const { return converter_; }

private:
    QByteArray converter_;
    bool singleByte_;
};

// Text encodings by CCSID.
namespace IbmiText {

// None for 0, 65535 and CCSIDs without a code page here.
std::optional<IbmiEncoding> For(int ccsid);
// The code page of that number, or none.
std::optional<IbmiEncoding> TryGet(int codePage);
bool IsSingleByteEbcdic(int ccsid);
// For(ccsid), else For(fallback), else CCSID 37.
IbmiEncoding ForOr(int ccsid, int fallback);

}  // namespace IbmiText

}  // namespace TarelBarcode::Data
