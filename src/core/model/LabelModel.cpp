#include "core/model/LabelDocument.h"

namespace TarelBarcode::Core {

const ValueSource* PrintedSource(const LabelObject& object)
{
    return PrintedSource(const_cast<LabelObject&>(object));
}

ValueSource* PrintedSource(LabelObject& object)
{
    if (auto* t = ObjectAs<TextObject>(&object)) return &t->Source;
    if (auto* b = ObjectAs<BarcodeObject>(&object)) return &b->Source;
    if (auto* i = ObjectAs<ImageObject>(&object); i && i->Source.Kind == ValueSourceKind::Variable) return &i->Source;
    return nullptr;
}

std::unique_ptr<LabelObject> CloneOf(const LabelObject& object)
{
    switch (object.Kind()) {
    case ObjectKind::Text:
        return std::make_unique<TextObject>(static_cast<const TextObject&>(object));
    case ObjectKind::Barcode:
        return std::make_unique<BarcodeObject>(static_cast<const BarcodeObject&>(object));
    case ObjectKind::Image:
        return std::make_unique<ImageObject>(static_cast<const ImageObject&>(object));
    case ObjectKind::Rectangle:
        return std::make_unique<RectangleObject>(static_cast<const RectangleObject&>(object));
    case ObjectKind::Ellipse:
        return std::make_unique<EllipseObject>(static_cast<const EllipseObject&>(object));
    case ObjectKind::Line:
        return std::make_unique<LineObject>(static_cast<const LineObject&>(object));
    case ObjectKind::Inverse:
        return std::make_unique<InverseObject>(static_cast<const InverseObject&>(object));
    case ObjectKind::Group:
        return std::make_unique<GroupObject>(static_cast<const GroupObject&>(object));
    }
    return nullptr;
}

std::unique_ptr<Variable> CloneOf(const Variable& variable)
{
    switch (variable.Kind()) {
    case VariableKind::Keyboard:
        return std::make_unique<KeyboardInputVariable>(static_cast<const KeyboardInputVariable&>(variable));
    case VariableKind::CurrentDate:
        return std::make_unique<CurrentDateVariable>(static_cast<const CurrentDateVariable&>(variable));
    case VariableKind::CurrentTime:
        return std::make_unique<CurrentTimeVariable>(static_cast<const CurrentTimeVariable&>(variable));
    case VariableKind::Counter:
        return std::make_unique<CounterVariable>(static_cast<const CounterVariable&>(variable));
    case VariableKind::DatabaseField:
        return std::make_unique<DatabaseFieldVariable>(static_cast<const DatabaseFieldVariable&>(variable));
    case VariableKind::Rfid:
        return std::make_unique<RfidVariable>(static_cast<const RfidVariable&>(variable));
    case VariableKind::Formula:
        return std::make_unique<FormulaVariable>(static_cast<const FormulaVariable&>(variable));
    }
    return nullptr;
}

std::unique_ptr<BarcodeDetails> CloneOf(const BarcodeDetails& details)
{
    switch (details.Kind()) {
    case BarcodeDetailsKind::Code128:
        return std::make_unique<Code128Details>(static_cast<const Code128Details&>(details));
    case BarcodeDetailsKind::QrCode:
        return std::make_unique<QrCodeDetails>(static_cast<const QrCodeDetails&>(details));
    case BarcodeDetailsKind::DataMatrix:
        return std::make_unique<DataMatrixDetails>(static_cast<const DataMatrixDetails&>(details));
    case BarcodeDetailsKind::Pdf417:
        return std::make_unique<Pdf417Details>(static_cast<const Pdf417Details&>(details));
    case BarcodeDetailsKind::MicroPdf417:
        return std::make_unique<MicroPdf417Details>(static_cast<const MicroPdf417Details&>(details));
    case BarcodeDetailsKind::Aztec:
        return std::make_unique<AztecDetails>(static_cast<const AztecDetails&>(details));
    case BarcodeDetailsKind::MaxiCode:
        return std::make_unique<MaxiCodeDetails>(static_cast<const MaxiCodeDetails&>(details));
    case BarcodeDetailsKind::DataBar:
        return std::make_unique<DataBarDetails>(static_cast<const DataBarDetails&>(details));
    }
    return nullptr;
}

QString DataSourceBinding::DisplayName() const
{
    if (CommandKind == DataSourceCommandKind::Query) return QStringLiteral("SQL");
    if (Table) return *Table;
    if (Connection) {
        if (Connection->FilePath) {
            // Labels made on Windows carry Windows paths: split on both separators.
            const QString& path = *Connection->FilePath;
            const qsizetype cut = std::max(path.lastIndexOf(u'/'), path.lastIndexOf(u'\\'));
            return path.mid(cut + 1);
        }
        if (Connection->Database) return *Connection->Database;
        if (Connection->Dsn) return *Connection->Dsn;
    }
    return QStringLiteral("\u2014");
}

void DataSourceBinding::ApplyLegacySortDescending(std::optional<bool> descending)
{
    pendingDescending_ = descending.value_or(false);
    if (!Sort.empty()) Sort.front().Descending = pendingDescending_;
}

void DataSourceBinding::ApplyLegacySortField(const std::optional<QString>& field)
{
    if (!field || field->trimmed().isEmpty()) return;
    Sort.insert(Sort.begin(), DataSortKey{*field, pendingDescending_});
}

bool IsPatterned(FillStyle fill)
{
    switch (fill) {
    case FillStyle::None:
    case FillStyle::Clear:
    case FillStyle::Solid:
        return false;
    case FillStyle::DiagonalRight:
    case FillStyle::DiagonalLeft:
    case FillStyle::Vertical:
    case FillStyle::Horizontal:
    case FillStyle::Cross:
    case FillStyle::DiagonalCross:
    case FillStyle::Percent25:
    case FillStyle::Percent50:
    case FillStyle::Percent75:
        return true;
    }
    return true;
}

}  // namespace TarelBarcode::Core
