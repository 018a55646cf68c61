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

// A 4 x 6 in shipping label of 36 lines in a desktop font, none the same: sender, recipient,
// contents and references, so every line is drawn by the renderer.
LabelDocument TextHeavyLabel()
{
    LabelDocument doc;
    doc.Setup.Width = 101600;
    doc.Setup.Height = 152400;
    const QString lines[] = {"Remitente: Tarel Etiquetas S.L.",
                             "Polígono Industrial Norte, nave 14",
                             "28108 Alcobendas (Madrid)",
                             "Tel. +34 916 555 201",
                             "Destinatario:",
                             "Distribuciones Ñandú y Cía.",
                             "Avenida de la Constitución 127, 3º B",
                             "41001 Sevilla",
                             "España",
                             "Pedido 2026-118734",
                             "Albarán AB-55120-7",
                             "Bultos 3 de 5",
                             "Peso 12,450 kg",
                             "Volumen 0,084 m³",
                             "Fecha de envío 15/12/2026",
                             "Entrega prevista 17/12/2026",
                             "Servicio 24 h",
                             "Ruta S-41 / reparto 07",
                             "Contenido: material de oficina",
                             "Frágil — no apilar",
                             "Mantener seco",
                             "Referencia cliente XZ-9931",
                             "Lote L2611A",
                             "Caducidad 30/11/2027",
                             "Observaciones: llamar antes",
                             "de entregar; horario de 9 a 14",
                             "Muelle de carga 3",
                             "Código postal de reparto 41001",
                             "Agencia Sur, delegación 12",
                             "Incidencias: 900 555 100",
                             "www.tarel.example/seguimiento",
                             "Nº de seguimiento TRL0004471126",
                             "Reembolso: no",
                             "Portes pagados",
                             "Declarado: 245,00 €",
                             "Gracias por su confianza"};
    int i = 0;
    for (const QString& line : lines) {
        auto text = std::make_unique<TextObject>();
        text->Name = QStringLiteral("Linea%1").arg(i);
        text->Source = ValueSource::Fixed(line);
        text->Font.IsPrinterFont = false;
        text->Font.Family = QStringLiteral("DejaVu Sans");
        text->Font.SizePoints = 8 + (i % 4) * 2;
        text->Bold = i % 5 == 0;
        text->X = 3000;
        text->Y = 3000 + i * 4000;
        text->Width = 95000;
        text->Height = 3800;
        doc.Objects.push_back(std::move(text));
        ++i;
    }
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
