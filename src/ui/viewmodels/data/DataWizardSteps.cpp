#include "ui/viewmodels/data/DataWizardSteps.h"

#include "core/values/ValueResolver.h"
#include "data/DataService.h"
#include "ui/localization/Texts.h"

#include <QLocale>

#include <algorithm>
#include <cmath>

namespace TarelBarcode::UI::ViewModels {

using namespace Core;
using Data::DataService;
using Data::DataTableResult;
using Localization::Texts;

namespace {

QString T(const char* key)
{
    return Texts::Current()[QString::fromLatin1(key)];
}

bool ContainsIgnoringCase(const QStringList& list, const QString& name)
{
    return list.contains(name, Qt::CaseInsensitive);
}

}  // namespace

QStringList WizardVariables::FilterVariables() const
{
    QStringList names;
    for (const auto& v : document_.Variables)
        if (v->Kind() != VariableKind::DatabaseField && v->Kind() != VariableKind::Rfid) names << v->Name;
    return names;
}

QString WizardVariables::Unique(const QString& base) const
{
    for (int n = 1;; ++n) {
        const QString candidate = n == 1 ? base : base + QString::number(n);
        const bool inNew =
            std::any_of(added_.begin(), added_.end(), [&](const auto& v) { return v->Name == candidate; });
        if (!ValueResolver::Find(document_, candidate) && !inNew) return candidate;
    }
}

bool WizardVariables::Has(const QString& name) const
{
    if (ValueResolver::Find(document_, name)) return true;
    return std::any_of(added_.begin(), added_.end(),
                       [&](const auto& v) { return v->Name.compare(name, Qt::CaseInsensitive) == 0; });
}

void WizardVariables::Add(const QString& name, const QString& promptSubject)
{
    auto variable = std::make_shared<KeyboardInputVariable>();
    variable->Name = name;
    variable->PromptText = Texts::Current().Format(QStringLiteral("DataPromptText"), promptSubject);
    variable->PromptAtPrint = true;
    variable->Required = true;
    added_.push_back(std::move(variable));
}

VariableList WizardVariables::All() const
{
    VariableList all = document_.Variables;
    for (const auto& v : added_) all.emplace_back(CloneOf(*v));
    return all;
}

DataTableStep::DataTableStep(const DataSourceBinding& binding, QObject* parent)
    : ObservableObject(parent),
      selectedTable_(binding.Table),
      useQuery_(binding.CommandKind == DataSourceCommandKind::Query),
      sql_(binding.Sql.value_or(QString()))
{}

void DataTableStep::SetTables(QStringList v)
{
    tables_ = std::move(v);
    emit TablesChanged();
}

void DataTableStep::SetUseQuery(bool v)
{
    if (SetProperty(useQuery_, v, &DataTableStep::UseQueryChanged)) Notify(&DataTableStep::UseTableChanged);
}

DataFieldsStep::DataFieldsStep(QStringList saved, QObject* parent) : ObservableObject(parent), saved_(std::move(saved))
{}

QStringList DataFieldsStep::SelectedFields() const
{
    QStringList names;
    for (const FieldChoice* f : fields_)
        if (f->IsSelected()) names << f->Name();
    return names;
}

void DataFieldsStep::SelectAllFields(bool value)
{
    for (FieldChoice* f : fields_) f->SetIsSelected(value);
}

QStringList DataFieldsStep::BoundFields() const
{
    const QStringList selected = SelectedFields();
    return selected.isEmpty() ? saved_ : selected;
}

void DataFieldsStep::Load(const DataTableResult& result)
{
    // A field the previous table also had keeps its tick; another file's other fields start as
    // on a first read.
    QStringList before, ticked;
    for (const FieldChoice* f : fields_) {
        before << f->Name();
        if (f->IsSelected()) ticked << f->Name();
    }
    qDeleteAll(fields_);
    fields_.clear();
    for (int i = 0; i < result.Columns.size(); ++i) {
        const QString& name = result.Columns[i];
        const bool selected = ContainsIgnoringCase(before, name) ? ContainsIgnoringCase(ticked, name)
            : saved_.isEmpty()                                   ? true
                                                                 : ContainsIgnoringCase(saved_, name);
        const QString sample = result.Rows.isEmpty() ? QString() : DataService::Cell(result.Rows.first(), i);
        fields_.append(new FieldChoice(name, sample, selected, this));
    }
    emit FieldsChanged();
}

DataFilterStep::DataFilterStep(WizardVariables& variables, std::vector<DataFilter> saved,
                               std::vector<DataSortKey> savedSort, QObject* parent)
    : ObservableObject(parent),
      variables_(variables),
      saved_(std::move(saved)),
      savedSort_(std::move(savedSort))
{}

void DataFilterStep::Load(const DataTableResult& result)
{
    columns_ = result.Columns;
    loaded_ = true;
    if (filters_.isEmpty())
        for (const DataFilter& filter : saved_)
            filters_.append(new FilterRow(result.Columns, variables_.FilterVariables(), filter, this));
    RenumberFilters();
    if (sortRows_.isEmpty())
        for (const DataSortKey& key : savedSort_)
            if (result.IndexOf(key.Field) >= 0) sortRows_.append(new SortRow(result.Columns, key, this));
    RenumberSort();
    emit FiltersChanged();
    emit SortRowsChanged();
}

FilterRow* DataFilterStep::AddFilter()
{
    auto* row = new FilterRow(columns_, variables_.FilterVariables(), DataFilter{}, this);
    filters_.append(row);
    RenumberFilters();
    emit FiltersChanged();
    return row;
}

void DataFilterStep::RemoveFilter(FilterRow* row)
{
    if (!row || !filters_.removeOne(row)) return;
    row->deleteLater();
    RenumberFilters();
    emit FiltersChanged();
}

FilterRow* DataFilterStep::AddPromptFilter()
{
    const QString field = columns_.isEmpty() ? QStringLiteral("Campo") : columns_.first();
    QString letters;
    for (QChar c : field)
        if (c.isLetterOrNumber()) letters += c;
    const QString name = variables_.Unique(QStringLiteral("Buscar_") + letters);
    variables_.Add(name, field);
    QStringList variables = variables_.FilterVariables();
    for (const auto& v : variables_.Added())
        if (!variables.contains(v->Name)) variables << v->Name;
    DataFilter filter;
    filter.Field = field;
    filter.Value = ValueSource::Variable(name);
    auto* row = new FilterRow(columns_, variables, filter, this);
    filters_.append(row);
    RenumberFilters();
    emit FiltersChanged();
    return row;
}

SortRow* DataFilterStep::AddSort()
{
    auto* row = new SortRow(columns_, DataSortKey{}, this);
    sortRows_.append(row);
    RenumberSort();
    emit SortRowsChanged();
    return row;
}

void DataFilterStep::RemoveSort(SortRow* row)
{
    if (!row || !sortRows_.removeOne(row)) return;
    row->deleteLater();
    RenumberSort();
    emit SortRowsChanged();
}

void DataFilterStep::RenumberFilters()
{
    for (int i = 0; i < filters_.size(); ++i) filters_[i]->SetIsFirst(i == 0);
    Notify(&DataFilterStep::HasFiltersChanged);
}

void DataFilterStep::RenumberSort()
{
    for (int i = 0; i < sortRows_.size(); ++i) sortRows_[i]->SetCaption(i == 0 ? T("DataSortField") : T("DataThenBy"));
    Notify(&DataFilterStep::HasSortChanged);
}

void DataFilterStep::AddTo(DataSourceBinding& binding) const
{
    for (const FilterRow* row : filters_)
        if (row->Field() && !row->Field()->isEmpty()) binding.Filters.push_back(row->ToFilter());
    if (loaded_ || !sortRows_.isEmpty()) {
        for (const SortRow* row : sortRows_)
            if (row->Field() && !row->Field()->isEmpty()) binding.Sort.push_back(row->ToKey());
    } else {
        binding.Sort = savedSort_;
    }
}

DataCopiesStep::DataCopiesStep(const DataSourceBinding& binding, QObject* parent)
    : ObservableObject(parent),
      copiesModeIndex_(static_cast<int>(binding.CopiesMode)),
      offlineModeIndex_(static_cast<int>(binding.OfflineMode)),
      copies_(binding.Copies),
      savedQuantityField_(binding.QuantityField),
      keepCopy_(binding.Snapshot.has_value()),
      snapshot_(binding.Snapshot)
{}

void DataCopiesStep::SetCopiesModeIndex(int v)
{
    if (!SetProperty(copiesModeIndex_, v, &DataCopiesStep::CopiesModeIndexChanged)) return;
    Notify(&DataCopiesStep::IsFixedCopiesChanged);
    Notify(&DataCopiesStep::IsFieldCopiesChanged);
}

QStringList DataCopiesStep::OfflineModeOptions()
{
    return {T("DataOfflineSourceThenCopy"), T("DataOfflineSourceOnly"), T("DataOfflineCopyOnly")};
}

QString DataCopiesStep::SnapshotInfo() const
{
    if (!snapshot_) return T("DataCopyNone");
    const QString taken = Localization::ShortDateTime(Texts::Current().Culture(), snapshot_->TakenAt.toLocalTime());
    return Texts::Current().Format(snapshot_->Truncated ? QStringLiteral("DataCopyInfoTruncated")
                                                        : QStringLiteral("DataCopyInfo"),
                                   static_cast<int>(snapshot_->Rows.size()), taken);
}

void DataCopiesStep::SetSnapshot(std::optional<DataSnapshot> snapshot)
{
    snapshot_ = std::move(snapshot);
    Notify(&DataCopiesStep::SnapshotInfoChanged);
}

void DataCopiesStep::Load(const QStringList& columns)
{
    columns_ = columns;
    std::optional<QString> quantity;
    if (savedQuantityField_)
        for (const QString& c : columns)
            if (c.compare(*savedQuantityField_, Qt::CaseInsensitive) == 0) {
                quantity = c;
                break;
            }
    if (!quantity)
        for (const QString& c : columns)
            if (c.contains(QStringLiteral("cant"), Qt::CaseInsensitive)
                || c.contains(QStringLiteral("qty"), Qt::CaseInsensitive)) {
                quantity = c;
                break;
            }
    SetQuantityField(quantity);
    emit QuantityFieldOptionsChanged();
}

void DataCopiesStep::AddTo(DataSourceBinding& binding) const
{
    if (keepCopy_) binding.Snapshot = snapshot_;
    binding.OfflineMode = static_cast<DataOfflineMode>(std::clamp(offlineModeIndex_, 0, 2));
    binding.CopiesMode = static_cast<DataCopiesMode>(std::clamp(copiesModeIndex_, 0, 2));
    const double copies = std::clamp(copies_.value_or(1.0), 1.0, 100000.0);
    binding.Copies = static_cast<int32_t>(std::trunc(copies));
    if (copiesModeIndex_ == 1) binding.QuantityField = quantityField_;
}

void DataObjectsStep::SetCreateObjects(bool v)
{
    if (SetProperty(createObjects_, v, &DataObjectsStep::CreateObjectsChanged))
        Notify(&DataObjectsStep::NoObjectsChanged);
}

void DataPreviewStep::Show(const DataTableResult& result, QStringList shown)
{
    if (shown.isEmpty()) shown = result.Columns;
    std::vector<int32_t> positions;
    for (const QString& name : shown) positions.push_back(result.IndexOf(name));
    columns_ = shown;
    records_.clear();
    for (int r = 0; r < result.Rows.size(); ++r) {
        QStringList cells;
        for (int32_t p : positions) cells << result.Rows.Cell(r, p);
        records_.append(RecordRow{r, cells, true});
    }
    emit RecordsChanged();
    SetProperty(
        status_,
        result.Truncated
            ? Texts::Current().Format(QStringLiteral("DataPreviewTruncated"), static_cast<int>(result.Rows.size()))
            : Texts::Current().Format(QStringLiteral("DataPreviewCount"), static_cast<qint64>(result.Rows.size())),
        &DataPreviewStep::PreviewStatusChanged);
}

}  // namespace TarelBarcode::UI::ViewModels
