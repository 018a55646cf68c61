#pragma once

#include "core/model/LabelDocument.h"
#include "core/model/PrintJob.h"
#include "data/access/DataAccess.h"
#include "ui/viewmodels/common/Command.h"
#include "ui/viewmodels/common/ObservableObject.h"
#include "ui/viewmodels/print/RecordRows.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

namespace TarelBarcode::UI::ViewModels {

// The read-only viewer of the rows a label's data source gives: at most ViewerRows of them, a
// search over the rows already read, and a status line. It writes nothing back.
class DataViewerViewModel : public ObservableObject {
    Q_OBJECT
public:
    DataViewerViewModel(Core::LabelDocument document, Data::DataAccess& access, QObject* parent = nullptr);

    QString Title() const;
    const QStringList& Columns() const { return columns_; }
    const QList<RecordRow>& Rows() const { return rows_; }
    const QList<RecordRow>& AllRows() const { return all_; }
    const QString& Search() const { return search_; }
    void SetSearch(const QString& value);
    const QString& Status() const { return status_; }
    bool IsError() const { return isError_; }
    bool IsLoading() const { return isLoading_; }

    QCoro::Task<> LoadAsync();
    AsyncCommand* LoadCommand();

    // The keyboard values the read uses for prompt filters: every initial value that is set,
    // the first of two names that differ only in case.
    static Core::PrintJob PromptJob(const Core::LabelDocument& document);
    // Ignores case and accents, so "jose" finds "JOSÉ".
    static bool Matches(const QString& cell, const QString& search);
    // The text as a search compares it: without accents, case folded.
    static QString Fold(const QString& text);

signals:
    void IsErrorChanged();
    void IsLoadingChanged();
    void SearchChanged();
    void StatusChanged();
    // Columns or Rows were replaced as a whole.
    void ListsChanged();

private:
    void Refill();
    // Driver messages may echo the connection string: the password they would carry is scrubbed.
    std::optional<QString> KnownPassword() const;
    void SetStatus(const QString& v) { SetProperty(status_, v, &DataViewerViewModel::StatusChanged); }
    void SetIsError(bool v) { SetProperty(isError_, v, &DataViewerViewModel::IsErrorChanged); }
    void SetIsLoading(bool v) { SetProperty(isLoading_, v, &DataViewerViewModel::IsLoadingChanged); }

    Core::LabelDocument document_;
    Data::DataAccess& access_;
    QStringList columns_;
    QList<RecordRow> all_, rows_;
    QString search_, status_;
    bool isError_ = false, isLoading_ = false;
    AsyncCommand* load_ = nullptr;
};

}  // namespace TarelBarcode::UI::ViewModels
