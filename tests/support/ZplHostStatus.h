#pragma once

#include <QByteArray>
#include <QList>

#include <vector>

namespace TarelBarcode::Testing {

// Three host status lines, each framed by STX and ETX CR LF. Line 1 has 12 fields, line 2 has 11.
inline QByteArray HostStatus(const std::vector<int>& line1Flags = {}, int formats = 0,
                             const std::vector<int>& line2Flags = {}, int remaining = 0)
{
    QList<QByteArray> one{"030", "0", "0", "1245", "0", "0", "0", "0", "000", "0", "0", "0"};
    QList<QByteArray> two{"000", "0", "0", "0", "0", "2", "4", "0", "00000000", "1", "000"};
    for (int f : line1Flags) one[f] = "1";
    for (int f : line2Flags) two[f] = "1";
    one[4] = QByteArray::number(formats);
    two[8] = QByteArray::number(remaining);
    return "\x02" + one.join(',') + "\x03\r\n\x02" + two.join(',')
        + "\x03\r\n\x02"
          "1234,0\x03\r\n";
}

}  // namespace TarelBarcode::Testing
