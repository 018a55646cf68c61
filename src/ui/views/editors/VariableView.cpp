/*
 * Builds the variable editor's screen and the window that hosts it, with one section of fields for
 * each kind of variable. The constructor stacks the header, a scrolling body of sections and the
 * button bar, and shows the one section group that the view model's type tests select. Most fields
 * are tied to view model properties by the Bind helpers, so values travel between widget and model
 * without code here. The formula section is the exception: its pickers write into the expression
 * box, and its lookup table boxes are rebound by hand whenever another table is selected. The
 * window takes its height from the layout when it is shown, so the sections must be built and
 * hidden before that.
 */
#include "ui/views/editors/VariableView.h"

#include "ui/assets/Icons.h"
#include "ui/localization/Texts.h"
#include "ui/styles/StyleSheet.h"
#include "ui/views/common/EditorLayout.h"
#include "ui/views/common/ElidedLabel.h"
#include "ui/views/common/FormRows.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyleOptionButton>
#include <QTextCursor>
#include <QVBoxLayout>

#include <algorithm>

namespace TarelBarcode::UI::Views {

using Localization::Texts;
using ViewModels::LookupTableEdit;
using ViewModels::VariableEditorViewModel;

using Editor::FieldLabel;
using Editor::Heading;
using Form::CheckBox;
using Form::KeyText;

namespace {

// The @ names are not Qt style sheet syntax and have to be replaced before Qt parses the text. The
// ~= selectors match one word in a widget's class property, as with the "amber" given to the tag
// hint in BuildRfid. The sample box and its text use fixed colours, so they stay dark on white
// whatever the @ names become.
const char* const kStyle = R"(
QLabel[class~="amber"] { font-size: 11.5px; color: @TarelWarningInk; }
QLabel[class~="caption"] { font-size: 12px; color: @TarelMutedBrush; }
QLabel#VarError, QLabel#VarStatus { color: @TarelErrorInk; font-size: 12px; }
#VarHeader { background: @TarelSurfaceBrush; border: none; border-bottom: 1px solid @TarelLineBrush; }
#VarSampleBox { background: #FFFFFF; border: 1px solid @TarelLineBrush; border-radius: 4px; }
QLabel#VarSampleText { color: #111111; font-weight: 600; font-size: 15px; }
QPlainTextEdit { font-size: 12.5px; }
)";

// A scroll area that asks for the whole height of its content, so the window can size to it.
class BodyArea : public QScrollArea {
public:
    // QScrollArea caps its own hint at a limited number of text lines, which would make the window
    // open too short for a long section. Only the height is replaced; the width stays the base
    // class's.
    QSize sizeHint() const override
    {
        const QSize content = widget() ? widget()->sizeHint() : QSize();
        // The frame counts twice, for the top and bottom edges: content 500 high in a frame 1 wide
        // asks for 502. Without it the content would miss by those pixels and a scroll bar would
        // appear.
        return {QScrollArea::sizeHint().width(), content.height() + 2 * frameWidth()};
    }
};

// The grid of an editor's fields in a widget of its own, added to the column: the columns as given,
// 6 between rows, 10 between columns.
QGridLayout* Fields(QBoxLayout* column, std::initializer_list<int> columns)
{
    // The widget starts without a parent and gets one through the column's layout. The grid
    // returned belongs to this widget and not to the column, so callers may change its margins
    // without moving the rest of the section.
    auto* owner = new QWidget;
    column->addWidget(owner);
    return Form::Grid(owner, columns, {.RowGap = 6, .ColumnGap = 10});
}

// The placeholder is the literal text given, not a text key, which suits samples of format
// patterns. The line has no parent until a grid takes it.
QLineEdit* LineWithPlaceholder(const QString& fixed)
{
    auto* line = new QLineEdit;
    line->setPlaceholderText(fixed);
    return line;
}

}  // namespace

// The order of the calls is the order on screen, from top to bottom. The type tests are read once,
// here, so a view serves the kind its model had at construction and no later signal swaps the
// sections.
VariableView::VariableView(VariableEditorViewModel& model, QWidget* parent) : QWidget(parent), model_(model)
{
    Editor::Dress(this, QStringLiteral("VariableView"), QString::fromLatin1(kStyle));

    auto* root = Form::Column(this);
    root->addWidget(BuildHeader());

    QScrollArea* body = Editor::Body(new BodyArea, QStringLiteral("VariableBody"));
    auto* content = new QWidget;
    QVBoxLayout* sections = Form::Column(content, 0, {20, 6, 20, 16});
    sections->addWidget(BuildGeneral());
    // All seven sections are built whatever the type, and hiding is what tells them apart. Their
    // bindings therefore exist in the hidden ones too, and the members that BuildFormula sets are
    // filled for every kind of variable.
    const std::tuple<QWidget*, bool, const char*> kinds[] = {{BuildDatabase(), model.IsDatabase(), "DatabaseSection"},
                                                             {BuildFormula(), model.IsFormula(), "FormulaSection"},
                                                             {BuildRfid(), model.IsRfid(), "RfidSection"},
                                                             {BuildKeyboard(), model.IsKeyboard(), "KeyboardSection"},
                                                             {BuildDate(), model.IsDate(), "DateSection"},
                                                             {BuildTime(), model.IsTime(), "TimeSection"},
                                                             {BuildCounter(), model.IsCounter(), "CounterSection"}};
    for (const auto& [section, shown, name] : kinds) {
        section->setObjectName(QString::fromLatin1(name));
        section->setVisible(shown);
        sections->addWidget(section);
    }
    sections->addWidget(BuildOutput());
    // Takes up the spare height, so short sections stay together at the top instead of spreading
    // out.
    sections->addStretch(1);
    body->setWidget(content);
    // The stretch of 1 gives extra height to the body alone; the header and the button bar keep
    // their own and stay in view while the body scrolls.
    root->addWidget(body, 1);

    auto* errorLine = new QLabel;
    errorLine->setObjectName(QStringLiteral("VarError"));
    errorLine->setWordWrap(true);
    Bind::Label(errorLine, TAREL_GET(model_, Error));
    const ButtonBar bar = MakeButtonBar(model.CancelCommand(), model.AcceptCommand(), errorLine);
    root->addWidget(bar.Bar);
    // Escape cancels and Enter presses OK through the view model, also where no dialog hosts the
    // view; the multi-line fields keep Return for their lines.
    ScreenKeys::On(
        this, [cancel = bar.Cancel] { cancel->click(); }, [accept = bar.Accept] { accept->click(); });
}

// The sample sits in a box of its own that takes the rest of the row, so its width depends on the
// window and not on the length of the text.
QWidget* VariableView::BuildHeader()
{
    auto* header = new QFrame;
    header->setObjectName(QStringLiteral("VarHeader"));
    QHBoxLayout* row = Form::Across(header, 12, {18, 12, 18, 12});
    row->addWidget(KeyText(QStringLiteral("VarSample"), QStringLiteral("caption")));
    auto* box = new QFrame;
    box->setObjectName(QStringLiteral("VarSampleBox"));
    auto* inside = new QHBoxLayout(box);
    inside->setContentsMargins(10, 6, 10, 6);
    auto* sample = new ElidedLabel;
    sample->setObjectName(QStringLiteral("VarSampleText"));
    // The label is handed the whole sample again on each SampleChanged, so nothing here has to
    // know which field changed it.
    Bind::Follow(
        sample, model_, [sample, this] { sample->SetFullText(model_.Sample()); },
        &VariableEditorViewModel::SampleChanged);
    inside->addWidget(sample);
    row->addWidget(box, 1);
    return header;
}

QWidget* VariableView::BuildGeneral()
{
    QVBoxLayout* stack = nullptr;
    // Form::Titled sets stack to the column under the heading and returns the section that holds
    // it. The pointer is null until this call, so the fields can only be added after it; the other
    // section builders work the same way.
    QWidget* section = Form::Titled(stack, Heading("PropSectionGeneral"));
    QGridLayout* grid = Fields(stack, {140, 0});
    grid->addWidget(FieldLabel("PropType"), 0, 0);
    auto* type = new QLabel(model_.TypeName());
    Styles::SetStyleClasses(type, QStringLiteral("fieldLabel strong"));
    // The callback ignores the key's text and asks the model for the type name again. Binding the
    // key plainly would show the editor's title in this label instead.
    Bind::Key(type, QStringLiteral("VarEditTitle"), [type, this](const QString&) { type->setText(model_.TypeName()); });
    grid->addWidget(type, 0, 1);
    grid->addWidget(FieldLabel("PropName"), 1, 0);
    auto* name = new QLineEdit;
    name->setObjectName(QStringLiteral("VarName"));
    grid->addWidget(Bind::Text(name, TAREL_PROP(model_, Name)), 1, 1);
    grid->addWidget(FieldLabel("VarDescription"), 2, 0);
    grid->addWidget(Bind::Text(new QLineEdit, TAREL_PROP(model_, Description)), 2, 1);
    return section;
}

QWidget* VariableView::BuildDatabase()
{
    QVBoxLayout* stack = nullptr;
    QWidget* section = Form::Titled(stack, Heading("VarDatabase"));
    QGridLayout* grid = Fields(stack, {140, 0, 0});
    grid->addWidget(FieldLabel("VarDbField"), 0, 0);
    QComboBox* field = Form::Items(new QComboBox, model_.FieldOptions());
    // Must come before lineEdit() is used below, because a QComboBox that is not editable has no
    // line edit and returns null.
    field->setEditable(true);
    Bind::Text(field->lineEdit(), TAREL_PROP(model_, FieldName));
    // Typed text reaches the model through the line edit's binding, a picked entry through this
    // connection. The activated signal comes from the user's choice only, so an index set from
    // code does not overwrite FieldName.
    connect(field, &QComboBox::activated, this, [this, field](int i) { model_.SetFieldName(field->itemText(i)); });
    grid->addWidget(field, 0, 1, 1, 2);
    grid->addWidget(FieldLabel("VarDbSample"), 1, 0);
    grid->addWidget(Bind::Text(new QLineEdit, TAREL_PROP(model_, FieldSample)), 1, 1, 1, 2);
    FormatRow(grid, 2, "VarDbFormat", LineWithPlaceholder(QStringLiteral("0.00 \u00B7 dd/MM/yyyy")),
              QStringLiteral("VarFormatPresets"), VariableEditorViewModel::FieldFormats());
    stack->addWidget(Form::Hint(QStringLiteral("VarDbHint"), {0, 6, 0, 0}));
    return section;
}

// Sets expressionBox_, both pickers, tableList_, tableName_ and tableRows_, which the slots and
// helpers below use. The two Follow calls for the tables stand last because ShowTables and
// BindSelectedTable need those widgets to exist.
QWidget* VariableView::BuildFormula()
{
    QVBoxLayout* stack = nullptr;
    QWidget* section = Form::Titled(stack, Heading("VarFormula"));

    expressionBox_ = new QPlainTextEdit;
    expressionBox_->setObjectName(QStringLiteral("ExpressionBox"));
    expressionBox_->setFont(MonoFont());
    expressionBox_->setMinimumHeight(64);
    expressionBox_->setMaximumHeight(80);
    // Tab moves to the next field, so a tab character cannot be typed into the expression.
    expressionBox_->setTabChangesFocus(true);
    expressionBox_->setPlaceholderText(QStringLiteral("IF([Dias] < 90, \"PR\u00D3XIMO A VENCER\", \"\")"));
    stack->addWidget(Bind::Text(expressionBox_, TAREL_PROP(model_, Expression)));

    auto* statusLine = new QLabel;
    statusLine->setObjectName(QStringLiteral("VarStatus"));
    statusLine->setWordWrap(true);
    statusLine->setContentsMargins(0, 4, 0, 0);
    Bind::Follow(
        statusLine, model_,
        [this, statusLine] {
            statusLine->setText(model_.FormulaStatus());
            // An empty status hides the line altogether, so that its margin and height leave no
            // gap above the pickers.
            statusLine->setVisible(!model_.FormulaStatus().isEmpty());
        },
        &VariableEditorViewModel::FormulaStatusChanged);
    stack->addWidget(statusLine);

    QGridLayout* pickerGrid = Fields(stack, {0, 0});
    pickerGrid->setContentsMargins(0, 8, 0, 0);
    referencePicker_ =
        Form::Items(ListWithPlaceholder(QStringLiteral("VarFormulaInsertVariable")), model_.ReferenceOptions());
    referencePicker_->setObjectName(QStringLiteral("ReferencePicker"));
    // A QComboBox selects its first entry when it is filled, so the index goes back to -1 to show
    // the placeholder. This has to precede the connection; the slot would otherwise react to a
    // change nobody picked.
    referencePicker_->setCurrentIndex(-1);
    // currentIndexChanged is silent when the index stays the same. The slot therefore returns the
    // picker to -1 after each pick, which lets the same entry be inserted twice in a row.
    connect(referencePicker_, &QComboBox::currentIndexChanged, this, &VariableView::OnReferencePicked);
    functionPicker_ =
        Form::Items(ListWithPlaceholder(QStringLiteral("VarFormulaInsertFunction")), model_.FunctionOptions());
    functionPicker_->setObjectName(QStringLiteral("FunctionPicker"));
    functionPicker_->setCurrentIndex(-1);
    functionPicker_->setMaxVisibleItems(15);
    connect(functionPicker_, &QComboBox::currentIndexChanged, this, &VariableView::OnFunctionPicked);
    pickerGrid->addWidget(referencePicker_, 0, 0);
    pickerGrid->addWidget(functionPicker_, 0, 1);
    stack->addWidget(Form::Hint(QStringLiteral("VarFormulaHint"), {0, 6, 0, 0}));

    QGridLayout* grid = Fields(stack, {140, 0, 0});
    grid->setContentsMargins(0, 10, 0, 0);
    FormatRow(grid, 0, "VarDbFormat", LineWithPlaceholder(QStringLiteral("0.00 \u00B7 yyMMdd")),
              QStringLiteral("VarFormatPresets"), VariableEditorViewModel::FieldFormats());
    CultureRow(grid, 1);

    stack->addWidget(Heading("VarTables"));
    auto* tableRow = new QWidget;
    QHBoxLayout* row = Form::Across(tableRow, 6);
    tableList_ = ListWithPlaceholder(QStringLiteral("VarTableNone"));
    tableList_->setObjectName(QStringLiteral("TableList"));
    connect(tableList_, &QComboBox::activated, this, [this](int i) {
        // An index in the list is also the index in Tables(), because ShowTables adds the entries
        // in that order. The range check covers a list and a model that differ in length for a
        // moment.
        if (i >= 0 && i < static_cast<int>(model_.Tables().size())) model_.SetSelectedTable(model_.Tables()[i]);
    });
    row->addWidget(tableList_, 1);
    row->addSpacing(2);
    auto* add = new QPushButton;
    add->setObjectName(QStringLiteral("NewTableButton"));
    Bind::Text(add, QStringLiteral("VarTableNew"));
    Bind::Command(add, model_.NewTableCommand());
    // Inside a QDialog a push button is auto-default and could take the Enter key, which here
    // belongs to OK. The delete button below is set the same way for the same reason.
    add->setAutoDefault(false);
    auto* remove = new QPushButton;
    remove->setObjectName(QStringLiteral("DeleteTableButton"));
    Bind::Text(remove, QStringLiteral("VarTableDelete"));
    Bind::Command(remove, model_.DeleteTableCommand());
    remove->setAutoDefault(false);
    row->addWidget(add);
    row->addWidget(remove);
    stack->addWidget(tableRow);

    auto* tableEditor = new QWidget;
    tableEditor->setObjectName(QStringLiteral("TableEditor"));
    auto* editor = Form::Column(tableEditor, 6);
    editor->setContentsMargins(0, 6, 0, 0);
    QGridLayout* nameGrid = Fields(editor, {140, 0});
    nameGrid->addWidget(FieldLabel("VarTableName"), 0, 0);
    tableName_ = new QLineEdit;
    tableName_->setObjectName(QStringLiteral("TableName"));
    nameGrid->addWidget(tableName_, 0, 1);
    tableRows_ = new QPlainTextEdit;
    tableRows_->setObjectName(QStringLiteral("TableRows"));
    tableRows_->setFont(MonoFont());
    tableRows_->setFixedHeight(120);
    tableRows_->setPlaceholderText(QStringLiteral("LB01 = Laboratorio Uno"));
    editor->addWidget(tableRows_);
    // The name and rows boxes appear only while a table is selected, which matches boundTable_
    // being null when there is none.
    Bind::Visible(tableEditor, TAREL_GET(model_, HasSelectedTable));
    // textEdited fires for the user's typing only, so the setText calls in BindSelectedTable never
    // come back here as edits.
    connect(tableName_, &QLineEdit::textEdited, this, [this](const QString& t) {
        if (boundTable_) boundTable_->SetName(t);
    });
    // QPlainTextEdit has no signal for typing alone: textChanged also follows setPlainText. That
    // is why BindSelectedTable blocks the box's signals while it fills it.
    connect(tableRows_, &QPlainTextEdit::textChanged, this, [this] {
        if (boundTable_) boundTable_->SetRowsText(tableRows_->toPlainText());
    });
    stack->addWidget(tableEditor);
    stack->addWidget(Form::Hint(QStringLiteral("VarTablesHint"), {0, 6, 0, 0}));

    // A change in the set of tables only relists them. The name and rows boxes are left as they
    // are, so the text being edited keeps its cursor.
    Bind::Follow(
        this, model_, [this] { ShowTables(); }, &VariableEditorViewModel::TablesChanged);
    // A new selection first moves the list to the table's entry and then points the two boxes at
    // it.
    Bind::Follow(
        this, model_,
        [this] {
            ShowTables();
            BindSelectedTable();
        },
        &VariableEditorViewModel::SelectedTableChanged);
    return section;
}

// Rebuilds the list from the model and finds the selected table by pointer, so two tables with the
// same name are still told apart. With three tables and the second selected the index ends at 1;
// with none selected it stays -1 and the placeholder shows.
void VariableView::ShowTables()
{
    // Clearing and refilling would otherwise emit several index changes for states that last only
    // until the loop ends.
    const QSignalBlocker block(tableList_);
    tableList_->clear();
    int selected = -1;
    for (std::size_t i = 0; i < model_.Tables().size(); ++i) {
        tableList_->addItem(model_.Tables()[i]->ToString());
        if (model_.Tables()[i] == model_.SelectedTable()) selected = static_cast<int>(i);
    }
    tableList_->setCurrentIndex(selected);
}

// Moves the name and rows boxes from the previous table to the selected one, in three steps: cut
// the old connections, fill the boxes, connect the new table. With no selection it empties the
// boxes and stops after the second step.
void VariableView::BindSelectedTable()
{
    // Without this the earlier table's signals would go on writing its name and rows into boxes
    // that now show another table.
    for (const auto& c : tableConnections_) disconnect(c);
    tableConnections_.clear();
    // Stays null while the boxes are filled, so that no text can be written to either table during
    // the switch.
    boundTable_ = nullptr;
    LookupTableEdit* table = model_.SelectedTable();
    {
        const QSignalBlocker a(tableName_);
        const QSignalBlocker b(tableRows_);
        tableName_->setText(table ? table->Name() : QString());
        tableRows_->setPlainText(table ? table->RowsText() : QString());
    }
    if (!table) return;
    // Set only once the boxes hold this table's text; from here on the handlers from BuildFormula
    // send the user's edits to it.
    boundTable_ = table;
    tableConnections_ << connect(table, &LookupTableEdit::NameChanged, this, [this, table] {
        // A typed letter goes to SetName and may come back as NameChanged. The texts are then
        // equal and the box is left alone, since setText would throw the cursor to the end in the
        // middle of a word.
        if (tableName_->text() == table->Name()) return;
        const QSignalBlocker a(tableName_);
        tableName_->setText(table->Name());
    });
    tableConnections_ << connect(table, &LookupTableEdit::RowsTextChanged, this, [this, table] {
        // The same guard matters more here: setPlainText also resets the cursor and clears the
        // undo history of the box.
        if (tableRows_->toPlainText() == table->RowsText()) return;
        const QSignalBlocker b(tableRows_);
        tableRows_->setPlainText(table->RowsText());
    });
    // The table may be deleted while it is bound, and the edit handlers test only for null, so the
    // pointer must not outlive the object.
    tableConnections_ << connect(table, &QObject::destroyed, this, [this] { boundTable_ = nullptr; });
}

// Replaces the selection in the expression with the text, or inserts it at the cursor when nothing
// is selected. With "A + B" and the B selected, inserting "[Dias]" gives "A + [Dias]" and leaves
// the cursor at 4 + 6 = 10, right after the new text.
void VariableView::Insert(const QString& text)
{
    if (!expressionBox_) return;
    const int length = static_cast<int>(expressionBox_->toPlainText().size());
    QTextCursor cursor = expressionBox_->textCursor();
    // A selection made backwards has its position before its anchor: for that B, anchor 5 and
    // position 4. Taking the smaller as start and the larger as end makes both directions equal,
    // and the clamp keeps them within the text.
    const int start = std::clamp(std::min(cursor.anchor(), cursor.position()), 0, length);
    const int end = std::clamp(std::max(cursor.anchor(), cursor.position()), 0, length);
    cursor.setPosition(start);
    cursor.setPosition(end, QTextCursor::KeepAnchor);
    cursor.insertText(text);
    cursor.setPosition(start + static_cast<int>(text.size()));
    // textCursor() returned a copy, so the box's own cursor moves only when this one is set back.
    expressionBox_->setTextCursor(cursor);
    // The picker had the focus; giving it to the box lets the user go on typing after the inserted
    // text.
    expressionBox_->setFocus(Qt::OtherFocusReason);
}

void VariableView::OnReferencePicked(int index)
{
    // An index of -1 means no entry, as when the picker returns to its placeholder, so there is
    // nothing to insert.
    if (index < 0) return;
    const QString entry = referencePicker_->itemText(index);
    Insert(entry);
    // Keeps the reset from calling this slot a second time.
    const QSignalBlocker block(referencePicker_);
    referencePicker_->setCurrentIndex(-1);
}

void VariableView::OnFunctionPicked(int index)
{
    if (index < 0) return;
    const QString entry = functionPicker_->itemText(index);
    // The entry in the list is not what goes into the formula; the view model turns it into the
    // text to insert. References, by contrast, go in exactly as listed.
    Insert(VariableEditorViewModel::FunctionInsertText(entry));
    const QSignalBlocker block(functionPicker_);
    functionPicker_->setCurrentIndex(-1);
}

QWidget* VariableView::BuildRfid()
{
    QVBoxLayout* stack = nullptr;
    QWidget* section = Form::Titled(stack, Heading("VarRfid"));
    QGridLayout* grid = Fields(stack, {140, 0});
    grid->addWidget(FieldLabel("VarRfidContent"), 0, 0);
    grid->addWidget(
        Bind::Choice(Form::Items(new QComboBox, model_.RfidContentOptions()), TAREL_PROP(model_, RfidContentIndex)), 0,
        1);
    stack->addWidget(Form::Hint(QStringLiteral("VarRfidHint"), {0, 6, 0, 0}));
    QLabel* tid = Form::Hint(QStringLiteral("VarRfidTidHint"), {0, 6, 0, 0}, QStringLiteral("amber"));
    tid->setObjectName(QStringLiteral("VarTidWarning"));
    // The warning follows IsTidRead, so it comes and goes with the content chosen above it.
    stack->addWidget(Bind::Visible(tid, TAREL_GET(model_, IsTidRead)));
    return section;
}

QWidget* VariableView::BuildKeyboard()
{
    QVBoxLayout* stack = nullptr;
    QWidget* section = Form::Titled(stack, Heading("VarKeyboard"));
    QGridLayout* grid = Fields(stack, {140, 0});
    grid->addWidget(FieldLabel("VarPrompt"), 0, 0);
    grid->addWidget(Bind::Text(new QLineEdit, TAREL_PROP(model_, PromptText)), 0, 1);
    grid->addWidget(FieldLabel("VarDataType"), 1, 0);
    grid->addWidget(
        Bind::Choice(Form::Items(new QComboBox, model_.DataTypeOptions()), TAREL_PROP(model_, DataTypeIndex)), 1, 1);
    grid->addWidget(FieldLabel("VarInitial"), 2, 0);
    grid->addWidget(Bind::Text(new QLineEdit, TAREL_PROP(model_, InitialText)), 2, 1);
    grid->addWidget(FieldLabel("VarAllowed"), 3, 0);
    grid->addWidget(Bind::Choice(Form::Items(new QComboBox, model_.AllowedOptions()), TAREL_PROP(model_, AllowedIndex)),
                    3, 1);
    grid->addWidget(Bind::Check(CheckBox("VarLimitLength"), TAREL_PROP(model_, LimitLength)), 4, 0);
    auto* limits = new QWidget;
    limits->setObjectName(QStringLiteral("VarLengthRow"));
    QHBoxLayout* row = Form::Across(limits, 10);
    auto* maxLength = Form::WholeBox(1, 4000);
    maxLength->setObjectName(QStringLiteral("VarMaxLength"));
    maxLength->setFixedWidth(130);
    row->addWidget(Bind::Number(maxLength, TAREL_PROP(model_, MaxLength)));
    row->addWidget(Bind::Check(CheckBox("VarFixedLength"), TAREL_PROP(model_, FixedLength)));
    row->addStretch(1);
    // The whole row is disabled while LimitLength is off, which covers both the length and the
    // fixed-length box inside it. The check box that governs it lies outside, in column 0, so it
    // can still be ticked.
    grid->addWidget(Bind::Enabled(limits, TAREL_GET(model_, LimitLength)), 4, 1);
    grid->addWidget(Bind::Check(CheckBox("VarPromptAtPrint"), TAREL_PROP(model_, PromptAtPrint)), 5, 1);
    grid->addWidget(Bind::Check(CheckBox("VarRequired"), TAREL_PROP(model_, Required)), 6, 1);
    return section;
}

// Each cell gives a text key, the smallest and largest value, and the index of the property it
// edits. The key serves twice, as the caption and in the object name: "VarDays" becomes
// "VarOffsetVarDays".
QWidget* VariableView::BuildOffsets(const std::vector<std::tuple<const char*, int64_t, int64_t, int>>& cells)
{
    auto* offsets = new QWidget;
    QGridLayout* grid = Form::Grid(offsets, {}, {.ColumnGap = 8});
    for (int i = 0; i < static_cast<int>(cells.size()); ++i) {
        const auto& [unit, minimum, maximum, field] = cells[i];
        auto* cell = new QWidget;
        QHBoxLayout* row = Form::Across(cell);
        auto* box = Form::WholeBox(minimum, maximum, false);
        box->setObjectName(QStringLiteral("VarOffset") + QString::fromLatin1(unit));
        using Offset = decltype(TAREL_PROP(model_, OffsetDays));
        // The order is a contract with BuildDate and BuildTime, which pass 0 to 2 for days, months
        // and years and 3 and 4 for hours and minutes. The index is not checked, so a new property
        // belongs at the end and a cell must stay within the array.
        const Offset offsets[] = {TAREL_PROP(model_, OffsetDays), TAREL_PROP(model_, OffsetMonths),
                                  TAREL_PROP(model_, OffsetYears), TAREL_PROP(model_, OffsetHours),
                                  TAREL_PROP(model_, OffsetMinutes)};
        row->addWidget(Bind::Number(box, offsets[field]), 1);
        QLabel* label = FieldLabel(unit);
        label->setContentsMargins(4, 0, 0, 0);
        row->addWidget(label);
        grid->addWidget(cell, 0, i);
        // Equal stretch gives the cells equal shares of the width, whether there are three as for
        // dates or two as for times.
        grid->setColumnStretch(i, 1);
    }
    return offsets;
}

// A row of the format: typed into the box given, or picked from the presets beside it.
void VariableView::FormatRow(QGridLayout* grid, int row, const char* captionKey, QLineEdit* format,
                             const QString& presetsKey, const QStringList& formats)
{
    grid->addWidget(FieldLabel(captionKey), row, 0);
    // The database, formula, date and time sections each get a box like this, and all of them edit
    // the one Format property.
    grid->addWidget(Bind::Text(format, TAREL_PROP(model_, Format)), row, 1);
    QComboBox* presets = Form::Items(ListWithPlaceholder(presetsKey), formats);
    presets->setCurrentIndex(-1);
    // activated fires even when the current entry is picked again, so a preset can be applied anew
    // after the format was changed by typing, without resetting the index as the formula pickers
    // do.
    connect(presets, &QComboBox::activated, this,
            [this, presets](int i) { model_.SetFormatPreset(presets->itemText(i)); });
    grid->addWidget(presets, row, 2);
}

void VariableView::CultureRow(QGridLayout* grid, int row)
{
    grid->addWidget(FieldLabel("VarCulture"), row, 0);
    // Bound by the item itself and not by an index, unlike the Choice fields, so Culture holds an
    // entry of the list.
    grid->addWidget(
        Bind::Item(Form::Items(new QComboBox, VariableEditorViewModel::Cultures()), TAREL_PROP(model_, Culture)), row,
        1);
}

// The date and time sections' fields, in the column; the first row is the format, in the
// monospaced font.
QGridLayout* VariableView::FormatForm(QBoxLayout* column, const QStringList& formats)
{
    // Row 0 is taken by the format, so callers add their own rows from 1 on. The three columns
    // hold the caption, the box and the presets; wider fields span the last two.
    QGridLayout* grid = Fields(column, {140, 0, 0});
    auto* format = new QLineEdit;
    format->setFont(MonoFont());
    FormatRow(grid, 0, "VarFormat", format, QStringLiteral("VarFormats"), formats);
    return grid;
}

QWidget* VariableView::BuildDate()
{
    QVBoxLayout* stack = nullptr;
    QWidget* section = Form::Titled(stack, Heading("VarDate"));
    QGridLayout* grid = FormatForm(stack, VariableEditorViewModel::DateFormats());
    CultureRow(grid, 1);
    grid->addWidget(FieldLabel("VarOffset"), 2, 0);
    // The three ranges reach about equally far: 1200 months are 100 years, and 36500 days fall
    // some weeks short of that.
    grid->addWidget(
        BuildOffsets({{"VarDays", -36500, 36500, 0}, {"VarMonths", -1200, 1200, 1}, {"VarYears", -100, 100, 2}}), 2, 1,
        1, 2);
    grid->addWidget(Form::Hint(QStringLiteral("VarOffsetHint"), {}), 3, 1, 1, 2);
    return section;
}

QWidget* VariableView::BuildTime()
{
    QVBoxLayout* stack = nullptr;
    QWidget* section = Form::Titled(stack, Heading("VarTime"));
    QGridLayout* grid = FormatForm(stack, VariableEditorViewModel::TimeFormats());
    grid->addWidget(FieldLabel("VarOffset"), 1, 0);
    // The limits are 240 hours, or ten days, and 1440 minutes, or one day, in either direction.
    // There is no culture row here, so the offsets follow the format directly in row 1.
    grid->addWidget(BuildOffsets({{"VarHours", -240, 240, 3}, {"VarMinutes", -1440, 1440, 4}}), 1, 1, 1, 2);
    return section;
}

QWidget* VariableView::BuildCounter()
{
    QVBoxLayout* stack = nullptr;
    QWidget* section = Form::Titled(stack, Heading("VarCounter"));
    // Four columns make two pairs of caption and field per row, which keeps step, repetition and
    // maximum beside their partners.
    QGridLayout* grid = Fields(stack, {140, 0, 110, 0});
    constexpr int64_t Low = -999999999;
    // Does not fit in 32 bits, whose signed maximum is 2147483647, so the bounds and the boxes
    // made from them need int64_t.
    constexpr int64_t High = 999999999999;
    grid->addWidget(FieldLabel("VarStart"), 0, 0);
    grid->addWidget(Bind::Number(Form::WholeBox(Low, High), TAREL_PROP(model_, CounterStart)), 0, 1);
    grid->addWidget(FieldLabel("VarStep"), 0, 2);
    // The step starts at 1: it can be neither zero nor negative, and counting down is left to the
    // direction field.
    grid->addWidget(Bind::Number(Form::WholeBox(1, 100000), TAREL_PROP(model_, Step)), 0, 3);
    grid->addWidget(FieldLabel("VarDirection"), 1, 0);
    grid->addWidget(
        Bind::Choice(Form::Items(new QComboBox, model_.DirectionOptions()), TAREL_PROP(model_, DirectionIndex)), 1, 1);
    grid->addWidget(FieldLabel("VarRepeat"), 1, 2);
    grid->addWidget(Bind::Number(Form::WholeBox(1, 10000), TAREL_PROP(model_, Repetition)), 1, 3);
    grid->addWidget(Bind::Check(CheckBox("VarFixedDigits"), TAREL_PROP(model_, UseFixedDigits)), 2, 0);
    // Any number of 18 digits fits in int64_t, which ends a little above 9.2 times 10 to the 18th;
    // with 19 digits some would not.
    auto* digits = Form::WholeBox(1, 18);
    digits->setObjectName(QStringLiteral("VarDigits"));
    Bind::Number(digits, TAREL_PROP(model_, Digits));
    grid->addWidget(Bind::Enabled(digits, TAREL_GET(model_, UseFixedDigits)), 2, 1);
    grid->addWidget(Bind::Check(CheckBox("VarLimits"), TAREL_PROP(model_, UseLimits)), 3, 0);
    auto* minimum = Bind::Number(Form::WholeBox(Low, High), TAREL_PROP(model_, Minimum));
    // The check box in column 0 doubles as the caption of the minimum, and both limit boxes can be
    // edited only while it is ticked.
    grid->addWidget(Bind::Enabled(minimum, TAREL_GET(model_, UseLimits)), 3, 1);
    grid->addWidget(FieldLabel("VarMaximum"), 3, 2);
    auto* maximum = Bind::Number(Form::WholeBox(Low, High), TAREL_PROP(model_, Maximum));
    grid->addWidget(Bind::Enabled(maximum, TAREL_GET(model_, UseLimits)), 3, 3);
    grid->addWidget(FieldLabel("VarCounterSource"), 4, 0);
    grid->addWidget(
        Bind::Choice(Form::Items(new QComboBox, model_.CounterSourceOptions()), TAREL_PROP(model_, CounterSourceIndex)),
        4, 1, 1, 3);
    grid->addWidget(Bind::Check(Form::WrappingCheckBox("VarRemember"), TAREL_PROP(model_, Remember)), 5, 1, 1, 3);
    // The box has the section's width under its caption, so that its long hint shows whole.
    grid->addWidget(FieldLabel("VarGlobalName"), 6, 0, 1, 4);
    auto* global = new QLineEdit;
    global->setObjectName(QStringLiteral("VarGlobalName"));
    // This placeholder comes from a text key, so it is set through the binding and not with
    // LineWithPlaceholder, which takes literal text.
    Bind::Key(global, QStringLiteral("VarGlobalNameHint"),
              [global](const QString& t) { global->setPlaceholderText(t); });
    grid->addWidget(Bind::Text(global, TAREL_PROP(model_, GlobalName)), 7, 0, 1, 4);
    stack->addWidget(Form::Hint(QStringLiteral("VarCounterHint"), {0, 8, 0, 0}));
    return section;
}

// Prefix and suffix apply to every kind of variable, so the constructor adds this section outside
// the list it shows and hides.
QWidget* VariableView::BuildOutput()
{
    QVBoxLayout* stack = nullptr;
    QWidget* section = Form::Titled(stack, Heading("VarOutput"));
    QGridLayout* grid = Fields(stack, {140, 0, 110, 0});
    grid->addWidget(FieldLabel("VarPrefix"), 0, 0);
    grid->addWidget(Bind::Text(new QLineEdit, TAREL_PROP(model_, Prefix)), 0, 1);
    grid->addWidget(FieldLabel("VarSuffix"), 0, 2);
    grid->addWidget(Bind::Text(new QLineEdit, TAREL_PROP(model_, Suffix)), 0, 3);
    return section;
}

// ---- Window

VariableWindow::VariableWindow(VariableEditorViewModel& model, QWidget* owner)
    : ScreenWindow(new VariableView(model), {Assets::IconKey::IconBarcode, {}}, owner)
{
    // The title is read through a pointer to the model, so the model has to live as long as the
    // window can ask for it.
    SetTitle(QStringLiteral("VarEditTitle"), [m = &model] { return m->Title(); });
    // The buttons act on the view model only; the window closes when the model answers with
    // CloseRequested, so a model that does not raise it keeps the window open.
    CloseOn(&model, &VariableEditorViewModel::CloseRequested);
    setFixedWidth(Width);
}

// Sizes the window each time it is shown. Hidden sections add nothing to the layout's hint, so the
// height fits the kind of variable being edited.
void VariableWindow::showEvent(QShowEvent* event)
{
    // The smallest of the three wins: if the content asks for 900 and the room is 700, with
    // MaxHeight above both, the window is 700 high and the body scrolls. The size is then fixed,
    // so a status line that appears later scrolls too instead of growing the window.
    const int wanted = std::min({MaxHeight, layout()->sizeHint().height(), Room().height()});
    setFixedSize(Width, wanted);
    ScreenWindow::showEvent(event);
}

}  // namespace TarelBarcode::UI::Views
