#pragma once

#include "core/model/Variables.h"
#include "ui/viewmodels/mainview/NewVariableKind.h"
#include "ui/viewmodels/properties/PropertiesPart.h"

#include <QString>

#include <optional>
#include <vector>

namespace TarelBarcode::UI::ViewModels {

enum class DataChoiceKind { Header = 0, Fixed = 1, Variable = 2, New = 3 };

// One row of the data-source picker of a text.
struct DataChoice {
    DataChoiceKind Kind = DataChoiceKind::Header;
    QString Text;
    QString IconKey;  // empty for headers
    std::optional<QString> VariableName;  // of a variable row
    std::optional<NewVariableKind> NewKind;  // of a new-variable row
    bool IsHeader() const { return Kind == DataChoiceKind::Header; }
    bool operator==(const DataChoice&) const = default;
};

// The data-source picker of a text in the properties panel: fixed text, the label's variables and
// new variables of each kind, filtered by a search.
class DataPropertiesViewModel : public PropertiesPart {
    Q_OBJECT
public:
    using PropertiesPart::PropertiesPart;

    const QString& DataSearch() const { return dataSearch_; }
    void SetDataSearch(const QString& value);
    const std::vector<DataChoice>& DataChoices() const { return dataChoices_; }
    const std::optional<DataChoice>& CurrentData() const { return currentData_; }
    void BuildDataChoices();
    void PickData(const DataChoice& choice);
    static QString VariableIcon(const Core::Variable* variable);

signals:
    void CurrentDataChanged();
    void DataChoicesChanged();
    void DataSearchChanged();

private:
    QString dataSearch_;
    std::vector<DataChoice> dataChoices_;
    std::optional<DataChoice> currentData_;
};

}  // namespace TarelBarcode::UI::ViewModels
