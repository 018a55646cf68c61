#include "ui/viewmodels/labelsetup/LabelPropertiesViewModel.h"

#include "app/localization/Texts.h"
#include "core/languages/PrintLayout.h"
#include "core/languages/ZplCompiler.h"
#include "ui/viewmodels/labelsetup/SetupLengths.h"

#include <algorithm>
#include <cmath>

namespace TarelBarcode::UI::ViewModels {

using Core::LengthUnit;
using Localization::Texts;

namespace {

QStringList TextsOf(std::initializer_list<const char*> keys)
{
    QStringList texts;
    for (const char* key : keys) texts << Texts::Current()[QString::fromLatin1(key)];
    return texts;
}

std::optional<QString> Trimmed(const QString& text)
{
    const QString trimmed = text.trimmed();
    return trimmed.isEmpty() ? std::nullopt : std::optional<QString>(trimmed);
}

QString TimeText(const std::optional<QDateTime>& time)
{
    if (!time) return QStringLiteral("—");
    const QLocale culture = Texts::Current().Culture();
    return Localization::ShortDateTime(culture, *time);
}

bool SameNumber(const std::optional<double>& a, const std::optional<double>& b)
{
    return a.has_value() == b.has_value() && (!a || *a == *b);
}

}  // namespace

LabelPropertiesViewModel::LabelPropertiesViewModel(Services::PrinterStore& store, const Core::LabelDocument& document,
                                                   QObject* parent)
    : ObservableObject(parent),
      store_(store)
{
    sections_ = TextsOf({"LpSectionPrinter", "LpSectionDimensions", "LpSectionPaper", "LpSectionFormats",
                         "LpSectionStyle", "LpSectionInfo"});
    memoryOptions_ = TextsOf({"LpMemoryDram", "LpMemoryFlash", "LpMemoryCard"});
    sensingOptions_ = TextsOf({"LpPrinterDecides", "LpSensingGap", "LpSensingMark", "LpSensingContinuous"});
    methodOptions_ = TextsOf({"LpPrinterDecides", "LpMethodDirect", "LpMethodTransfer"});
    startCornerOptions_ = TextsOf({"LpCornerTopLeft", "LpCornerTopRight", "LpCornerBottomLeft", "LpCornerBottomRight"});
    directionOptions_ = TextsOf({"LpDirectionHorizontal", "LpDirectionVertical"});

    const Core::LabelSetup& setup = document.Setup;
    original_ = setup;
    originalStyle_ = document.Style;
    printers_ = store_.Printers().Items();
    const Printing::PrinterProfile* found =
        document.Printer.ProfileName ? store_.Find(*document.Printer.ProfileName) : nullptr;
    SelectPrinter(found ? found : store_.Last());

    const Core::PrintDefaults& defaults = document.PrintDefaults;
    useSpeed_ = defaults.Speed.has_value();
    speed_ = defaults.Speed.value_or(4);
    useDarkness_ = defaults.Darkness.has_value();
    darkness_ = defaults.Darkness.value_or(15);
    storageEnabled_ = document.Storage.Enabled;
    memoryIndex_ = static_cast<int>(document.Storage.Memory);
    storageName_ = document.Storage.Name.value_or(QString());

    unit_ = setup.DisplayUnit;
    landscape_ = setup.Orientation == Core::LabelOrientation::Landscape;
    rotated_ = setup.Rotated180;
    labelWidth_ = Core::PrintLayout::PrintedWidth(setup);
    labelHeight_ = Core::PrintLayout::PrintedLength(setup);
    margins_ = setup.Margins;
    cornerRadius_ = setup.CornerRadiusX;
    isSheet_ = setup.Media == Core::MediaKind::Sheet;
    paperWidth_ = setup.PaperWidth > 0 ? setup.PaperWidth : 215900;
    paperHeight_ = setup.PaperHeight > 0 ? setup.PaperHeight : 279400;
    sensingIndex_ = defaults.Sensing ? static_cast<int>(*defaults.Sensing) + 1 : 0;
    methodIndex_ = defaults.Method ? static_cast<int>(*defaults.Method) + 1 : 0;
    columns_ = std::max(1, setup.Grid.Columns);
    rows_ = std::max(1, setup.Grid.Rows);
    horizontalGap_ = setup.Grid.HorizontalGap;
    verticalGap_ = setup.Grid.VerticalGap;
    startCornerIndex_ = static_cast<int>(setup.Grid.StartCorner);
    directionIndex_ = static_cast<int>(setup.Grid.Direction);
    background_ = document.Style.Background;
    showGrid_ = document.Style.ShowGrid;
    gridSpacing_ = document.Style.GridSpacing;
    labelName_ = document.Name.value_or(QString());
    description_ = document.Description.value_or(QString());
    author_ = document.Author.value_or(QString());
    createdText_ = TimeText(document.Created);
    modifiedText_ = TimeText(document.Modified);
    loading_ = false;
    Refresh();
}

void LabelPropertiesViewModel::SetSectionIndex(int index)
{
    if (index == sectionIndex_) return;
    sectionIndex_ = index;
    Notify("SectionIndex");
    for (const char* flag : {"IsPrinterSection", "IsDimensionsSection", "IsPaperSection", "IsFormatsSection",
                             "IsStyleSection", "IsInfoSection"})
        Notify(flag);
}

const Printing::PrinterProfile* LabelPropertiesViewModel::Printer() const
{
    return printerIndex_ >= 0 && printerIndex_ < static_cast<int>(printers_.size())
        ? &printers_[static_cast<size_t>(printerIndex_)]
        : nullptr;
}

void LabelPropertiesViewModel::SetPrinterIndex(int index)
{
    if (index < 0 || index >= static_cast<int>(printers_.size())) index = -1;
    if (index == printerIndex_) return;
    printerIndex_ = index;
    Notify("Printer");
    Notify("PrinterDetails");
}

void LabelPropertiesViewModel::SelectPrinter(const Printing::PrinterProfile* found)
{
    SetPrinterIndex(SetupLengths::IndexIn(printers_, store_.Printers().Items(), found));
}

QString LabelPropertiesViewModel::PrinterDetails() const
{
    const Printing::PrinterProfile* printer = Printer();
    return printer ? SetupLengths::PrinterDetails(*printer) : Texts::Current()[QStringLiteral("WizardNoPrinter")];
}

void LabelPropertiesViewModel::SetUseSpeed(bool value)
{
    SetProperty(useSpeed_, value, "UseSpeed");
}
void LabelPropertiesViewModel::SetUseDarkness(bool value)
{
    SetProperty(useDarkness_, value, "UseDarkness");
}

void LabelPropertiesViewModel::SetSpeed(std::optional<double> value)
{
    if (SameNumber(speed_, value)) return;
    speed_ = value;
    Notify("Speed");
}

void LabelPropertiesViewModel::SetDarkness(std::optional<double> value)
{
    if (SameNumber(darkness_, value)) return;
    darkness_ = value;
    Notify("Darkness");
}

void LabelPropertiesViewModel::SetStorageEnabled(bool value)
{
    if (SetProperty(storageEnabled_, value, "StorageEnabled")) Notify("StoredPathText");
}

void LabelPropertiesViewModel::SetMemoryIndex(int value)
{
    if (SetProperty(memoryIndex_, value, "MemoryIndex")) Notify("StoredPathText");
}

void LabelPropertiesViewModel::SetStorageName(const QString& value)
{
    if (SetProperty(storageName_, value, "StorageName")) Notify("StoredPathText");
}

QString LabelPropertiesViewModel::StoredPathText() const
{
    Core::FormatStorage storage;
    storage.Memory = static_cast<Core::PrinterMemory>(std::clamp(memoryIndex_, 0, 2));
    storage.Name = Trimmed(storageName_);
    return Texts::Current().Format(QStringLiteral("LpStoredAs"),
                                   Core::ZplCompiler::StoredPath(storage, Trimmed(labelName_)));
}

const std::vector<LengthUnit>& LabelPropertiesViewModel::Units() const
{
    return SetupLengths::Units();
}

void LabelPropertiesViewModel::SetUnit(LengthUnit unit)
{
    if (unit == unit_) return;
    unit_ = unit;
    Notify("Unit");
    Notify("UnitSuffix");
    Notify("Increment");
    Notify("NumberFormat");
    RefreshNumbers();
}

QString LabelPropertiesViewModel::UnitSuffix() const
{
    return SetupLengths::UnitSuffix(unit_);
}
double LabelPropertiesViewModel::Increment() const
{
    return SetupLengths::Increment(unit_);
}
QString LabelPropertiesViewModel::NumberFormat() const
{
    return SetupLengths::NumberFormat(unit_);
}

LabelPropertiesViewModel::Length LabelPropertiesViewModel::Show(int32_t micrometres) const
{
    return SetupLengths::Show(micrometres, unit_);
}

void LabelPropertiesViewModel::TakeLength(Length value, int32_t& field, int32_t minimum)
{
    if (loading_) return;
    const std::optional<int32_t> taken = SetupLengths::Take(value, unit_);
    if (!taken) return;
    field = std::max(*taken, minimum);
    Refresh();
}

void LabelPropertiesViewModel::TakeMargin(Length value, int32_t Core::Margins::*side)
{
    if (loading_) return;
    const std::optional<int32_t> taken = SetupLengths::Take(value, unit_);
    if (!taken) return;
    margins_.*side = *taken;
    Refresh();
}

LabelPropertiesViewModel::Length LabelPropertiesViewModel::LabelWidth() const
{
    return Show(labelWidth_);
}
void LabelPropertiesViewModel::SetLabelWidth(Length value)
{
    TakeLength(value, labelWidth_, 1000);
}
LabelPropertiesViewModel::Length LabelPropertiesViewModel::LabelHeight() const
{
    return Show(labelHeight_);
}
void LabelPropertiesViewModel::SetLabelHeight(Length value)
{
    TakeLength(value, labelHeight_, 1000);
}
LabelPropertiesViewModel::Length LabelPropertiesViewModel::PaperWidth() const
{
    return Show(paperWidth_);
}
void LabelPropertiesViewModel::SetPaperWidth(Length value)
{
    TakeLength(value, paperWidth_, 1000);
}
LabelPropertiesViewModel::Length LabelPropertiesViewModel::PaperHeight() const
{
    return Show(paperHeight_);
}
void LabelPropertiesViewModel::SetPaperHeight(Length value)
{
    TakeLength(value, paperHeight_, 1000);
}
LabelPropertiesViewModel::Length LabelPropertiesViewModel::GridSpacing() const
{
    return Show(gridSpacing_);
}
void LabelPropertiesViewModel::SetGridSpacing(Length value)
{
    TakeLength(value, gridSpacing_, 250);
}
LabelPropertiesViewModel::Length LabelPropertiesViewModel::HorizontalGap() const
{
    return Show(horizontalGap_);
}
void LabelPropertiesViewModel::SetHorizontalGap(Length value)
{
    TakeLength(value, horizontalGap_, 0);
}
LabelPropertiesViewModel::Length LabelPropertiesViewModel::VerticalGap() const
{
    return Show(verticalGap_);
}
void LabelPropertiesViewModel::SetVerticalGap(Length value)
{
    TakeLength(value, verticalGap_, 0);
}
LabelPropertiesViewModel::Length LabelPropertiesViewModel::CornerRadius() const
{
    return Show(cornerRadius_);
}

void LabelPropertiesViewModel::SetCornerRadius(Length value)
{
    if (loading_) return;
    const std::optional<int32_t> taken = SetupLengths::Take(value, unit_);
    if (!taken) return;
    // A radius the user typed applies both ways; an untouched one keeps the label's own pair.
    if (*taken != cornerRadius_) cornerRadiusEdited_ = true;
    cornerRadius_ = *taken;
    Refresh();
}

LabelPropertiesViewModel::Length LabelPropertiesViewModel::MarginLeft() const
{
    return Show(margins_.Left);
}
void LabelPropertiesViewModel::SetMarginLeft(Length value)
{
    TakeMargin(value, &Core::Margins::Left);
}
LabelPropertiesViewModel::Length LabelPropertiesViewModel::MarginTop() const
{
    return Show(margins_.Top);
}
void LabelPropertiesViewModel::SetMarginTop(Length value)
{
    TakeMargin(value, &Core::Margins::Top);
}
LabelPropertiesViewModel::Length LabelPropertiesViewModel::MarginRight() const
{
    return Show(margins_.Right);
}
void LabelPropertiesViewModel::SetMarginRight(Length value)
{
    TakeMargin(value, &Core::Margins::Right);
}
LabelPropertiesViewModel::Length LabelPropertiesViewModel::MarginBottom() const
{
    return Show(margins_.Bottom);
}
void LabelPropertiesViewModel::SetMarginBottom(Length value)
{
    TakeMargin(value, &Core::Margins::Bottom);
}

void LabelPropertiesViewModel::SetLandscape(bool value)
{
    if (value == landscape_) return;
    landscape_ = value;
    Notify("Landscape");
    Notify("IsPortrait");
    Refresh();
}

void LabelPropertiesViewModel::SetRotated(bool value)
{
    if (SetProperty(rotated_, value, "Rotated")) Refresh();
}

void LabelPropertiesViewModel::SetIsSheet(bool value)
{
    if (value == isSheet_) return;
    isSheet_ = value;
    Notify("IsSheet");
    Notify("IsRoll");
    Refresh();
}

void LabelPropertiesViewModel::SetSensingIndex(int value)
{
    SetProperty(sensingIndex_, value, "SensingIndex");
}
void LabelPropertiesViewModel::SetMethodIndex(int value)
{
    SetProperty(methodIndex_, value, "MethodIndex");
}

void LabelPropertiesViewModel::SetColumns(int value)
{
    if (SetProperty(columns_, value, "Columns")) Refresh();
}

void LabelPropertiesViewModel::SetRows(int value)
{
    if (SetProperty(rows_, value, "Rows")) Refresh();
}

void LabelPropertiesViewModel::SetStartCornerIndex(int value)
{
    SetProperty(startCornerIndex_, value, "StartCornerIndex");
}

void LabelPropertiesViewModel::SetDirectionIndex(int value)
{
    SetProperty(directionIndex_, value, "DirectionIndex");
}

const QStringList& LabelPropertiesViewModel::BackgroundOptions()
{
    static const QStringList options{QStringLiteral("#FFFFFF"), QStringLiteral("#FFF8E7"), QStringLiteral("#FFFBD1"),
                                     QStringLiteral("#EAF6FB"), QStringLiteral("#EEF7EE"), QStringLiteral("#F3F3F3")};
    return options;
}

void LabelPropertiesViewModel::SetBackground(const QString& value)
{
    if (SetProperty(background_, value, "Background")) Refresh();
}

void LabelPropertiesViewModel::SetShowGrid(bool value)
{
    SetProperty(showGrid_, value, "ShowGrid");
}

void LabelPropertiesViewModel::SetLabelName(const QString& value)
{
    if (SetProperty(labelName_, value, "LabelName")) Notify("StoredPathText");
}

void LabelPropertiesViewModel::SetDescription(const QString& value)
{
    SetProperty(description_, value, "Description");
}
void LabelPropertiesViewModel::SetAuthor(const QString& value)
{
    SetProperty(author_, value, "Author");
}

void LabelPropertiesViewModel::RefreshNumbers()
{
    for (const char* name :
         {"LabelWidth", "LabelHeight", "PaperWidth", "PaperHeight", "MarginLeft", "MarginTop", "MarginRight",
          "MarginBottom", "HorizontalGap", "VerticalGap", "CornerRadius", "GridSpacing"})
        Notify(name);
    Refresh();
}

void LabelPropertiesViewModel::Refresh()
{
    if (loading_) return;
    const Core::LabelSetup setup = BuildSetup();
    LabelPreviewModel preview{labelWidth_,        labelHeight_,   std::max(1, columns_),
                              std::max(1, rows_), horizontalGap_, verticalGap_,
                              margins_,           landscape_,     rotated_,
                              cornerRadius_,      isSheet_,       paperWidth_,
                              paperHeight_,       background_};
    SetProperty(preview_, std::move(preview), "Preview");
    QString text = Texts::Current().Format(
        QStringLiteral("LpPreviewSize"), SetupLengths::Size(labelWidth_, labelHeight_, unit_),
        SetupLengths::Size(Core::PrintLayout::PageWidth(setup), Core::PrintLayout::PageLength(setup), unit_));
    SetProperty(previewText_, std::move(text), "PreviewText");
}

Core::LabelSetup LabelPropertiesViewModel::BuildSetup() const
{
    Core::LabelSetup setup;
    setup.Width = landscape_ ? labelHeight_ : labelWidth_;
    setup.Height = landscape_ ? labelWidth_ : labelHeight_;
    setup.Orientation = landscape_ ? Core::LabelOrientation::Landscape : Core::LabelOrientation::Portrait;
    setup.Rotated180 = rotated_;
    setup.Media = isSheet_ ? Core::MediaKind::Sheet : Core::MediaKind::Roll;
    setup.PaperWidth = isSheet_ ? paperWidth_ : 0;
    setup.PaperHeight = isSheet_ ? paperHeight_ : 0;
    setup.PredefinedRoll = original_.PredefinedRoll;
    setup.Margins = margins_;
    setup.CornerRadiusX = cornerRadius_;
    setup.CornerRadiusY = cornerRadiusEdited_ ? cornerRadius_ : original_.CornerRadiusY;
    setup.Grid.Columns = std::max(1, columns_);
    setup.Grid.Rows = std::max(1, rows_);
    setup.Grid.HorizontalGap = horizontalGap_;
    setup.Grid.VerticalGap = verticalGap_;
    setup.Grid.StartCorner = static_cast<Core::StartCorner>(std::clamp(startCornerIndex_, 0, 3));
    setup.Grid.Direction = static_cast<Core::FillDirection>(std::clamp(directionIndex_, 0, 1));
    // The dialog does not edit the fill order; it stays as the label had it.
    setup.Grid.Fill = original_.Grid.Fill;
    setup.DisplayUnit = unit_;
    return setup;
}

const Printing::PrinterProfile* LabelPropertiesViewModel::ApplyTo(Core::LabelDocument& document)
{
    document.Setup = BuildSetup();
    Core::PrintDefaults& defaults = document.PrintDefaults;
    const auto clampTruncated = [](double value, double lo, double hi) {
        return static_cast<int32_t>(std::trunc(std::clamp(value, lo, hi)));
    };
    defaults.Speed = useSpeed_ ? std::optional<int32_t>(clampTruncated(speed_.value_or(4), 1, 14)) : std::nullopt;
    defaults.Darkness =
        useDarkness_ ? std::optional<int32_t>(clampTruncated(darkness_.value_or(15), 0, 30)) : std::nullopt;
    defaults.Sensing = sensingIndex_ >= 1 && sensingIndex_ <= 3
        ? std::optional<Core::MediaSensing>(static_cast<Core::MediaSensing>(sensingIndex_ - 1))
        : std::nullopt;
    defaults.Method = methodIndex_ >= 1 && methodIndex_ <= 2
        ? std::optional<Core::PrintMethod>(static_cast<Core::PrintMethod>(methodIndex_ - 1))
        : std::nullopt;

    Core::FormatStorage storage;
    storage.Enabled = storageEnabled_;
    storage.Memory = static_cast<Core::PrinterMemory>(std::clamp(memoryIndex_, 0, 2));
    storage.Name = Trimmed(storageName_);
    document.Storage = storage;

    // The vertical grid spacing and the grid offsets are not edited here and stay as they were.
    Core::DesignStyle style = originalStyle_;
    style.Background = background_;
    style.ShowGrid = showGrid_;
    style.GridSpacing = gridSpacing_;
    document.Style = style;

    document.Name = Trimmed(labelName_);
    document.Description = Trimmed(description_);
    document.Author = Trimmed(author_);

    const Printing::PrinterProfile* printer = Printer();
    if (printer) {
        document.Printer.ProfileName = printer->Name;
        document.Printer.LanguageId = printer->LanguageId;
        document.Printer.Dpi = printer->Dpi;
        store_.Remember(printer);
    }
    return printer;
}

void LabelPropertiesViewModel::ReloadPrinters()
{
    const Printing::PrinterProfile* current = Printer();
    const std::optional<QString> name = current ? std::optional<QString>(current->Name) : std::nullopt;
    printerIndex_ = -1;
    printers_ = store_.Printers().Items();
    Notify("Printers");
    const Printing::PrinterProfile* found = name ? store_.Find(*name) : nullptr;
    SelectPrinter(found ? found : store_.Last());
    Notify("Printer");
    Notify("PrinterDetails");
}

void LabelPropertiesViewModel::Accept()
{
    accepted_ = true;
    emit CloseRequested();
}

Command* LabelPropertiesViewModel::ManagePrintersCommand()
{
    if (!manageCommand_) manageCommand_ = new Command([this](const QVariant&) { ManagePrinters(); }, {}, this);
    return manageCommand_;
}

Command* LabelPropertiesViewModel::CancelCommand()
{
    if (!cancelCommand_) cancelCommand_ = new Command([this](const QVariant&) { Cancel(); }, {}, this);
    return cancelCommand_;
}

Command* LabelPropertiesViewModel::AcceptCommand()
{
    if (!acceptCommand_) acceptCommand_ = new Command([this](const QVariant&) { Accept(); }, {}, this);
    return acceptCommand_;
}

}  // namespace TarelBarcode::UI::ViewModels
