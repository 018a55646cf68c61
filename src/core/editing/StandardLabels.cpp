#include "core/editing/StandardLabels.h"

#include "core/barcodes/BarcodeLayout.h"
#include "core/editing/LabelScaler.h"

#include <QDateTime>

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace TarelBarcode::Core {

namespace {

// Halves to the even neighbour, as the catalogue and the designs are measured.
int32_t RoundEven(double value)
{
    return static_cast<int32_t>(std::nearbyint(value));
}

int32_t Inches(double value)
{
    return RoundEven(value * 25400.0);
}
int32_t Mm(double value)
{
    return RoundEven(value * 1000.0);
}

StandardLabel RollIn(const char* id, StandardCategory category, StandardContent content, double w, double h)
{
    return {QString::fromLatin1(id), category, content, Inches(w), Inches(h), LengthUnit::Inch, std::nullopt};
}

StandardLabel RollMm(const char* id, StandardCategory category, StandardContent content, double w, double h)
{
    return {QString::fromLatin1(id), category, content, Mm(w), Mm(h), LengthUnit::Millimeter, std::nullopt};
}

StandardLabel Letter(const char* id, StandardContent content, double w, double h, int32_t columns, int32_t rows,
                     double left, double top, double hgap, double vgap)
{
    const StandardSheet sheet{215900, 279400, columns, rows, Inches(left), Inches(top), Inches(hgap), Inches(vgap)};
    return {
        QString::fromLatin1(id), StandardCategory::LetterSheet, content, Inches(w), Inches(h), LengthUnit::Inch, sheet};
}

StandardLabel A4(const char* id, StandardContent content, double w, double h, int32_t columns, int32_t rows,
                 double left, double top, double hgap, double vgap)
{
    const StandardSheet sheet{210000, 297000, columns, rows, Mm(left), Mm(top), Mm(hgap), Mm(vgap)};
    return {QString::fromLatin1(id), StandardCategory::A4Sheet, content, Mm(w), Mm(h), LengthUnit::Millimeter, sheet};
}

std::vector<StandardLabel> BuildCatalogue()
{
    using Cat = StandardCategory;
    using Con = StandardContent;
    return {
        RollIn("ship-4x6", Cat::Shipping, Con::Shipping, 4, 6),
        RollMm("ship-100x150", Cat::Shipping, Con::Shipping, 100, 150),
        RollIn("ship-4x4", Cat::Shipping, Con::Shipping, 4, 4),
        RollIn("sscc-4x6", Cat::Logistics, Con::Sscc, 4, 6),
        RollMm("sscc-100x150", Cat::Logistics, Con::Sscc, 100, 150),
        RollIn("prod-2x1", Cat::Product, Con::Product, 2, 1),
        RollMm("prod-50x25", Cat::Product, Con::Product, 50, 25),
        RollMm("prod-40x30", Cat::Product, Con::Product, 40, 30),
        RollIn("prod-3x2", Cat::Product, Con::Product, 3, 2),
        RollMm("shelf-70x38", Cat::ShelfPrice, Con::ShelfPrice, 70, 38),
        RollIn("shelf-2.25x1.25", Cat::ShelfPrice, Con::ShelfPrice, 2.25, 1.25),
        RollIn("shelf-4x2", Cat::ShelfPrice, Con::ShelfPrice, 4, 2),
        RollMm("pharma-50x30", Cat::Pharmacy, Con::Pharmacy, 50, 30),
        RollMm("pharma-57x32", Cat::Pharmacy, Con::Pharmacy, 57, 32),
        RollIn("pharma-2x1.25", Cat::Pharmacy, Con::Pharmacy, 2, 1.25),
        RollIn("jewel-2.2x0.5", Cat::Jewelry, Con::Jewelry, 2.2, 0.5),
        RollIn("addr-4x1", Cat::Address, Con::Address, 4, 1),
        RollMm("addr-89x36", Cat::Address, Con::Address, 89, 36),
        Letter("letter-30", Con::Address, 2.625, 1, 3, 10, 3.0 / 16, 0.5, 1.0 / 8, 0),
        Letter("letter-20", Con::Address, 4, 1, 2, 10, 5.0 / 32, 0.5, 3.0 / 16, 0),
        Letter("letter-14", Con::Address, 4, 4.0 / 3, 2, 7, 5.0 / 32, 5.0 / 6, 3.0 / 16, 0),
        Letter("letter-10", Con::Address, 4, 2, 2, 5, 5.0 / 32, 0.5, 3.0 / 16, 0),
        Letter("letter-6", Con::Shipping, 4, 10.0 / 3, 2, 3, 5.0 / 32, 0.5, 3.0 / 16, 0),
        Letter("letter-80", Con::Product, 1.75, 0.5, 4, 20, 9.0 / 32, 0.5, 5.0 / 16, 0),
        Letter("letter-60", Con::Product, 1.75, 2.0 / 3, 4, 15, 9.0 / 32, 0.5, 5.0 / 16, 0),
        Letter("letter-2", Con::Shipping, 8.5, 5.5, 1, 2, 0, 0, 0, 0),
        Letter("letter-1", Con::Shipping, 8.5, 11, 1, 1, 0, 0, 0, 0),
        A4("a4-21", Con::Address, 63.5, 38.1, 3, 7, 7.25, 15.15, 2.5, 0),
        A4("a4-14", Con::Address, 99.1, 38.1, 2, 7, 4.65, 15.15, 2.5, 0),
    };
}

constexpr double MicrometresPerPoint = 352.77777777777777;
constexpr int32_t ModuleStep = 125;

// A module width brought down to whole steps of the printer grid, never below one step.
int32_t ToModuleStep(int32_t width)
{
    return std::max(width / ModuleStep * ModuleStep, ModuleStep);
}

// The sample designs, laid out as fractions of a W by H canvas.
class Design {
public:
    Design(int32_t w, int32_t h) : W(w), H(h) {}

    ObjectList Objects;

    TextObject& Text(const char* name, double x, double y, double h, const QString& text, bool bold = false,
                     double right = 0.97)
    {
        auto object = std::make_unique<TextObject>();
        object->Name = QString::fromLatin1(name);
        object->X = RoundEven(W * x);
        object->Y = RoundEven(H * y);
        object->Bold = bold;
        object->Source = ValueSource::Fixed(text);
        object->Font = FontRef{};
        object->Font.IsPrinterFont = true;
        object->Font.PrinterFontId = QStringLiteral("0");
        // 0.58: the assumed width of a character as a fraction of its height.
        const double n = text.isEmpty() ? 10.0 : static_cast<double>(text.size());
        const double byWidth = W * (right - x) / (n * 0.58 * (bold ? 1.08 : 1.0));
        const double points = std::min(H * h, byWidth) / MicrometresPerPoint;
        object->Font.SizePoints = std::max(std::nearbyint(points * 10.0) / 10.0, 4.0);
        return Add(std::move(object));
    }

    void Line(const char* name, double y, double t)
    {
        auto object = std::make_unique<LineObject>();
        object->Name = QString::fromLatin1(name);
        object->X = RoundEven(W * 0.03);
        object->Y = RoundEven(H * y);
        object->Width = RoundEven(W * 0.94);
        object->Thickness = std::max(RoundEven(H * t), 125);
        Add(std::move(object));
    }

    void Border()
    {
        auto object = std::make_unique<RectangleObject>();
        object->Name = QStringLiteral("Borde");
        const int32_t c = std::min(RoundEven(H * 0.015), RoundEven(W * 0.02));
        object->X = c;
        object->Y = c;
        object->Width = W - 2 * c;
        object->Height = H - 2 * c;
        object->OutlineThickness = std::max(std::min(W, H) / 200, 125);
        Add(std::move(object));
    }

    void Linear(const char* name, Symbology symbology, const QString& value, std::optional<double> x, double y,
                double w, double b)
    {
        auto object = std::make_unique<BarcodeObject>();
        object->Name = QString::fromLatin1(name);
        object->Symbology = symbology;
        object->Source = ValueSource::Fixed(value);
        const int32_t modules = StandardLabels::Modules(symbology, value);
        const int32_t module = ToModuleStep(RoundEven(W * w) / modules);
        object->XDimension = module;
        object->Width = modules * module;
        if (x) {
            object->X = RoundEven(W * *x);
        } else {
            const int32_t centred = (W - object->Width) / 2;
            object->X = centred < 1 ? 0 : centred;
        }
        object->Y = RoundEven(H * y);
        object->BarHeight = RoundEven(H * b);
        object->Height = object->BarHeight + BarcodeLayout::HumanReadableHeight(*object);
        Add(std::move(object));
    }

    void Matrix(const char* name, Symbology symbology, const QString& value, double x, double y, double s, int32_t m)
    {
        auto object = std::make_unique<BarcodeObject>();
        object->Name = QString::fromLatin1(name);
        object->Symbology = symbology;
        object->Source = ValueSource::Fixed(value);
        object->X = RoundEven(W * x);
        object->Y = RoundEven(H * y);
        const int32_t module = ToModuleStep(RoundEven(H * s) / m);
        object->XDimension = module;
        object->Width = m * module;
        object->Height = m * module;
        Add(std::move(object));
    }

private:
    template <class T>
    T& Add(std::unique_ptr<T> object)
    {
        T& ref = *object;
        Objects.push_back(ClonePtr<LabelObject>(std::move(object)));
        return ref;
    }

    const int32_t W;
    const int32_t H;
};

void BuildShipping(Design& d, LabelDocument& document)
{
    auto date = std::make_unique<CurrentDateVariable>();
    date->Name = QStringLiteral("Fecha");
    document.Variables.push_back(ClonePtr<Variable>(std::move(date)));

    d.Border();
    d.Text("Remitente", 0.05, 0.03, 0.026, QStringLiteral("DE: Distribuidora Ejemplo, S.A. de C.V."), true);
    d.Text("RemitenteDireccion", 0.05, 0.065, 0.022, QStringLiteral("Col. Escalón, San Salvador"));
    d.Line("Linea1", 0.105, 0.004);
    d.Text("Para", 0.05, 0.125, 0.022, QStringLiteral("PARA:"));
    d.Text("Destinatario", 0.05, 0.16, 0.05, QStringLiteral("Farmacia Central"), true);
    d.Text("Direccion", 0.05, 0.225, 0.028, QStringLiteral("Av. Roosevelt #1520, San Miguel"));
    d.Text("Telefono", 0.05, 0.268, 0.028, QStringLiteral("Tel. 2600-0000"));
    d.Line("Linea2", 0.325, 0.004);
    d.Text("Pedido", 0.05, 0.35, 0.045, QStringLiteral("PEDIDO 000875"), true);
    d.Linear("CodigoPedido", Symbology::Code128, QStringLiteral("PED-000875"), std::nullopt, 0.43, 0.88, 0.17);
    d.Line("Linea3", 0.705, 0.004);
    d.Text("Bultos", 0.05, 0.73, 0.035, QStringLiteral("Bultos: 1 de 3"), true);
    d.Text("Peso", 0.55, 0.73, 0.035, QStringLiteral("Peso: 12.5 kg"));
    d.Text("FechaEnvio", 0.05, 0.8, 0.03, QString()).Source = ValueSource::Variable(QStringLiteral("Fecha"));
    d.Text("Nota", 0.05, 0.86, 0.026, QStringLiteral("Frágil · Manéjese con cuidado"));
}

void BuildSscc(Design& d)
{
    d.Text("Empresa", 0.04, 0.03, 0.033, QStringLiteral("Distribuidora Ejemplo, S.A. de C.V."), true);
    d.Text("EmpresaDireccion", 0.04, 0.072, 0.024, QStringLiteral("Col. Escalón, San Salvador, El Salvador"));
    d.Line("Linea1", 0.11, 0.004);
    d.Text("SsccTitulo", 0.04, 0.125, 0.022, QStringLiteral("SSCC"));
    d.Text("Sscc", 0.04, 0.152, 0.042, QStringLiteral("(00) 3 7701234 000000001 2"), true);
    d.Line("Linea2", 0.215, 0.004);
    d.Text("ContenidoTitulo", 0.04, 0.23, 0.022, QStringLiteral("CONTENIDO (02)"));
    d.Text("Contenido", 0.04, 0.256, 0.034, QStringLiteral("07701234567897"), true);
    d.Text("LoteTitulo", 0.58, 0.23, 0.022, QStringLiteral("LOTE (10)"));
    d.Text("Lote", 0.58, 0.256, 0.034, QStringLiteral("L2611A"), true);
    d.Text("VenceTitulo", 0.04, 0.31, 0.022, QStringLiteral("VENCE (17)"));
    d.Text("Vence", 0.04, 0.336, 0.034, QStringLiteral("30/11/2027"), true);
    d.Text("CantidadTitulo", 0.58, 0.31, 0.022, QStringLiteral("CANTIDAD (37)"));
    d.Text("Cantidad", 0.58, 0.336, 0.034, QStringLiteral("24"), true);
    d.Line("Linea3", 0.39, 0.004);
    d.Linear("CodigoContenido", Symbology::Gs1_128, QStringLiteral("(02)07701234567897(17)271130(37)24(10)L2611A"),
             std::nullopt, 0.42, 0.92, 0.15);
    d.Line("Linea4", 0.66, 0.004);
    d.Linear("CodigoSscc", Symbology::Gs1_128, QStringLiteral("(00)377012340000000012"), std::nullopt, 0.69, 0.92,
             0.18);
}

void BuildProduct(Design& d)
{
    d.Text("Producto", 0.05, 0.05, 0.13, QStringLiteral("Acetaminofén 500 mg"), true);
    d.Text("Precio", 0.05, 0.22, 0.12, QStringLiteral("Precio: $3.75"));
    d.Linear("CodigoBarras", Symbology::Ean13, QStringLiteral("7701234567897"), std::nullopt, 0.4, 0.9, 0.36);
}

void BuildShelfPrice(Design& d)
{
    d.Text("Producto", 0.04, 0.05, 0.11, QStringLiteral("Acetaminofén 500 mg x 100"), true);
    d.Text("Precio", 0.04, 0.2, 0.38, QStringLiteral("$3.75"), true);
    d.Text("PrecioNota", 0.04, 0.64, 0.08, QStringLiteral("Precio con IVA"));
    d.Text("Codigo", 0.04, 0.78, 0.08, QStringLiteral("Cód. PRD-000875"));
    d.Linear("CodigoBarras", Symbology::Ean13, QStringLiteral("7701234567897"), 0.52, 0.6, 0.44, 0.22);
}

void BuildPharmacy(Design& d, int32_t w, int32_t h)
{
    d.Text("Producto", 0.04, 0.05, 0.12, QStringLiteral("Amoxicilina 500 mg"), true);
    d.Text("Presentacion", 0.04, 0.2, 0.09, QStringLiteral("Caja x 21 cápsulas"));
    d.Text("Lote", 0.04, 0.34, 0.09, QStringLiteral("Lote: L2611A"));
    d.Text("Vence", 0.04, 0.46, 0.09, QStringLiteral("Vence: 11/2027"));
    d.Text("Precio", 0.04, 0.62, 0.2, QStringLiteral("$6.50"), true);
    // The symbol's right edge lies at 0.96 of the width.
    const double x = 0.96 - 0.44 * static_cast<double>(h) / static_cast<double>(w);
    d.Matrix("DataMatrix", Symbology::Gs1DataMatrix, QStringLiteral("(01)07701234567897(17)271130(10)L2611A"), x, 0.32,
             0.44, 24);
}

void BuildJewelry(Design& d)
{
    d.Matrix("QR", Symbology::QrCode, QStringLiteral("AN-0142"), 0.02, 0.1, 0.8, 25);
    d.Text("Precio", 0.2, 0.08, 0.34, QStringLiteral("$45.00"), true, 0.47);
    d.Text("Codigo", 0.2, 0.55, 0.26, QStringLiteral("AN-0142"), false, 0.47);
}

void BuildAddress(Design& d)
{
    d.Text("Nombre", 0.05, 0.1, 0.18, QStringLiteral("Sra. Nombre Apellido"), true);
    d.Text("Direccion", 0.05, 0.38, 0.11, QStringLiteral("Avenida Central #123, Col. Escalón"));
    d.Text("Ciudad", 0.05, 0.56, 0.12, QStringLiteral("San Salvador, El Salvador"));
    d.Text("Telefono", 0.05, 0.76, 0.1, QStringLiteral("Tel. 2200-0000"));
}

}  // namespace

const std::vector<StandardLabel>& StandardLabels::All()
{
    static const std::vector<StandardLabel> all = BuildCatalogue();
    return all;
}

const StandardLabel* StandardLabels::Find(const QString& id)
{
    for (const auto& entry : All())
        if (entry.Id == id) return &entry;
    return nullptr;
}

int32_t StandardLabels::Modules(Symbology symbology, const QString& value)
{
    if (symbology == Symbology::Ean13 || symbology == Symbology::UpcA) return 113;
    QString stripped = value;
    stripped.remove(u'(').remove(u')');
    const int32_t n = static_cast<int32_t>(stripped.size());
    const int32_t digits = static_cast<int32_t>(
        std::count_if(stripped.begin(), stripped.end(), [](QChar c) { return c >= u'0' && c <= u'9'; }));
    const int32_t start = symbology == Symbology::Code128 ? 2 : 4;
    return (start + (digits + 1) / 2 + (n - digits)) * 11 + 33;
}

LabelDocument StandardLabels::Create(const StandardLabel& standard, std::optional<int32_t> width,
                                     std::optional<int32_t> height, const std::optional<StandardSheet>& sheet)
{
    LabelDocument document;
    document.Created = QDateTime::currentDateTime();
    document.Setup = LabelSetup{};
    document.Setup.Width = standard.Width;
    document.Setup.Height = standard.Height;
    document.Setup.DisplayUnit = standard.Unit;

    Design design(standard.Width, standard.Height);
    switch (standard.Content) {
    case StandardContent::Shipping:
        BuildShipping(design, document);
        break;
    case StandardContent::Sscc:
        BuildSscc(design);
        break;
    case StandardContent::Product:
        BuildProduct(design);
        break;
    case StandardContent::ShelfPrice:
        BuildShelfPrice(design);
        break;
    case StandardContent::Pharmacy:
        BuildPharmacy(design, standard.Width, standard.Height);
        break;
    case StandardContent::Jewelry:
        BuildJewelry(design);
        break;
    case StandardContent::Address:
        BuildAddress(design);
        break;
    }
    for (auto& object : design.Objects) document.Objects.push_back(std::move(object));

    LabelScaler::Scale(document, std::max(width.value_or(standard.Width), 1000),
                       std::max(height.value_or(standard.Height), 1000));
    ApplySheet(document.Setup, sheet ? sheet : standard.Sheet);
    return document;
}

void StandardLabels::ApplySheet(LabelSetup& setup, const std::optional<StandardSheet>& sheet)
{
    if (!sheet) return;
    setup.Media = MediaKind::Sheet;
    setup.PaperWidth = sheet->PaperWidth;
    setup.PaperHeight = sheet->PaperHeight;
    LabelGrid grid;
    grid.Columns = std::max(sheet->Columns, 1);
    grid.Rows = std::max(sheet->Rows, 1);
    grid.HorizontalGap = std::max(sheet->HorizontalGap, 0);
    grid.VerticalGap = std::max(sheet->VerticalGap, 0);
    setup.Grid = grid;

    const int64_t usedWidth =
        int64_t{sheet->Left} + int64_t{grid.Columns} * setup.Width + int64_t{grid.Columns - 1} * grid.HorizontalGap;
    const int64_t usedHeight =
        int64_t{sheet->Top} + int64_t{grid.Rows} * setup.Height + int64_t{grid.Rows - 1} * grid.VerticalGap;
    const auto rest = [](int64_t paper, int64_t used) {
        return static_cast<int32_t>(std::clamp<int64_t>(paper - used, 0, INT32_MAX));
    };
    setup.Margins = Margins(std::max(sheet->Left, 0), std::max(sheet->Top, 0), rest(sheet->PaperWidth, usedWidth),
                            rest(sheet->PaperHeight, usedHeight));
}

bool StandardLabels::Fits(const StandardSheet& sheet, int32_t width, int32_t height)
{
    const int64_t across = sheet.Columns < 2
        ? int64_t{width}
        : int64_t{sheet.Columns} * width + int64_t{sheet.Columns - 1} * sheet.HorizontalGap;
    const int64_t down =
        sheet.Rows < 2 ? int64_t{height} : int64_t{sheet.Rows} * height + int64_t{sheet.Rows - 1} * sheet.VerticalGap;
    return sheet.PaperWidth >= sheet.Left + across && sheet.PaperHeight >= sheet.Top + down;
}

}  // namespace TarelBarcode::Core
