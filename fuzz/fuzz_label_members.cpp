// Label files made of valid members with hostile numbers: a label with every kind of object,
// a group, a sheet of cells and every kind of variable is written, and the bytes then choose,
// number by number, which members get a hostile value (0, -1, the ends of 16, 32 and 64 bits,
// fractions where whole numbers stand). The label checks are those of raw label files, but almost
// every input here is read and reaches the checks and the compilers.

#include "LabelFuzzSupport.h"

#include "core/editing/ObjectFactory.h"
#include "core/model/JsonLayer.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <string>
#include <vector>

using namespace TarelBarcode::Core;
using namespace TarelBarcode::Fuzzing;

namespace {

Json BaseLabel()
{
    LabelDocument document;
    document.Name = QStringLiteral("Envio");
    document.Setup.Grid.Columns = 2;
    document.Setup.Grid.Rows = 2;
    int32_t y = 1000;
    for (NewObjectKind kind :
         {NewObjectKind::Text, NewObjectKind::Barcode, NewObjectKind::Image, NewObjectKind::Rectangle,
          NewObjectKind::Line, NewObjectKind::Ellipse, NewObjectKind::Inverse}) {
        document.Objects.emplace_back(
            ObjectFactory::Create(kind, 1000, y, EnumName(kind), QStringLiteral("PED-000875")));
        y += 3000;
    }
    auto group = std::make_unique<GroupObject>();
    group->Name = QStringLiteral("Grupo");
    group->Children.emplace_back(
        ObjectFactory::Create(NewObjectKind::Text, 500, 500, QStringLiteral("Dentro"), QStringLiteral("x")));
    document.Objects.emplace_back(std::move(group));
    auto counter = std::make_unique<CounterVariable>();
    counter->Name = QStringLiteral("Serie");
    counter->FixedLength = 6;
    counter->Minimum = 1;
    counter->Maximum = 999999;
    document.Variables.emplace_back(std::move(counter));
    auto keyboard = std::make_unique<KeyboardInputVariable>();
    keyboard->Name = QStringLiteral("Lote");
    keyboard->Input.MaxLength = 8;
    keyboard->Input.FixedLength = true;
    keyboard->Output.PadCharacter = QChar(u'0');
    document.Variables.emplace_back(std::move(keyboard));
    auto date = std::make_unique<CurrentDateVariable>();
    date->Name = QStringLiteral("Hoy");
    date->OffsetDays = 30;
    document.Variables.emplace_back(std::move(date));
    static_cast<TextObject&>(*document.Objects[0]).Source = ValueSource::Variable(QStringLiteral("Serie"));
    static_cast<BarcodeObject&>(*document.Objects[1]).Source = ValueSource::Variable(QStringLiteral("Lote"));
    const QByteArray bytes = TlabSerializer::Serialize(document);
    return ParseJson(bytes.constData(), bytes.constData() + bytes.size(), TlabSerializer::MaxDepth);
}

// The base label's text cut at its numbers (all but the schema version): the text between them
// and each number as written. An input then only joins pieces instead of copying, changing and
// writing the whole label again, which cost more than reading and checking it.
struct CutLabel {
    std::vector<std::string> Between;  // one more than the numbers
    std::vector<std::string> Numbers;
};

void MarkNumbers(Json& value, std::vector<std::string>& numbers)
{
    static const std::string marker = "\x01#\x01";
    if (value.is_object()) {
        for (auto& [key, child] : value.items())
            if (key != "schemaVersion") MarkNumbers(child, numbers);
        return;
    }
    if (value.is_array()) {
        for (auto& child : value) MarkNumbers(child, numbers);
        return;
    }
    if (!value.is_number()) return;
    numbers.push_back(value.dump());
    value = marker;
}

CutLabel Cut()
{
    Json label = BaseLabel();
    CutLabel cut;
    MarkNumbers(label, cut.Numbers);
    // The marker as the writer escapes it, quotes included.
    const std::string written = "\"\\u0001#\\u0001\"";
    const std::string text = DumpJson(label);
    size_t from = 0;
    for (size_t at; (at = text.find(written, from)) != std::string::npos; from = at + written.size())
        cut.Between.push_back(text.substr(from, at - from));
    cut.Between.push_back(text.substr(from));
    if (cut.Between.size() != cut.Numbers.size() + 1) Finding("the base label's numbers were not all found");
    return cut;
}

// The number the bytes choose in place of one of the label's: most stay, the others become a
// hostile value (0, -1, the ends of 16, 32 and 64 bits, fractions).
std::string Number(const std::string& original, FuzzedDataProvider& in)
{
    if (in.remaining_bytes() == 0 || in.ConsumeIntegralInRange<int>(0, 3) != 0) return original;
    static const int64_t hostile[] = {0,     -1,    1,         2,          32767,           32768,
                                      65535, 65536, -32768,    2147483647, -2147483647 - 1, 200000000,
                                      4000,  4001,  INT64_MAX, INT64_MIN};
    switch (in.ConsumeIntegralInRange<int>(0, 3)) {
    case 0:
        return Json(hostile[in.ConsumeIntegralInRange<size_t>(0, std::size(hostile) - 1)]).dump();
    case 1:
        return Json(in.ConsumeIntegral<int32_t>()).dump();
    case 2:
        return Json(in.ConsumeIntegralInRange<int32_t>(-10, 100000)).dump();
    default:
        return Json(in.ConsumeFloatingPointInRange<double>(-1e6, 1e6)).dump();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const CutLabel cut = Cut();
    FuzzedDataProvider in(data, size);
    std::string text = cut.Between.front();
    for (size_t i = 0; i < cut.Numbers.size(); ++i) {
        text += Number(cut.Numbers[i], in);
        text += cut.Between[i + 1];
    }
    CheckLabel(text.data(), static_cast<qsizetype>(text.size()));
    return 0;
}
