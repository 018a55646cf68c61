#include "ui/viewmodels/print/PrintViewModel.h"

#include "app/localization/Texts.h"
#include "core/languages/JobCompiler.h"
#include "core/languages/RecordCompiler.h"
#include "data/DataService.h"
#include "ui/viewmodels/common/ZoomSteps.h"

#include <cmath>

namespace TarelBarcode::UI::ViewModels {

using Localization::Texts;

const Core::LabelDocument* PrintViewModel::PreviewDocument() const
{
    if (previewShowsPage_) return &document_;
    return previewDocument_ ? &*previewDocument_ : nullptr;
}

void PrintViewModel::RefreshPreview(Core::LabelDocument document, Core::PrintJob job)
{
    previewDocument_ = std::move(document);
    previewShowsPage_ = false;
    Notify(&PrintViewModel::PreviewDocumentChanged);
    stripJob_ = job;
    Notify(&PrintViewModel::StripJobChanged);
    previewJob_ = std::move(job);
    Notify(&PrintViewModel::PreviewJobChanged);
    const int32_t total = Core::RecordCompiler::TotalLabels(*previewDocument_, *previewJob_);
    const int index = std::clamp(previewIndex_, 0, std::max(0, total - 1));
    if (index != previewIndex_) {
        previewIndex_ = index;
        Notify(&PrintViewModel::PreviewIndexChanged);
    }
    NotifyPreviewCommands();
    UpdateCaption();
}

void PrintViewModel::UpdateCaption()
{
    const Texts& texts = Texts::Current();
    QString caption = texts[QStringLiteral("PreviewNothing")];
    const Core::LabelDocument* document = PreviewDocument();
    const int32_t total = previewJob_ && document ? Core::RecordCompiler::TotalLabels(*document, *previewJob_) : 0;
    if (total > 0) {
        const auto label = Core::RecordCompiler::LabelAt(*document, *previewJob_, previewIndex_);
        const int32_t record = label ? label->RecordNumber : 0;
        if (previewShowsPage_)
            caption = texts[QStringLiteral("PreviewUnmarked")];
        else if (record > 0)
            caption = texts.Format(QStringLiteral("PreviewCaptionRecord"), previewIndex_ + 1, total, record);
        else
            caption = texts.Format(QStringLiteral("PreviewCaption"), previewIndex_ + 1, total);
    }
    SetProperty(previewCaption_, caption, &PrintViewModel::PreviewCaptionChanged);
}

void PrintViewModel::SetPreviewIndex(int index)
{
    if (index == previewIndex_) return;
    previewIndex_ = index;
    UpdateCaption();
    Notify(&PrintViewModel::PreviewIndexChanged);
    NotifyPreviewCommands();
}

void PrintViewModel::NotifyPreviewCommands()
{
    if (previewPrevious_) previewPrevious_->NotifyCanExecuteChanged();
    if (previewNext_) previewNext_->NotifyCanExecuteChanged();
}

void PrintViewModel::PreviewPrevious()
{
    SetPreviewIndex(std::max(0, previewIndex_ - 1));
}

void PrintViewModel::PreviewNext()
{
    const Core::LabelDocument* document = PreviewDocument();
    if (!previewJob_ || !document) return;
    SetPreviewIndex(std::min(previewIndex_ + 1, Core::RecordCompiler::TotalLabels(*document, *previewJob_) - 1));
}

void PrintViewModel::SetPreviewTab(int tab)
{
    if (tab == previewTab_) return;
    previewTab_ = tab;
    Notify(&PrintViewModel::PreviewTabChanged);
    Notify(&PrintViewModel::ShowsZoomChanged);
}

void PrintViewModel::SetPreviewZoom(double zoom)
{
    if (zoom == previewZoom_ || (std::isnan(zoom) && std::isnan(previewZoom_))) return;
    previewZoom_ = zoom;
    Notify(&PrintViewModel::PreviewZoomChanged);
    Notify(&PrintViewModel::ZoomTextChanged);
    NotifyZoomCommands();
}

void PrintViewModel::NotifyZoomCommands()
{
    if (zoomIn_) zoomIn_->NotifyCanExecuteChanged();
    if (zoomOut_) zoomOut_->NotifyCanExecuteChanged();
}

void PrintViewModel::ZoomIn()
{
    SetPreviewZoom(StepZoom(previewZoom_, true));
}

void PrintViewModel::ZoomOut()
{
    SetPreviewZoom(StepZoom(previewZoom_, false));
}

void PrintViewModel::ZoomFit()
{
    SetPreviewZoom(1.0);
}

QString PrintViewModel::ZoomText() const
{
    if (std::abs(previewZoom_ - 1.0) <= 0.001) return Texts::Current()[QStringLiteral("PreviewZoomFit")];
    const double percent = std::round(previewZoom_ * 100.0);  // halves away from zero
    return QLocale::system().toString(percent, 'f', 0) + QLatin1Char('%');
}

void PrintViewModel::SetCurrentRecord(RecordRow* row)
{
    if (row == currentRecord_) return;
    currentRecord_ = row;
    OnCurrentRecordChanged(row);
    Notify(&PrintViewModel::CurrentRecordChanged);
}

void PrintViewModel::OnCurrentRecordChanged(RecordRow* row)
{
    if (!row || !document_.DataSource || !loadedTable_) return;
    const Core::PrintJob job = ShownJob(PrinterJobOrDefault());
    if (row->IsSelected() && job.Records()) {
        const std::vector<Core::PrintRecord>& records = *job.Records();
        qsizetype position = 0;
        for (const RecordRow* loaded : loaded_) {
            if (loaded == row) break;
            if (loaded->IsSelected()) ++position;
        }
        if (position < static_cast<qsizetype>(records.size()) && records[size_t(position)].Copies > 0) {
            auto [document, expanded] = Core::JobCompiler::Expand(document_, job);
            previewDocument_ = std::move(document);
            previewShowsPage_ = false;
            previewJob_ = std::move(expanded);
            Notify(&PrintViewModel::PreviewDocumentChanged);
            Notify(&PrintViewModel::PreviewJobChanged);
            int64_t before = 0;
            for (qsizetype i = 0; i < position; ++i) before += std::max(0, records[size_t(i)].Copies);
            SetPreviewIndex(static_cast<int>(std::min<int64_t>(before * CurrentCopies(), INT32_MAX)));
            UpdateCaption();
            return;
        }
    }
    const std::vector<Core::PrintRecord> one =
        Data::DataService::ToRecords(*document_.DataSource, *loadedTable_, {row->Index()}, 1);
    if (one.empty()) return;
    previewDocument_.reset();
    previewShowsPage_ = true;
    Notify(&PrintViewModel::PreviewDocumentChanged);
    Core::PrintJobSettings settings;
    settings.Quantity = 1;
    settings.Values = job.Values();
    settings.FixedTime = job.FixedTime();
    settings.Dpi = job.Dpi();
    settings.PrinterHasRfid = job.PrinterHasRfid();
    settings.Records = std::vector<Core::PrintRecord>{{one.front().Fields, std::max(1, one.front().Copies)}};
    previewJob_ = Core::PrintJob(std::move(settings));
    Notify(&PrintViewModel::PreviewJobChanged);
    SetPreviewIndex(0);
    UpdateCaption();
}

}  // namespace TarelBarcode::UI::ViewModels
