#pragma once

class QWidget;

namespace TarelBarcode::UI::ViewModels {
class DataSourceViewModel;
class IFontProperties;
class MainViewModel;
class VariablesPanelViewModel;
}  // namespace TarelBarcode::UI::ViewModels

// The pages of the ribbon's tabs, each built over the parts its controls run: a scrolling page
// (RibbonParts::TabPage) that the ribbon fills into its tab when the tab is first needed.
namespace TarelBarcode::UI::Views::RibbonTabs {

QWidget* File(ViewModels::MainViewModel& model);
// The font group follows the font properties when there are any.
QWidget* Home(ViewModels::MainViewModel& model, ViewModels::IFontProperties* font);
QWidget* View(ViewModels::MainViewModel& model);
QWidget* Data(ViewModels::DataSourceViewModel& data, ViewModels::VariablesPanelViewModel& variables);
QWidget* Help(ViewModels::MainViewModel& model);

}  // namespace TarelBarcode::UI::Views::RibbonTabs
