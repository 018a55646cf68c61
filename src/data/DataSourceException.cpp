#include "data/DataSourceException.h"

namespace TarelBarcode::Data {

DataSourceException::DataSourceException(QString key, std::optional<QString> detail, std::exception_ptr inner)
    : key_(std::move(key)),
      detail_(std::move(detail)),
      inner_(std::move(inner)),
      what_(Message().toStdString())
{}

}  // namespace TarelBarcode::Data
