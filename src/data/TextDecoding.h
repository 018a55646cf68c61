#pragma once

#include <QByteArray>
#include <QString>

#include <memory>
#include <optional>

namespace TarelBarcode::Data {

namespace TextDecoding {

// Bytes of a text file. Without a name: a UTF-8, UTF-16LE or UTF-16BE byte-order mark decides,
// else strict UTF-8, else Windows-1252. A named encoding decodes every byte; for the UTF encodings
// one leading byte-order mark is dropped so that it does not end up in the first column's name,
// and "UTF-16" takes its byte order from it (little-endian without one).
// An unknown name is a DataSourceException.
QString Decode(const QByteArray& bytes, const std::optional<QString>& encoding);

QString FromWindows1252(const QByteArray& bytes);
// Through ICU's converter of that name, chunkBytes at a time (ICU takes 32-bit sizes).
QString WithIcu(const QByteArray& bytes, const QString& name, qsizetype chunkBytes = qsizetype(1) << 24);

// A file's bytes decoded piece by piece into the text Decode gives for them whole. Pieces may end
// inside a character; what is left over goes with the next piece.
class Pieces {
public:
    // An unknown name is a DataSourceException, as for Decode.
    explicit Pieces(const std::optional<QString>& encoding);
    ~Pieces();
    Pieces(const Pieces&) = delete;
    Pieces& operator=(const Pieces&) = delete;
    // last: no bytes follow.
    QString Next(QByteArrayView bytes, bool last);
    // Without a name, bytes that are not UTF-8 after all: the whole file reads as Windows-1252
    // (as Decode reads it), so the caller starts again with that name.
    bool NotUtf8() const { return notUtf8_; }
    // Whether ASCII bytes next would decode to the same characters, one each, so that a caller
    // may take such bytes as they are instead of asking Next.
    bool TakesAscii() const
    {
        return started_ && carry_.isEmpty()
            && (kind_ == Kind::Auto || kind_ == Kind::Utf8 || kind_ == Kind::Windows1252);
    }

private:
    enum class Kind { Unknown, Auto, Utf8, Utf16, Utf16LE, Utf16BE, Windows1252, Icu };  // Utf16: by its mark
    Kind kind_ = Kind::Unknown;
    bool started_ = false;
    bool notUtf8_ = false;
    QByteArray carry_;
    QString icuName_;
    struct Icu;
    std::unique_ptr<Icu> icu_;
};

}  // namespace TextDecoding

}  // namespace TarelBarcode::Data
