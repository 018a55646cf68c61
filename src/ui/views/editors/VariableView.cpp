#include "ui/views/editors/VariableView.h"

#include "app/localization/Texts.h"
#include "ui/assets/Icons.h"
#include "ui/styles/StyleSheet.h"
#include "ui/views/common/EditorBindings.h"
#include "ui/views/common/ElidedLabel.h"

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

namespace TarelBarcode::UI::Views {

using Localization::Texts;
using ViewModels::LookupTableEdit;
using ViewModels::VariableEditorViewModel;

using Editor::CheckBox;
using Editor::FieldLabel;
using Editor::Heading;

namespace {

const char* const kStyle = R"(
#VariableView { background: @TarelPanelBrush; }
#VariableBody, #VariableBody > QWidget > QWidget { background: @TarelPanelBrush; }
QLabel[class~="fieldLabel"] { font-size: 12.5px; }
QLabel[class~="heading"] { font-size: 12px; font-weight: 600; color: @TarelCyanBrush; margin: 12px 0px 4px 0px; }
QLabel[class~="hint"] { font-size: 11.5px; color: @TarelMutedBrush; }
QLabel[class~="amber"] { font-size: 11.5px; color: #B7791F; }
QLabel[class~="caption"] { font-size: 12px; color: @TarelMutedBrush; }
QLabel#VarError, QLabel#VarStatus { color: #D64545; font-size: 12px; }
#EditorButtonBar { background: @TarelSurfaceBrush; border: none; border-top: 1px solid @TarelLineBrush; }
#VarHeader { background: @TarelSurfaceBrush; border: none; border-bottom: 1px solid @TarelLineBrush; }
#VarSampleBox { background: #FFFFFF; border: 1px solid @TarelLineBrush; border-radius: 4px; }
QLabel#VarSampleText { color: #111111; font-weight: 600; font-size: 15px; }
QLineEdit, QComboBox, QAbstractSpinBox, QPlainTextEdit { font-size: 12.5px; }
)";

// A check box whose caption breaks into lines to fit the width it is given, so a long caption
// never widens the form.
class WrappingCheckBox : public QCheckBox {
public:
    explicit WrappingCheckBox(const char* key)
    {
        Bind::Key(this, QString::fromLatin1(key), [this](const QString& text) {
            full_ = text;
            Rewrap();
        });
    }
    QSize minimumSizeHint() const override { return {80, QCheckBox::minimumSizeHint().height()}; }
    QSize sizeHint() const override { return {80, QCheckBox::sizeHint().height()}; }

protected:
    void resizeEvent(QResizeEvent* event) override
    {
        QCheckBox::resizeEvent(event);
        Rewrap();
    }

private:
    void Rewrap()
    {
        QStyleOptionButton option;
        initStyleOption(&option);
        const int indicator = style()->pixelMetric(QStyle::PM_IndicatorWidth, &option, this)
            + style()->pixelMetric(QStyle::PM_CheckBoxLabelSpacing, &option, this) + 6;
        const QString wrapped = Bind::Wrap(full_, font(), std::max(40, width() - indicator));
        if (wrapped != text()) setText(wrapped);
    }
    QString full_;
};

// A scroll area that asks for the whole height of its content, so the window can size to it.
class BodyArea : public QScrollArea {
public:
    QSize sizeHint() const override
    {
        const QSize content = widget() ? widget()->sizeHint() : QSize();
        return {QScrollArea::sizeHint().width(), content.height() + 2 * frameWidth()};
    }
};

QLabel* Hint(const char* key, const char* cls = "hint", int top = 6)
{
    QLabel* label = Bind::KeyLabel(QString::fromLatin1(key), QString::fromLatin1(cls));
    label->setWordWrap(true);
    label->setContentsMargins(0, top, 0, 0);
    return label;
}

// A field grid: the first column 140 wide, the others sharing the rest.
QGridLayout* Form(QWidget* owner, const std::vector<int>& fixed)
{
    auto* grid = new QGridLayout(owner);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setVerticalSpacing(6);
    grid->setHorizontalSpacing(10);
    for (int c = 0; c < static_cast<int>(fixed.size()); ++c) {
        if (fixed[c] > 0) {
            grid->setColumnMinimumWidth(c, fixed[c]);
            grid->setColumnStretch(c, 0);
        } else {
            grid->setColumnStretch(c, 1);
        }
    }
    return grid;
}

QVBoxLayout* Stack(QWidget* owner, int spacing = 0)
{
    auto* stack = new QVBoxLayout(owner);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(spacing);
    return stack;
}

QComboBox* ListOf(const QStringList& items, const char* placeholderKey = nullptr)
{
    QComboBox* list = placeholderKey ? ListWithPlaceholder(QString::fromLatin1(placeholderKey)) : new QComboBox;
    list->addItems(items);
    return list;
}

QLineEdit* LineWithPlaceholder(const QString& fixed)
{
    auto* line = new QLineEdit;
    line->setPlaceholderText(fixed);
    return line;
}

}  // namespace

VariableView::VariableView(VariableEditorViewModel& model, QWidget* parent) : QWidget(parent), model_(model)
{
    setObjectName(QStringLiteral("VariableView"));
    setAttribute(Qt::WA_StyledBackground);
    FollowSkin(this, QString::fromLatin1(kStyle));

    auto* root = Stack(this);
    root->addWidget(BuildHeader());

    Body = new BodyArea;
    Body->setObjectName(QStringLiteral("VariableBody"));
    Body->setWidgetResizable(true);
    Body->setFrameShape(QFrame::NoFrame);
    Body->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* content = new QWidget;
    auto* sections = new QVBoxLayout(content);
    sections->setContentsMargins(20, 6, 20, 16);
    sections->setSpacing(0);
    sections->addWidget(BuildGeneral());
    const std::pair<QWidget*, bool> kinds[] = {
        {BuildDatabase(), model.IsDatabase()}, {BuildFormula(), model.IsFormula()}, {BuildRfid(), model.IsRfid()},
        {BuildKeyboard(), model.IsKeyboard()}, {BuildDate(), model.IsDate()},       {BuildTime(), model.IsTime()},
        {BuildCounter(), model.IsCounter()}};
    for (const auto& [section, shown] : kinds) {
        section->setVisible(shown);
        KindSections << section;
        sections->addWidget(section);
    }
    sections->addWidget(BuildOutput());
    sections->addStretch(1);
    Body->setWidget(content);
    root->addWidget(Body, 1);

    ErrorLine = new QLabel;
    ErrorLine->setObjectName(QStringLiteral("VarError"));
    ErrorLine->setWordWrap(true);
    Bind::Label(ErrorLine, model_, QStringLiteral("Error"), [m = &model_] { return m->Error(); });
    const ButtonBar bar = MakeButtonBar(model.CancelCommand(), model.AcceptCommand(), ErrorLine);
    AcceptButton = bar.Accept;
    CancelButton = bar.Cancel;
    root->addWidget(bar.Bar);
}

QWidget* VariableView::BuildHeader()
{
    auto* header = new QFrame;
    header->setObjectName(QStringLiteral("VarHeader"));
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(18, 12, 18, 12);
    row->setSpacing(12);
    row->addWidget(Bind::KeyLabel(QStringLiteral("VarSample"), QStringLiteral("caption")));
    auto* box = new QFrame;
    box->setObjectName(QStringLiteral("VarSampleBox"));
    auto* inside = new QHBoxLayout(box);
    inside->setContentsMargins(10, 6, 10, 6);
    auto* sample = new ElidedLabel;
    sample->setObjectName(QStringLiteral("VarSampleText"));
    SampleText = sample;
    ViewModels::Observe(model_, QStringLiteral("Sample"), sample,
                        [sample, m = &model_] { sample->SetFullText(m->Sample()); });
    inside->addWidget(sample);
    row->addWidget(box, 1);
    return header;
}

QWidget* VariableView::BuildGeneral()
{
    auto* section = new QWidget;
    auto* stack = Stack(section);
    stack->addWidget(Heading("PropSectionGeneral"));
    auto* fields = new QWidget;
    QGridLayout* grid = Form(fields, {140, 0});
    grid->addWidget(FieldLabel("PropType"), 0, 0);
    auto* type = new QLabel(model_.TypeName());
    Styles::SetStyleClasses(type, QStringLiteral("fieldLabel"));
    type->setStyleSheet(QStringLiteral("font-weight: 600;"));
    Bind::Key(type, QStringLiteral("VarEditTitle"),
              [type, m = &model_](const QString&) { type->setText(m->TypeName()); });
    grid->addWidget(type, 0, 1);
    grid->addWidget(FieldLabel("PropName"), 1, 0);
    auto* name = new QLineEdit;
    name->setObjectName(QStringLiteral("VarName"));
    TAREL_TEXT(name, Name);
    grid->addWidget(name, 1, 1);
    grid->addWidget(FieldLabel("VarDescription"), 2, 0);
    auto* description = new QLineEdit;
    TAREL_TEXT(description, Description);
    grid->addWidget(description, 2, 1);
    stack->addWidget(fields);
    return section;
}

QWidget* VariableView::BuildDatabase()
{
    auto* section = new QWidget;
    auto* stack = Stack(section);
    stack->addWidget(Heading("VarDatabase"));
    auto* fields = new QWidget;
    QGridLayout* grid = Form(fields, {140, 0, 0});
    grid->addWidget(FieldLabel("VarDbField"), 0, 0);
    QComboBox* field = ListOf(model_.FieldOptions());
    field->setEditable(true);
    Bind::Text(
        field->lineEdit(), model_, QStringLiteral("FieldName"), [m = &model_] { return m->FieldName(); },
        [m = &model_](const QString& v) { m->SetFieldName(v); });
    connect(field, &QComboBox::activated, this, [this, field](int i) { model_.SetFieldName(field->itemText(i)); });
    grid->addWidget(field, 0, 1, 1, 2);
    grid->addWidget(FieldLabel("VarDbSample"), 1, 0);
    auto* sample = new QLineEdit;
    TAREL_TEXT(sample, FieldSample);
    grid->addWidget(sample, 1, 1, 1, 2);
    grid->addWidget(FieldLabel("VarDbFormat"), 2, 0);
    QLineEdit* format = LineWithPlaceholder(QStringLiteral("0.00 \u00B7 dd/MM/yyyy"));
    TAREL_TEXT(format, Format);
    grid->addWidget(format, 2, 1);
    QComboBox* presets = ListOf(VariableEditorViewModel::FieldFormats(), "VarFormatPresets");
    presets->setCurrentIndex(-1);
    connect(presets, &QComboBox::activated, this,
            [this, presets](int i) { model_.SetFormatPreset(presets->itemText(i)); });
    grid->addWidget(presets, 2, 2);
    stack->addWidget(fields);
    stack->addWidget(Hint("VarDbHint"));
    return section;
}

QWidget* VariableView::BuildFormula()
{
    auto* section = new QWidget;
    auto* stack = Stack(section);
    stack->addWidget(Heading("VarFormula"));

    ExpressionBox = new QPlainTextEdit;
    ExpressionBox->setObjectName(QStringLiteral("ExpressionBox"));
    ExpressionBox->setFont(MonoFont());
    ExpressionBox->setMinimumHeight(64);
    ExpressionBox->setMaximumHeight(80);
    ExpressionBox->setTabChangesFocus(true);
    ExpressionBox->setPlaceholderText(QStringLiteral("IF([Dias] < 90, \"PR\u00D3XIMO A VENCER\", \"\")"));
    Bind::PlainText(
        ExpressionBox, model_, QStringLiteral("Expression"), [m = &model_] { return m->Expression(); },
        [m = &model_](const QString& v) { m->SetExpression(v); });
    stack->addWidget(ExpressionBox);

    FormulaStatusLine = new QLabel;
    FormulaStatusLine->setObjectName(QStringLiteral("VarStatus"));
    FormulaStatusLine->setWordWrap(true);
    FormulaStatusLine->setContentsMargins(0, 4, 0, 0);
    ViewModels::Observe(model_, QStringLiteral("FormulaStatus"), FormulaStatusLine, [this] {
        FormulaStatusLine->setText(model_.FormulaStatus());
        FormulaStatusLine->setVisible(!model_.FormulaStatus().isEmpty());
    });
    stack->addWidget(FormulaStatusLine);

    auto* pickers = new QWidget;
    QGridLayout* pickerGrid = Form(pickers, {0, 0});
    pickerGrid->setContentsMargins(0, 8, 0, 0);
    ReferencePicker = ListOf(model_.ReferenceOptions(), "VarFormulaInsertVariable");
    ReferencePicker->setObjectName(QStringLiteral("ReferencePicker"));
    ReferencePicker->setCurrentIndex(-1);
    connect(ReferencePicker, &QComboBox::currentIndexChanged, this, &VariableView::OnReferencePicked);
    FunctionPicker = ListOf(model_.FunctionOptions(), "VarFormulaInsertFunction");
    FunctionPicker->setObjectName(QStringLiteral("FunctionPicker"));
    FunctionPicker->setCurrentIndex(-1);
    FunctionPicker->setMaxVisibleItems(15);
    connect(FunctionPicker, &QComboBox::currentIndexChanged, this, &VariableView::OnFunctionPicked);
    pickerGrid->addWidget(ReferencePicker, 0, 0);
    pickerGrid->addWidget(FunctionPicker, 0, 1);
    stack->addWidget(pickers);
    stack->addWidget(Hint("VarFormulaHint"));

    auto* formats = new QWidget;
    QGridLayout* grid = Form(formats, {140, 0, 0});
    grid->setContentsMargins(0, 10, 0, 0);
    grid->addWidget(FieldLabel("VarDbFormat"), 0, 0);
    QLineEdit* format = LineWithPlaceholder(QStringLiteral("0.00 \u00B7 yyMMdd"));
    TAREL_TEXT(format, Format);
    grid->addWidget(format, 0, 1);
    QComboBox* presets = ListOf(VariableEditorViewModel::FieldFormats(), "VarFormatPresets");
    presets->setCurrentIndex(-1);
    connect(presets, &QComboBox::activated, this,
            [this, presets](int i) { model_.SetFormatPreset(presets->itemText(i)); });
    grid->addWidget(presets, 0, 2);
    grid->addWidget(FieldLabel("VarCulture"), 1, 0);
    QComboBox* culture = ListOf(VariableEditorViewModel::Cultures());
    Bind::Item(
        culture, model_, QStringLiteral("Culture"), [m = &model_] { return m->Culture(); },
        [m = &model_](const QString& v) { m->SetCulture(v); });
    grid->addWidget(culture, 1, 1);
    stack->addWidget(formats);

    stack->addWidget(Heading("VarTables"));
    auto* tableRow = new QWidget;
    auto* row = new QHBoxLayout(tableRow);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    TableList = ListWithPlaceholder(QStringLiteral("VarTableNone"));
    TableList->setObjectName(QStringLiteral("TableList"));
    connect(TableList, &QComboBox::activated, this, [this](int i) {
        if (i >= 0 && i < static_cast<int>(model_.Tables().size())) model_.SetSelectedTable(model_.Tables()[i]);
    });
    row->addWidget(TableList, 1);
    row->addSpacing(2);
    auto* add = new QPushButton;
    Bind::Key(add, QStringLiteral("VarTableNew"), [add](const QString& t) { add->setText(t); });
    Bind::Command(add, model_.NewTableCommand());
    add->setAutoDefault(false);
    DeleteTableButton = new QPushButton;
    Bind::Key(DeleteTableButton, QStringLiteral("VarTableDelete"),
              [this](const QString& t) { DeleteTableButton->setText(t); });
    connect(DeleteTableButton, &QPushButton::clicked, this, [this] { model_.DeleteTableCommand()->Execute(); });
    Bind::Enabled(DeleteTableButton, model_, QStringLiteral("HasSelectedTable"),
                  [m = &model_] { return m->HasSelectedTable(); });
    DeleteTableButton->setAutoDefault(false);
    row->addWidget(add);
    row->addWidget(DeleteTableButton);
    stack->addWidget(tableRow);

    TableEditor = new QWidget;
    auto* editor = Stack(TableEditor, 6);
    editor->setContentsMargins(0, 6, 0, 0);
    auto* nameRow = new QWidget;
    QGridLayout* nameGrid = Form(nameRow, {140, 0});
    nameGrid->addWidget(FieldLabel("VarTableName"), 0, 0);
    TableName = new QLineEdit;
    nameGrid->addWidget(TableName, 0, 1);
    editor->addWidget(nameRow);
    TableRows = new QPlainTextEdit;
    TableRows->setFont(MonoFont());
    TableRows->setFixedHeight(120);
    TableRows->setPlaceholderText(QStringLiteral("LB01 = Laboratorio Uno"));
    editor->addWidget(TableRows);
    Bind::Visible(TableEditor, model_, QStringLiteral("HasSelectedTable"),
                  [m = &model_] { return m->HasSelectedTable(); });
    connect(TableName, &QLineEdit::textEdited, this, [this](const QString& t) {
        if (boundTable_) boundTable_->SetName(t);
    });
    connect(TableRows, &QPlainTextEdit::textChanged, this, [this] {
        if (boundTable_) boundTable_->SetRowsText(TableRows->toPlainText());
    });
    stack->addWidget(TableEditor);
    stack->addWidget(Hint("VarTablesHint"));

    ViewModels::Observe(model_, QStringLiteral("Tables"), this, [this] { ShowTables(); });
    ViewModels::Observe(model_, QStringLiteral("SelectedTable"), this, [this] {
        ShowTables();
        BindSelectedTable();
    });
    return section;
}

void VariableView::ShowTables()
{
    const QSignalBlocker block(TableList);
    TableList->clear();
    int selected = -1;
    for (std::size_t i = 0; i < model_.Tables().size(); ++i) {
        TableList->addItem(model_.Tables()[i]->ToString());
        if (model_.Tables()[i] == model_.SelectedTable()) selected = static_cast<int>(i);
    }
    TableList->setCurrentIndex(selected);
}

void VariableView::BindSelectedTable()
{
    for (const auto& c : tableConnections_) disconnect(c);
    tableConnections_.clear();
    boundTable_ = nullptr;
    LookupTableEdit* table = model_.SelectedTable();
    {
        const QSignalBlocker a(TableName);
        const QSignalBlocker b(TableRows);
        TableName->setText(table ? table->Name() : QString());
        TableRows->setPlainText(table ? table->RowsText() : QString());
    }
    if (!table) return;
    boundTable_ = table;
    tableConnections_ << connect(
        table, &ViewModels::ObservableObject::PropertyChanged, this, [this, table](const QString& n) {
            if (n == QLatin1String("Name") && TableName->text() != table->Name()) {
                const QSignalBlocker a(TableName);
                TableName->setText(table->Name());
            } else if (n == QLatin1String("RowsText") && TableRows->toPlainText() != table->RowsText()) {
                const QSignalBlocker b(TableRows);
                TableRows->setPlainText(table->RowsText());
            }
        });
    tableConnections_ << connect(table, &QObject::destroyed, this, [this] { boundTable_ = nullptr; });
}

void VariableView::Insert(const QString& text)
{
    if (!ExpressionBox) return;
    const int length = static_cast<int>(ExpressionBox->toPlainText().size());
    QTextCursor cursor = ExpressionBox->textCursor();
    const int start = std::clamp(std::min(cursor.anchor(), cursor.position()), 0, length);
    const int end = std::clamp(std::max(cursor.anchor(), cursor.position()), 0, length);
    cursor.setPosition(start);
    cursor.setPosition(end, QTextCursor::KeepAnchor);
    cursor.insertText(text);
    cursor.setPosition(start + static_cast<int>(text.size()));
    ExpressionBox->setTextCursor(cursor);
    ExpressionBox->setFocus(Qt::OtherFocusReason);
}

void VariableView::OnReferencePicked(int index)
{
    if (index < 0) return;
    const QString entry = ReferencePicker->itemText(index);
    Insert(entry);
    const QSignalBlocker block(ReferencePicker);
    ReferencePicker->setCurrentIndex(-1);
}

void VariableView::OnFunctionPicked(int index)
{
    if (index < 0) return;
    const QString entry = FunctionPicker->itemText(index);
    Insert(VariableEditorViewModel::FunctionInsertText(entry));
    const QSignalBlocker block(FunctionPicker);
    FunctionPicker->setCurrentIndex(-1);
}

QWidget* VariableView::BuildRfid()
{
    auto* section = new QWidget;
    auto* stack = Stack(section);
    stack->addWidget(Heading("VarRfid"));
    auto* fields = new QWidget;
    QGridLayout* grid = Form(fields, {140, 0});
    grid->addWidget(FieldLabel("VarRfidContent"), 0, 0);
    QComboBox* content = ListOf(model_.RfidContentOptions());
    TAREL_INDEX(content, RfidContentIndex);
    grid->addWidget(content, 0, 1);
    stack->addWidget(fields);
    stack->addWidget(Hint("VarRfidHint"));
    QLabel* tid = Hint("VarRfidTidHint", "amber");
    tid->setObjectName(QStringLiteral("VarTidWarning"));
    Bind::Visible(tid, model_, QStringLiteral("IsTidRead"), [m = &model_] { return m->IsTidRead(); });
    stack->addWidget(tid);
    return section;
}

QWidget* VariableView::BuildKeyboard()
{
    auto* section = new QWidget;
    auto* stack = Stack(section);
    stack->addWidget(Heading("VarKeyboard"));
    auto* fields = new QWidget;
    QGridLayout* grid = Form(fields, {140, 0});
    grid->addWidget(FieldLabel("VarPrompt"), 0, 0);
    auto* prompt = new QLineEdit;
    TAREL_TEXT(prompt, PromptText);
    grid->addWidget(prompt, 0, 1);
    grid->addWidget(FieldLabel("VarDataType"), 1, 0);
    QComboBox* type = ListOf(model_.DataTypeOptions());
    TAREL_INDEX(type, DataTypeIndex);
    grid->addWidget(type, 1, 1);
    grid->addWidget(FieldLabel("VarInitial"), 2, 0);
    auto* initial = new QLineEdit;
    TAREL_TEXT(initial, InitialText);
    grid->addWidget(initial, 2, 1);
    grid->addWidget(FieldLabel("VarAllowed"), 3, 0);
    QComboBox* allowed = ListOf(model_.AllowedOptions());
    TAREL_INDEX(allowed, AllowedIndex);
    grid->addWidget(allowed, 3, 1);
    QCheckBox* limit = CheckBox("VarLimitLength");
    TAREL_CHECK(limit, LimitLength);
    grid->addWidget(limit, 4, 0);
    auto* limits = new QWidget;
    limits->setObjectName(QStringLiteral("VarLengthRow"));
    auto* row = new QHBoxLayout(limits);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);
    auto* maxLength = new NumberBox(1, 4000);
    maxLength->setObjectName(QStringLiteral("VarMaxLength"));
    maxLength->setFixedWidth(130);
    TAREL_NUMBER(maxLength, MaxLength);
    QCheckBox* fixed = CheckBox("VarFixedLength");
    TAREL_CHECK(fixed, FixedLength);
    row->addWidget(maxLength);
    row->addWidget(fixed);
    row->addStretch(1);
    Bind::Enabled(limits, model_, QStringLiteral("LimitLength"), [m = &model_] { return m->LimitLength(); });
    grid->addWidget(limits, 4, 1);
    QCheckBox* ask = CheckBox("VarPromptAtPrint");
    TAREL_CHECK(ask, PromptAtPrint);
    grid->addWidget(ask, 5, 1);
    QCheckBox* required = CheckBox("VarRequired");
    TAREL_CHECK(required, Required);
    grid->addWidget(required, 6, 1);
    stack->addWidget(fields);
    return section;
}

QWidget* VariableView::BuildOffsets(const std::vector<std::tuple<const char*, double, double, int>>& cells)
{
    auto* offsets = new QWidget;
    auto* grid = new QGridLayout(offsets);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(8);
    for (int i = 0; i < static_cast<int>(cells.size()); ++i) {
        const auto& [unit, minimum, maximum, field] = cells[i];
        auto* cell = new QWidget;
        auto* row = new QHBoxLayout(cell);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(0);
        auto* box = new NumberBox(minimum, maximum, false);
        box->setObjectName(QStringLiteral("VarOffset") + QString::fromLatin1(unit));
        using Getter = const ViewModels::OptionalNumber& (VariableEditorViewModel::*)() const;
        using Setter = void (VariableEditorViewModel::*)(const ViewModels::OptionalNumber&);
        static const std::pair<Getter, Setter> members[] = {
            {&VariableEditorViewModel::OffsetDays, &VariableEditorViewModel::SetOffsetDays},
            {&VariableEditorViewModel::OffsetMonths, &VariableEditorViewModel::SetOffsetMonths},
            {&VariableEditorViewModel::OffsetYears, &VariableEditorViewModel::SetOffsetYears},
            {&VariableEditorViewModel::OffsetHours, &VariableEditorViewModel::SetOffsetHours},
            {&VariableEditorViewModel::OffsetMinutes, &VariableEditorViewModel::SetOffsetMinutes}};
        static const char* const names[] = {"OffsetDays", "OffsetMonths", "OffsetYears", "OffsetHours",
                                            "OffsetMinutes"};
        const auto [get, set] = members[field];
        Bind::Number(
            box, model_, QString::fromLatin1(names[field]), [m = &model_, get] { return (m->*get)(); },
            [m = &model_, set](ViewModels::OptionalNumber v) { (m->*set)(v); });
        row->addWidget(box, 1);
        QLabel* label = FieldLabel(unit);
        label->setContentsMargins(4, 0, 0, 0);
        row->addWidget(label);
        grid->addWidget(cell, 0, i);
        grid->setColumnStretch(i, 1);
    }
    return offsets;
}

// The date and time sections' first row: the format typed, or picked from the presets.
QGridLayout* VariableView::FormatForm(QWidget* fields, const QStringList& formats)
{
    QGridLayout* grid = Form(fields, {140, 0, 0});
    grid->addWidget(FieldLabel("VarFormat"), 0, 0);
    auto* format = new QLineEdit;
    format->setFont(MonoFont());
    TAREL_TEXT(format, Format);
    grid->addWidget(format, 0, 1);
    QComboBox* presets = ListOf(formats, "VarFormats");
    presets->setCurrentIndex(-1);
    connect(presets, &QComboBox::activated, this,
            [this, presets](int i) { model_.SetFormatPreset(presets->itemText(i)); });
    grid->addWidget(presets, 0, 2);
    return grid;
}

QWidget* VariableView::BuildDate()
{
    auto* section = new QWidget;
    auto* stack = Stack(section);
    stack->addWidget(Heading("VarDate"));
    auto* fields = new QWidget;
    QGridLayout* grid = FormatForm(fields, VariableEditorViewModel::DateFormats());
    grid->addWidget(FieldLabel("VarCulture"), 1, 0);
    QComboBox* culture = ListOf(VariableEditorViewModel::Cultures());
    Bind::Item(
        culture, model_, QStringLiteral("Culture"), [m = &model_] { return m->Culture(); },
        [m = &model_](const QString& v) { m->SetCulture(v); });
    grid->addWidget(culture, 1, 1);
    grid->addWidget(FieldLabel("VarOffset"), 2, 0);
    grid->addWidget(
        BuildOffsets({{"VarDays", -36500, 36500, 0}, {"VarMonths", -1200, 1200, 1}, {"VarYears", -100, 100, 2}}), 2, 1,
        1, 2);
    grid->addWidget(Hint("VarOffsetHint", "hint", 0), 3, 1, 1, 2);
    stack->addWidget(fields);
    return section;
}

QWidget* VariableView::BuildTime()
{
    auto* section = new QWidget;
    auto* stack = Stack(section);
    stack->addWidget(Heading("VarTime"));
    auto* fields = new QWidget;
    QGridLayout* grid = FormatForm(fields, VariableEditorViewModel::TimeFormats());
    grid->addWidget(FieldLabel("VarOffset"), 1, 0);
    grid->addWidget(BuildOffsets({{"VarHours", -240, 240, 3}, {"VarMinutes", -1440, 1440, 4}}), 1, 1, 1, 2);
    stack->addWidget(fields);
    return section;
}

QWidget* VariableView::BuildCounter()
{
    auto* section = new QWidget;
    auto* stack = Stack(section);
    stack->addWidget(Heading("VarCounter"));
    auto* fields = new QWidget;
    QGridLayout* grid = Form(fields, {140, 0, 110, 0});
    constexpr double Low = -999999999.0;
    constexpr double High = 999999999999.0;
    grid->addWidget(FieldLabel("VarStart"), 0, 0);
    auto* start = new NumberBox(Low, High);
    TAREL_NUMBER(start, CounterStart);
    grid->addWidget(start, 0, 1);
    grid->addWidget(FieldLabel("VarStep"), 0, 2);
    auto* step = new NumberBox(1, 100000);
    TAREL_NUMBER(step, Step);
    grid->addWidget(step, 0, 3);
    grid->addWidget(FieldLabel("VarDirection"), 1, 0);
    QComboBox* direction = ListOf(model_.DirectionOptions());
    TAREL_INDEX(direction, DirectionIndex);
    grid->addWidget(direction, 1, 1);
    grid->addWidget(FieldLabel("VarRepeat"), 1, 2);
    auto* repeat = new NumberBox(1, 10000);
    TAREL_NUMBER(repeat, Repetition);
    grid->addWidget(repeat, 1, 3);
    QCheckBox* useDigits = CheckBox("VarFixedDigits");
    TAREL_CHECK(useDigits, UseFixedDigits);
    grid->addWidget(useDigits, 2, 0);
    auto* digits = new NumberBox(1, 18);
    digits->setObjectName(QStringLiteral("VarDigits"));
    TAREL_NUMBER(digits, Digits);
    Bind::Enabled(digits, model_, QStringLiteral("UseFixedDigits"), [m = &model_] { return m->UseFixedDigits(); });
    grid->addWidget(digits, 2, 1);
    QCheckBox* useLimits = CheckBox("VarLimits");
    TAREL_CHECK(useLimits, UseLimits);
    grid->addWidget(useLimits, 3, 0);
    auto* minimum = new NumberBox(Low, High);
    TAREL_NUMBER(minimum, Minimum);
    Bind::Enabled(minimum, model_, QStringLiteral("UseLimits"), [m = &model_] { return m->UseLimits(); });
    grid->addWidget(minimum, 3, 1);
    grid->addWidget(FieldLabel("VarMaximum"), 3, 2);
    auto* maximum = new NumberBox(Low, High);
    TAREL_NUMBER(maximum, Maximum);
    Bind::Enabled(maximum, model_, QStringLiteral("UseLimits"), [m = &model_] { return m->UseLimits(); });
    grid->addWidget(maximum, 3, 3);
    grid->addWidget(FieldLabel("VarCounterSource"), 4, 0);
    QComboBox* source = ListOf(model_.CounterSourceOptions());
    TAREL_INDEX(source, CounterSourceIndex);
    grid->addWidget(source, 4, 1, 1, 3);
    QCheckBox* remember = new WrappingCheckBox("VarRemember");
    TAREL_CHECK(remember, Remember);
    grid->addWidget(remember, 5, 1, 1, 3);
    grid->addWidget(FieldLabel("VarGlobalName"), 6, 0);
    auto* global = new QLineEdit;
    Bind::Key(global, QStringLiteral("VarGlobalNameHint"),
              [global](const QString& t) { global->setPlaceholderText(t); });
    TAREL_TEXT(global, GlobalName);
    grid->addWidget(global, 6, 1, 1, 3);
    stack->addWidget(fields);
    stack->addWidget(Hint("VarCounterHint", "hint", 8));
    return section;
}

QWidget* VariableView::BuildOutput()
{
    auto* section = new QWidget;
    auto* stack = Stack(section);
    stack->addWidget(Heading("VarOutput"));
    auto* fields = new QWidget;
    QGridLayout* grid = Form(fields, {140, 0, 110, 0});
    grid->addWidget(FieldLabel("VarPrefix"), 0, 0);
    auto* prefix = new QLineEdit;
    TAREL_TEXT(prefix, Prefix);
    grid->addWidget(prefix, 0, 1);
    grid->addWidget(FieldLabel("VarSuffix"), 0, 2);
    auto* suffix = new QLineEdit;
    TAREL_TEXT(suffix, Suffix);
    grid->addWidget(suffix, 0, 3);
    stack->addWidget(fields);
    return section;
}

// ---- Window

VariableWindow::VariableWindow(VariableEditorViewModel& model, QWidget* owner)
    : ScreenWindow(new VariableView(model), {Assets::IconKey::IconBarcode, {}}, owner)
{
    SetTitle(QStringLiteral("VarEditTitle"), [m = &model] { return m->Title(); });
    CloseOn(&model, &VariableEditorViewModel::CloseRequested);
    setFixedWidth(Width);
}

void VariableWindow::showEvent(QShowEvent* event)
{
    const int wanted = std::min(MaxHeight, layout()->sizeHint().height());
    setFixedSize(Width, wanted);
    QDialog::showEvent(event);
}

}  // namespace TarelBarcode::UI::Views
