// Printer code made of valid commands: the bytes choose ZPL, TSPL or EPL2 and then, command by
// command, which command comes next and the numbers it carries, mostly hostile ones (0, -1, the
// ends of 16 and 32 bits, numbers past 32 bits, fractions). The import checks are the same as for
// raw code, but almost every input here reaches the builders instead of the tokenizer.

#include "ImportFuzzSupport.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <functional>
#include <string>
#include <vector>

using namespace TarelBarcode::Fuzzing;

namespace {

std::string Number(FuzzedDataProvider& in)
{
    static const char* hostile[] = {"0",          "-1",          "1",      "2",          "32767",      "32768",
                                    "65535",      "65536",       "-32768", "2147483647", "2147483648", "-2147483648",
                                    "4294967296", "99999999999", "1.5",    "2.25",       "0.001",      "1e9",
                                    "",           "-0"};
    if (in.ConsumeBool()) return hostile[in.ConsumeIntegralInRange<size_t>(0, std::size(hostile) - 1)];
    return std::to_string(in.ConsumeIntegralInRange<int32_t>(-50, 3000));
}

std::string Text(FuzzedDataProvider& in)
{
    static const char* texts[] = {"PED-000875", "12345678", "A", "", "Envío ñ", "(01)12345678901231", "x\\y"};
    return texts[in.ConsumeIntegralInRange<size_t>(0, std::size(texts) - 1)];
}

using Maker = std::function<std::string(FuzzedDataProvider&)>;

std::string Zpl(FuzzedDataProvider& in)
{
    auto n = [&] { return Number(in); };
    const std::vector<Maker> commands = {
        [&](auto&) { return "^FO" + n() + "," + n(); },
        [&](auto&) { return "^FT" + n() + "," + n(); },
        [&](auto&) { return "^A0N," + n() + "," + n(); },
        [&](auto&) { return "^CF0," + n(); },
        [&](auto& i) { return "^FD" + Text(i) + "^FS"; },
        [&](auto&) { return "^GB" + n() + "," + n() + "," + n() + "^FS"; },
        [&](auto&) { return "^GE" + n() + "," + n() + "," + n() + "^FS"; },
        [&](auto&) { return "^GC" + n() + "," + n() + "^FS"; },
        [&](auto&) { return "^GD" + n() + "," + n() + "," + n() + ",B,L^FS"; },
        [&](auto&) { return "^BY" + n() + "," + n() + "," + n(); },
        [&](auto&) { return "^BCN," + n() + ",Y,N,N"; },
        [&](auto&) { return "^BQN,2," + n(); },
        [&](auto&) { return "^BXN," + n() + ",200"; },
        [&](auto&) { return "^B3N,N," + n() + ",Y,N"; },
        [&](auto&) { return "^B7N," + n() + "," + n() + "," + n() + "," + n() + ",N"; },
        [&](auto&) { return "^PW" + n(); },
        [&](auto&) { return "^LL" + n(); },
        [&](auto&) { return "^LH" + n() + "," + n(); },
        [&](auto&) { return "^FB" + n() + "," + n() + "," + n() + ",C"; },
        [&](auto&) { return "^SN" + n() + "," + n() + ",Y"; },
        [&](auto&) { return "^PQ" + n(); },
        [&](auto&) { return std::string("^FR"); },
        [&](auto&) { return std::string("^FWR"); },
        [&](auto&) { return "^GFA," + n() + "," + n() + "," + n() + ",FF00FF00"; },
    };
    std::string code = "^XA";
    while (in.remaining_bytes() > 0)
        code += commands[in.ConsumeIntegralInRange<size_t>(0, commands.size() - 1)](in) + "\n";
    return code + "^XZ\n";
}

std::string Tspl(FuzzedDataProvider& in)
{
    auto n = [&] { return Number(in); };
    const std::vector<Maker> commands = {
        [&](auto&) { return "SIZE " + n() + " mm," + n() + " mm"; },
        [&](auto&) { return "SIZE " + n() + "," + n(); },
        [&](auto&) { return "GAP " + n() + " mm," + n() + " mm"; },
        [&](auto&) { return "DIRECTION " + n(); },
        [&](auto&) { return "REFERENCE " + n() + "," + n(); },
        [&](auto& i) {
            return "TEXT " + n() + "," + n() + ",\"3\"," + n() + "," + n() + "," + n() + ",\"" + Text(i) + "\"";
        },
        [&](auto&) { return "BAR " + n() + "," + n() + "," + n() + "," + n(); },
        [&](auto&) { return "BOX " + n() + "," + n() + "," + n() + "," + n() + "," + n(); },
        [&](auto&) { return "CIRCLE " + n() + "," + n() + "," + n() + "," + n(); },
        [&](auto&) { return "ELLIPSE " + n() + "," + n() + "," + n() + "," + n() + "," + n(); },
        [&](auto&) { return "REVERSE " + n() + "," + n() + "," + n() + "," + n(); },
        [&](auto& i) {
            return "BARCODE " + n() + "," + n() + ",\"128\"," + n() + ",1," + n() + "," + n() + "," + n() + ",\""
                + Text(i) + "\"";
        },
        [&](auto& i) { return "QRCODE " + n() + "," + n() + ",M," + n() + ",A," + n() + ",\"" + Text(i) + "\""; },
        [&](auto&) { return "PRINT " + n(); },
        [&](auto&) { return std::string("CLS"); },
    };
    std::string code;
    while (in.remaining_bytes() > 0)
        code += commands[in.ConsumeIntegralInRange<size_t>(0, commands.size() - 1)](in) + "\r\n";
    return code;
}

std::string Epl(FuzzedDataProvider& in)
{
    auto n = [&] { return Number(in); };
    const std::vector<Maker> commands = {
        [&](auto&) { return "q" + n(); },
        [&](auto&) { return "Q" + n() + "," + n(); },
        [&](auto&) { return "R" + n() + "," + n(); },
        [&](auto& i) { return "A" + n() + "," + n() + "," + n() + ",3," + n() + "," + n() + ",N,\"" + Text(i) + "\""; },
        [&](auto& i) {
            return "B" + n() + "," + n() + "," + n() + ",1," + n() + "," + n() + "," + n() + ",B,\"" + Text(i) + "\"";
        },
        [&](auto&) { return "LO" + n() + "," + n() + "," + n() + "," + n(); },
        [&](auto&) { return "LE" + n() + "," + n() + "," + n() + "," + n(); },
        [&](auto&) { return "X" + n() + "," + n() + "," + n() + "," + n() + "," + n(); },
        [&](auto&) { return "P" + n(); },
    };
    std::string code = "\r\nN\r\n";
    while (in.remaining_bytes() > 0)
        code += commands[in.ConsumeIntegralInRange<size_t>(0, commands.size() - 1)](in) + "\r\n";
    return code;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzedDataProvider in(data, size);
    static constexpr int32_t resolutions[] = {203, 300, 600, 152};
    const int32_t dpi = resolutions[in.ConsumeIntegralInRange<int>(0, 3)];
    const int language = in.ConsumeIntegralInRange<int>(0, 2);
    const std::string code = language == 0 ? Zpl(in) : language == 1 ? Tspl(in) : Epl(in);
    const QByteArray bytes = QByteArray::fromStdString(code);
    CheckImport(bytes, dpi, language == 0 ? ImportKind::Zpl : language == 1 ? ImportKind::Tspl : ImportKind::Epl);
    return 0;
}
