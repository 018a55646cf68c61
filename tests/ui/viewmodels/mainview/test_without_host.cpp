// The parts before a host attaches: the quiet stand-in shows nothing and answers as cancelled.
#include "PartFixture.h"

#include "ui/viewmodels/mainview/DataSourceViewModel.h"
#include "ui/viewmodels/mainview/EditingViewModel.h"
#include "ui/viewmodels/mainview/PrintingViewModel.h"
#include "ui/viewmodels/mainview/VariablesPanelViewModel.h"

namespace {

using namespace TarelBarcode;

class NoBackstage final : public UI::ViewModels::IBackstage {
public:
    void ShowPrintPage() override {}
    void CloseBackstage() override {}
};

class WithoutHost : public Testing::LabelPartTest {
protected:
    void SetUp() override
    {
        LabelPartTest::SetUp();
        attached = false;
    }

    UI::ViewModels::EditingViewModel editing{label, DialogsSource()};
    UI::ViewModels::DataSourceViewModel data{label, DialogsSource(), Path("secretos.dat")};
    NoBackstage backstage;
    UI::ViewModels::PrintingViewModel printing{
        label, codePanel, DialogsSource(), settings,
        UI::ViewModels::PrintingLinks{
            SettingsPath(), {}, {}, {}, [this]() -> Data::DataAccess& { return data.Data(); }, {}, backstage}};
    UI::ViewModels::VariablesPanelViewModel variables{label, codePanel, DialogsSource(),
                                                      UI::ViewModels::VariablesPanelLinks{printing, data, {}}};
};

TEST_F(WithoutHost, EveryScreenAPartOpensIsCancelledAndTheLabelStaysAsItWas)
{
    using UI::ViewModels::NewVariableKind;
    for (auto kind : {NewVariableKind::Keyboard, NewVariableKind::Counter, NewVariableKind::Database})
        Wait(variables.AddVariableAsync(kind));
    Wait(variables.EditRfidAsync());
    Wait(data.RunDataWizardAsync(Core::DataProviderKind::Csv));
    EXPECT_FALSE(Wait(editing.PickImageAsync()));
    EXPECT_FALSE(Wait(printing.PickPrintFileAsync(QStringLiteral("job"), QStringLiteral(".prn"))));
    Wait(printing.PrintAsync());

    EXPECT_TRUE(label.Document().Variables.empty());
    EXPECT_FALSE(label.Document().Rfid.Enabled);
    EXPECT_FALSE(label.Document().DataSource);
    EXPECT_EQ(printing.PrintPage(), nullptr);
    EXPECT_FALSE(label.IsDirty());
    EXPECT_TRUE(dialogs.calls.empty()) << "the host's dialogs are not asked while it is away";
}

}  // namespace
