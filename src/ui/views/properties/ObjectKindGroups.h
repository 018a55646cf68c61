#pragma once

class QVBoxLayout;

namespace TarelBarcode::UI::ViewModels {
class PropertiesViewModel;
}

// The object list's groups of the image, outline-and-fill and line kinds: each shows while an
// object of its kind is selected and binds its fields to that kind's part of the panel.
namespace TarelBarcode::UI::Views::PropertiesParts {

void AddImageGroup(ViewModels::PropertiesViewModel& vm, QVBoxLayout* list);
void AddShapeGroup(ViewModels::PropertiesViewModel& vm, QVBoxLayout* list);
void AddLineGroup(ViewModels::PropertiesViewModel& vm, QVBoxLayout* list);

}  // namespace TarelBarcode::UI::Views::PropertiesParts
