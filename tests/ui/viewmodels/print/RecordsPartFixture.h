#pragma once

#include "ui/viewmodels/PrintLabelFixture.h"

#include "ui/viewmodels/print/PrintRecordsViewModel.h"

namespace TarelBarcode::Testing {

// Each part's fixture holds the label as a virtual base, so a test of views can take several over one label.

// The records part alone, its records read at once as the page reads them; what it asks of the
// page is answered with nothing.
class RecordsPartTest : public virtual PrintLabelTest {
protected:
    using PageRecords = UI::ViewModels::PrintRecordsViewModel;

    std::unique_ptr<PageRecords> MakeRecords(Data::DataAccess* data,
                                             std::chrono::milliseconds reloadDelay = std::chrono::milliseconds(500))
    {
        UI::ViewModels::PrintRecordsLinks links{
            .Rebuild = [] {},
            .MarkJobChanged = [] {},
            .PrintStateChanged = [] {},
            .RowsReplaced = [] {},
            .Quantity = [] { return 1; },
            .ReloadDelay = reloadDelay,
        };
        auto records = std::make_unique<PageRecords>(document, data, std::move(links));
        if (document.DataSource) records->LoadRecordsAsync();
        return records;
    }
};

}  // namespace TarelBarcode::Testing
