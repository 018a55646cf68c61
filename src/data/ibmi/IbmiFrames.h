#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <vector>

namespace TarelBarcode::Data {

namespace IbmiServer {
inline constexpr uint16_t Database = 0xE004;
inline constexpr uint16_t Signon = 0xE009;
}  // namespace IbmiServer

// One request frame: a 20-byte header, the template, then LL/CP parameters. Big-endian.
class IbmiRequest {
public:
    IbmiRequest(uint16_t serverId, uint16_t requestId, int templateLength);
    // A database-server request with its 20-byte template (reply bitmap and handles).
    static IbmiRequest Database(uint16_t requestId, uint16_t handle, uint32_t replyBitmap);

    IbmiRequest& Set8(int offset, uint8_t value);
    IbmiRequest& Set16(int offset, uint16_t value);
    IbmiRequest& Set32(int offset, uint32_t value);
    IbmiRequest& Parameter(uint16_t codePoint, const QByteArray& data);
    IbmiRequest& Byte(uint16_t codePoint, uint8_t value);
    IbmiRequest& Short(uint16_t codePoint, uint16_t value);
    IbmiRequest& Int(uint16_t codePoint, uint32_t value);
    // CCSID, byte length, the text in that CCSID (37 when it has no encoding here). A text over
    // 65,535 bytes is refused with DataSourceException "DataServerError".
    IbmiRequest& Text(uint16_t codePoint, const QString& text, int ccsid);

    // The frame with its length, correlation id and (for database requests) parameter count.
    QByteArray Build(uint32_t correlation) const;
    // A database request whose bitmap asks for a reply; other requests say so themselves.
    bool WantsReply() const { return wantsReply_; }

private:
    QByteArray bytes_;
    int parameters_ = 0;
    bool database_ = false;
    bool wantsReply_ = true;
};

// One whole reply frame, header included. Every read is range-checked; a read past the end
// throws std::out_of_range.
class IbmiReply {
public:
    static constexpr qint64 MaxLength = 67108864;

    explicit IbmiReply(QByteArray bytes) : bytes_(std::move(bytes)) {}

    const QByteArray& Bytes() const { return bytes_; }
    qint64 Size() const { return bytes_.size(); }
    uint8_t U8(qint64 offset) const;
    uint16_t U16(qint64 offset) const;
    int16_t S16(qint64 offset) const { return static_cast<int16_t>(U16(offset)); }
    uint32_t U32(qint64 offset) const;
    int32_t S32(qint64 offset) const { return static_cast<int32_t>(U32(offset)); }
    QByteArray Slice(qint64 offset, qint64 length) const;
    bool Holds(qint64 offset, qint64 length) const;

    struct Item {
        uint16_t CodePoint;
        qint64 Offset;  // of its LL
        qint64 Length;  // LL
    };
    // The LL/CP items from start; stops at fewer than 6 bytes left, an LL below 6 or an item
    // that would run past the end.
    std::vector<Item> Parameters(qint64 start) const;
    qint64 Find(qint64 start, uint16_t codePoint) const;

    // Database replies.
    int16_t ErrorClass() const { return S16(34); }
    int32_t ReturnCode() const { return S32(36); }

private:
    QByteArray bytes_;
};

}  // namespace TarelBarcode::Data
