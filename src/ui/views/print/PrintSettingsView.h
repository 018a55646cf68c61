#pragma once

#include <QScrollArea>

#include <functional>
#include <vector>

namespace TarelBarcode::UI::ViewModels {
class Command;
class IPrintResults;
class PrintRecordsViewModel;
class PrintSettingsViewModel;
}  // namespace TarelBarcode::UI::ViewModels

class QVBoxLayout;

namespace TarelBarcode::UI::Views {

// What the settings part shows of the rest of the page.
struct PrintSettingsViewLinks {
    const ViewModels::IPrintResults& Page;  // the summary, the stored-format note and the counts of the last rebuild
    const ViewModels::PrintRecordsViewModel& Records;  // whether the quantity is asked is looked at again with the rows
    ViewModels::Command* StoreFormat;  // the send's: stores the format in the printer
};

// The print page's settings part, the top of its left column: printer, job settings and roll.
class PrintSettingsView : public QScrollArea {
    Q_OBJECT
public:
    PrintSettingsView(ViewModels::PrintSettingsViewModel& settings, PrintSettingsViewLinks links,
                      QWidget* parent = nullptr);
    // The part made empty, its rows added by the steps put after `steps`, each short enough for a
    // turn of the event loop of its own.
    static PrintSettingsView* InSteps(ViewModels::PrintSettingsViewModel& settings, PrintSettingsViewLinks links,
                                      QWidget* parent, std::vector<std::function<void()>>& steps);

private:
    explicit PrintSettingsView(QWidget* parent);
    std::vector<std::function<void()>> Steps(ViewModels::PrintSettingsViewModel& settings,
                                             PrintSettingsViewLinks links);
    QWidget* BuildRollSettings(ViewModels::PrintSettingsViewModel& settings);

    QVBoxLayout* column_ = nullptr;
};

}  // namespace TarelBarcode::UI::Views
