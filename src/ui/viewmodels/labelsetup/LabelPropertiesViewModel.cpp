#include "ui/viewmodels/labelsetup/LabelPropertiesViewModel.h"

#include "core/languages/PrintLayout.h"
#include "core/languages/PrinterLanguages.h"
#include "core/languages/PrinterTalk.h"
#include "ui/localization/Texts.h"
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
    : LabelSetupForm(store, parent)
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
    Load(setup, document.Printer.ProfileName ? store_.Find(*document.Printer.ProfileName) : nullptr);

    const Core::PrintDefaults& defaults = document.PrintDefaults;
    useSpeed_ = defaults.Speed.has_value();
    speed_ = defaults.Speed.value_or(4);
    useDarkness_ = defaults.Darkness.has_value();
    darkness_ = defaults.Darkness.value_or(15);
    storageEnabled_ = document.Storage.Enabled;
    memoryIndex_ = static_cast<int>(document.Storage.Memory);
    storageName_ = document.Storage.Name.value_or(QString());

    unit_ = setup.DisplayUnit;
    cornerRadius_ = setup.CornerRadiusX;
    isSheet_ = setup.Media == Core::MediaKind::Sheet;
    sensingIndex_ = defaults.Sensing ? static_cast<int>(*defaults.Sensing) + 1 : 0;
    methodIndex_ = defaults.Method ? static_cast<int>(*defaults.Method) + 1 : 0;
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
    Notify(&LabelPropertiesViewModel::SectionIndexChanged);
}

QString LabelPropertiesViewModel::NoPrinterDetails() const
{
    return Texts::Current()[QStringLiteral("WizardNoPrinter")];
}

void LabelPropertiesViewModel::SetUseSpeed(bool value)
{
    SetProperty(useSpeed_, value, &LabelPropertiesViewModel::UseSpeedChanged);
}
void LabelPropertiesViewModel::SetUseDarkness(bool value)
{
    SetProperty(useDarkness_, value, &LabelPropertiesViewModel::UseDarknessChanged);
}

void LabelPropertiesViewModel::SetSpeed(std::optional<double> value)
{
    if (SameNumber(speed_, value)) return;
    speed_ = value;
    Notify(&LabelPropertiesViewModel::SpeedChanged);
}

void LabelPropertiesViewModel::SetDarkness(std::optional<double> value)
{
    if (SameNumber(darkness_, value)) return;
    darkness_ = value;
    Notify(&LabelPropertiesViewModel::DarknessChanged);
}

void LabelPropertiesViewModel::SetStorageEnabled(bool value)
{
    if (SetProperty(storageEnabled_, value, &LabelPropertiesViewModel::StorageEnabledChanged))
        Notify(&LabelPropertiesViewModel::StoredPathTextChanged);
}

void LabelPropertiesViewModel::SetMemoryIndex(int value)
{
    if (SetProperty(memoryIndex_, value, &LabelPropertiesViewModel::MemoryIndexChanged))
        Notify(&LabelPropertiesViewModel::StoredPathTextChanged);
}

void LabelPropertiesViewModel::SetStorageName(const QString& value)
{
    if (SetProperty(storageName_, value, &LabelPropertiesViewModel::StorageNameChanged))
        Notify(&LabelPropertiesViewModel::StoredPathTextChanged);
}

QString LabelPropertiesViewModel::StoredPathText() const
{
    Core::FormatStorage storage;
    storage.Memory = static_cast<Core::PrinterMemory>(std::clamp(memoryIndex_, 0, 2));
    storage.Name = Trimmed(storageName_);
    const Printing::PrinterProfile* printer = Printer();
    const Core::IPrinterLanguage* language = printer ? Core::PrinterLanguages::Find(printer->LanguageId) : nullptr;
    const std::optional<QString> path = Core::PrinterTalk::StoredPathFor(language, storage, Trimmed(labelName_));
    if (!path) return Texts::Current().Format(QStringLiteral("LpStoredNowhere"), language->DisplayName());
    return Texts::Current().Format(QStringLiteral("LpStoredAs"), *path);
}

LabelPropertiesViewModel::Length LabelPropertiesViewModel::GridSpacing() const
{
    return Show(gridSpacing_);
}
void LabelPropertiesViewModel::SetGridSpacing(Length value)
{
    TakeLength(value, gridSpacing_, 250);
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

void LabelPropertiesViewModel::SetIsSheet(bool value)
{
    if (value == isSheet_) return;
    isSheet_ = value;
    Notify(&LabelPropertiesViewModel::IsSheetChanged);
    Notify(&LabelPropertiesViewModel::IsRollChanged);
    Refresh();
}

void LabelPropertiesViewModel::SetSensingIndex(int value)
{
    SetProperty(sensingIndex_, value, &LabelPropertiesViewModel::SensingIndexChanged);
}
void LabelPropertiesViewModel::SetMethodIndex(int value)
{
    SetProperty(methodIndex_, value, &LabelPropertiesViewModel::MethodIndexChanged);
}

void LabelPropertiesViewModel::SetStartCornerIndex(int value)
{
    SetProperty(startCornerIndex_, value, &LabelPropertiesViewModel::StartCornerIndexChanged);
}

void LabelPropertiesViewModel::SetDirectionIndex(int value)
{
    SetProperty(directionIndex_, value, &LabelPropertiesViewModel::DirectionIndexChanged);
}

const QStringList& LabelPropertiesViewModel::BackgroundOptions()
{
    static const QStringList options{QStringLiteral("#FFFFFF"), QStringLiteral("#FFF8E7"), QStringLiteral("#FFFBD1"),
                                     QStringLiteral("#EAF6FB"), QStringLiteral("#EEF7EE"), QStringLiteral("#F3F3F3")};
    return options;
}

void LabelPropertiesViewModel::SetBackground(const QString& value)
{
    if (SetProperty(background_, value, &LabelPropertiesViewModel::BackgroundChanged)) Refresh();
}

void LabelPropertiesViewModel::SetShowGrid(bool value)
{
    SetProperty(showGrid_, value, &LabelPropertiesViewModel::ShowGridChanged);
}

void LabelPropertiesViewModel::SetLabelName(const QString& value)
{
    if (SetProperty(labelName_, value, &LabelPropertiesViewModel::LabelNameChanged))
        Notify(&LabelPropertiesViewModel::StoredPathTextChanged);
}

void LabelPropertiesViewModel::SetDescription(const QString& value)
{
    SetProperty(description_, value, &LabelPropertiesViewModel::DescriptionChanged);
}
void LabelPropertiesViewModel::SetAuthor(const QString& value)
{
    SetProperty(author_, value, &LabelPropertiesViewModel::AuthorChanged);
}

void LabelPropertiesViewModel::NumbersShown()
{
    Notify(&LabelPropertiesViewModel::CornerRadiusChanged);
    Notify(&LabelPropertiesViewModel::GridSpacingChanged);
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
    SetProperty(preview_, std::move(preview), &LabelPropertiesViewModel::PreviewChanged);
    QString text = Texts::Current().Format(
        QStringLiteral("LpPreviewSize"), SetupLengths::Size(labelWidth_, labelHeight_, unit_),
        SetupLengths::Size(Core::PrintLayout::PageWidth(setup), Core::PrintLayout::PageLength(setup), unit_));
    SetProperty(previewText_, std::move(text), &LabelPropertiesViewModel::PreviewTextChanged);
}

Core::LabelSetup LabelPropertiesViewModel::BuildSetup() const
{
    Core::LabelSetup setup = FormSetup();
    setup.Media = isSheet_ ? Core::MediaKind::Sheet : Core::MediaKind::Roll;
    setup.PaperWidth = isSheet_ ? paperWidth_ : 0;
    setup.PaperHeight = isSheet_ ? paperHeight_ : 0;
    setup.PredefinedRoll = original_.PredefinedRoll;
    setup.CornerRadiusX = cornerRadius_;
    setup.CornerRadiusY = cornerRadiusEdited_ ? cornerRadius_ : original_.CornerRadiusY;
    setup.Grid.StartCorner = static_cast<Core::StartCorner>(std::clamp(startCornerIndex_, 0, 3));
    setup.Grid.Direction = static_cast<Core::FillDirection>(std::clamp(directionIndex_, 0, 1));
    // The dialog does not edit the fill order; it stays as the label had it.
    setup.Grid.Fill = original_.Grid.Fill;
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

void LabelPropertiesViewModel::Accept()
{
    accepted_ = true;
    emit CloseRequested();
}

Command* LabelPropertiesViewModel::AcceptCommand()
{
    return LazyCommand(acceptCommand_, this, [this] { Accept(); });
}

}  // namespace TarelBarcode::UI::ViewModels
