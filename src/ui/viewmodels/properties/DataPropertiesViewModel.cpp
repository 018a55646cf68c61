#include "ui/viewmodels/properties/DataPropertiesViewModel.h"

#include "ui/viewmodels/properties/PropertiesViewModel.h"

#include "ui/localization/Texts.h"

namespace TarelBarcode::UI::ViewModels {

using Localization::Texts;

QString DataPropertiesViewModel::VariableIcon(const Core::Variable* variable)
{
    if (!variable) return QStringLiteral("IconDatabase");
    switch (variable->Kind()) {
    case Core::VariableKind::Keyboard:
        return QStringLiteral("IconKeyboard");
    case Core::VariableKind::CurrentDate:
        return QStringLiteral("IconCalendar");
    case Core::VariableKind::CurrentTime:
        return QStringLiteral("IconClock");
    case Core::VariableKind::Counter:
        return QStringLiteral("IconCounter");
    case Core::VariableKind::Rfid:
        return QStringLiteral("IconRfid");
    case Core::VariableKind::Formula:
        return QStringLiteral("IconFormula");
    case Core::VariableKind::DatabaseField:
        return QStringLiteral("IconDatabase");
    }
    return QStringLiteral("IconDatabase");
}

void DataPropertiesViewModel::SetDataSearch(const QString& value)
{
    if (!SetProperty(dataSearch_, value)) return;
    BuildDataChoices();
    Notify(&DataPropertiesViewModel::DataSearchChanged);
}

void DataPropertiesViewModel::BuildDataChoices()
{
    const Texts& t = Texts::Current();
    auto text = [&t](const char* key) { return t[QLatin1String(key)]; };
    auto header = [&](const char* key) {
        return DataChoice{DataChoiceKind::Header, text(key), QString(), std::nullopt, std::nullopt};
    };
    auto fresh = [&](const char* key, const char* icon, NewVariableKind kind) {
        return DataChoice{DataChoiceKind::New, text(key), QLatin1String(icon), std::nullopt, kind};
    };

    std::vector<DataChoice> all;
    all.push_back({DataChoiceKind::Fixed, text("DataFixed"), QStringLiteral("IconText"), std::nullopt, std::nullopt});
    const Core::LabelDocument* document = panel_.Document();
    const size_t variableCount = document ? document->Variables.size() : 0;
    if (variableCount > 0) {
        all.push_back(header("PanelVariables"));
        for (const auto& variable : document->Variables)
            all.push_back(
                {DataChoiceKind::Variable, variable->Name, VariableIcon(variable.get()), variable->Name, std::nullopt});
    }
    all.push_back(header("DataNewVariable"));
    all.push_back(fresh("VarKeyboard", "IconKeyboard", NewVariableKind::Keyboard));
    all.push_back(fresh("VarDate", "IconCalendar", NewVariableKind::Date));
    all.push_back(fresh("VarTime", "IconClock", NewVariableKind::Time));
    all.push_back(fresh("VarCounter", "IconCounter", NewVariableKind::Counter));
    all.push_back(fresh("VarFormula", "IconFormula", NewVariableKind::Formula));
    all.push_back(fresh("VarDatabase", "IconDatabase", NewVariableKind::Database));
    all.push_back(header("DataRfidTag"));
    all.push_back(fresh("VarRfidEpcHex", "IconRfid", NewVariableKind::RfidEpcHex));
    all.push_back(fresh("VarRfidEpcUri", "IconRfid", NewVariableKind::RfidEpcUri));
    all.push_back(fresh("VarRfidTid", "IconRfid", NewVariableKind::RfidTidRead));

    // A header shows only above the first row of its group that passes.
    const QString query = dataSearch_.trimmed();
    std::vector<DataChoice> shown;
    std::optional<DataChoice> pending;
    for (const DataChoice& row : all) {
        if (row.IsHeader()) {
            pending = row;
            continue;
        }
        if (!query.isEmpty() && !row.Text.contains(query, Qt::CaseInsensitive)) continue;
        if (pending) shown.push_back(*std::exchange(pending, std::nullopt));
        shown.push_back(row);
    }
    dataChoices_ = std::move(shown);
    Notify(&DataPropertiesViewModel::DataChoicesChanged);

    std::optional<DataChoice> current = all.front();
    const int sourceIndex = panel_.SourceIndex();
    if (sourceIndex >= 1 && static_cast<size_t>(sourceIndex) <= variableCount) {
        const QString& name = document->Variables[static_cast<size_t>(sourceIndex - 1)]->Name;
        for (const DataChoice& row : all)
            if (row.Kind == DataChoiceKind::Variable && row.VariableName == name) {
                current = row;
                break;
            }
    }
    if (SetProperty(currentData_, current)) Notify(&DataPropertiesViewModel::CurrentDataChanged);
}

void DataPropertiesViewModel::PickData(const DataChoice& choice)
{
    switch (choice.Kind) {
    case DataChoiceKind::Fixed:
        panel_.SetSourceIndex(0);
        break;
    case DataChoiceKind::Variable:
        if (const Core::LabelDocument* document = panel_.Document()) {
            int index = 0;
            const auto& variables = document->Variables;
            for (size_t i = 0; i < variables.size(); ++i)
                if (variables[i]->Name == choice.VariableName) {
                    index = static_cast<int>(i) + 1;
                    break;
                }
            panel_.SetSourceIndex(index);
        }
        break;
    case DataChoiceKind::New: {
        auto* text = Core::ObjectAs<Core::TextObject>(panel_.SelectedObject());
        const auto& requested = panel_.Handlers().NewVariableRequested;
        if (text && !text->Locked && choice.NewKind && requested) requested(*choice.NewKind, *text);
        break;
    }
    case DataChoiceKind::Header:
        break;
    }
    BuildDataChoices();
}

}  // namespace TarelBarcode::UI::ViewModels
