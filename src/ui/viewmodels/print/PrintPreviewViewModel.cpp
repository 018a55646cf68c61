#include "ui/viewmodels/print/PrintPreviewViewModel.h"

#include "core/languages/JobCompiler.h"
#include "core/languages/RecordCompiler.h"
#include "data/DataService.h"
#include "ui/localization/Texts.h"
#include "ui/viewmodels/common/ZoomSteps.h"

#include <QLocale>

#include <cmath>

namespace TarelBarcode::UI::ViewModels {

using Localization::Texts;

PrintPreviewViewModel::PrintPreviewViewModel(const Core::LabelDocument& document, PrintPreviewLinks links,
                                             QObject* parent)
    : ObservableObject(parent),
      document_(document),
      links_(std::move(links))
{}

const Core::LabelDocument* PrintPreviewViewModel::PreviewDocument() const
{
    if (previewShowsPage_) return &document_;
    return previewDocument_ ? &*previewDocument_ : nullptr;
}

void PrintPreviewViewModel::RefreshPreview(Core::LabelDocument document, Core::PrintJob job)
{
    previewDocument_ = std::move(document);
    previewShowsPage_ = false;
    Notify(&PrintPreviewViewModel::PreviewDocumentChanged);
    stripJob_ = job;
    Notify(&PrintPreviewViewModel::StripJobChanged);
    previewJob_ = std::move(job);
    Notify(&PrintPreviewViewModel::PreviewJobChanged);
    const int32_t total = Core::SaturatedCount(Core::RecordCompiler::TotalLabels(*previewDocument_, *previewJob_));
    const int index = std::clamp(previewIndex_, 0, std::max(0, total - 1));
    if (index != previewIndex_) {
        previewIndex_ = index;
        Notify(&PrintPreviewViewModel::PreviewIndexChanged);
    }
    NotifyPreviewCommands();
    UpdateCaption();
}

void PrintPreviewViewModel::UpdateCaption()
{
    const Texts& texts = Texts::Current();
    QString caption = texts[QStringLiteral("PreviewNothing")];
    const Core::LabelDocument* document = PreviewDocument();
    const int32_t total =
        previewJob_ && document ? Core::SaturatedCount(Core::RecordCompiler::TotalLabels(*document, *previewJob_)) : 0;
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
    SetProperty(previewCaption_, caption, &PrintPreviewViewModel::PreviewCaptionChanged);
}

void PrintPreviewViewModel::SetPreviewIndex(int index)
{
    if (index == previewIndex_) return;
    previewIndex_ = index;
    UpdateCaption();
    Notify(&PrintPreviewViewModel::PreviewIndexChanged);
    NotifyPreviewCommands();
}

void PrintPreviewViewModel::NotifyPreviewCommands()
{
    if (previewPrevious_) previewPrevious_->NotifyCanExecuteChanged();
    if (previewNext_) previewNext_->NotifyCanExecuteChanged();
}

void PrintPreviewViewModel::PreviewPrevious()
{
    SetPreviewIndex(std::max(0, previewIndex_ - 1));
}

void PrintPreviewViewModel::PreviewNext()
{
    const Core::LabelDocument* document = PreviewDocument();
    if (!previewJob_ || !document) return;
    SetPreviewIndex(std::min(previewIndex_ + 1,
                             Core::SaturatedCount(Core::RecordCompiler::TotalLabels(*document, *previewJob_)) - 1));
}

void PrintPreviewViewModel::SetPreviewTab(int tab)
{
    if (tab == previewTab_) return;
    previewTab_ = tab;
    Notify(&PrintPreviewViewModel::PreviewTabChanged);
    Notify(&PrintPreviewViewModel::ShowsZoomChanged);
}

void PrintPreviewViewModel::SetPreviewZoom(double zoom)
{
    if (zoom == previewZoom_ || (std::isnan(zoom) && std::isnan(previewZoom_))) return;
    previewZoom_ = zoom;
    Notify(&PrintPreviewViewModel::PreviewZoomChanged);
    Notify(&PrintPreviewViewModel::ZoomTextChanged);
    NotifyZoomCommands();
}

void PrintPreviewViewModel::NotifyZoomCommands()
{
    if (zoomIn_) zoomIn_->NotifyCanExecuteChanged();
    if (zoomOut_) zoomOut_->NotifyCanExecuteChanged();
}

void PrintPreviewViewModel::ZoomIn()
{
    SetPreviewZoom(StepZoom(previewZoom_, true));
}

void PrintPreviewViewModel::ZoomOut()
{
    SetPreviewZoom(StepZoom(previewZoom_, false));
}

void PrintPreviewViewModel::ZoomFit()
{
    SetPreviewZoom(1.0);
}

QString PrintPreviewViewModel::ZoomText() const
{
    if (std::abs(previewZoom_ - 1.0) <= 0.001) return Texts::Current()[QStringLiteral("PreviewZoomFit")];
    const double percent = std::round(previewZoom_ * 100.0);  // halves away from zero
    return QLocale::system().toString(percent, 'f', 0) + QLatin1Char('%');
}

void PrintPreviewViewModel::SetCurrentRecord(int32_t position)
{
    if (position < 0 || size_t(position) >= links_.LoadedRecords().size()) position = -1;
    if (position == currentRecord_) return;
    currentRecord_ = position;
    OnCurrentRecordChanged();
    Notify(&PrintPreviewViewModel::CurrentRecordChanged);
}

void PrintPreviewViewModel::ForgetCurrentRecord()
{
    if (currentRecord_ < 0) return;
    currentRecord_ = -1;
    Notify(&PrintPreviewViewModel::CurrentRecordChanged);
}

void PrintPreviewViewModel::OnCurrentRecordChanged()
{
    const std::optional<Data::DataTableResult>& table = links_.Table();
    if (currentRecord_ < 0 || !document_.DataSource || !table) return;
    const RecordRowList& loaded = links_.LoadedRecords();
    const RecordRow& row = loaded[static_cast<size_t>(currentRecord_)];
    const Core::PrintJob job = links_.ShownJob();
    if (row.IsSelected && job.Records()) {
        const std::vector<Core::PrintRecord>& records = *job.Records();
        qsizetype position = 0;
        for (int32_t at = 0; at < currentRecord_; ++at)
            if (loaded[static_cast<size_t>(at)].IsSelected) ++position;
        if (position < static_cast<qsizetype>(records.size()) && records[size_t(position)].Copies > 0) {
            auto [document, expanded] = Core::JobCompiler::Expand(document_, job);
            previewDocument_ = std::move(document);
            previewShowsPage_ = false;
            previewJob_ = std::move(expanded);
            Notify(&PrintPreviewViewModel::PreviewDocumentChanged);
            Notify(&PrintPreviewViewModel::PreviewJobChanged);
            int64_t before = 0;
            for (qsizetype i = 0; i < position; ++i) before += std::max(0, records[size_t(i)].Copies);
            SetPreviewIndex(static_cast<int>(std::min<int64_t>(before * links_.Copies(), INT32_MAX)));
            UpdateCaption();
            return;
        }
    }
    const std::vector<Core::PrintRecord> one =
        Data::DataService::ToRecords(*document_.DataSource, *table, {row.Index}, 1);
    if (one.empty()) return;
    previewDocument_.reset();
    previewShowsPage_ = true;
    Notify(&PrintPreviewViewModel::PreviewDocumentChanged);
    Core::PrintJobSettings settings;
    settings.Quantity = 1;
    settings.Values = job.Values();
    settings.FixedTime = job.FixedTime();
    settings.Dpi = job.Dpi();
    settings.PrinterHasRfid = job.PrinterHasRfid();
    settings.Records = std::vector<Core::PrintRecord>{{one.front().Fields, std::max(1, one.front().Copies)}};
    previewJob_ = Core::PrintJob(std::move(settings));
    Notify(&PrintPreviewViewModel::PreviewJobChanged);
    SetPreviewIndex(0);
    UpdateCaption();
}

// ---- Commands

Command* PrintPreviewViewModel::ZoomInCommand()
{
    return LazyCommand(
        zoomIn_, this, [this] { ZoomIn(); }, [this](const QVariant&) { return previewZoom_ < 6; });
}

Command* PrintPreviewViewModel::ZoomOutCommand()
{
    return LazyCommand(
        zoomOut_, this, [this] { ZoomOut(); }, [this](const QVariant&) { return previewZoom_ > 0.5; });
}

Command* PrintPreviewViewModel::ZoomFitCommand()
{
    return LazyCommand(zoomFit_, this, [this] { ZoomFit(); });
}

Command* PrintPreviewViewModel::PreviewPreviousCommand()
{
    return LazyCommand(
        previewPrevious_, this, [this] { PreviewPrevious(); }, [this](const QVariant&) { return previewIndex_ > 0; });
}

Command* PrintPreviewViewModel::PreviewNextCommand()
{
    return LazyCommand(
        previewNext_, this, [this] { PreviewNext(); },
        [this](const QVariant&) {
            return previewJob_ && PreviewDocument()
                && previewIndex_ < Core::RecordCompiler::TotalLabels(*PreviewDocument(), *previewJob_) - 1;
        });
}

}  // namespace TarelBarcode::UI::ViewModels
