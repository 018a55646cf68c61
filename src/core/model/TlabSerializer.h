#pragma once

#include "core/model/Cancellation.h"
#include "core/model/EnumNames.h"
#include "core/model/LabelDocument.h"

#include <QByteArray>
#include <QString>

#include <exception>
#include <optional>
#include <stdexcept>
#include <string>

namespace TarelBarcode::Core {

TAREL_ENUM(TlabError, InvalidFormat, MissingSchemaVersion, NewerSchemaVersion)

// An unreadable label file.
class TlabFormatException : public std::runtime_error {
public:
    TlabFormatException(TlabError error, std::optional<QString> detail = std::nullopt,
                        std::exception_ptr cause = nullptr);
    TlabError Error() const { return error_; }
    const std::optional<QString>& Detail() const { return detail_; }
    std::exception_ptr Cause() const { return cause_; }
    QString Message() const { return QString::fromStdString(what()); }

private:
    TlabError error_;
    std::optional<QString> detail_;
    std::exception_ptr cause_;
};

// Reads and writes ".tlab" files. Equal documents give equal bytes.
class TlabSerializer {
public:
    static constexpr int32_t CurrentSchemaVersion = 2;
    // Well above what nested groups ever need, low enough to refuse hostile nesting.
    static constexpr int MaxDepth = 1024;

    // Writes the document in the current schema version; the document stays as it is.
    static QByteArray Serialize(const LabelDocument& document);
    // A cancelled token stops the read with OperationCanceledException.
    static LabelDocument Deserialize(const QByteArray& bytes, const CancellationToken& token = {});
    static LabelDocument Deserialize(const char* data, qsizetype size, const CancellationToken& token = {});
};

}  // namespace TarelBarcode::Core
