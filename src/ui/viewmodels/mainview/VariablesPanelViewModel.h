#pragma once

#include "core/model/ClonePtr.h"
#include "core/model/Variables.h"
#include "ui/viewmodels/common/ObservableObject.h"
#include "ui/viewmodels/mainview/NewVariableKind.h"
#include "ui/viewmodels/mainview/PartLinks.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace TarelBarcode::UI::ViewModels {

class AsyncCommand;
class Command;
class DocumentController;
class ICodePanel;

// One row of the variables panel, rebuilt after every change; it points into the document of the
// moment it was built.
struct VariableItem {
    const Core::Variable* Variable = nullptr;
    QString Summary;  // the sample value, or "—"
    int32_t UseCount = 0;

    QString Name() const { return Variable ? Variable->Name : QString(); }
    // The kind's name in the current language.
    QString TypeName() const;
    // The summary, and " · n obj." when objects show the variable.
    QString Details() const;
    // The kind's text key: "VarKeyboard", "VarDate", … ; "VarDatabase" for any other kind.
    static QString TypeKey(const Core::Variable* variable);
};

// The siblings the variables panel works with; they must outlive it.
struct VariablesPanelLinks {
    IActivePrinter& Printer;
    IDataWizard& DataWizard;
    // The next text placed shows the variable of this name.
    std::function<void(const QString&)> PlaceVariable;
};

// The variables panel of the open label, with the RFID tag's button. The label and the code panel
// must outlive it.
class VariablesPanelViewModel : public ObservableObject {
    Q_OBJECT

public:
    VariablesPanelViewModel(DocumentController& label, ICodePanel& codePanel, DialogsSource dialogs,
                            VariablesPanelLinks links, QObject* parent = nullptr);

    const std::vector<VariableItem>& VariableItems() const { return variableItems_; }
    bool HasVariables() const;
    const VariableItem* FindVariableItem(const QString& name) const;
    void RefreshVariables();
    QCoro::Task<> AddVariableAsync(NewVariableKind kind);
    // With a text object (by Id) the accepted variable is bound to it in the same undo step.
    QCoro::Task<> CreateVariableAsync(NewVariableKind kind, std::optional<QString> textId);
    QCoro::Task<> EditVariableAsync(QString variableName);
    // The variable editor over a copy; the accepted variable is committed as one undo step.
    QCoro::Task<> EditVariableCoreAsync(Core::ClonePtr<Core::Variable> variable, bool isNew,
                                        std::optional<QString> textId);
    // The sources that show the variable become fixed texts of its sample value; one undo step.
    void DeleteVariable(const QString& variableName);
    // The next text placed shows the variable.
    void InsertVariable(const QString& variableName);
    QString UniqueVariableName(const QString& prefix) const;
    bool IsRfidEnabled() const;
    bool CanEditRfid() const;
    QString RfidButtonTip() const;
    QCoro::Task<> EditRfidAsync();
    void NotifyRfid();

    AsyncCommand* AddVariableCommand();  // parameter: a NewVariableKind
    AsyncCommand* EditVariableCommand();  // parameter: a variable's name
    Command* DeleteVariableCommand();  // parameter: a variable's name
    Command* InsertVariableCommand();  // parameter: a variable's name
    AsyncCommand* EditRfidCommand();

private:
    // A new database-field variable for the binding's first field, tied to the text (by Id).
    QCoro::Task<> AddDatabaseFieldAsync(std::optional<QString> textId);

    DocumentController& label_;
    ICodePanel& codePanel_;
    DialogsSource dialogs_;
    IActivePrinter& printer_;
    IDataWizard& dataWizard_;
    std::function<void(const QString&)> placeVariable_;
    std::vector<VariableItem> variableItems_;

    AsyncCommand* addVariableCommand_ = nullptr;
    AsyncCommand* editVariableCommand_ = nullptr;
    Command* deleteVariableCommand_ = nullptr;
    Command* insertVariableCommand_ = nullptr;
    AsyncCommand* editRfidCommand_ = nullptr;
signals:
    void HasVariablesChanged();
    void IsRfidEnabledChanged();
    void RfidButtonTipChanged();
    void VariableItemsChanged();
};

}  // namespace TarelBarcode::UI::ViewModels
