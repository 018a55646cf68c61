#include "data/ibmi/IbmiFrames.h"

#include "data/DataSourceException.h"
#include "data/ibmi/IbmiText.h"

#include <stdexcept>

namespace TarelBarcode::Data {

namespace {

void Put16(QByteArray& b, qsizetype at, uint16_t v)
{
    b[at] = char(v >> 8);
    b[at + 1] = char(v);
}

void Put32(QByteArray& b, qsizetype at, uint32_t v)
{
    Put16(b, at, uint16_t(v >> 16));
    Put16(b, at + 2, uint16_t(v));
}

QByteArray Be16(uint16_t v)
{
    QByteArray b(2, '\0');
    Put16(b, 0, v);
    return b;
}

QByteArray Be32(uint32_t v)
{
    QByteArray b(4, '\0');
    Put32(b, 0, v);
    return b;
}

}  // namespace

IbmiRequest::IbmiRequest(uint16_t serverId, uint16_t requestId, int templateLength) : bytes_(20 + templateLength, '\0')
{
    Put16(bytes_, 6, serverId);
    Put16(bytes_, 16, uint16_t(templateLength));
    Put16(bytes_, 18, requestId);
}

IbmiRequest IbmiRequest::Database(uint16_t requestId, uint16_t handle, uint32_t replyBitmap)
{
    IbmiRequest request(IbmiServer::Database, requestId, 20);
    request.database_ = true;
    request.wantsReply_ = (replyBitmap & 0x80000000u) != 0;
    request.Set32(20, replyBitmap).Set16(28, handle).Set16(30, handle).Set16(34, handle);
    return request;
}

IbmiRequest& IbmiRequest::Set8(int offset, uint8_t value)
{
    bytes_[offset] = char(value);
    return *this;
}

IbmiRequest& IbmiRequest::Set16(int offset, uint16_t value)
{
    Put16(bytes_, offset, value);
    return *this;
}

IbmiRequest& IbmiRequest::Set32(int offset, uint32_t value)
{
    Put32(bytes_, offset, value);
    return *this;
}

IbmiRequest& IbmiRequest::Parameter(uint16_t codePoint, const QByteArray& data)
{
    bytes_ += Be32(uint32_t(6 + data.size())) + Be16(codePoint) + data;
    ++parameters_;
    return *this;
}

IbmiRequest& IbmiRequest::Byte(uint16_t codePoint, uint8_t value)
{
    return Parameter(codePoint, QByteArray(1, char(value)));
}
IbmiRequest& IbmiRequest::Short(uint16_t codePoint, uint16_t value)
{
    return Parameter(codePoint, Be16(value));
}
IbmiRequest& IbmiRequest::Int(uint16_t codePoint, uint32_t value)
{
    return Parameter(codePoint, Be32(value));
}

IbmiRequest& IbmiRequest::Text(uint16_t codePoint, const QString& text, int ccsid)
{
    const auto encoding = IbmiText::For(ccsid);
    const int used = encoding ? ccsid : 37;
    const QByteArray bytes = (encoding ? *encoding : *IbmiText::For(37)).Encode(text);
    if (bytes.size() > 65535)
        throw DataSourceException(QStringLiteral("DataServerError"), QStringLiteral("Texto demasiado largo."));
    return Parameter(codePoint, Be16(uint16_t(used)) + Be16(uint16_t(bytes.size())) + bytes);
}

QByteArray IbmiRequest::Build(uint32_t correlation) const
{
    QByteArray frame = bytes_;
    Put32(frame, 0, uint32_t(frame.size()));
    Put32(frame, 12, correlation);
    if (database_) Put16(frame, 38, uint16_t(parameters_));
    return frame;
}

bool IbmiReply::Holds(qint64 offset, qint64 length) const
{
    return offset >= 0 && length >= 0 && offset <= Size() && length <= Size() - offset;
}

QByteArray IbmiReply::Slice(qint64 offset, qint64 length) const
{
    if (!Holds(offset, length)) throw std::out_of_range("The host server's reply is shorter than it says");
    return bytes_.mid(offset, length);
}

uint8_t IbmiReply::U8(qint64 offset) const
{
    if (!Holds(offset, 1)) throw std::out_of_range("The host server's reply is shorter than it says");
    return uint8_t(bytes_[offset]);
}

uint16_t IbmiReply::U16(qint64 offset) const
{
    if (!Holds(offset, 2)) throw std::out_of_range("The host server's reply is shorter than it says");
    return uint16_t((uint8_t(bytes_[offset]) << 8) | uint8_t(bytes_[offset + 1]));
}

uint32_t IbmiReply::U32(qint64 offset) const
{
    if (!Holds(offset, 4)) throw std::out_of_range("The host server's reply is shorter than it says");
    return (uint32_t(U16(offset)) << 16) | U16(offset + 2);
}

std::vector<IbmiReply::Item> IbmiReply::Parameters(qint64 start) const
{
    std::vector<Item> items;
    qint64 at = start;
    while (at >= 0 && Holds(at, 6)) {
        const qint64 length = U32(at);
        if (length < 6 || !Holds(at, length)) break;
        items.push_back({U16(at + 4), at, length});
        at += length;
    }
    return items;
}

qint64 IbmiReply::Find(qint64 start, uint16_t codePoint) const
{
    for (const Item& item : Parameters(start))
        if (item.CodePoint == codePoint) return item.Offset;
    return -1;
}

}  // namespace TarelBarcode::Data
