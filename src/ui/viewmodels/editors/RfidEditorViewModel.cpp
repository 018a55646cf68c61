#include "ui/viewmodels/editors/RfidEditorViewModel.h"

#include "core/barcodes/RfidData.h"
#include "core/model/PrintJob.h"
#include "core/model/TlabSerializer.h"
#include "core/values/ValueResolver.h"
#include "ui/localization/Texts.h"

#include <algorithm>
#include <cmath>

namespace TarelBarcode::UI::ViewModels {

using Localization::AppLanguage;
using Localization::Texts;

namespace {

const QString Dash = QStringLiteral("\u2014");

QStringList TextsOf(std::initializer_list<const char*> keys)
{
    QStringList list;
    for (const char* key : keys) list << Texts::Current()[QString::fromLatin1(key)];
    return list;
}

// The decimal's fraction dropped, then held inside low..high.
int Limited(const OptionalNumber& value, double fallback, int low, int high)
{
    const double number = value && std::isfinite(*value) ? *value : fallback;
    return static_cast<int>(std::clamp(std::trunc(number), static_cast<double>(low), static_cast<double>(high)));
}

}  // namespace

// ---- SourceEditor

SourceEditor::SourceEditor(const QStringList& names, Core::ValueSource source, QObject* parent)
    : ObservableObject(parent),
      original_(std::move(source))
{
    options_ << Texts::Current()[QStringLiteral("PropFixedValue")] << names;
    if (original_.Kind == Core::ValueSourceKind::Variable && original_.VariableName) {
        for (qsizetype i = 0; i < names.size(); ++i)
            if (names[i].compare(*original_.VariableName, Qt::CaseInsensitive) == 0) {
                index_ = static_cast<int>(i) + 1;
                break;
            }
    }
    fixed_ = original_.FixedValue.value_or(QString());
}

void SourceEditor::SetIndex(int index)
{
    if (index_ == index) return;
    index_ = index;
    touched_ = true;
    Notify(&SourceEditor::IndexChanged);
    Notify(&SourceEditor::IsFixedChanged);
}

void SourceEditor::SetFixed(const QString& text)
{
    if (fixed_ == text) return;
    fixed_ = text;
    touched_ = true;
    Notify(&SourceEditor::FixedChanged);
}

Core::ValueSource SourceEditor::ToSource() const
{
    if (!touched_) return original_;
    if (index_ > 0 && index_ < options_.size()) return Core::ValueSource::Variable(options_[index_]);
    return Core::ValueSource::Fixed(fixed_.trimmed());
}

// ---- RfidViewModel

RfidViewModel::RfidViewModel(Core::LabelDocument document, std::optional<QString> printerName,
                             std::optional<bool> printerHasRfid, QObject* parent)
    : ObservableObject(parent),
      document_(std::move(document))
{
    sections_ = TextsOf({"RfidSectionLabel", "RfidSectionContent", "RfidSectionSecurity", "RfidSectionSettings"});
    tagTypeOptions_ = {QStringLiteral("EPC (Class 1) Gen2 96 bit"), QStringLiteral("EPC (Class 1) Gen2 128 bit"),
                       QStringLiteral("EPC (Class 1) Gen2 240 bit"), QStringLiteral("EPC Gen2 v2")};
    epcFormatOptions_ = TextsOf({"RfidFormatSgtin", "RfidFormatSscc", "RfidFormatHex", "RfidFormatAscii"});
    userFormatOptions_ = TextsOf({"RfidFormatHex", "RfidFormatAscii"});
    lockOptions_ =
        TextsOf({"RfidLockPreserve", "RfidLockLock", "RfidLockUnlock", "RfidLockPermanent", "RfidUnlockPermanent"});
    for (const QChar row : QStringLiteral("ABCDE"))
        for (int n = 1; n <= 4; ++n) antennaOptions_ << row + QString::number(n);
    directionOptions_ = TextsOf({"RfidForward", "RfidBackward"});
    errorHandlingOptions_ = TextsOf({"RfidErrorNone", "RfidErrorPause", "RfidErrorError"});

    const Core::RfidTag tag = Clone(document_.Rfid);
    loadedTag_ = tag;
    QStringList names;
    for (const auto& variable : document_.Variables)
        if (variable->Kind() != Core::VariableKind::Rfid) names << variable->Name;

    const QString printer = printerName.value_or(Dash);
    printerNote_ = !printerHasRfid ? Texts::Current()[QStringLiteral("RfidPrinterUnknown")]
        : *printerHasRfid          ? Texts::Current().Format(QStringLiteral("RfidPrinterOk"), printer)
                                   : Texts::Current().Format(QStringLiteral("RfidPrinterNo"), printer);

    SetEnabled(tag.Enabled);
    SetTagTypeIndex(static_cast<int>(tag.TagType));
    SetEpcEnabled(tag.Epc.Enabled);
    SetEpcFormatIndex(tag.Epc.Format == Core::RfidDataFormat::Ascii     ? 3
                          : tag.Epc.Format == Core::RfidDataFormat::Hex ? 2
                          : tag.Epc.Scheme == Core::EpcScheme::Sscc96   ? 1
                                                                        : 0);
    epcSource_ = new SourceEditor(names, tag.Epc.Source, this);
    epcSerial_ = new SourceEditor(names, tag.Epc.Serial, this);
    SetCompanyPrefixLength(tag.Epc.CompanyPrefixLength);
    SetFilter(tag.Epc.Filter);
    SetUserEnabled(tag.User.Enabled);
    SetUserFormatIndex(tag.User.Format == Core::RfidDataFormat::Ascii ? 1 : 0);
    userSource_ = new SourceEditor(names, tag.User.Source, this);
    SetUserStartBlock(tag.User.StartBlock);
    SetAccessCode(tag.Security.AccessCode.FixedValue.value_or(QString()));
    SetKillCode(tag.Security.KillCode.FixedValue.value_or(QString()));
    loadedAccessCode_ = fields_.AccessCode;
    loadedKillCode_ = fields_.KillCode;
    SetCurrentAccessCode(tag.Security.CurrentAccessCode.value_or(QString()));
    SetKillLockIndex(static_cast<int>(tag.Security.KillLock));
    SetAccessLockIndex(static_cast<int>(tag.Security.AccessLock));
    SetEpcLockIndex(static_cast<int>(tag.Security.EpcLock));
    SetUserLockIndex(static_cast<int>(tag.Security.UserLock));
    const Core::RfidPrinterSettings& s = tag.Settings;
    SetAutoReadPower(!s.ReadPower);
    SetReadPower(s.ReadPower.value_or(16));
    SetAutoWritePower(!s.WritePower);
    SetWritePower(s.WritePower.value_or(16));
    SetAutoAntenna(!s.Antenna || s.Antenna->trimmed().isEmpty());
    SetAntenna(s.Antenna.value_or(QStringLiteral("A1")));
    SetAutoPosition(!s.ProgramPosition);
    SetPositionMm(std::abs(s.ProgramPosition.value_or(0)));
    SetPositionBackward(s.ProgramPosition && *s.ProgramPosition < 0);
    SetAutoTries(!s.Tries);
    SetTries(s.Tries.value_or(3));
    SetAutoErrorHandling(!s.ErrorHandling);
    SetErrorHandlingIndex(s.ErrorHandling ? static_cast<int>(*s.ErrorHandling) : 0);

    for (SourceEditor* picker : {epcSource_, epcSerial_, userSource_})
        Follow(
            this, *picker, [this] { Refresh(); }, &SourceEditor::IndexChanged, &SourceEditor::FixedChanged);
    loading_ = false;
    Refresh();
}

void RfidViewModel::AfterChange(Signal changed)
{
    if (changed == &RfidViewModel::TagTypeIndexChanged) {
        Notify(&RfidViewModel::EpcValueHintChanged);
    } else if (changed == &RfidViewModel::EpcFormatIndexChanged) {
        Notify(&RfidViewModel::IsGs1EpcChanged);
        Notify(&RfidViewModel::IsSgtinChanged);
        Notify(&RfidViewModel::EpcValueLabelChanged);
        Notify(&RfidViewModel::EpcValueHintChanged);
    } else if (changed == &RfidViewModel::SectionIndexChanged) {
        return;
    } else if (changed == &RfidViewModel::PositionBackwardChanged) {
        Notify(&RfidViewModel::DirectionIndexChanged);
    } else if (changed == &RfidViewModel::ProblemsChanged) {
        Notify(&RfidViewModel::HasProblemsChanged);
        return;
    }
    if (!loading_) Refresh();
}

int RfidViewModel::EpcBits() const
{
    return fields_.TagTypeIndex == 1 ? 128 : fields_.TagTypeIndex == 2 ? 240 : 96;
}

QString RfidViewModel::EpcValueLabel() const
{
    switch (fields_.EpcFormatIndex) {
    case 0:
        return Texts::Current()[QStringLiteral("RfidGtin")];
    case 1:
        return Texts::Current()[QStringLiteral("RfidSscc")];
    case 2:
        return Texts::Current()[QStringLiteral("RfidHexValue")];
    default:
        return Texts::Current()[QStringLiteral("RfidAsciiValue")];
    }
}

QString RfidViewModel::EpcValueHint() const
{
    switch (fields_.EpcFormatIndex) {
    case 0:
        return Texts::Current()[QStringLiteral("RfidGtinHint")];
    case 1:
        return Texts::Current()[QStringLiteral("RfidSsccHint")];
    case 2:
        return Texts::Current().Format(QStringLiteral("RfidHexHint"), EpcBits() / 4);
    default:
        return Texts::Current().Format(QStringLiteral("RfidAsciiHint"), EpcBits() / 8);
    }
}

void RfidViewModel::Refresh()
{
    if (loading_) return;
    const Core::RfidTag tag = Build();
    const Core::PrintJob job;
    const Core::RfidPlan plan = Core::RfidData::Build(tag, [this, &job](const Core::ValueSource& source) {
        return Core::ValueResolver::Resolve(source, document_, job, 0).Text;
    });
    SetProperty(fields_.EpcPreview, plan.EpcHex.value_or(Dash), &RfidViewModel::EpcPreviewChanged);
    SetProperty(fields_.EpcUriPreview, plan.EpcUri && plan.EpcUri != plan.EpcHex ? *plan.EpcUri : QString(),
                &RfidViewModel::EpcUriPreviewChanged);
    QStringList lines;
    if (tag.Enabled)
        for (const QString& key : plan.Problems)
            lines << QStringLiteral("\u2022 ") + Capitalize(Texts::Get(key, Texts::Current().Language()));
    if (SetProperty(fields_.Problems, lines.join(QLatin1Char('\n')), &RfidViewModel::ProblemsChanged))
        AfterChange(&RfidViewModel::ProblemsChanged);
}

// A password box the user left as loaded keeps the source it was read from, variable or fixed.
Core::ValueSource RfidViewModel::CodeSource(const QString& typed, const QString& loaded,
                                            const Core::ValueSource& original) const
{
    if (typed == loaded) return original;
    return Core::ValueSource::Fixed(typed.trimmed());
}

Core::RfidTag RfidViewModel::Build() const
{
    const Fields& f = fields_;
    Core::RfidTag tag;
    tag.Enabled = f.Enabled;
    tag.TagType = static_cast<Core::RfidTagType>(std::clamp(f.TagTypeIndex, 0, 3));
    tag.Epc.Enabled = f.EpcEnabled;
    tag.Epc.Format = f.EpcFormatIndex == 2 ? Core::RfidDataFormat::Hex
        : f.EpcFormatIndex == 3            ? Core::RfidDataFormat::Ascii
                                           : Core::RfidDataFormat::Epc;
    tag.Epc.Scheme = f.EpcFormatIndex == 1 ? Core::EpcScheme::Sscc96 : Core::EpcScheme::Sgtin96;
    tag.Epc.Source = epcSource_->ToSource();
    tag.Epc.Serial = epcSerial_->ToSource();
    tag.Epc.CompanyPrefixLength = f.CompanyPrefixLength;
    tag.Epc.Filter = f.Filter;
    tag.User.Enabled = f.UserEnabled;
    tag.User.Format = f.UserFormatIndex == 1 ? Core::RfidDataFormat::Ascii : Core::RfidDataFormat::Hex;
    tag.User.Source = userSource_->ToSource();
    tag.User.StartBlock = Limited(f.UserStartBlock, 0, 0, std::numeric_limits<int>::max());
    tag.Security.AccessCode = CodeSource(f.AccessCode, loadedAccessCode_, loadedTag_.Security.AccessCode);
    tag.Security.KillCode = CodeSource(f.KillCode, loadedKillCode_, loadedTag_.Security.KillCode);
    const QString current = f.CurrentAccessCode.trimmed();
    tag.Security.CurrentAccessCode = current.isEmpty() ? std::nullopt : std::optional<QString>(current);
    tag.Security.KillLock = static_cast<Core::RfidLockAction>(std::clamp(f.KillLockIndex, 0, 4));
    tag.Security.AccessLock = static_cast<Core::RfidLockAction>(std::clamp(f.AccessLockIndex, 0, 4));
    tag.Security.EpcLock = static_cast<Core::RfidLockAction>(std::clamp(f.EpcLockIndex, 0, 4));
    tag.Security.UserLock = static_cast<Core::RfidLockAction>(std::clamp(f.UserLockIndex, 0, 4));
    Core::RfidPrinterSettings& s = tag.Settings;
    if (!f.AutoReadPower) s.ReadPower = Limited(f.ReadPower, 16, 0, 30);
    if (!f.AutoWritePower) s.WritePower = Limited(f.WritePower, 16, 0, 30);
    if (!f.AutoAntenna) s.Antenna = f.Antenna;
    if (!f.AutoPosition) {
        const int mm = Limited(f.PositionMm, 0, 0, f.PositionBackward ? 30 : 999);
        s.ProgramPosition = f.PositionBackward ? -mm : mm;
    }
    if (!f.AutoTries) s.Tries = Limited(f.Tries, 3, 1, 10);
    if (!f.AutoErrorHandling)
        s.ErrorHandling = static_cast<Core::RfidErrorHandling>(std::clamp(f.ErrorHandlingIndex, 0, 2));
    return tag;
}

void RfidViewModel::Accept()
{
    accepted_ = true;
    emit CloseRequested();
}

void RfidViewModel::Cancel()
{
    emit CloseRequested();
}

Command* RfidViewModel::AcceptCommand()
{
    return LazyCommand(acceptCommand_, this, [this] { Accept(); });
}

Command* RfidViewModel::CancelCommand()
{
    return LazyCommand(cancelCommand_, this, [this] { Cancel(); });
}

Core::RfidTag RfidViewModel::Clone(const Core::RfidTag& tag)
{
    Core::LabelDocument holder;
    holder.Rfid = tag;
    return Core::TlabSerializer::Deserialize(Core::TlabSerializer::Serialize(holder)).Rfid;
}

QString RfidViewModel::Capitalize(const QString& text)
{
    if (text.isEmpty()) return text;
    return text.left(1).toUpper() + text.mid(1);
}

}  // namespace TarelBarcode::UI::ViewModels
