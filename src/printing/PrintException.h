#pragma once

#include "core/model/EnumNames.h"

#include <QException>
#include <QString>

#include <exception>
#include <optional>
#include <string>

namespace TarelBarcode::Printing {

// Why a send or a printer query failed. PortPermission to BluetoothLeBusy are kept for their
// numbers and texts; nothing on this platform raises them. ConnectionLost: the connection was
// made and broke during the job.
TAREL_ENUM(PrintError, InvalidProfile, Timeout, Unreachable, QueueFailed, NotSupportedOnPlatform, PortNotFound,
           PortBusy, PortPermission, BluetoothOff, BluetoothPermission, BluetoothLeNoPrintService, BluetoothLeBusy,
           ConnectionLost)

// The one failure of transports and printer queries. The detail is the endpoint alone for
// time-outs, else the endpoint, " — " and the system's message.
class PrintException : public QException {
public:
    explicit PrintException(PrintError error, std::optional<QString> detail = std::nullopt,
                            std::exception_ptr inner = nullptr);

    PrintError Error() const { return error_; }
    const std::optional<QString>& Detail() const { return detail_; }
    std::exception_ptr Inner() const { return inner_; }
    // The detail when there is one (also when empty), else the member name of the error.
    QString Message() const;

    const char* what() const noexcept override { return what_.c_str(); }
    void raise() const override { throw *this; }
    PrintException* clone() const override { return new PrintException(*this); }

private:
    PrintError error_;
    std::optional<QString> detail_;
    std::exception_ptr inner_;
    std::string what_;
};

// The separator between an endpoint and the system's message in a detail.
inline const QString DetailSeparator = QStringLiteral(" \u2014 ");

}  // namespace TarelBarcode::Printing
