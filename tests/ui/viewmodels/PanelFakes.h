#pragma once

#include "core/editing/LabelEditing.h"
#include "ui/viewmodels/mainview/Panels.h"

#include <algorithm>
#include <functional>
#include <vector>

namespace TarelBarcode::Testing {

// A code panel that compiles nothing: a test sets the warnings it reports.
class FakeCodePanel final : public UI::ViewModels::ICodePanel {
public:
    void Show(const Core::LabelDocument&) override { ++shows; }
    void Recompile() override { ++recompiles; }
    void RecompileSoon() override { ++soonRecompiles; }
    const Core::IPrinterLanguage* SelectedLanguage() const override { return language; }
    void SetSelectedLanguage(const Core::IPrinterLanguage* l) override { language = l; }
    const std::vector<Core::PrintWarning>& Warnings() const override { return warnings; }
    const QByteArray& Bytes() const override { return bytes; }
    void OnWarningsChanged(std::function<void()> observer) override { warningsChanged = std::move(observer); }
    void SetSendToPrinter(UI::ViewModels::Command*) override {}
    std::optional<bool> PrinterHasRfid() const override { return hasRfid; }
    void SetPrinterHasRfid(std::optional<bool> h) override { hasRfid = h; }
    void SetSendStatus(const QString& status, bool isError) override
    {
        sendStatus = status;
        sendIsError = isError;
    }
    void SetCompileOptions(Core::CompileOptions) override {}
    std::optional<bool> hasRfid;
    QString sendStatus;
    bool sendIsError = false;

    void SetWarnings(std::vector<Core::PrintWarning> w)
    {
        warnings = std::move(w);
        if (warningsChanged) warningsChanged();
    }

    int shows = 0;
    int recompiles = 0;
    int soonRecompiles = 0;
    const Core::IPrinterLanguage* language = nullptr;
    std::vector<Core::PrintWarning> warnings;
    QByteArray bytes;
    std::function<void()> warningsChanged;
};

class FakePropertiesPanel final : public UI::ViewModels::IPropertiesPanel {
public:
    void SetHandlers(UI::ViewModels::PropertiesPanelHandlers h) override { handlers = std::move(h); }
    void Show(Core::LabelDocument& d, const std::vector<Core::LabelObject*>& selection) override
    {
        document = &d;
        shown = selection;
    }
    void Refresh() override
    {
        ++refreshes;
        // A real panel reads its object here: one that left the document would be a dangling pointer.
        const auto present = document ? Core::LabelEditing::Flatten(document->Objects) : Core::ObjectRefs{};
        for (Core::LabelObject* object : shown)
            if (std::find(present.begin(), present.end(), object) == present.end()) ++staleRefreshes;
    }
    void RefreshTexts() override { ++textRefreshes; }

    UI::ViewModels::PropertiesPanelHandlers handlers;
    std::vector<Core::LabelObject*> shown;
    Core::LabelDocument* document = nullptr;
    int refreshes = 0;
    int staleRefreshes = 0;  // refreshes while showing an object that is no longer in the document
    int textRefreshes = 0;
};

}  // namespace TarelBarcode::Testing
