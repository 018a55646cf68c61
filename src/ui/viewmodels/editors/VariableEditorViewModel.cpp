#include "ui/viewmodels/editors/VariableEditorViewModel.h"

#include "core/barcodes/RfidData.h"
#include "core/editing/LabelEditing.h"
#include "core/model/PrintJob.h"
#include "core/model/TlabSerializer.h"
#include "core/values/FormulaEvaluator.h"
#include "core/values/FormulaParser.h"
#include "core/values/ValueResolver.h"
#include "core/values/VariableEvaluator.h"
#include "ui/localization/Texts.h"
#include "ui/viewmodels/mainview/VariablesPanelViewModel.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

namespace TarelBarcode::UI::ViewModels {

using Core::VariableKind;
using Localization::AppLanguage;
using Localization::Texts;

namespace {

const QString Dash = QStringLiteral("\u2014");
const QString OnlyDigits = QStringLiteral("0123456789");
const QString LettersAndDigits = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789");

std::unique_ptr<Core::Variable> CloneThroughFile(const Core::Variable& variable)
{
    Core::LabelDocument holder;
    holder.Variables.emplace_back(Core::CloneOf(variable));
    const Core::LabelDocument back = Core::TlabSerializer::Deserialize(Core::TlabSerializer::Serialize(holder));
    return Core::CloneOf(*back.Variables.front());
}

std::optional<QString> NoneWhenEmpty(const QString& text)
{
    return text.isEmpty() ? std::nullopt : std::optional<QString>(text);
}

// Whole numbers, the fraction dropped toward zero, held inside the target width.
template <class T>
T Whole(const OptionalNumber& value, T fallback)
{
    if (!value || !std::isfinite(*value)) return fallback;
    const double truncated = std::trunc(*value);
    const double low = static_cast<double>(std::numeric_limits<T>::min());
    const double high = static_cast<double>(std::numeric_limits<T>::max());
    if (truncated <= low) return std::numeric_limits<T>::min();
    if (truncated >= high) return std::numeric_limits<T>::max();
    return static_cast<T>(truncated);
}

QStringList TextsOf(std::initializer_list<const char*> keys)
{
    QStringList list;
    for (const char* key : keys) list << Texts::Current()[QString::fromLatin1(key)];
    return list;
}

bool Matches(const std::optional<QString>& name, const QString& wanted)
{
    return name && name->compare(wanted, Qt::CaseInsensitive) == 0;
}

}  // namespace

// ---- LookupTableEdit

LookupTableEdit* LookupTableEdit::From(const Core::LookupTable& table, QObject* parent)
{
    auto* edit = new LookupTableEdit(parent);
    edit->name_ = table.Name;
    edit->rowsText_ = RowsTextOf(table.Rows);
    edit->loaded_ = table;
    edit->loadedName_ = edit->name_;
    edit->loadedRows_ = edit->rowsText_;
    return edit;
}

QString LookupTableEdit::RowsTextOf(const std::vector<Core::LookupRow>& rows)
{
    QStringList lines;
    for (const Core::LookupRow& row : rows) {
        const bool needsTab = row.Key.contains(QLatin1Char('='));
        lines << row.Key + (needsTab ? QStringLiteral("\t") : QStringLiteral(" = ")) + row.Value;
    }
    return lines.join(QLatin1Char('\n'));
}

Core::LookupTable LookupTableEdit::ToTable() const
{
    if (loaded_ && name_ == loadedName_ && rowsText_ == loadedRows_) return *loaded_;
    Core::LookupTable table;
    table.Name = name_.trimmed();
    table.Rows = ParseRows(rowsText_);
    return table;
}

std::vector<Core::LookupRow> LookupTableEdit::ParseRows(const QString& text)
{
    std::vector<Core::LookupRow> rows;
    for (QString line : text.split(QLatin1Char('\n'))) {
        while (line.endsWith(QLatin1Char('\r'))) line.chop(1);
        if (line.trimmed().isEmpty()) continue;
        qsizetype at = line.indexOf(QLatin1Char('\t'));
        if (at < 0) at = line.indexOf(QLatin1Char('='));
        Core::LookupRow row;
        if (at < 0) {
            row.Key = line.trimmed();
        } else {
            row.Key = line.left(at).trimmed();
            row.Value = line.mid(at + 1).trimmed();
        }
        rows.push_back(std::move(row));
    }
    return rows;
}

// ---- VariableEditorViewModel

VariableEditorViewModel::VariableEditorViewModel(Core::LabelDocument document, const Core::Variable& variable,
                                                 bool isNew, QObject* parent)
    : ObservableObject(parent),
      document_(std::move(document))
{
    if (!isNew) openingName_ = variable.Name;
    original_ = CloneThroughFile(variable);
    edited_ = Core::CloneOf(*original_);
    for (const Core::FormulaFunction& function : Core::FormulaEvaluator::Functions())
        functionOptions_ << function.Name + QLatin1Char('(') + function.Signature + QLatin1Char(')');
    Load();
}

VariableEditorViewModel::~VariableEditorViewModel() = default;

void VariableEditorViewModel::Load()
{
    loading_ = true;
    const Core::Variable& v = *original_;
    SetName(v.Name);
    SetDescription(v.Description.value_or(QString()));
    SetPrefix(v.Output.Prefix.value_or(QString()));
    SetSuffix(v.Output.Suffix.value_or(QString()));
    SetCulture(v.Output.Culture.value_or(QStringLiteral("es-419")));
    if (const auto* k = Core::VariableAs<Core::KeyboardInputVariable>(&v)) {
        SetPromptText(k->PromptText.value_or(QString()));
        SetDataTypeIndex(k->DataType == Core::InputDataType::Decimal        ? 1
                             : k->DataType == Core::InputDataType::Currency ? 2
                                                                            : 0);
        SetInitialText(k->InitialValue.value_or(QString()));
        SetRequired(k->Required);
        SetPromptAtPrint(k->PromptAtPrint);
        SetLimitLength(k->Input.MaxLength.has_value());
        SetMaxLength(k->Input.MaxLength.value_or(20));
        SetFixedLength(k->Input.FixedLength);
        SetAllowedIndex(k->Input.AllowedCharacters == OnlyDigits             ? 1
                            : k->Input.AllowedCharacters == LettersAndDigits ? 2
                                                                             : 0);
    } else if (const auto* d = Core::VariableAs<Core::CurrentDateVariable>(&v)) {
        SetFormat(d->Output.Format.value_or(QStringLiteral("dd/MM/yyyy")));
        SetOffsetDays(d->OffsetDays);
        SetOffsetMonths(d->OffsetMonths);
        SetOffsetYears(d->OffsetYears);
    } else if (const auto* t = Core::VariableAs<Core::CurrentTimeVariable>(&v)) {
        SetFormat(t->Output.Format.value_or(QStringLiteral("HH:mm")));
        SetOffsetHours(t->OffsetHours);
        SetOffsetMinutes(t->OffsetMinutes);
    } else if (const auto* c = Core::VariableAs<Core::CounterVariable>(&v)) {
        SetCounterStart(static_cast<double>(c->InitialValue));
        SetStep(c->Step);
        SetDirectionIndex(c->Direction == Core::CounterDirection::Decrement ? 1 : 0);
        SetRepetition(c->Repetition);
        SetUseFixedDigits(c->FixedLength.has_value());
        SetDigits(c->FixedLength.value_or(6));
        SetUseLimits(c->Reset == Core::CounterReset::OnLimit);
        SetMinimum(static_cast<double>(c->Minimum.value_or(1)));
        SetMaximum(static_cast<double>(c->Maximum.value_or(999999)));
        SetRemember(c->RememberLastValue);
        SetCounterSourceIndex(c->Source == Core::CounterSource::AlwaysComputer ? 1 : 0);
        SetGlobalName(c->GlobalName.value_or(QString()));
    } else if (const auto* f = Core::VariableAs<Core::DatabaseFieldVariable>(&v)) {
        SetFieldName(f->FieldName);
        SetFieldSample(f->SampleValue.value_or(QString()));
        SetFormat(f->Output.Format.value_or(QString()));
    } else if (const auto* formula = Core::VariableAs<Core::FormulaVariable>(&v)) {
        SetExpression(formula->Expression);
        SetFormat(formula->Output.Format.value_or(QString()));
        for (const Core::LookupTable& table : document_.LookupTables)
            tables_.push_back(Track(LookupTableEdit::From(table, this)));
        Notify(&VariableEditorViewModel::TablesChanged);
        SetSelectedTable(tables_.empty() ? nullptr : tables_.front());
    } else if (const auto* r = Core::VariableAs<Core::RfidVariable>(&v)) {
        SetRfidContentIndex(static_cast<int>(r->Content));
    }
    loaded_ = fields_;
    promptName_ = v.Name;
    loading_ = false;
    SetSample(Preview());
}

void VariableEditorViewModel::AfterChange(Signal changed)
{
    using VM = VariableEditorViewModel;
    if (changed == &VM::FormatPresetChanged && fields_.FormatPreset) SetFormat(*fields_.FormatPreset);
    if (changed == &VM::RfidContentIndexChanged) Notify(&VM::IsTidReadChanged);
    if (loading_) return;
    if (changed == &VM::NameChanged) FollowPromptName();
    if (changed == &VM::SampleChanged || changed == &VM::ErrorChanged || changed == &VM::FormatPresetChanged
        || changed == &VM::FormulaStatusChanged)
        return;
    Apply();
    RefreshSample();
}

// A prompt that is still the one made for the variable's name, in either language, follows a
// rename; one the user wrote stays.
void VariableEditorViewModel::FollowPromptName()
{
    const QString name = fields_.Name.trimmed();
    const QString before = std::exchange(promptName_, name);
    if (!Is(Core::VariableKind::Keyboard) || before == name) return;
    bool made = false;
    for (const AppLanguage language : {AppLanguage::Spanish, AppLanguage::English})
        made = made
            || fields_.PromptText
                == Texts::Get(QStringLiteral("VarDefaultPrompt"), language).replace(QStringLiteral("{0}"), before);
    if (made) SetPromptText(Texts::Current().Format(QStringLiteral("VarDefaultPrompt"), name));
}

void VariableEditorViewModel::RefreshSample()
{
    SetSample(Preview());
}

// Starts from the variable as loaded and writes only what the user changed, so an untouched
// field keeps what the editor cannot show (a date data type, custom allowed characters, ...).
void VariableEditorViewModel::Apply()
{
    edited_ = Core::CloneOf(*original_);
    const Fields& f = fields_;
    const auto touched = [&](auto Fields::*member) { return f.*member != loaded_.*member; };
    Core::Variable& v = *edited_;
    if (touched(&Fields::Name)) v.Name = f.Name.trimmed();
    if (touched(&Fields::Description)) v.Description = NoneWhenEmpty(f.Description);
    if (touched(&Fields::Prefix)) v.Output.Prefix = NoneWhenEmpty(f.Prefix);
    if (touched(&Fields::Suffix)) v.Output.Suffix = NoneWhenEmpty(f.Suffix);
    const bool culture = touched(&Fields::Culture);
    const bool format = touched(&Fields::Format);

    if (auto* k = Core::VariableAs<Core::KeyboardInputVariable>(&v)) {
        if (touched(&Fields::PromptText)) k->PromptText = NoneWhenEmpty(f.PromptText);
        if (touched(&Fields::DataTypeIndex))
            k->DataType = f.DataTypeIndex == 1 ? Core::InputDataType::Decimal
                : f.DataTypeIndex == 2         ? Core::InputDataType::Currency
                                               : Core::InputDataType::Text;
        if (touched(&Fields::InitialText)) k->InitialValue = NoneWhenEmpty(f.InitialText);
        if (touched(&Fields::Required)) k->Required = f.Required;
        if (touched(&Fields::PromptAtPrint)) k->PromptAtPrint = f.PromptAtPrint;
        const bool limit = touched(&Fields::LimitLength);
        if (limit || touched(&Fields::MaxLength))
            k->Input.MaxLength = f.LimitLength
                ? std::optional<int32_t>(std::clamp(Whole<int32_t>(f.MaxLength, 20), 1, 4000))
                : std::nullopt;
        if (limit || touched(&Fields::FixedLength)) k->Input.FixedLength = f.LimitLength && f.FixedLength;
        if (touched(&Fields::AllowedIndex))
            k->Input.AllowedCharacters = f.AllowedIndex == 1 ? std::optional<QString>(OnlyDigits)
                : f.AllowedIndex == 2                        ? std::optional<QString>(LettersAndDigits)
                                                             : std::nullopt;
    } else if (auto* d = Core::VariableAs<Core::CurrentDateVariable>(&v)) {
        if (format) d->Output.Format = f.Format.isEmpty() ? QStringLiteral("dd/MM/yyyy") : f.Format;
        if (culture) d->Output.Culture = f.Culture;
        if (touched(&Fields::OffsetDays)) d->OffsetDays = Whole<int32_t>(f.OffsetDays, 0);
        if (touched(&Fields::OffsetMonths)) d->OffsetMonths = Whole<int32_t>(f.OffsetMonths, 0);
        if (touched(&Fields::OffsetYears)) d->OffsetYears = Whole<int32_t>(f.OffsetYears, 0);
    } else if (auto* t = Core::VariableAs<Core::CurrentTimeVariable>(&v)) {
        if (format) t->Output.Format = f.Format.isEmpty() ? QStringLiteral("HH:mm") : f.Format;
        if (culture) t->Output.Culture = f.Culture;
        if (touched(&Fields::OffsetHours)) t->OffsetHours = Whole<int32_t>(f.OffsetHours, 0);
        if (touched(&Fields::OffsetMinutes)) t->OffsetMinutes = Whole<int32_t>(f.OffsetMinutes, 0);
    } else if (auto* c = Core::VariableAs<Core::CounterVariable>(&v)) {
        if (touched(&Fields::CounterStart)) c->InitialValue = Whole<int64_t>(f.CounterStart, 1);
        if (touched(&Fields::Step)) c->Step = std::max(1, Whole<int32_t>(f.Step, 1));
        if (touched(&Fields::DirectionIndex))
            c->Direction =
                f.DirectionIndex == 1 ? Core::CounterDirection::Decrement : Core::CounterDirection::Increment;
        if (touched(&Fields::Repetition)) c->Repetition = std::max(1, Whole<int32_t>(f.Repetition, 1));
        if (touched(&Fields::UseFixedDigits) || touched(&Fields::Digits))
            c->FixedLength = f.UseFixedDigits ? std::optional<int32_t>(std::clamp(Whole<int32_t>(f.Digits, 6), 1, 18))
                                              : std::nullopt;
        const bool limits = touched(&Fields::UseLimits);
        if (limits) c->Reset = f.UseLimits ? Core::CounterReset::OnLimit : Core::CounterReset::Never;
        if (limits || touched(&Fields::Minimum))
            c->Minimum = f.UseLimits ? std::optional<int64_t>(Whole<int64_t>(f.Minimum, 1)) : std::nullopt;
        if (limits || touched(&Fields::Maximum))
            c->Maximum = f.UseLimits ? std::optional<int64_t>(Whole<int64_t>(f.Maximum, 999999)) : std::nullopt;
        if (touched(&Fields::Remember)) c->RememberLastValue = f.Remember;
        if (touched(&Fields::CounterSourceIndex))
            c->Source =
                f.CounterSourceIndex == 1 ? Core::CounterSource::AlwaysComputer : Core::CounterSource::PreferPrinter;
        if (touched(&Fields::GlobalName)) c->GlobalName = NoneWhenEmpty(f.GlobalName.trimmed());
    } else if (auto* db = Core::VariableAs<Core::DatabaseFieldVariable>(&v)) {
        if (touched(&Fields::FieldName)) db->FieldName = f.FieldName.trimmed();
        if (touched(&Fields::FieldSample)) db->SampleValue = NoneWhenEmpty(f.FieldSample);
        if (format) db->Output.Format = NoneWhenEmpty(f.Format.trimmed());
        if (culture) db->Output.Culture = f.Culture;
    } else if (auto* formula = Core::VariableAs<Core::FormulaVariable>(&v)) {
        if (touched(&Fields::Expression)) formula->Expression = f.Expression;
        if (format) formula->Output.Format = NoneWhenEmpty(f.Format.trimmed());
        if (culture) formula->Output.Culture = f.Culture;
    } else if (auto* r = Core::VariableAs<Core::RfidVariable>(&v)) {
        if (touched(&Fields::RfidContentIndex))
            r->Content = static_cast<Core::RfidValue>(std::clamp(f.RfidContentIndex, 0, 2));
    }
}

Core::LabelDocument VariableEditorViewModel::PreviewDocument() const
{
    Core::LabelDocument preview;
    preview.Variables = document_.Variables;
    preview.Rfid = document_.Rfid;
    preview.DataSource = document_.DataSource;
    for (const LookupTableEdit* table : tables_) preview.LookupTables.push_back(table->ToTable());
    return preview;
}

QString VariableEditorViewModel::Preview()
{
    const Core::PrintJob job;
    if (const auto* r = Core::VariableAs<Core::RfidVariable>(edited_.get())) {
        if (r->Content == Core::RfidValue::TidRead) return Core::ValueResolver::SampleTid;
        const Core::RfidPlan plan =
            Core::RfidData::Build(document_.Rfid, [this, &job](const Core::ValueSource& source) {
                return Core::ValueResolver::Resolve(source, document_, job, 0).Text;
            });
        const std::optional<QString>& value = r->Content == Core::RfidValue::EpcUri ? plan.EpcUri : plan.EpcHex;
        return value ? *value : Texts::Current()[QStringLiteral("VarRfidNoEpc")];
    }
    if (IsFormula()) {
        const Core::LabelDocument preview = PreviewDocument();
        std::optional<Core::FormulaError> error;
        QString text;
        try {
            const Core::ResolvedValue value = Core::VariableEvaluator::Evaluate(*edited_, preview, job, 0);
            error = value.Error;
            text = value.Text;
        } catch (const Core::ValueException& e) {
            error = e.Error();
        } catch (const Core::FormulaException& e) {
            error = e.Error();
        }
        SetFormulaStatus(error ? Describe(*error) : QString());
        return error ? Dash : text;
    }
    try {
        const Core::LabelDocument none;
        return Core::VariableEvaluator::Evaluate(*edited_, none, job, 0).Text;
    } catch (const std::exception&) {
        return QLatin1Char('!') + Texts::Current()[QStringLiteral("VarFormatInvalid")];
    }
}

QString VariableEditorViewModel::TypeName() const
{
    return Texts::Current()[TypeKey(*edited_)];
}

QString VariableEditorViewModel::Title() const
{
    return Texts::Current().Format(QStringLiteral("VarEditTitle"), TypeName());
}

QStringList VariableEditorViewModel::DataTypeOptions() const
{
    return TextsOf({"VarTypeText", "VarTypeNumber", "VarTypeCurrency"});
}

QStringList VariableEditorViewModel::AllowedOptions() const
{
    return TextsOf({"VarAllowAll", "VarAllowDigits", "VarAllowAlnum"});
}

QStringList VariableEditorViewModel::DirectionOptions() const
{
    return TextsOf({"VarCountUp", "VarCountDown"});
}

QStringList VariableEditorViewModel::CounterSourceOptions() const
{
    return TextsOf({"VarCounterPrinter", "VarCounterComputer"});
}

QStringList VariableEditorViewModel::RfidContentOptions() const
{
    return TextsOf({"VarRfidEpcHex", "VarRfidEpcUri", "VarRfidTid"});
}

QStringList VariableEditorViewModel::DateFormats()
{
    return {QStringLiteral("dd/MM/yyyy"), QStringLiteral("dd-MM-yyyy"), QStringLiteral("dd/MM/yy"),
            QStringLiteral("MM/yyyy"),    QStringLiteral("yyyy-MM-dd"), QStringLiteral("yyyyMMdd"),
            QStringLiteral("yyMMdd"),     QStringLiteral("ddMMyy"),     QStringLiteral("dd MMM yyyy"),
            QStringLiteral("MMM yyyy")};
}

QStringList VariableEditorViewModel::TimeFormats()
{
    return {QStringLiteral("HH:mm"), QStringLiteral("HH:mm:ss"), QStringLiteral("hh:mm tt"), QStringLiteral("HHmm")};
}

QStringList VariableEditorViewModel::FieldFormats()
{
    return {QString(),
            QStringLiteral("0.00"),
            QStringLiteral("#,##0.00"),
            QStringLiteral("0"),
            QStringLiteral("dd/MM/yyyy"),
            QStringLiteral("MM/yyyy"),
            QStringLiteral("yyyyMMdd"),
            QStringLiteral("dd MMM yyyy")};
}

QStringList VariableEditorViewModel::Cultures()
{
    return {QStringLiteral("es-419"), QStringLiteral("es-SV"), QStringLiteral("es-MX"), QStringLiteral("en-US")};
}

QStringList VariableEditorViewModel::ReferenceOptions() const
{
    QStringList list;
    for (const auto& variable : document_.Variables)
        if (!openingName_ || !Matches(openingName_, variable->Name))
            list << QLatin1Char('[') + variable->Name + QLatin1Char(']');
    return list;
}

QStringList VariableEditorViewModel::FieldOptions() const
{
    if (document_.DataSource && !document_.DataSource->Fields.isEmpty()) return document_.DataSource->Fields;
    QStringList list;
    for (const auto& variable : document_.Variables)
        if (const auto* field = Core::VariableAs<Core::DatabaseFieldVariable>(variable.get()))
            if (!list.contains(field->FieldName, Qt::CaseInsensitive)) list << field->FieldName;
    return list;
}

// ---- Tables

void VariableEditorViewModel::SetSelectedTable(LookupTableEdit* table)
{
    if (selectedTable_ == table) return;
    selectedTable_ = table;
    Notify(&VariableEditorViewModel::SelectedTableChanged);
    Notify(&VariableEditorViewModel::HasSelectedTableChanged);
    if (deleteTableCommand_) deleteTableCommand_->NotifyCanExecuteChanged();
}

LookupTableEdit* VariableEditorViewModel::Track(LookupTableEdit* table)
{
    connect(table, &LookupTableEdit::NameChanged, this, [this] {
        Notify(&VariableEditorViewModel::TablesChanged);
        if (!loading_) RefreshSample();
    });
    connect(table, &LookupTableEdit::RowsTextChanged, this, [this] {
        if (!loading_) RefreshSample();
    });
    return table;
}

void VariableEditorViewModel::OnTablesChanged()
{
    Notify(&VariableEditorViewModel::TablesChanged);
    if (!loading_) RefreshSample();
}

void VariableEditorViewModel::NewTable()
{
    const QString prefix = Texts::Current()[QStringLiteral("VarTablePrefix")];
    // Past 999 the numbers go on, so two tables never share a name.
    QString name;
    for (int n = 1;; ++n) {
        name = prefix + QString::number(n);
        const bool taken = std::any_of(tables_.begin(), tables_.end(), [&](const LookupTableEdit* t) {
            return t->Name().trimmed().compare(name, Qt::CaseInsensitive) == 0;
        });
        if (!taken) break;
    }
    auto* table = Track(new LookupTableEdit(this));
    table->SetName(name);
    tables_.push_back(table);
    OnTablesChanged();
    SetSelectedTable(table);
}

void VariableEditorViewModel::DeleteTable()
{
    if (!selectedTable_) return;
    LookupTableEdit* gone = selectedTable_;
    std::erase(tables_, gone);
    OnTablesChanged();
    SetSelectedTable(tables_.empty() ? nullptr : tables_.front());
    gone->deleteLater();
}

// ---- Accept, cancel, commit

void VariableEditorViewModel::Accept()
{
    Apply();
    const QString name = fields_.Name.trimmed();
    const bool blank = name.isEmpty() || std::any_of(name.begin(), name.end(), [](QChar c) { return c.isSpace(); });
    if (blank) {
        SetError(Texts::Current()[QStringLiteral("VarNameInvalid")]);
        return;
    }
    for (const auto& variable : document_.Variables) {
        if (openingName_ && Matches(openingName_, variable->Name)) continue;
        if (variable->Name.compare(name, Qt::CaseInsensitive) == 0) {
            SetError(Texts::Current().Format(QStringLiteral("VarNameRepeated"), name));
            return;
        }
    }
    if (IsDate() || IsTime()) {
        try {
            const Core::LabelDocument none;
            Core::VariableEvaluator::Evaluate(*edited_, none, Core::PrintJob(), 0);
        } catch (const std::exception&) {
            SetError(Texts::Current()[QStringLiteral("VarFormatInvalid")]);
            return;
        }
    }
    if (IsFormula()) {
        QStringList names;
        for (const LookupTableEdit* table : tables_) {
            const QString tableName = table->Name().trimmed();
            if (tableName.isEmpty() || names.contains(tableName, Qt::CaseInsensitive)) {
                SetError(Texts::Current()[QStringLiteral("VarTableNameInvalid")]);
                return;
            }
            names << tableName;
        }
        std::optional<Core::FormulaError> error;
        try {
            error = Core::VariableEvaluator::Evaluate(*edited_, PreviewDocument(), Core::PrintJob(), 0).Error;
        } catch (const Core::ValueException& e) {
            error = e.Error();
        }
        if (error && IsStructural(error->Code)) {
            SetError(Describe(*error));
            return;
        }
    }
    accepted_ = true;
    emit CloseRequested();
}

void VariableEditorViewModel::Cancel()
{
    emit CloseRequested();
}

void VariableEditorViewModel::CommitTo(Core::LabelDocument& document) const
{
    auto& variables = document.Variables;
    auto place = variables.end();
    if (openingName_)
        place = std::find_if(variables.begin(), variables.end(),
                             [&](const auto& v) { return Matches(openingName_, v->Name); });
    Core::ClonePtr<Core::Variable> copy(Core::CloneOf(*edited_));
    if (place != variables.end())
        *place = std::move(copy);
    else
        variables.push_back(std::move(copy));
    if (IsFormula()) {
        document.LookupTables.clear();
        for (const LookupTableEdit* table : tables_) document.LookupTables.push_back(table->ToTable());
    }
    if (openingName_ && *openingName_ != edited_->Name) RenameReferences(document, *openingName_, edited_->Name);
}

void VariableEditorViewModel::RenameReferences(Core::LabelDocument& document, const QString& oldName,
                                               const QString& newName)
{
    for (auto& variable : document.Variables) {
        if (auto* formula = Core::VariableAs<Core::FormulaVariable>(variable.get()))
            formula->Expression = Core::FormulaParser::RenameReference(formula->Expression, oldName, newName);
        if (auto* counter = Core::VariableAs<Core::CounterVariable>(variable.get()))
            if (Matches(counter->ResetVariableName, oldName)) counter->ResetVariableName = newName;
    }
    for (Core::ValueSource* source : Core::LabelEditing::SourcesShowing(document, oldName))
        source->VariableName = newName;
}

// ---- Commands

Command* VariableEditorViewModel::AcceptCommand()
{
    return LazyCommand(acceptCommand_, this, [this] { Accept(); });
}

Command* VariableEditorViewModel::CancelCommand()
{
    return LazyCommand(cancelCommand_, this, [this] { Cancel(); });
}

Command* VariableEditorViewModel::NewTableCommand()
{
    return LazyCommand(newTableCommand_, this, [this] { NewTable(); });
}

Command* VariableEditorViewModel::DeleteTableCommand()
{
    return LazyCommand(
        deleteTableCommand_, this, [this] { DeleteTable(); }, [this](const QVariant&) { return HasSelectedTable(); });
}

// ---- Static helpers

QString VariableEditorViewModel::TypeKey(const Core::Variable& variable)
{
    return VariableItem::TypeKey(&variable);
}

Core::ValueSource* VariableEditorViewModel::SourceOf(Core::LabelObject* object)
{
    if (auto* text = Core::ObjectAs<Core::TextObject>(object)) return &text->Source;
    if (auto* barcode = Core::ObjectAs<Core::BarcodeObject>(object)) return &barcode->Source;
    return nullptr;
}

QString VariableEditorViewModel::FunctionInsertText(const QString& entry)
{
    if (entry.size() >= 2 && entry.endsWith(QLatin1String("()"))) return entry;
    const qsizetype open = entry.indexOf(QLatin1Char('('));
    return open < 0 ? QString() : entry.left(open + 1);
}

QString VariableEditorViewModel::Describe(const Core::FormulaError& error)
{
    QString text = Texts::Current().Format(error.TextKey(), error.Detail.value_or(QString()));
    if (error.Position >= 0) text += Texts::Current().Format(QStringLiteral("FormulaErrAt"), error.Position + 1);
    return text;
}

bool VariableEditorViewModel::IsStructural(Core::FormulaErrorCode code)
{
    switch (code) {
    case Core::FormulaErrorCode::NotANumber:
    case Core::FormulaErrorCode::NotADate:
    case Core::FormulaErrorCode::NotABoolean:
    case Core::FormulaErrorCode::DivisionByZero:
    case Core::FormulaErrorCode::InvalidFormat:
    case Core::FormulaErrorCode::TextTooLong:
        return false;
    case Core::FormulaErrorCode::Syntax:
    case Core::FormulaErrorCode::UnexpectedEnd:
    case Core::FormulaErrorCode::UnclosedText:
    case Core::FormulaErrorCode::UnclosedReference:
    case Core::FormulaErrorCode::UnknownFunction:
    case Core::FormulaErrorCode::WrongArgumentCount:
    case Core::FormulaErrorCode::UnknownVariable:
    case Core::FormulaErrorCode::Circular:
    case Core::FormulaErrorCode::UnknownTable:
        return true;
    }
    return true;
}

}  // namespace TarelBarcode::UI::ViewModels
