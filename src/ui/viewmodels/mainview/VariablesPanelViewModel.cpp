#include "ui/viewmodels/mainview/VariablesPanelViewModel.h"

#include "core/editing/LabelEditing.h"
#include "core/model/LabelDocument.h"
#include "data/DataService.h"
#include "ui/viewmodels/common/Command.h"
#include "ui/viewmodels/common/IDialogs.h"
#include "ui/viewmodels/mainview/DataSourceViewModel.h"
#include "ui/viewmodels/mainview/DocumentController.h"
#include "ui/viewmodels/mainview/Panels.h"
#include "ui/viewmodels/mainview/PrintingViewModel.h"

#include "core/model/PrintJob.h"
#include "core/values/ValueResolver.h"
#include "core/values/VariableEvaluator.h"
#include "ui/localization/Texts.h"
#include "ui/viewmodels/editors/VariableEditorViewModel.h"

namespace TarelBarcode::UI::ViewModels {

using Core::LabelEditing;
using Core::Variable;
using Core::VariableKind;
using Localization::Texts;

namespace {

const QString Dash = QStringLiteral("\u2014");

// The value at label index 0 of a default job; none when it is missing or fails.
std::optional<QString> SampleOf(const Variable& variable, const Core::LabelDocument& document)
{
    const Core::PrintJob job;
    try {
        const Core::ResolvedValue value = variable.Kind() == VariableKind::Rfid
            ? Core::ValueResolver::Resolve(Core::ValueSource::Variable(variable.Name), document, job, 0)
            : Core::VariableEvaluator::Evaluate(variable, document, job, 0);
        if (value.Missing || value.Error) return std::nullopt;
        return value.Text;
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

// A new variable with the text key of its name's prefix; the keys are spelled out, not composed.
struct NewVariable {
    std::unique_ptr<Variable> Made;
    QString PrefixKey;
};

NewVariable RfidVariable(Core::RfidValue content)
{
    auto rfid = std::make_unique<Core::RfidVariable>();
    rfid->Content = content;
    return {std::move(rfid), QStringLiteral("VarPrefixRfid")};
}

// None for a database field: it is made from the label's data source.
std::optional<NewVariable> MakeVariable(NewVariableKind kind)
{
    switch (kind) {
    case NewVariableKind::Keyboard:
        return NewVariable{std::make_unique<Core::KeyboardInputVariable>(), QStringLiteral("VarPrefixKeyboard")};
    case NewVariableKind::Date:
        return NewVariable{std::make_unique<Core::CurrentDateVariable>(), QStringLiteral("VarPrefixDate")};
    case NewVariableKind::Time:
        return NewVariable{std::make_unique<Core::CurrentTimeVariable>(), QStringLiteral("VarPrefixTime")};
    case NewVariableKind::Counter: {
        auto counter = std::make_unique<Core::CounterVariable>();
        counter->FixedLength = 6;
        return NewVariable{std::move(counter), QStringLiteral("VarPrefixCounter")};
    }
    case NewVariableKind::Formula:
        return NewVariable{std::make_unique<Core::FormulaVariable>(), QStringLiteral("VarPrefixFormula")};
    case NewVariableKind::RfidEpcHex:
        return RfidVariable(Core::RfidValue::EpcHex);
    case NewVariableKind::RfidEpcUri:
        return RfidVariable(Core::RfidValue::EpcUri);
    case NewVariableKind::RfidTidRead:
        return RfidVariable(Core::RfidValue::TidRead);
    case NewVariableKind::Database:
        return std::nullopt;
    }
    return std::nullopt;
}

}  // namespace

QString VariableItem::TypeKey(const Core::Variable* variable)
{
    if (!variable) return QStringLiteral("VarDatabase");
    switch (variable->Kind()) {
    case VariableKind::Keyboard:
        return QStringLiteral("VarKeyboard");
    case VariableKind::CurrentDate:
        return QStringLiteral("VarDate");
    case VariableKind::CurrentTime:
        return QStringLiteral("VarTime");
    case VariableKind::Counter:
        return QStringLiteral("VarCounter");
    case VariableKind::Rfid:
        return QStringLiteral("VarRfid");
    case VariableKind::Formula:
        return QStringLiteral("VarFormula");
    case VariableKind::DatabaseField:
        return QStringLiteral("VarDatabase");
    }
    return QStringLiteral("VarDatabase");
}

QString VariableItem::TypeName() const
{
    return Texts::Current()[TypeKey(Variable)];
}

QString VariableItem::Details() const
{
    if (UseCount == 0) return Summary;
    return Summary + QStringLiteral(" \u00B7 ") + Texts::Current().Format("VarUses", UseCount);
}

VariablesPanelViewModel::VariablesPanelViewModel(DocumentController& label, ICodePanel& codePanel,
                                                 DialogsSource dialogs, VariablesPanelLinks links, QObject* parent)
    : ObservableObject(parent),
      label_(label),
      codePanel_(codePanel),
      dialogs_(std::move(dialogs)),
      printer_(links.Printer),
      dataWizard_(links.DataWizard),
      placeVariable_(std::move(links.PlaceVariable))
{
    connect(&label_, &DocumentController::DocumentChanged, this, &VariablesPanelViewModel::RefreshVariables);
    connect(&label_, &DocumentController::ContentChanged, this, &VariablesPanelViewModel::RefreshVariables);
    connect(&label_, &DocumentController::StateChanged, this, &VariablesPanelViewModel::NotifyRfid);
    // The rows' kinds and samples are texts of the language too.
    connect(&Texts::Current(), &Texts::LanguageChanged, this, &VariablesPanelViewModel::RefreshVariables);
    printer_.OnActivePrinterChanged([this] { NotifyRfid(); });
    RefreshVariables();
}

bool VariablesPanelViewModel::HasVariables() const
{
    return !label_.Document().Variables.empty();
}

void VariablesPanelViewModel::RefreshVariables()
{
    variableItems_.clear();
    for (const auto& variable : label_.Document().Variables) {
        VariableItem item;
        item.Variable = variable.get();
        const std::optional<QString> sample = SampleOf(*variable, label_.Document());
        item.Summary = sample && !sample->isEmpty() ? *sample : Dash;
        item.UseCount = static_cast<int>(LabelEditing::SourcesShowing(label_.Document(), variable->Name).size());
        variableItems_.push_back(std::move(item));
    }
    Notify(&VariablesPanelViewModel::VariableItemsChanged);
    Notify(&VariablesPanelViewModel::HasVariablesChanged);
}

const VariableItem* VariablesPanelViewModel::FindVariableItem(const QString& name) const
{
    for (const VariableItem& item : variableItems_)
        if (item.Name() == name) return &item;
    return nullptr;
}

QString VariablesPanelViewModel::UniqueVariableName(const QString& prefix) const
{
    for (int n = 1;; ++n) {
        const QString name = prefix + QString::number(n);
        const bool taken = std::any_of(label_.Document().Variables.begin(), label_.Document().Variables.end(),
                                       [&](const auto& v) { return v->Name.compare(name, Qt::CaseInsensitive) == 0; });
        if (!taken) return name;
    }
}

QCoro::Task<> VariablesPanelViewModel::AddVariableAsync(NewVariableKind kind)
{
    const std::optional<QString> noText;
    co_await CreateVariableAsync(kind, noText);
}

QCoro::Task<> VariablesPanelViewModel::CreateVariableAsync(NewVariableKind kind, std::optional<QString> textId)
{
    std::optional<NewVariable> fresh = MakeVariable(kind);
    if (!fresh) {
        co_await AddDatabaseFieldAsync(textId);
        co_return;
    }
    NewVariable& made = *fresh;
    made.Made->Name = UniqueVariableName(Texts::Current()[made.PrefixKey]);
    if (auto* keyboard = dynamic_cast<Core::KeyboardInputVariable*>(made.Made.get()))
        keyboard->PromptText = Texts::Current().Format("VarDefaultPrompt", made.Made->Name);
    Core::ClonePtr<Variable> variable(std::move(made.Made));
    co_await EditVariableCoreAsync(variable, true, textId);
}

QCoro::Task<> VariablesPanelViewModel::AddDatabaseFieldAsync(std::optional<QString> textId)
{
    if (!label_.Document().DataSource) {
        co_await dataWizard_.RunDataWizardAsync(Core::DataProviderKind::Excel);
        co_return;
    }
    const QString field = label_.Document().DataSource->Fields.value(0);
    auto variable = std::make_unique<Core::DatabaseFieldVariable>();
    variable->FieldName = field;
    variable->Name = Data::DataService::UniqueName(label_.Document(), field);
    Core::ClonePtr<Core::Variable> made(std::move(variable));
    co_await EditVariableCoreAsync(made, true, textId);
}

QCoro::Task<> VariablesPanelViewModel::EditVariableAsync(QString variableName)
{
    const VariableItem* item = FindVariableItem(variableName);
    if (!item) co_return;
    Core::ClonePtr<Variable> variable(Core::CloneOf(*item->Variable));
    const std::optional<QString> noText;
    co_await EditVariableCoreAsync(variable, false, noText);
}

QCoro::Task<> VariablesPanelViewModel::EditVariableCoreAsync(Core::ClonePtr<Variable> variable, bool isNew,
                                                             std::optional<QString> textId)
{
    VariableEditRequest request;
    request.Document = label_.Document();
    request.Variable = variable;
    request.IsNew = isNew;
    const std::optional<VariableEditResult> result = co_await dialogs_().EditVariableAsync(request);
    if (!result || !result->CommitTo) co_return;
    result->CommitTo(label_.Document());
    // The text is looked up again: the label may have changed while the editor was open.
    Core::TextObject* text = nullptr;
    if (textId)
        for (Core::LabelObject* object : LabelEditing::Flatten(label_.Document().Objects))
            if (object->Id == *textId) text = Core::ObjectAs<Core::TextObject>(object);
    if (text) {
        text->Source = Core::ValueSource::Variable(result->Name);
        label_.Commit(std::nullopt, true);
        co_return;
    }
    label_.Commit(std::nullopt, true);
    if (isNew && !textId) InsertVariable(result->Name);
}

void VariablesPanelViewModel::InsertVariable(const QString& variableName)
{
    const VariableItem* item = FindVariableItem(variableName);
    if (!item) return;
    const QString name = item->Name();
    placeVariable_(name);
    label_.SetSelectionText(Texts::Current().Format("VarPlaceHint", name));
}

void VariablesPanelViewModel::DeleteVariable(const QString& variableName)
{
    const VariableItem* item = FindVariableItem(variableName);
    if (!item) return;
    const Variable* variable = item->Variable;
    const QString name = variable->Name;
    const QString value = SampleOf(*variable, label_.Document()).value_or(QString());
    // Whatever showed it keeps showing its last value: objects, the RFID tag and the data filters.
    for (Core::ValueSource* source : LabelEditing::SourcesShowing(label_.Document(), name)) {
        source->FixedValue = value;
        source->Kind = Core::ValueSourceKind::Fixed;
        source->VariableName.reset();
    }
    std::erase_if(label_.Document().Variables, [&](const auto& v) { return v.get() == variable; });
    label_.Commit(std::nullopt, true);
}

// ---- RFID

namespace {

bool KnownWithoutReader(const std::optional<Printing::PrinterProfile>& printer)
{
    return printer && printer->HasRfid.has_value() && !*printer->HasRfid;
}

}  // namespace

bool VariablesPanelViewModel::IsRfidEnabled() const
{
    return label_.Document().Rfid.Enabled;
}

bool VariablesPanelViewModel::CanEditRfid() const
{
    return KnownWithoutReader(printer_.ActivePrinter()) ? IsRfidEnabled() : true;
}

QString VariablesPanelViewModel::RfidButtonTip() const
{
    const bool noReader = KnownWithoutReader(printer_.ActivePrinter()) && !IsRfidEnabled();
    return Texts::Current()[noReader ? QStringLiteral("RfidTipNoReader") : QStringLiteral("RfidTip")];
}

void VariablesPanelViewModel::NotifyRfid()
{
    const auto& printer = printer_.ActivePrinter();
    const std::optional<bool> hasRfid = printer ? printer->HasRfid : std::nullopt;
    if (codePanel_.PrinterHasRfid() != hasRfid) {
        codePanel_.SetPrinterHasRfid(hasRfid);
        codePanel_.Recompile();
    }
    Notify(&VariablesPanelViewModel::IsRfidEnabledChanged);
    Notify(&VariablesPanelViewModel::RfidButtonTipChanged);
    if (editRfidCommand_) editRfidCommand_->NotifyCanExecuteChanged();
}

QCoro::Task<> VariablesPanelViewModel::EditRfidAsync()
{
    RfidEditRequest request;
    request.Document = label_.Document();
    if (const auto& printer = printer_.ActivePrinter()) {
        request.PrinterName = printer->Name;
        request.PrinterHasRfid = printer->HasRfid;
    }
    std::optional<Core::RfidTag> tag = co_await dialogs_().EditRfidAsync(request);
    if (!tag) co_return;
    label_.Document().Rfid = std::move(*tag);
    label_.Commit(std::nullopt, true);
    NotifyRfid();
}

// ---- Commands

AsyncCommand* VariablesPanelViewModel::AddVariableCommand()
{
    return LazyCommand(addVariableCommand_, this,
                       Taking<NewVariableKind>([this](NewVariableKind kind) { return AddVariableAsync(kind); }));
}

AsyncCommand* VariablesPanelViewModel::EditVariableCommand()
{
    return LazyCommand(editVariableCommand_, this, [this](QVariant p) { return EditVariableAsync(p.toString()); });
}

Command* VariablesPanelViewModel::DeleteVariableCommand()
{
    return LazyCommand(deleteVariableCommand_, this, [this](const QVariant& p) { DeleteVariable(p.toString()); });
}

Command* VariablesPanelViewModel::InsertVariableCommand()
{
    return LazyCommand(insertVariableCommand_, this, [this](const QVariant& p) { InsertVariable(p.toString()); });
}

AsyncCommand* VariablesPanelViewModel::EditRfidCommand()
{
    return LazyCommand(
        editRfidCommand_, this, [this] { return EditRfidAsync(); }, [this](const QVariant&) { return CanEditRfid(); });
}

}  // namespace TarelBarcode::UI::ViewModels
