#pragma once

#include "ui/viewmodels/PrintLabelFixture.h"

#include "ui/viewmodels/print/PrintViewModel.h"

namespace TarelBarcode::Testing {

// A print page over a label of its own, with printers on loopback ports.
class PrintPageTest : public PrintLabelTest {
protected:
    using Page = UI::ViewModels::PrintViewModel;
    using PageSettings = UI::ViewModels::PrintSettingsViewModel;
    using PageRecords = UI::ViewModels::PrintRecordsViewModel;

    // A page over the document with the given printers, the first one chosen, rebuilt once as the host does.
    std::unique_ptr<Page> Open(const std::vector<Printing::PrinterProfile>& printers, Data::DataAccess* data = nullptr,
                               std::chrono::milliseconds reloadDelay = std::chrono::milliseconds(500))
    {
        UI::ViewModels::PrintPageServices parts;
        parts.Now = [] { return QDateTime(QDate(2026, 3, 4), QTime(10, 30)); };
        parts.UserName = [] { return QStringLiteral("ana"); };
        parts.ReloadDelay = reloadDelay;
        parts.Compile = compile;
        auto page = std::make_unique<Page>(document, printers, printers.empty() ? nullptr : &printers.front(), &stored,
                                           data, std::move(parts));
        page->SetPickSaveFile([this](QString name, QString extension) -> QCoro::Task<UI::Services::StorageFile> {
            suggested = name + extension;
            co_return saveTo;
        });
        QObject::connect(page.get(), &Page::JobPrinted, [this](const Core::PrintJob& job) { printed.push_back(job); });
        page->Rebuild();
        return page;
    }

    // What the page's compiles and check use; no renderer unless a test gives one.
    Core::CompileOptions compile;
};

}  // namespace TarelBarcode::Testing
