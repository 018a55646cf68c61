// Label files made of valid members with hostile numbers: a label with every kind of object,
// a group, a sheet of cells and every kind of variable is written, and the bytes then choose,
// number by number, which members get a hostile value (0, -1, the ends of 16, 32 and 64 bits,
// fractions where whole numbers stand). The label checks are those of raw label files, but almost
// every input here is read and reaches the checks and the compilers.

#include "LabelFuzzSupport.h"

#include "core/editing/ObjectFactory.h"
#include "core/model/JsonLayer.h"

#include <fuzzer/FuzzedDataProvider.h>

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

void Mutate(Json& value, FuzzedDataProvider& in)
{
    if (value.is_object()) {
        for (auto& [key, child] : value.items())
            if (key != "schemaVersion") Mutate(child, in);
        return;
    }
    if (value.is_array()) {
        for (auto& child : value) Mutate(child, in);
        return;
    }
    if (!value.is_number() || in.remaining_bytes() == 0 || in.ConsumeIntegralInRange<int>(0, 3) != 0) return;
    static const int64_t hostile[] = {0,     -1,    1,         2,          32767,           32768,
                                      65535, 65536, -32768,    2147483647, -2147483647 - 1, 200000000,
                                      4000,  4001,  INT64_MAX, INT64_MIN};
    switch (in.ConsumeIntegralInRange<int>(0, 3)) {
    case 0:
        value = hostile[in.ConsumeIntegralInRange<size_t>(0, std::size(hostile) - 1)];
        break;
    case 1:
        value = in.ConsumeIntegral<int32_t>();
        break;
    case 2:
        value = in.ConsumeIntegralInRange<int32_t>(-10, 100000);
        break;
    default:
        value = in.ConsumeFloatingPointInRange<double>(-1e6, 1e6);
        break;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const Json base = BaseLabel();
    FuzzedDataProvider in(data, size);
    Json label = base;
    Mutate(label, in);
    const std::string text = DumpJson(label);
    CheckLabel(text.data(), static_cast<qsizetype>(text.size()));
    return 0;
}
