#pragma once

#include "core/model/LabelDocument.h"
#include "core/model/PrintJob.h"
#include "ui/viewmodels/common/Command.h"
#include "ui/viewmodels/common/ObservableObject.h"
#include "ui/viewmodels/print/PrintPartLinks.h"
#include "ui/viewmodels/print/RecordRows.h"

#include <QString>

#include <optional>

namespace TarelBarcode::UI::ViewModels {

// The print page's preview: the single label and the strip of the job as expanded, the label
// shown, the tab and the zoom. A record picked in the grid is previewed on its own.
class PrintPreviewViewModel : public ObservableObject {
    Q_OBJECT
public:
    // The document must outlive the part.
    PrintPreviewViewModel(const Core::LabelDocument& document, PrintPreviewLinks links, QObject* parent = nullptr);

    // The document the single-label preview and the strip draw; none before the first rebuild.
    const Core::LabelDocument* PreviewDocument() const;
    const std::optional<Core::PrintJob>& PreviewJob() const { return previewJob_; }
    const std::optional<Core::PrintJob>& StripJob() const { return stripJob_; }
    int PreviewIndex() const { return previewIndex_; }
    void SetPreviewIndex(int index);
    const QString& PreviewCaption() const { return previewCaption_; }
    int PreviewTab() const { return previewTab_; }
    void SetPreviewTab(int tab);
    bool ShowsZoom() const { return previewTab_ != 2; }
    double PreviewZoom() const { return previewZoom_; }
    void SetPreviewZoom(double zoom);
    QString ZoomText() const;
    // The clicked row's position among the loaded rows; −1 when none.
    int32_t CurrentRecord() const { return currentRecord_; }
    void SetCurrentRecord(int32_t position);
    // The rows were read again: none is current, and the preview stays as it is.
    void ForgetCurrentRecord();

    // Shows the page's job as expanded.
    void RefreshPreview(Core::LabelDocument document, Core::PrintJob job);
    void UpdateCaption();

    void ZoomIn();
    void ZoomOut();
    void ZoomFit();
    void PreviewPrevious();
    void PreviewNext();

    Command* ZoomInCommand();
    Command* ZoomOutCommand();
    Command* ZoomFitCommand();
    Command* PreviewPreviousCommand();
    Command* PreviewNextCommand();

signals:
    void CurrentRecordChanged();
    void PreviewCaptionChanged();
    void PreviewDocumentChanged();
    void PreviewIndexChanged();
    void PreviewJobChanged();
    void PreviewTabChanged();
    void PreviewZoomChanged();
    void ShowsZoomChanged();
    void StripJobChanged();
    void ZoomTextChanged();

private:
    void OnCurrentRecordChanged();
    void NotifyPreviewCommands();
    void NotifyZoomCommands();

    const Core::LabelDocument& document_;
    PrintPreviewLinks links_;
    std::optional<Core::LabelDocument> previewDocument_;
    bool previewShowsPage_ = false;  // an unmarked record's preview: the page's own document
    std::optional<Core::PrintJob> previewJob_, stripJob_;
    int previewIndex_ = 0;
    QString previewCaption_;
    int previewTab_ = 0;
    double previewZoom_ = 1.0;
    int32_t currentRecord_ = -1;

    Command *zoomIn_ = nullptr, *zoomOut_ = nullptr, *zoomFit_ = nullptr, *previewPrevious_ = nullptr,
            *previewNext_ = nullptr;
};

}  // namespace TarelBarcode::UI::ViewModels
