#pragma once

#include "core/model/LabelDocument.h"

#include <string>
#include <utility>
#include <vector>

// Labels that each stress one thing, shared by every benchmark program.
namespace TarelBarcode::Bench {

Core::LabelDocument ManyTexts(int count = 500);
Core::LabelDocument ManyBarcodes(int count = 200);
Core::LabelDocument LargeImage(int side = 1200);
Core::LabelDocument DeepGroups(int depth = 60);
// A 4 x 6 in shipping label: a few texts, a Code 128 and a box.
Core::LabelDocument TextAndBarcode();
// Binds the label to a data source with the field "Codigo".
void BindCode(Core::LabelDocument& doc);
// The text-and-barcode label bound to a data source: its first text and its barcode print "Codigo".
Core::LabelDocument TextAndBarcodeByCode();
// A 4 x 6 in shipping label of 36 different lines in a desktop font.
Core::LabelDocument TextHeavyLabel();

std::vector<std::pair<std::string, Core::LabelDocument>> StressLabels();
// Every standard label with its sample design, then the stress labels.
std::vector<std::pair<std::string, Core::LabelDocument>> AllLabels();

}  // namespace TarelBarcode::Bench
