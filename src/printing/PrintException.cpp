#include "printing/PrintException.h"

namespace TarelBarcode::Printing {

PrintException::PrintException(PrintError error, std::optional<QString> detail, std::exception_ptr inner)
    : error_(error),
      detail_(std::move(detail)),
      inner_(std::move(inner)),
      what_(Message().toStdString())
{}

QString PrintException::Message() const
{
    return detail_ ? *detail_ : Core::EnumName(error_);
}

}  // namespace TarelBarcode::Printing
