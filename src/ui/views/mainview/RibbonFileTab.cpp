// The ribbon's File and Help tabs: the document, printing, options, information, exit.
#include "ui/styles/StyleSheet.h"
#include "ui/viewmodels/mainview/MainViewModel.h"
#include "ui/viewmodels/mainview/PrintingViewModel.h"
#include "ui/views/common/FormRows.h"
#include "ui/views/common/ViewBindings.h"
#include "ui/views/mainview/RibbonParts.h"
#include "ui/views/mainview/RibbonTabs.h"

#include <QCheckBox>
#include <QToolButton>
#include <QVBoxLayout>

namespace TarelBarcode::UI::Views::RibbonTabs {

using namespace RibbonParts;

QWidget* File(ViewModels::MainViewModel& model)
{
    auto* fresh = BigButton(model.NewCommand());
    auto* open = BigButton(model.OpenCommand());
    auto* save = BigButton(model.SaveCommand());
    auto* saveAs = SmallButton(model.SaveAsCommand());
    auto* properties = SmallButton(model.LabelPropertiesCommand());
    auto* standard = SmallButton(model.NewFromStandardCommand());
    Bind::Tip(standard, QStringLiteral("StdTip"));
    auto* import = SmallButton(model.ImportCodeCommand());
    Bind::Tip(import, QStringLiteral("ImpTip"));
    // Three small buttons to a column, as the group's height holds.
    auto* column = Box(Stack::Vertical, 0, {saveAs, properties, standard});
    auto* second = Box(Stack::Vertical, 0, {import});
    auto* document = Group(QStringLiteral("GroupDocument"),
                           Box(Stack::Horizontal, 2, {fresh, open, save, column, second}, Qt::AlignTop));

    auto* print = BigButton(model.Printing().PrintCommand());
    auto* printers = BigButton(model.Printing().ManagePrintersCommand());
    auto* printerGroup = Group(QStringLiteral("GroupPrinters"), Box(Stack::Horizontal, 2, {print, printers}));

    auto* splash = new QCheckBox;
    splash->setObjectName(QStringLiteral("OptShowSplash"));
    Styles::SetStyleClasses(splash, QStringLiteral("fine"));
    Bind::Text(splash, QStringLiteral("OptShowSplash"));
    Bind::Check(splash, TAREL_PROP(model, ShowSplashOnStartup));
    auto* optionsContent = new QWidget;
    QVBoxLayout* optionsColumn = Form::Column(optionsContent, 4);
    optionsColumn->addStretch();
    optionsColumn->addWidget(splash);
    optionsColumn->addStretch();
    optionsContent->setMinimumHeight(64);
    auto* options = Group(QStringLiteral("GroupOptions"), optionsContent);

    auto* about = BigButton(model.OpenAboutCommand());
    auto* manual = BigButton(model.OpenManualCommand());
    Bind::Tip(manual, QStringLiteral("CmdManualTip"));
    auto* info = Group(QStringLiteral("GroupInfo"), Box(Stack::Horizontal, 2, {about, manual}));

    auto* exit = BigButton(model.ExitCommand());
    Bind::Tip(exit, QStringLiteral("CmdExitTip"));
    auto* exitGroup = Group(QStringLiteral("GroupExit"), exit, false);
    Bind::SetShown(exitGroup, model.CanExit());

    return TabPage({document, printerGroup, options, info, exitGroup});
}

QWidget* Help(ViewModels::MainViewModel& model)
{
    auto* about = BigButton(model.OpenAboutCommand());
    auto* manual = BigButton(model.OpenManualCommand());
    Bind::Tip(manual, QStringLiteral("CmdManualTip"));
    return TabPage({Group(QStringLiteral("GroupInfo"), Box(Stack::Horizontal, 2, {about, manual}), false)});
}

}  // namespace TarelBarcode::UI::Views::RibbonTabs
