/*
 * Manages the label's variables and its RFID tag: the list with sample values, the steps to add,
 * edit, place and delete, and their commands. A new variable goes from CreateVariableAsync to
 * EditVariableCoreAsync and enters document_ when the dialog's CommitTo runs; an existing one is
 * edited as a clone on the same path. The entries of variableItems_ point into
 * document_.Variables, so RefreshVariables has to run again after variables are added or removed.
 * Lookups by name go through that list.
 */
#include "ui/viewmodels/mainview/MainViewModel.h"

#include "app/localization/Texts.h"
#include "core/model/PrintJob.h"
#include "core/values/ValueResolver.h"
#include "core/values/VariableEvaluator.h"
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
    // A variable that throws while being evaluated must not take the whole list down, so it just
    // gets no sample.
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

// The kind texts of the views; the keys are spelled out, not composed.
struct NewVariable {
    std::unique_ptr<Variable> Made;
    QString PrefixKey;
};

// Returns an unnamed variable together with the text key its name starts from. A kind not listed
// here becomes a keyboard input. The content matters to RFID variables alone and falls back to
// EpcHex.
NewVariable MakeVariable(const QString& kind, std::optional<Core::RfidValue> content)
{
    if (kind == QLatin1String("Date"))
        return {std::make_unique<Core::CurrentDateVariable>(), QStringLiteral("VarPrefixDate")};
    if (kind == QLatin1String("Time"))
        return {std::make_unique<Core::CurrentTimeVariable>(), QStringLiteral("VarPrefixTime")};
    if (kind == QLatin1String("Counter")) {
        auto counter = std::make_unique<Core::CounterVariable>();
        counter->FixedLength = 6;
        return {std::move(counter), QStringLiteral("VarPrefixCounter")};
    }
    if (kind == QLatin1String("Formula"))
        return {std::make_unique<Core::FormulaVariable>(), QStringLiteral("VarPrefixFormula")};
    if (kind == QLatin1String("Rfid")) {
        auto rfid = std::make_unique<Core::RfidVariable>();
        rfid->Content = content.value_or(Core::RfidValue::EpcHex);
        return {std::move(rfid), QStringLiteral("VarPrefixRfid")};
    }
    return {std::make_unique<Core::KeyboardInputVariable>(), QStringLiteral("VarPrefixKeyboard")};
}

}  // namespace

// An item without a variable counts as a database field.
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

// A summary of 000001 with two uses reads "000001 · " followed by the uses text; an unused
// variable shows the summary alone.
QString VariableItem::Details() const
{
    if (UseCount == 0) return Summary;
    return Summary + QStringLiteral(" \u00B7 ") + Texts::Current().Format("VarUses", UseCount);
}

// Rebuilds the list from scratch, which also ends the life of pointers FindVariableItem returned
// earlier.
void MainViewModel::RefreshVariables()
{
    variableItems_.clear();
    for (const auto& variable : document_.Variables) {
        VariableItem item;
        item.Variable = variable.get();
        const std::optional<QString> sample = SampleOf(*variable, document_);
        // An empty sample gets the dash as well, so the entry does not look blank.
        item.Summary = sample && !sample->isEmpty() ? *sample : Dash;
        item.UseCount = static_cast<int>(LabelEditing::SourcesShowing(document_, variable->Name).size());
        variableItems_.push_back(std::move(item));
    }
    Notify("VariableItems");
    Notify("HasVariables");
}

// The match is exact, case included. The result points into variableItems_ and holds until the
// next RefreshVariables.
const VariableItem* MainViewModel::FindVariableItem(const QString& name) const
{
    for (const VariableItem& item : variableItems_)
        if (item.Name() == name) return &item;
    return nullptr;
}

// Takes the lowest free number, ignoring case: with Counter1 and counter2 present it gives
// Counter3, and with Counter1 and Counter3 it gives Counter2. The loop ends because the label has
// finitely many variables.
QString MainViewModel::UniqueVariableName(const QString& prefix) const
{
    for (int n = 1;; ++n) {
        const QString name = prefix + QString::number(n);
        const bool taken = std::any_of(document_.Variables.begin(), document_.Variables.end(),
                                       [&](const auto& v) { return v->Name.compare(name, Qt::CaseInsensitive) == 0; });
        if (!taken) return name;
    }
}

QCoro::Task<> MainViewModel::AddVariableAsync(QString kind)
{
    // No text is waiting for this variable, so after the dialog it is handed to InsertVariable for
    // the user to place.
    const std::optional<QString> noText;
    co_await CreateVariableAsync(kind, noText);
}

// The kind may carry the RFID content after a colon: "Rfid:EpcHex" becomes kind Rfid with content
// EpcHex. A textId names the text object that is to show the new variable.
QCoro::Task<> MainViewModel::CreateVariableAsync(QString kind, std::optional<QString> textId)
{
    if (!dialogs_) co_return;
    std::optional<Core::RfidValue> content;
    if (kind.startsWith(QLatin1String("Rfid:"))) {
        content = Core::ParseEnumName<Core::RfidValue>(QStringView(kind).mid(5));
        kind = QStringLiteral("Rfid");
    }
    // Has to be handled before MakeVariable, which has no branch for it and would return a
    // keyboard input.
    if (kind == QLatin1String("Database")) {
        co_await AddDatabaseFieldAsync(textId);
        co_return;
    }
    NewVariable made = MakeVariable(kind, content);
    made.Made->Name = UniqueVariableName(Texts::Current()[made.PrefixKey]);
    // The prompt quotes the variable's name, so it is set after the name has been chosen.
    if (auto* keyboard = dynamic_cast<Core::KeyboardInputVariable*>(made.Made.get()))
        keyboard->PromptText = Texts::Current().Format("VarDefaultPrompt", made.Made->Name);
    Core::ClonePtr<Variable> variable(std::move(made.Made));
    co_await EditVariableCoreAsync(variable, true, textId);
}

QCoro::Task<> MainViewModel::EditVariableAsync(QString variableName)
{
    const VariableItem* item = FindVariableItem(variableName);
    if (!item) co_return;
    // The editor works on a clone, so cancelling leaves the label's own variable untouched.
    Core::ClonePtr<Variable> variable(Core::CloneOf(*item->Variable));
    const std::optional<QString> noText;
    co_await EditVariableCoreAsync(variable, false, noText);
}

// Shared end of adding and editing. The dialog gets copies, and the label changes first at
// CommitTo, so a cancelled dialog leaves no trace.
QCoro::Task<> MainViewModel::EditVariableCoreAsync(Core::ClonePtr<Variable> variable, bool isNew,
                                                   std::optional<QString> textId)
{
    if (!dialogs_) co_return;
    VariableEditRequest request;
    request.Document = document_;
    request.Variable = variable;
    request.IsNew = isNew;
    const std::optional<VariableEditResult> result = co_await dialogs_->EditVariableAsync(request);
    if (!result || !result->CommitTo) co_return;
    result->CommitTo(document_);
    // The text is looked up again: the label may have changed while the editor was open.
    Core::TextObject* text = nullptr;
    if (textId)
        for (Core::LabelObject* object : LabelEditing::Flatten(document_.Objects))
            if (object->Id == *textId) text = Core::ObjectAs<Core::TextObject>(object);
    if (text) {
        // Uses the name from the result, because the user may have changed it in the editor. The
        // commit that follows then covers the variable and the text together.
        text->Source = Core::ValueSource::Variable(result->Name);
        Commit(std::nullopt, true);
        co_return;
    }
    Commit(std::nullopt, true);
    // InsertVariable looks the name up in variableItems_, so the list must hold the new variable
    // by now. If a text was asked for but is gone, the variable stays in the label without being
    // placed.
    if (isNew && !textId) InsertVariable(result->Name);
}

// Adds no object yet: it selects the text tool, keeps the name in pendingVariable_ and shows a
// hint to place it.
void MainViewModel::InsertVariable(const QString& variableName)
{
    const VariableItem* item = FindVariableItem(variableName);
    if (!item) return;
    const QString name = item->Name();
    SetActiveTool(Core::NewObjectKind::Text);
    pendingVariable_ = name;
    SetSelectionText(Texts::Current().Format("VarPlaceHint", name));
}

// Name and sample value are read first, since both come from the variable that is erased further
// down. A variable without a sample leaves an empty fixed text behind.
void MainViewModel::DeleteVariable(const QString& variableName)
{
    const VariableItem* item = FindVariableItem(variableName);
    if (!item) return;
    const Variable* variable = item->Variable;
    const QString name = variable->Name;
    const QString value = SampleOf(*variable, document_).value_or(QString());
    // Whatever showed it keeps showing its last value: objects, the RFID tag and the data filters.
    for (Core::ValueSource* source : LabelEditing::SourcesShowing(document_, name)) {
        source->FixedValue = value;
        source->Kind = Core::ValueSourceKind::Fixed;
        source->VariableName.reset();
    }
    // Compared by address, so exactly the variable behind the item goes, and only after the
    // sources have stopped referring to it.
    std::erase_if(document_.Variables, [&](const auto& v) { return v.get() == variable; });
    Commit(std::nullopt, true);
}

// ---- RFID

namespace {

// HasRfid has three states, and an unknown one does not count as having no reader.
bool KnownWithoutReader(const std::optional<Printing::PrinterProfile>& printer)
{
    return printer && printer->HasRfid.has_value() && !*printer->HasRfid;
}

}  // namespace

// On a printer known to have no reader, a tag that is already enabled can still be edited and
// switched off.
bool MainViewModel::CanEditRfid() const
{
    return KnownWithoutReader(activePrinter_) ? IsRfidEnabled() : true;
}

QString MainViewModel::RfidButtonTip() const
{
    // True in exactly the cases where CanEditRfid is false, so the tip explains the disabled
    // button; the two conditions must change together.
    const bool noReader = KnownWithoutReader(activePrinter_) && !IsRfidEnabled();
    return Texts::Current()[noReader ? QStringLiteral("RfidTipNoReader") : QStringLiteral("RfidTip")];
}

void MainViewModel::NotifyRfid()
{
    const std::optional<bool> hasRfid = activePrinter_ ? activePrinter_->HasRfid : std::nullopt;
    // Unknown and false compare as different here. Recompiling is left out when the panel already
    // has the same value.
    if (codePanel_->PrinterHasRfid() != hasRfid) {
        codePanel_->SetPrinterHasRfid(hasRfid);
        codePanel_->Recompile();
    }
    Notify("CanEditRfid");
    Notify("IsRfidEnabled");
    Notify("RfidButtonTip");
    // The command may not have been created yet.
    if (editRfidCommand_) editRfidCommand_->NotifyCanExecuteChanged();
}

QCoro::Task<> MainViewModel::EditRfidAsync()
{
    if (!dialogs_) co_return;
    RfidEditRequest request;
    request.Document = document_;
    if (activePrinter_) {
        request.PrinterName = activePrinter_->Name;
        request.PrinterHasRfid = activePrinter_->HasRfid;
    }
    std::optional<Core::RfidTag> tag = co_await dialogs_->EditRfidAsync(request);
    if (!tag) co_return;
    document_.Rfid = std::move(*tag);
    Commit(std::nullopt, true);
    // Comes after the new tag is in the document, because CanEditRfid and the tip depend on
    // whether RFID is enabled.
    NotifyRfid();
}

// ---- Commands

AsyncCommand* MainViewModel::AddVariableCommand()
{
    // The parameter is the kind string that CreateVariableAsync takes apart, such as Counter or
    // Rfid:EpcHex.
    return Make(
        addVariableCommand_, [this](QVariant p) { return AddVariableAsync(p.toString()); }, Command::Predicate());
}

AsyncCommand* MainViewModel::EditVariableCommand()
{
    // The parameter is the variable's name, as it is for deleting and inserting; a name not in the
    // list is ignored.
    return Make(
        editVariableCommand_, [this](QVariant p) { return EditVariableAsync(p.toString()); }, Command::Predicate());
}

Command* MainViewModel::DeleteVariableCommand()
{
    return Make(
        deleteVariableCommand_, [this](const QVariant& p) { DeleteVariable(p.toString()); }, Command::Predicate());
}

Command* MainViewModel::InsertVariableCommand()
{
    return Make(
        insertVariableCommand_, [this](const QVariant& p) { InsertVariable(p.toString()); }, Command::Predicate());
}

AsyncCommand* MainViewModel::EditRfidCommand()
{
    return Make(
        editRfidCommand_, [this](QVariant) { return EditRfidAsync(); },
        [this](const QVariant&) { return CanEditRfid(); });
}

}  // namespace TarelBarcode::UI::ViewModels
