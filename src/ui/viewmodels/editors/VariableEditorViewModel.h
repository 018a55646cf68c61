/*
 * Backs a form for one label variable: a flat record of field values, the variable being edited,
 * and the label's lookup tables held as text. A field setter stores its value, raises that field's
 * signal and then passes the signal to AfterChange, the single hook for whatever depends on the
 * field. Questions about the variable's kind are answered by the edited variable, not by the
 * record. The editor closes by raising CloseRequested, after which the owner reads Accepted and,
 * if it is true, passes the target label to CommitTo.
 */
#pragma once

#include "core/model/LabelDocument.h"
#include "core/values/FormulaError.h"
#include "ui/viewmodels/common/Command.h"
#include "ui/viewmodels/common/ObservableObject.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <type_traits>
#include <vector>

namespace TarelBarcode::UI::ViewModels {

// A numeric field's value: empty stands for "no value".
using OptionalNumber = std::optional<double>;

// Getter and announcing setter of one editor field kept in the class's Fields record; the class
// declares the field's NameChanged signal.
#define TAREL_EDITOR_FIELD(Type, Name)                                                                                 \
    const Type& Name() const                                                                                           \
    {                                                                                                                  \
        return fields_.Name;                                                                                           \
    }                                                                                                                  \
    void Set##Name(const Type& value)                                                                                  \
    {                                                                                                                  \
        using Self = std::remove_cvref_t<decltype(*this)>;                                                             \
        if (SetProperty(fields_.Name, value, &Self::Name##Changed)) AfterChange(&Self::Name##Changed);                 \
    }

// One lookup table as editable text: one row a line, key and value split at the first tab, else
// at the first "=".
class LookupTableEdit : public ObservableObject {
    Q_OBJECT
public:
    explicit LookupTableEdit(QObject* parent = nullptr) : ObservableObject(parent) {}

    static LookupTableEdit* From(const Core::LookupTable& table, QObject* parent = nullptr);
    // A table whose name and rows are as loaded comes back exactly as it was read.
    Core::LookupTable ToTable() const;
    // The tab is looked for before the "=", and the first one found wins. A line holding a=b, a
    // tab and c has the key "a=b" and the value "c", while "a=b=c" has the key "a" and the value
    // "b=c".
    static std::vector<Core::LookupRow> ParseRows(const QString& text);
    // Rows as "key = value" lines; a key holding "=" is written with a tab so it reads back whole.
    static QString RowsTextOf(const std::vector<Core::LookupRow>& rows);

    const QString& Name() const { return name_; }
    void SetName(const QString& name) { SetProperty(name_, name, &LookupTableEdit::NameChanged); }
    const QString& RowsText() const { return rowsText_; }
    void SetRowsText(const QString& text) { SetProperty(rowsText_, text, &LookupTableEdit::RowsTextChanged); }
    // Gives the table's current name, so a generic list can show the object as text.
    QString ToString() const { return name_; }

signals:
    void NameChanged();
    void RowsTextChanged();

private:
    QString name_;
    QString rowsText_;
    // Empty for a table made with the constructor alone. With the two strings below it lets
    // ToTable recognise an untouched table and hand back the source, instead of rebuilding it from
    // text that may not carry everything the source held.
    std::optional<Core::LookupTable> loaded_;
    QString loadedName_;
    QString loadedRows_;
};

// The editor of one variable of the label. It edits a copy; the label changes only through
// CommitTo after a successful Accept.
class VariableEditorViewModel : public ObservableObject {
    Q_OBJECT
public:
    // Plain values with no link to the variable, so a whole form state can be copied or compared
    // as one unit. Every member needs a matching TAREL_EDITOR_FIELD line and signal before a view
    // can read, set or follow it.
    struct Fields {
        QString Name;
        QString Description;
        QString Prefix;
        QString Suffix;
        // A language tag: Spanish as used in Latin America.
        QString Culture = QStringLiteral("es-419");
        QString Format;
        // QString treats null and empty as equal, so the optional is what separates "no preset"
        // from a preset whose text is empty.
        std::optional<QString> FormatPreset;
        QString Sample;
        QString Error;
        QString PromptText;
        int DataTypeIndex = 0;
        QString InitialText;
        bool Required = false;
        bool PromptAtPrint = true;
        bool LimitLength = false;
        // Filled in although LimitLength starts off, so switching the limit on offers 20 rather
        // than an empty box, unless another value was set meanwhile. Digits does the same with 6
        // for UseFixedDigits.
        OptionalNumber MaxLength = 20;
        bool FixedLength = false;
        int AllowedIndex = 0;
        // These start as "no value", which is not equal to 0: setting 0 on an empty field counts
        // as a change.
        OptionalNumber OffsetDays, OffsetMonths, OffsetYears, OffsetHours, OffsetMinutes;
        OptionalNumber CounterStart, Step;
        int DirectionIndex = 0;
        OptionalNumber Repetition;
        bool UseFixedDigits = false;
        OptionalNumber Digits = 6;
        bool UseLimits = false;
        OptionalNumber Minimum, Maximum;
        bool Remember = false;
        int CounterSourceIndex = 0;
        QString GlobalName;
        QString FieldName;
        QString FieldSample;
        QString Expression;
        QString FormulaStatus;
        int RfidContentIndex = 0;
        // Compares member by member, so a new field joins the comparison without further work.
        // Numbers are compared exactly: 0.1 + 0.2 differs from 0.3, and an empty number equals
        // only another empty one.
        bool operator==(const Fields&) const = default;
    };

    // Takes the label by value, so a caller done with its document can move it in. The variable is
    // read through a const reference and is not altered by the editor.
    VariableEditorViewModel(Core::LabelDocument document, const Core::Variable& variable, bool isNew,
                            QObject* parent = nullptr);
    ~VariableEditorViewModel() override;

    // Each line ties together three things by name: the member of Fields, the accessor pair and
    // the signal with "Changed" added; if the member or signal is absent the class does not
    // compile. When SetProperty reports no change, AfterChange is not called. A type with a comma
    // in its template arguments needs an alias first, because the preprocessor would split it into
    // two macro arguments.
    TAREL_EDITOR_FIELD(QString, Name)
    TAREL_EDITOR_FIELD(QString, Description)
    TAREL_EDITOR_FIELD(QString, Prefix)
    TAREL_EDITOR_FIELD(QString, Suffix)
    TAREL_EDITOR_FIELD(QString, Culture)
    TAREL_EDITOR_FIELD(QString, Format)
    TAREL_EDITOR_FIELD(std::optional<QString>, FormatPreset)
    TAREL_EDITOR_FIELD(QString, Sample)
    TAREL_EDITOR_FIELD(QString, Error)
    TAREL_EDITOR_FIELD(QString, PromptText)
    TAREL_EDITOR_FIELD(int, DataTypeIndex)
    TAREL_EDITOR_FIELD(QString, InitialText)
    TAREL_EDITOR_FIELD(bool, Required)
    TAREL_EDITOR_FIELD(bool, PromptAtPrint)
    TAREL_EDITOR_FIELD(bool, LimitLength)
    TAREL_EDITOR_FIELD(OptionalNumber, MaxLength)
    TAREL_EDITOR_FIELD(bool, FixedLength)
    TAREL_EDITOR_FIELD(int, AllowedIndex)
    TAREL_EDITOR_FIELD(OptionalNumber, OffsetDays)
    TAREL_EDITOR_FIELD(OptionalNumber, OffsetMonths)
    TAREL_EDITOR_FIELD(OptionalNumber, OffsetYears)
    TAREL_EDITOR_FIELD(OptionalNumber, OffsetHours)
    TAREL_EDITOR_FIELD(OptionalNumber, OffsetMinutes)
    TAREL_EDITOR_FIELD(OptionalNumber, CounterStart)
    TAREL_EDITOR_FIELD(OptionalNumber, Step)
    TAREL_EDITOR_FIELD(int, DirectionIndex)
    TAREL_EDITOR_FIELD(OptionalNumber, Repetition)
    TAREL_EDITOR_FIELD(bool, UseFixedDigits)
    TAREL_EDITOR_FIELD(OptionalNumber, Digits)
    TAREL_EDITOR_FIELD(bool, UseLimits)
    TAREL_EDITOR_FIELD(OptionalNumber, Minimum)
    TAREL_EDITOR_FIELD(OptionalNumber, Maximum)
    TAREL_EDITOR_FIELD(bool, Remember)
    TAREL_EDITOR_FIELD(int, CounterSourceIndex)
    TAREL_EDITOR_FIELD(QString, GlobalName)
    TAREL_EDITOR_FIELD(QString, FieldName)
    TAREL_EDITOR_FIELD(QString, FieldSample)
    TAREL_EDITOR_FIELD(QString, Expression)
    TAREL_EDITOR_FIELD(QString, FormulaStatus)
    TAREL_EDITOR_FIELD(int, RfidContentIndex)

    bool IsKeyboard() const { return Is(Core::VariableKind::Keyboard); }
    bool IsDate() const { return Is(Core::VariableKind::CurrentDate); }
    bool IsTime() const { return Is(Core::VariableKind::CurrentTime); }
    bool IsCounter() const { return Is(Core::VariableKind::Counter); }
    bool IsDatabase() const { return Is(Core::VariableKind::DatabaseField); }
    bool IsFormula() const { return Is(Core::VariableKind::Formula); }
    bool IsRfid() const { return Is(Core::VariableKind::Rfid); }
    // Tests only the index, not the kind, so combine it with IsRfid where the kind matters. The 2
    // is a position in the content choices, so reordering them means changing this number too.
    bool IsTidRead() const { return fields_.RfidContentIndex == 2; }
    QString TypeName() const;
    QString Title() const;

    QStringList DataTypeOptions() const;
    QStringList AllowedOptions() const;
    QStringList DirectionOptions() const;
    QStringList CounterSourceOptions() const;
    QStringList RfidContentOptions() const;
    static QStringList DateFormats();
    static QStringList TimeFormats();
    static QStringList FieldFormats();
    static QStringList Cultures();
    // Returns a reference to a member, so it is valid only while this view model lives; the other
    // option lists are returned by value.
    const QStringList& FunctionOptions() const { return functionOptions_; }
    QStringList ReferenceOptions() const;
    QStringList FieldOptions() const;

    // The label's lookup tables as typed (formula variables only).
    const std::vector<LookupTableEdit*>& Tables() const { return tables_; }
    // Null when no table is selected; ask HasSelectedTable before using it.
    LookupTableEdit* SelectedTable() const { return selectedTable_; }
    void SetSelectedTable(LookupTableEdit* table);
    bool HasSelectedTable() const { return selectedTable_ != nullptr; }
    void NewTable();
    void DeleteTable();
    LookupTableEdit* Track(LookupTableEdit* table);

    Command* AcceptCommand();
    Command* CancelCommand();
    Command* NewTableCommand();
    Command* DeleteTableCommand();

    // Starts false. It is the way to tell an accepted edit from a cancelled one, since
    // CloseRequested carries no argument.
    bool Accepted() const { return accepted_; }
    // Refers to the variable owned here, so it must not outlive the view model; copy it if it is
    // needed longer.
    const Core::Variable& EditedVariable() const { return *edited_; }
    const std::optional<QString>& OpeningName() const { return openingName_; }
    // The label the editor previews a formula against: the document's variables, tag and data
    // source with the tables as typed.
    Core::LabelDocument PreviewDocument() const;

    void Accept();
    void Cancel();
    // Writes the edited variable (and, for a formula, the tables) into the label and carries a
    // rename to every reference.
    void CommitTo(Core::LabelDocument& document) const;

    static QString TypeKey(const Core::Variable& variable);
    static Core::ValueSource* SourceOf(Core::LabelObject* object);
    static QString FunctionInsertText(const QString& entry);
    static QString Describe(const Core::FormulaError& error);
    static bool IsStructural(Core::FormulaErrorCode code);
    // Rewrites every reference to a variable in the label, names compared ignoring case.
    static void RenameReferences(Core::LabelDocument& document, const QString& oldName, const QString& newName);

signals:
    // The field signals must be spelled as the field name plus "Changed", because the setter macro
    // builds the name by pasting the two together.
    void NameChanged();
    void DescriptionChanged();
    void PrefixChanged();
    void SuffixChanged();
    void CultureChanged();
    void FormatChanged();
    void FormatPresetChanged();
    void SampleChanged();
    void ErrorChanged();
    void PromptTextChanged();
    void DataTypeIndexChanged();
    void InitialTextChanged();
    void RequiredChanged();
    void PromptAtPrintChanged();
    void LimitLengthChanged();
    void MaxLengthChanged();
    void FixedLengthChanged();
    void AllowedIndexChanged();
    void OffsetDaysChanged();
    void OffsetMonthsChanged();
    void OffsetYearsChanged();
    void OffsetHoursChanged();
    void OffsetMinutesChanged();
    void CounterStartChanged();
    void StepChanged();
    void DirectionIndexChanged();
    void RepetitionChanged();
    void UseFixedDigitsChanged();
    void DigitsChanged();
    void UseLimitsChanged();
    void MinimumChanged();
    void MaximumChanged();
    void RememberChanged();
    void CounterSourceIndexChanged();
    void GlobalNameChanged();
    void FieldNameChanged();
    void FieldSampleChanged();
    void ExpressionChanged();
    void FormulaStatusChanged();
    void RfidContentIndexChanged();
    // From here on the signals belong to state outside the Fields record. The field setters do not
    // name them, so code that changes such state has to raise them itself.
    void HasSelectedTableChanged();
    void TablesChanged();
    // IsTidRead is computed from RfidContentIndex and has no setter, so a view bound to it learns
    // of a new answer only through this signal.
    void IsTidReadChanged();
    void SelectedTableChanged();
    void CloseRequested();

private:
    using Signal = void (VariableEditorViewModel::*)();
    // What follows a field's change once it is announced.
    void AfterChange(Signal changed);
    // Dereferences edited_ without a check, so edited_ has to be set before any of the kind
    // questions is asked, including from code that runs during construction.
    bool Is(Core::VariableKind kind) const { return edited_->Kind() == kind; }
    void Load();
    void Apply();
    QString Preview();
    void RefreshSample();
    void FollowPromptName();
    void OnTablesChanged();

    Core::LabelDocument document_;
    // Kept apart from the Name field, which changes as the user types, so the name to be replaced
    // is still known when a rename is carried through the label.
    std::optional<QString> openingName_;
    std::unique_ptr<Core::Variable> original_;
    // A separate object from original_, each with its own owner here. It must not be null while Is
    // or EditedVariable can be called.
    std::unique_ptr<Core::Variable> edited_;
    Fields fields_;
    // Same type as fields_, so a single == between the two tells whether the form differs from
    // this snapshot.
    Fields loaded_;
    QString promptName_;  // the name a default prompt was last made for
    bool loading_ = false;
    bool accepted_ = false;
    QStringList functionOptions_;
    // Raw pointers: erasing an entry does not delete the table, whose lifetime rests on its
    // QObject parent or an explicit delete.
    std::vector<LookupTableEdit*> tables_;
    // Does not own the table. It has to be cleared or moved before that table is deleted, or
    // HasSelectedTable would still answer true for a dead object.
    LookupTableEdit* selectedTable_ = nullptr;
    // The commands are null until they are set, so code that uses these members directly rather
    // than through the accessors must allow for null.
    Command* acceptCommand_ = nullptr;
    Command* cancelCommand_ = nullptr;
    Command* newTableCommand_ = nullptr;
    Command* deleteTableCommand_ = nullptr;
};

}  // namespace TarelBarcode::UI::ViewModels
