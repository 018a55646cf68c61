#pragma once

#include "ui/viewmodels/PrintLabelFixture.h"

#include "ui/viewmodels/print/PrintPreviewViewModel.h"

namespace TarelBarcode::Testing {

// Each part's fixture holds the label as a virtual base, so a test of views can take several over one label.

// The preview part alone, over the rows and the job a test gives it.
class PreviewPartTest : public virtual PrintLabelTest {
protected:
    std::unique_ptr<UI::ViewModels::PrintPreviewViewModel> MakePreview()
    {
        UI::ViewModels::PrintPreviewLinks links{
            .LoadedRecords = [this]() -> const UI::ViewModels::RecordRowList& { return loaded; },
            .Table = [this]() -> const std::optional<Data::DataTableResult>& { return table; },
            .ShownJob = [this] { return shownJob; },
            .Copies = [this] { return copies; },
        };
        return std::make_unique<UI::ViewModels::PrintPreviewViewModel>(document, std::move(links));
    }

    UI::ViewModels::RecordRowList loaded;
    std::optional<Data::DataTableResult> table;
    Core::PrintJob shownJob;
    int32_t copies = 1;
};

}  // namespace TarelBarcode::Testing
