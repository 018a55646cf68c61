#pragma once

#include <QPointer>
#include <QWidget>

class QListView;
class QScrollBar;

namespace TarelBarcode::UI::ViewModels {
class IPrintResults;
class PrintPreviewViewModel;
class PrintRecordsViewModel;
}  // namespace TarelBarcode::UI::ViewModels

namespace TarelBarcode::UI::Views::PrintParts {
class ColumnHeaderStrip;
class RecordListModel;
}  // namespace TarelBarcode::UI::Views::PrintParts

namespace TarelBarcode::UI::Views {

// The print page's records part: search and scan, the marked rows and their counts. Its rows
// scroll only up and down; sideways one offset moves the header and the cells. The clicked row is
// the preview's current record; the labels to print are the page's count.
class PrintRecordsView : public QWidget {
    Q_OBJECT
public:
    PrintRecordsView(ViewModels::PrintRecordsViewModel& records, ViewModels::PrintPreviewViewModel& preview,
                     const ViewModels::IPrintResults& page, QWidget* parent = nullptr);

    // The records' sideways range from the list's width and the columns' total width; the offset
    // is clamped into it.
    void UpdateHorizontalScroll();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* BuildRecordsTable(ViewModels::PrintRecordsViewModel& records, ViewModels::PrintPreviewViewModel& preview);
    // The columns at the widths the list's width gives them, in the header and the rows.
    void ShowColumns();
    bool OnTableWheel(QEvent* event);
    void WatchTable(QWidget* table);

    QPointer<ViewModels::PrintRecordsViewModel> records_;
    QListView* recordList_ = nullptr;
    PrintParts::ColumnHeaderStrip* columnStrip_ = nullptr;
    PrintParts::RecordListModel* listModel_ = nullptr;
    QScrollBar* recordsHScroll_ = nullptr;
};

// The values the records part asks at print time, under the settings in the left column.
class PrintPromptsView : public QWidget {
    Q_OBJECT
public:
    explicit PrintPromptsView(ViewModels::PrintRecordsViewModel& records, QWidget* parent = nullptr);
};

}  // namespace TarelBarcode::UI::Views
