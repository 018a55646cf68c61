// The data-source picker of a text, and the control-character tokens of every text box.
#include "ui/viewmodels/properties/PropertiesViewModel.h"

#include "app/localization/Texts.h"

namespace TarelBarcode::UI::ViewModels {

using Localization::Texts;

QString PropertiesViewModel::VariableIcon(const Core::Variable* variable)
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

void PropertiesViewModel::SetDataSearch(const QString& value)
{
    if (!Store(dataSearch_, value)) return;
    BuildDataChoices();
    Notify(&PropertiesViewModel::DataSearchChanged);
}

void PropertiesViewModel::BuildDataChoices()
{
    const Texts& t = Texts::Current();
    auto text = [&t](const char* key) { return t[QLatin1String(key)]; };
    auto header = [&](const char* key) {
        return DataChoice{DataChoiceKind::Header, text(key), QString(), std::nullopt};
    };
    auto fresh = [&](const char* key, const char* icon, const char* kind) {
        return DataChoice{DataChoiceKind::New, text(key), QLatin1String(icon), QString::fromLatin1(kind)};
    };

    std::vector<DataChoice> all;
    all.push_back({DataChoiceKind::Fixed, text("DataFixed"), QStringLiteral("IconText"), std::nullopt});
    const size_t variableCount = document_ ? document_->Variables.size() : 0;
    if (variableCount > 0) {
        all.push_back(header("PanelVariables"));
        for (const auto& variable : document_->Variables)
            all.push_back({DataChoiceKind::Variable, variable->Name, VariableIcon(variable.get()), variable->Name});
    }
    all.push_back(header("DataNewVariable"));
    all.push_back(fresh("VarKeyboard", "IconKeyboard", "Keyboard"));
    all.push_back(fresh("VarDate", "IconCalendar", "Date"));
    all.push_back(fresh("VarTime", "IconClock", "Time"));
    all.push_back(fresh("VarCounter", "IconCounter", "Counter"));
    all.push_back(fresh("VarFormula", "IconFormula", "Formula"));
    all.push_back(fresh("VarDatabase", "IconDatabase", "Database"));
    all.push_back(header("DataRfidTag"));
    all.push_back(fresh("VarRfidEpcHex", "IconRfid", "Rfid:EpcHex"));
    all.push_back(fresh("VarRfidEpcUri", "IconRfid", "Rfid:EpcUri"));
    all.push_back(fresh("VarRfidTid", "IconRfid", "Rfid:TidRead"));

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
    Notify(&PropertiesViewModel::DataChoicesChanged);

    std::optional<DataChoice> current = all.front();
    if (sourceIndex_ >= 1 && static_cast<size_t>(sourceIndex_) <= variableCount) {
        const QString& name = document_->Variables[static_cast<size_t>(sourceIndex_ - 1)]->Name;
        for (const DataChoice& row : all)
            if (row.Kind == DataChoiceKind::Variable && row.Key == name) {
                current = row;
                break;
            }
    }
    if (Store(currentData_, current)) Notify(&PropertiesViewModel::CurrentDataChanged);
}

void PropertiesViewModel::PickData(const DataChoice& choice)
{
    switch (choice.Kind) {
    case DataChoiceKind::Fixed:
        SetSourceIndex(0);
        break;
    case DataChoiceKind::Variable:
        if (document_) {
            int index = 0;
            const auto& variables = document_->Variables;
            for (size_t i = 0; i < variables.size(); ++i)
                if (choice.Key && variables[i]->Name == *choice.Key) {
                    index = static_cast<int>(i) + 1;
                    break;
                }
            SetSourceIndex(index);
        }
        break;
    case DataChoiceKind::New: {
        auto* text = Core::ObjectAs<Core::TextObject>(shown_);
        if (text && !text->Locked && choice.Key && handlers_.NewVariableRequested)
            handlers_.NewVariableRequested(*choice.Key, *text);
        break;
    }
    case DataChoiceKind::Header:
        break;
    }
    BuildDataChoices();
}

QString PropertiesViewModel::ToDisplay(const QString& text)
{
    const auto& names = PropertiesTables::ControlCharacterNames();
    QString shown;
    shown.reserve(text.size());
    for (const QChar c : text) {
        const char16_t code = c.unicode();
        if (code >= 32 || code == 10 || code == 13)
            shown.push_back(c);
        else
            shown += QLatin1Char('<') + names[code] + QLatin1Char('>');
    }
    return shown;
}

QString PropertiesViewModel::FromDisplay(const QString& text)
{
    if (!text.contains(QLatin1Char('<'))) return text;
    const auto& names = PropertiesTables::ControlCharacterNames();
    QString stored = text;
    // A replacement never makes "<" or ">", so no pass can create a token for a later one.
    for (int code = 1; code < 32; ++code)
        stored.replace(QLatin1Char('<') + names[static_cast<size_t>(code)] + QLatin1Char('>'), QChar(code),
                       Qt::CaseSensitive);
    return stored;
}

}  // namespace TarelBarcode::UI::ViewModels
