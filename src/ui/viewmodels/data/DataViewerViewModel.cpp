#include "ui/viewmodels/data/DataViewerViewModel.h"

#include "data/DataSourceException.h"
#include "ui/localization/Texts.h"
#include "ui/viewmodels/data/DataErrors.h"

#include <qcoro/qcorofuture.h>

namespace TarelBarcode::UI::ViewModels {

using Data::DataSourceException;
using Data::DataTableResult;
using Localization::Texts;

namespace {

QString Folded(const QString& text)
{
    const QString decomposed = text.normalized(QString::NormalizationForm_D);
    QString kept;
    kept.reserve(decomposed.size());
    for (const QChar c : decomposed)
        if (c.category() != QChar::Mark_NonSpacing) kept.append(c);
    return kept.toCaseFolded();
}

}  // namespace

DataViewerViewModel::DataViewerViewModel(Core::LabelDocument document, Data::DataAccess& access, QObject* parent)
    : ObservableObject(parent),
      document_(std::move(document)),
      access_(access)
{}

QString DataViewerViewModel::Title() const
{
    const QString name = document_.DataSource ? document_.DataSource->DisplayName() : QString();
    return Texts::Current().Format(QStringLiteral("DataViewerTitle"), name);
}

void DataViewerViewModel::SetSearch(const QString& value)
{
    if (search_ == value) return;
    search_ = value;
    Refill();
    Notify(&DataViewerViewModel::SearchChanged);
}

bool DataViewerViewModel::Matches(const QString& cell, const QString& search)
{
    return Folded(cell).contains(Folded(search));
}

QString DataViewerViewModel::Fold(const QString& text)
{
    return Folded(text);
}

void DataViewerViewModel::Refill()
{
    const QString search = search_.trimmed();
    rows_.clear();
    for (const RecordRow& row : all_) {
        bool keep = search.isEmpty();
        for (qsizetype i = 0; !keep && i < row.Cells.size(); ++i) keep = Matches(row.Cells[i], search);
        if (keep) rows_.append(row);
    }
    emit ListsChanged();
}

std::optional<QString> DataViewerViewModel::KnownPassword() const
{
    return document_.DataSource ? access_.KnownPassword(*document_.DataSource) : std::nullopt;
}

Core::PrintJob DataViewerViewModel::PromptJob(const Core::LabelDocument& document)
{
    Core::PrintJobSettings settings;
    for (const auto& variable : document.Variables) {
        const auto* keyboard = dynamic_cast<const Core::KeyboardInputVariable*>(variable.get());
        if (keyboard && keyboard->InitialValue) settings.Values.emplace(keyboard->Name, *keyboard->InitialValue);
    }
    return Core::PrintJob(std::move(settings));
}

QCoro::Task<> DataViewerViewModel::LoadAsync()
{
    const Texts& texts = Texts::Current();
    SetIsLoading(true);
    SetIsError(false);
    SetStatus(texts[QStringLiteral("DataWorking")]);
    const Core::PrintJob job = PromptJob(document_);
    std::optional<DataTableResult> read;
    QString failure;
    try {
        DataTableResult result = co_await access_.LoadAsync(document_, job, Data::DataAccess::ViewerRows);
        read = std::move(result);
    } catch (const Data::OperationCanceledException&) {
        failure = texts[QStringLiteral("DataPasswordCanceled")];
    } catch (const DataSourceException& e) {
        failure = DataErrors::Describe(e, KnownPassword());
    } catch (const std::exception& e) {
        failure = DataErrors::Scrub(texts.Format(QStringLiteral("DataErrorGeneric"), QString::fromUtf8(e.what())),
                                    KnownPassword());
    }
    if (read) {
        columns_ = read->Columns;
        all_.clear();
        rows_.clear();
        for (qsizetype i = 0; i < read->Rows.size(); ++i)
            all_.append(RecordRow{static_cast<int>(i), read->Rows[i], true});
        Refill();
        const auto columnCount = static_cast<int>(columns_.size());
        QString status = read->Truncated
            ? texts.Format(QStringLiteral("DataViewerTruncated"), Data::DataAccess::ViewerRows, columnCount)
            : texts.Format(QStringLiteral("DataViewerStatus"), static_cast<int>(all_.size()), columnCount);
        if (const std::optional<QString> notice = access_.SnapshotNotice(*read))
            status += QStringLiteral(" · ") + *notice;
        SetStatus(status);
    } else {
        SetIsError(true);
        SetStatus(failure);
    }
    SetIsLoading(false);
}

AsyncCommand* DataViewerViewModel::LoadCommand()
{
    return LazyCommand(load_, this, [this] { return LoadAsync(); });
}

}  // namespace TarelBarcode::UI::ViewModels
