#include "ui/viewmodels/mainview/QuietPanels.h"

#include "core/languages/PrinterLanguages.h"
#include "core/model/EnumNames.h"

namespace TarelBarcode::UI::ViewModels {

using Core::LabelDocument;
using Core::LabelObject;

namespace {

class NoCodePanel final : public ICodePanel {
public:
    void Show(const LabelDocument&) override {}
    void Recompile() override {}
    void RecompileSoon() override {}
    const Core::IPrinterLanguage* SelectedLanguage() const override { return language_; }
    void SetSelectedLanguage(const Core::IPrinterLanguage* language) override { language_ = language; }
    const std::vector<Core::PrintWarning>& Warnings() const override { return warnings_; }
    const QByteArray& Bytes() const override { return bytes_; }
    void OnWarningsChanged(std::function<void()>) override {}
    void SetSendToPrinter(Command*) override {}
    std::optional<bool> PrinterHasRfid() const override { return hasRfid_; }
    void SetPrinterHasRfid(std::optional<bool> hasRfid) override { hasRfid_ = hasRfid; }
    void SetSendStatus(const QString&, bool) override {}
    void SetCompileOptions(Core::CompileOptions) override {}

private:
    std::optional<bool> hasRfid_;
    const Core::IPrinterLanguage* language_ = Core::PrinterLanguages::All().front();
    std::vector<Core::PrintWarning> warnings_;
    QByteArray bytes_;
};

class NoPropertiesPanel final : public IPropertiesPanel {
public:
    void SetHandlers(PropertiesPanelHandlers) override {}
    void Show(LabelDocument&, const std::vector<LabelObject*>&) override {}
    void Refresh() override {}
    void RefreshTexts() override {}
};

class StoredSkins final : public ISkins {
public:
    explicit StoredSkins(Services::AppSkin current) : current_(current) {}
    std::vector<Services::AppSkin> All() const override
    {
        std::vector<Services::AppSkin> all;
        for (int32_t i = 0; i < EnumNamesOf(Services::AppSkin{}).Count(); ++i)
            all.push_back(static_cast<Services::AppSkin>(i));
        return all;
    }
    Services::AppSkin Current() const override { return current_; }
    void Apply(Services::AppSkin skin) override { current_ = skin; }

private:
    Services::AppSkin current_;
};

}  // namespace

std::unique_ptr<ICodePanel> QuietCodePanel()
{
    return std::make_unique<NoCodePanel>();
}

std::unique_ptr<IPropertiesPanel> QuietPropertiesPanel()
{
    return std::make_unique<NoPropertiesPanel>();
}

std::unique_ptr<ISkins> SettingsSkins(Services::AppSkin current)
{
    return std::make_unique<StoredSkins>(current);
}

}  // namespace TarelBarcode::UI::ViewModels
