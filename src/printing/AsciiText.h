#pragma once

#include <QByteArrayView>
#include <QString>

namespace TarelBarcode::Printing {

// A printer's answer as ASCII text; bytes above 127 become "?".
QString AsciiText(QByteArrayView bytes);

}  // namespace TarelBarcode::Printing
