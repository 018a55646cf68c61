#include "BenchLabels.h"

#include "core/editing/StandardLabels.h"

namespace TarelBarcode::Bench {

using namespace Core;

namespace {

std::unique_ptr<TextObject> Text(int i)
{
    auto text = std::make_unique<TextObject>();
    text->Name = QStringLiteral("Texto%1").arg(i);
    text->Source = ValueSource::Fixed(QStringLiteral("Línea de texto número %1").arg(i));
    text->X = (i % 10) * 9000;
    text->Y = (i / 10 % 40) * 1200;
    text->Width = 8000;
    text->Height = 1100;
    return text;
}

std::unique_ptr<BarcodeObject> Barcode(int i)
{
    auto barcode = std::make_unique<BarcodeObject>();
    barcode->Name = QStringLiteral("Codigo%1").arg(i);
    barcode->Source = ValueSource::Fixed(QStringLiteral("TAREL%1").arg(100000 + i));
    barcode->X = (i % 4) * 25000;
    barcode->Y = (i / 4 % 10) * 15000;
    barcode->Width = 24000;
    barcode->Height = 12000;
    return barcode;
}

}  // namespace

LabelDocument ManyTexts(int count)
{
    LabelDocument doc;
    for (int i = 0; i < count; ++i) doc.Objects.push_back(Text(i));
    return doc;
}

LabelDocument ManyBarcodes(int count)
{
    LabelDocument doc;
    for (int i = 0; i < count; ++i) doc.Objects.push_back(Barcode(i));
    return doc;
}

LabelDocument LargeImage(int side)
{
    LabelDocument doc;
    EmbeddedResource picture;
    picture.FileName = QStringLiteral("grande.bin");
    picture.MediaType = QStringLiteral("application/octet-stream");
    picture.Data.resize(static_cast<qsizetype>(side) * side);
    for (qsizetype i = 0; i < picture.Data.size(); ++i) picture.Data[i] = static_cast<char>((i * 131) ^ (i >> 7));
    auto image = std::make_unique<ImageObject>();
    image->ResourceId = picture.Id;
    image->Width = 90000;
    image->Height = 45000;
    doc.Resources.push_back(std::move(picture));
    doc.Objects.push_back(std::move(image));
    return doc;
}

LabelDocument DeepGroups(int depth)
{
    LabelDocument doc;
    auto current = std::make_unique<GroupObject>();
    current->Children.push_back(Text(0));
    for (int i = 1; i < depth; ++i) {
        auto outer = std::make_unique<GroupObject>();
        outer->Children.push_back(std::move(current));
        outer->Children.push_back(Text(i));
        current = std::move(outer);
    }
    doc.Objects.push_back(std::move(current));
    return doc;
}

LabelDocument TextAndBarcode()
{
    LabelDocument doc;
    doc.Setup.Width = 101600;
    doc.Setup.Height = 152400;
    for (int i = 0; i < 4; ++i) doc.Objects.push_back(Text(i));
    doc.Objects.push_back(Barcode(0));
    auto box = std::make_unique<RectangleObject>();
    box->X = 2000;
    box->Y = 2000;
    box->Width = 97600;
    box->Height = 148400;
    doc.Objects.push_back(std::move(box));
    return doc;
}

void BindCode(LabelDocument& doc)
{
    doc.DataSource = DataSourceBinding{};
    auto field = std::make_unique<DatabaseFieldVariable>();
    field->Name = QStringLiteral("Codigo");
    field->FieldName = QStringLiteral("Codigo");
    doc.Variables.push_back(std::move(field));
}

LabelDocument TextAndBarcodeByCode()
{
    LabelDocument doc = TextAndBarcode();
    BindCode(doc);
    ObjectAs<BarcodeObject>(doc.Objects[4].get())->Source = ValueSource::Variable("Codigo");
    ObjectAs<TextObject>(doc.Objects[0].get())->Source = ValueSource::Variable("Codigo");
    return doc;
}

std::vector<std::pair<std::string, LabelDocument>> StressLabels()
{
    std::vector<std::pair<std::string, LabelDocument>> labels;
    labels.emplace_back("many_texts", ManyTexts());
    labels.emplace_back("many_barcodes", ManyBarcodes());
    labels.emplace_back("large_image", LargeImage());
    labels.emplace_back("deep_groups", DeepGroups());
    labels.emplace_back("text_and_barcode", TextAndBarcode());
    return labels;
}

std::vector<std::pair<std::string, LabelDocument>> AllLabels()
{
    std::vector<std::pair<std::string, LabelDocument>> labels;
    for (const auto& standard : StandardLabels::All())
        labels.emplace_back("std/" + standard.Id.toStdString(), StandardLabels::Create(standard));
    for (auto& stress : StressLabels()) labels.push_back(std::move(stress));
    return labels;
}

}  // namespace TarelBarcode::Bench
