#pragma once

#include "core/editing/ObjectMeasure.h"
#include "core/model/PrintJob.h"

#include <QString>

#include <cstdint>

namespace TarelBarcode::Rendering {

// The sizes texts and barcodes are drawn and printed at, for the editing layer to store. It keeps
// no state: the program makes one beside its renderer and hands it down.
class PrintedMeasure final : public Core::IObjectMeasure {
public:
    Core::MeasuredSize MeasureText(const Core::TextObject& text, const Core::LabelDocument& document) const override;
    Core::MeasuredSize MeasureBarcode(const Core::BarcodeObject& barcode,
                                      const Core::LabelDocument& document) const override;

    // What an object shows for the label of the job at the index: a variable without a value shows
    // its name in guillemets, so the design keeps a size for it.
    static QString ShownValue(const Core::ValueSource& source, const Core::LabelDocument& document,
                              const Core::PrintJob& job, int32_t index);
    // The document's resolution; one that cannot convert (0 or less) counts as 203.
    static int32_t Dpi(const Core::LabelDocument& document);
};

}  // namespace TarelBarcode::Rendering
