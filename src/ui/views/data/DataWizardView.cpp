/*
 * Builds the screen of a data source wizard: a step list on the left, a header, seven pages in a
 * stack and a bar of commands below. Each page edits one step object of DataWizardViewModel
 * through two-way bindings, and the view itself keeps no wizard state, only pointers to the
 * widgets and layouts it has to refill. The model's signals drive everything that changes: the
 * step signal turns the page, and the list signals call the Show methods, which rebuild rows or
 * tables from the model. The Build methods must therefore run before the Show methods, because
 * they create the widgets these fill. RecordTable and FillRecordTable make and fill the read-only
 * grid used for the preview.
 */
#include "ui/views/data/DataWizardView.h"

#include "ui/assets/Icons.h"
#include "ui/localization/Texts.h"
#include "ui/styles/ButtonIcon.h"
#include "ui/styles/Skins.h"
#include "ui/styles/StyleSheet.h"
#include "ui/views/common/FormRows.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFontDatabase>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTableWidget>
#include <QVBoxLayout>
#include <QValidator>

namespace TarelBarcode::UI::Views {

using Assets::IconKey;
using Localization::Texts;
using ViewModels::DataConnectionStep;
using ViewModels::DataCopiesStep;
using ViewModels::DataFieldsStep;
using ViewModels::DataFilterStep;
using ViewModels::DataObjectsStep;
using ViewModels::DataPreviewStep;
using ViewModels::DataTableStep;
using ViewModels::DataWizardViewModel;
using ViewModels::FieldChoice;
using ViewModels::FilterRow;
using ViewModels::SortRow;
using Step = DataWizardViewModel::Step;
using namespace Form;

namespace {

// The selectors match object names and style classes set further down, so renaming a widget there
// silently drops its rule here. The names with @ are not Qt style sheet syntax, so the text goes
// through Bind::LocalStyle and cannot be handed to setStyleSheet as it stands. It is read as
// Latin-1, so keep it to plain ASCII.
const char* const kWizardStyle = R"(
#DataWizardView { background: @TarelPanelBrush; }
#WizardBottom { background: @TarelSurfaceBrush; border-top: 1px solid @TarelLineBrush; }
#WizardSteps { background: @TarelSurfaceBrush; border-right: 1px solid @TarelLineBrush; }
#WizardStepList { background: transparent; border: none; font-size: 13px; }
#WizardStepList::item { padding: 9px 14px; border: none; }
#WizardStepList::item:selected { background: @TarelSelectedBrush; color: @TarelInkBrush; }
#WizardHeader { border-bottom: 1px solid @TarelLineBrush; }
#WizardStepTitle { font-size: 15px; font-weight: 600; }
#WizardUnavailable { background: rgba(242, 179, 61, 34); border: 1px solid @TarelGoldBrush; border-radius: 4px; }
#WizardUnavailable QLabel { font-size: 12px; background: transparent; }
QScrollArea#WizardScroll { background: transparent; border: none; }
QScrollArea#WizardScroll > QWidget > QWidget { background: transparent; }
QLabel#PasswordNotEncrypted { color: @TarelWarningInk; }
QTableWidget[class~="records"] { border: 1px solid @TarelLineBrush; border-radius: 4px; background: @TarelPanelBrush; }
QTableWidget[class~="records"] QHeaderView { background: @TarelSurfaceBrush; border: none; border-bottom: 1px solid @TarelLineBrush; }
QTableWidget[class~="records"] QHeaderView::section { background: @TarelSurfaceBrush; border: none;
    font-size: 12px; font-weight: 600; padding: 4px 6px; }
QTableWidget[class~="records"]::item { padding-left: 3px; padding-right: 3px; }
QListWidget#WizardTables::item { padding: 4px 6px; }
)";

// Whole numbers 0 to 65535, or nothing; anything else is refused as it is typed.
class PortValidator : public QValidator {
public:
    using QValidator::QValidator;
    // There is no Intermediate answer, so each state on the way to a port must itself be
    // acceptable. Typing 1433 passes through 1, 14 and 143, all in range; a fifth digit that makes
    // 65535 is taken, one that makes 65536 is refused and the text stays as it was.
    State validate(QString& input, int&) const override
    {
        // An empty field means that no port is given. It has to be let through before toInt, which
        // fails on empty text.
        if (input.isEmpty()) return Acceptable;
        bool ok = false;
        const int value = input.toInt(&ok);
        // toInt alone would accept a sign or surrounding blanks, as in "+80", and isDigit alone
        // would accept digits of other scripts. Both tests together leave only 0 to 9.
        for (const QChar c : input)
            if (!c.isDigit() || c.unicode() > 127) return Invalid;
        // A number too large for an int clears ok, so a very long run of digits is refused here as
        // well, not wrapped round to a small value.
        return ok && value >= 0 && value <= 65535 ? Acceptable : Invalid;
    }
};

DataWizardViewModel::Step StepOf(const DataWizardViewModel& vm)
{
    return vm.CurrentStep();
}

// Wraps a page that can grow taller than the window. The content follows the width of the area, so
// there is no horizontal bar and long texts must wrap or be elided. The scroll area takes
// ownership of the content, and the caller puts the returned area into the stack in its place.
QScrollArea* Scrolling(QWidget* content)
{
    auto* scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("WizardScroll"));
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setFrameShape(QFrame::NoFrame);
    // The free strip on the right keeps the fields from touching the vertical scroll bar when it
    // appears.
    content->setContentsMargins(0, 0, 18, 0);
    scroll->setWidget(content);
    return scroll;
}

QFont MonoFont()
{
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setPointSizeF(10);
    return font;
}

// The remove button of a filter or sort row.
QPushButton* RemoveButton()
{
    auto* button = new QPushButton;
    Styles::SetStyleClasses(button, QStringLiteral("ribbon"));
    button->setIcon(Assets::Icon(IconKey::IconDelete));
    button->setIconSize(QSize(14, 14));
    // In a dialog a push button is auto-default, so Enter could press it and remove a row instead
    // of moving the wizard on.
    button->setAutoDefault(false);
    Bind::Tip(button, QStringLiteral("CmdDelete"));
    return button;
}

// The property's name, or none, as the selected item of a list of names.
template <class Model, class Read, class Write, class Changed>
auto NameOrNone(Model& model, Read get, Write set, Changed changed)
{
    // The model holds an optional name while the combo box works with plain text. Reading turns
    // "none" into an empty string; writing wraps the chosen name in an optional again. std::invoke
    // lets the callers pass member function pointers such as &FilterRow::Field, so that one helper
    // serves filter rows, sort rows and the quantity field.
    return Bind::Of(
        model, [get](const Model& m) { return std::invoke(get, m).value_or(QString()); },
        [set](Model& m, const QString& name) { std::invoke(set, m, std::optional<QString>(name)); }, changed);
}

// Empties a row layout before its Show method fills it again. It takes the first item until none
// is left, so it also removes the stretch that ShowFields puts after its rows, and calling it on
// an empty layout does nothing.
void Clear(QVBoxLayout* layout)
{
    while (QLayoutItem* item = layout->takeAt(0)) {
        // Out of the tree at once; deleted later, since the click that got here may be one of its buttons.
        if (QWidget* w = item->widget()) {
            // A widget without a parent is a window of its own, so it is hidden before it is
            // detached.
            w->hide();
            w->setParent(nullptr);
            w->deleteLater();
        }
        // takeAt hands the item over to the caller, and deleting a layout item does not delete the
        // widget in it. That is why the widget is dealt with separately above, while a stretch,
        // which has no widget, ends here.
        delete item;
    }
}

}  // namespace

// Makes an empty grid for looking at records: cells cannot be edited, a click selects a whole row,
// and long texts are cut with an ellipsis. The table has no parent yet, so the caller must put it
// into a layout, and the columns and rows come from FillRecordTable.
QTableWidget* RecordTable()
{
    auto* table = new QTableWidget;
    Styles::SetStyleClasses(table, QStringLiteral("records"));
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setSelectionMode(QAbstractItemView::SingleSelection);
    table->setShowGrid(false);
    table->setWordWrap(false);
    table->setTextElideMode(Qt::ElideRight);
    table->verticalHeader()->setVisible(false);
    table->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // Fixed rows do not take the sheet's row height: a finger's are the touch sheet's.
    table->verticalHeader()->setDefaultSectionSize(Styles::Skins::TouchStyles() ? Styles::TouchRowHeight : 24);
    // Columns keep the width set in code, since a Fixed section can be neither dragged nor fitted
    // to its content. Wide tables are reached by scrolling instead.
    table->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    table->horizontalHeader()->setDefaultSectionSize(150);
    table->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    table->horizontalHeader()->setTextElideMode(Qt::ElideRight);
    table->horizontalHeader()->setHighlightSections(false);
    // Scrolling by item would jump a whole column of 150 pixels at a time.
    table->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    return table;
}

// Replaces the whole content of the table, so it can be called again with other columns. The
// columns decide the width of the grid: with three columns, a record of two cells gets an empty
// third one, and the fourth cell of a longer record is left out.
void FillRecordTable(QTableWidget* table, const QStringList& columns, const QList<ViewModels::RecordRow>& rows)
{
    // clear() drops cells and header texts but keeps the row and column counts, so both counts are
    // set anew below.
    table->clear();
    table->setColumnCount(static_cast<int>(columns.size()));
    table->setHorizontalHeaderLabels(columns);
    // Setting the labels has just created the header items, so horizontalHeaderItem is not null
    // here. The tooltip gives the full name of a column whose header is elided.
    for (int c = 0; c < columns.size(); ++c) table->horizontalHeaderItem(c)->setToolTip(columns[c]);
    table->setRowCount(static_cast<int>(rows.size()));
    table->horizontalScrollBar()->setValue(0);
    for (int r = 0; r < rows.size(); ++r) {
        const QStringList& cells = rows[r].Cells;
        for (int c = 0; c < columns.size(); ++c) {
            // The index is checked against this record's own cell count, since records may be
            // shorter than the header. The table owns the item once setItem has taken it.
            auto* item = new QTableWidgetItem(c < cells.size() ? cells[c] : QString());
            item->setTextAlignment(Qt::AlignLeft | Qt::AlignVCenter);
            table->setItem(r, c, item);
        }
    }
}

// Keeps a reference to the model, which must outlive the view. The order in the body matters:
// first the pages, which set the member pointers, then the bindings that use them, and at the end
// one call of each Show method for what the model already holds.
DataWizardView::DataWizardView(DataWizardViewModel& model, QWidget* parent) : QWidget(parent), model_(model)
{
    // The SQL editor keeps Return for its lines; elsewhere Enter is Next, and Finish on the last page.
    ScreenKeys::On(
        this, [m = &model_] { m->CancelCommand()->Execute(); },
        [m = &model_] {
            // Next is asked first, so Enter finishes only where Next cannot run. When neither
            // command can run, Enter does nothing, which keeps an incomplete step from being
            // passed by the keyboard.
            if (m->NextCommand()->CanExecute())
                m->NextCommand()->Execute();
            else if (m->FinishCommand()->CanExecute())
                m->FinishCommand()->Execute();
        });
    setObjectName(QStringLiteral("DataWizardView"));
    // A subclass of QWidget does not paint a style sheet background by itself; this attribute
    // makes the #DataWizardView rule take effect.
    setAttribute(Qt::WA_StyledBackground);
    // The wizard's rules come after the shared sheet, because between two equally specific rules
    // the later one wins.
    Bind::LocalStyle(this, ScreenSheet() + QString::fromLatin1(kWizardStyle));

    QVBoxLayout* root = Form::Column(this);
    auto* middle = new QHBoxLayout;
    middle->setSpacing(0);
    middle->addWidget(BuildStepPane());
    auto* right = new QVBoxLayout;
    right->setSpacing(0);
    right->addWidget(BuildHeader());
    auto* pages = new QStackedWidget;
    pages->setObjectName(QStringLiteral("Pages"));
    pages->setContentsMargins(20, 6, 20, 12);
    // The stack numbers its pages in the order of adding, and the binding below casts the current
    // step to that number: connection 0, table 1, fields 2, filter 3, copies 4, objects 5, preview
    // 6. A page that is added or moved needs the same change in the Step enumeration, or the
    // header and the page no longer agree.
    pages->addWidget(BuildConnectionPage());
    pages->addWidget(BuildTablePage());
    pages->addWidget(BuildFieldsPage());
    pages->addWidget(BuildFilterPage());
    pages->addWidget(BuildCopiesPage());
    pages->addWidget(BuildObjectsPage());
    pages->addWidget(BuildPreviewPage());
    right->addWidget(pages, 1);
    middle->addLayout(right, 1);
    root->addLayout(middle, 1);
    root->addWidget(BuildBottomBar());

    Bind::Follow(
        this, model_,
        [this, pages] {
            pages->setCurrentIndex(static_cast<int>(StepOf(model_)));
            // The preview opens at its first column, wherever it was scrolled before Back.
            if (pages->currentWidget()->isAncestorOf(preview_)) preview_->horizontalScrollBar()->setValue(0);
        },
        &DataWizardViewModel::StepIndexChanged);
    // These signals say that a list as a whole was replaced or resized, so the handlers rebuild
    // their rows. Changes within a row, such as a field's selection or a filter's operator, go
    // through the bindings of that row and need no rebuild.
    connect(&model_.TableStep(), &DataTableStep::TablesChanged, this, &DataWizardView::ShowTables);
    connect(&model_.FieldsStep(), &DataFieldsStep::FieldsChanged, this, &DataWizardView::ShowFields);
    connect(&model_.FilterStep(), &DataFilterStep::FiltersChanged, this, &DataWizardView::ShowFilters);
    connect(&model_.FilterStep(), &DataFilterStep::SortRowsChanged, this, &DataWizardView::ShowSorts);
    connect(&model_.CopiesStep(), &DataCopiesStep::QuantityFieldOptionsChanged, this,
            &DataWizardView::ShowQuantityFields);
    connect(&model_.PreviewStep(), &DataPreviewStep::RecordsChanged, this, &DataWizardView::ShowPreview);
    // Signals sent before the view existed were missed, so the present contents are shown once
    // here. Leaving out a call would keep its page empty until the next change of that list.
    ShowTables();
    ShowFields();
    ShowFilters();
    ShowSorts();
    ShowPreview();
    ShowQuantityFields();
}

// The commands decide for themselves whether they can run, so the bar holds no logic about steps.
// The status text takes the free width and thereby keeps the buttons at the right edge.
QWidget* DataWizardView::BuildBottomBar()
{
    auto* bar = new QFrame;
    bar->setObjectName(QStringLiteral("WizardBottom"));
    QHBoxLayout* layout = Form::Across(bar, 10, {16, 10, 16, 10});
    auto* busy = new QProgressBar;
    busy->setObjectName(QStringLiteral("Busy"));
    // Equal minimum and maximum put a QProgressBar in its busy mode, a moving bar without a
    // percentage, since the length of the work is not known.
    busy->setRange(0, 0);
    busy->setFixedSize(70, 6);
    busy->setTextVisible(false);
    Bind::Visible(busy, TAREL_GET(model_, IsBusy));
    layout->addWidget(busy, 0, Qt::AlignVCenter);
    auto* status = Label(QStringLiteral("status"));
    status->setObjectName(QStringLiteral("Status"));
    status->setWordWrap(true);
    status->setMaximumWidth(420);
    Bind::Follow(
        status, model_, [this, status] { status->setText(model_.Status()); }, &DataWizardViewModel::StatusChanged);
    FollowError(status, TAREL_GET(model_, StatusIsError));
    layout->addWidget(status, 1, Qt::AlignVCenter);
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    auto* cancelButton = CommandButton(model_.CancelCommand(), QStringLiteral("Cancel"), IconKey::IconCancel);
    cancelButton->setObjectName(QStringLiteral("CancelButton"));
    auto* backButton = CommandButton(model_.BackCommand(), QStringLiteral("DataBack"), IconKey::IconArrowLeft);
    backButton->setObjectName(QStringLiteral("BackButton"));
    auto* nextButton = CommandButton(model_.NextCommand(), QStringLiteral("DataNext"), IconKey::IconArrowRight);
    nextButton->setObjectName(QStringLiteral("NextButton"));
    auto* finishButton = CommandButton(model_.FinishCommand(), QStringLiteral("DataFinish"), IconKey::IconCheck);
    finishButton->setObjectName(QStringLiteral("FinishButton"));
    // Added on top of the classes the button may already have, where SetStyleClasses would be used
    // to state the full set.
    Styles::AddStyleClass(finishButton, QStringLiteral("accent"));
    for (QPushButton* b : {cancelButton, backButton, nextButton, finishButton}) {
        b->setMinimumWidth(90);
        buttons->addWidget(b);
    }
    layout->addLayout(buttons);
    return bar;
}

// Shows the step names with the current one selected, as a display only. Mouse and focus are both
// shut off, and the handler on currentRowChanged puts back a selection that differs from the
// model, so the model's step index stays the one source of truth.
QWidget* DataWizardView::BuildStepPane()
{
    auto* pane = new QFrame;
    pane->setObjectName(QStringLiteral("WizardSteps"));
    pane->setFixedWidth(190);
    QVBoxLayout* layout = Form::Column(pane, 8, {0, 18, 1, 0});
    auto* icon = new QLabel;
    icon->setPixmap(Assets::Icon(IconKey::IconDatabase).pixmap(40, 40));
    icon->setFixedSize(40, 40);
    layout->addWidget(icon, 0, Qt::AlignHCenter);
    auto* stepList = new QListWidget;
    stepList->setObjectName(QStringLiteral("WizardStepList"));
    // The list only shows where the wizard is: clicks never change the step.
    stepList->setAttribute(Qt::WA_TransparentForMouseEvents);
    stepList->viewport()->setAttribute(Qt::WA_TransparentForMouseEvents);
    stepList->setFocusPolicy(Qt::NoFocus);
    stepList->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The names go in before the binding below, because setCurrentRow selects nothing in a list
    // that has no such row.
    stepList->addItems(model_.StepNames());
    Bind::Follow(
        stepList, model_, [this, stepList] { stepList->setCurrentRow(model_.StepIndex()); },
        &DataWizardViewModel::StepIndexChanged);
    // Setting the row back emits the signal once more, but then the row equals StepIndex and the
    // handler stops. The same test lets the changes made by the binding above pass untouched.
    connect(stepList, &QListWidget::currentRowChanged, this, [this, stepList](int row) {
        if (row != model_.StepIndex()) stepList->setCurrentRow(model_.StepIndex());
    });
    layout->addWidget(stepList, 1);
    return pane;
}

QWidget* DataWizardView::BuildHeader()
{
    auto* header = new QFrame;
    header->setObjectName(QStringLiteral("WizardHeader"));
    QVBoxLayout* layout = Form::Column(header, 2, {20, 12, 20, 12});
    auto* stepTitle = new QLabel;
    stepTitle->setObjectName(QStringLiteral("WizardStepTitle"));
    auto* stepHint = Label(QStringLiteral("hint"));
    stepHint->setObjectName(QStringLiteral("StepHint"));
    // One update sets both labels, so the title and the hint always belong to the same step.
    Bind::Follow(
        header, model_,
        [this, stepTitle, stepHint] {
            stepTitle->setText(model_.StepTitle());
            stepHint->setText(model_.StepHint());
        },
        &DataWizardViewModel::StepIndexChanged);
    layout->addWidget(stepTitle);
    layout->addWidget(stepHint);
    return header;
}

namespace {

// The notice that this host cannot reach the chosen kind of source.
QFrame* UnavailableNotice(const DataConnectionStep& vm)
{
    auto* unavailable = new QFrame;
    unavailable->setObjectName(QStringLiteral("WizardUnavailable"));
    auto* notice = new QVBoxLayout(unavailable);
    notice->setContentsMargins(8, 8, 8, 8);
    QLabel* noticeText = KeyLabel(QStringLiteral("DataProviderUnavailableHere"), QString());
    noticeText->setWordWrap(true);
    notice->addWidget(noticeText);
    unavailable->setVisible(!vm.ProviderAvailable());
    return unavailable;
}

// A file source: its path, the header row of a sheet, a text file's delimiter and encoding.
QWidget* FileBlock(DataConnectionStep& vm, ViewModels::Command* browseCommand)
{
    // Form::Stack creates the block and hands back its layout through this pointer, so it is null
    // until the call and usable right after it. The other blocks and pages use the same pattern.
    QVBoxLayout* file = nullptr;
    auto* fileBlock = Form::Stack(file);
    fileBlock->setObjectName(QStringLiteral("FileBlock"));
    file->addWidget(Form::Section(QStringLiteral("DataConnectionInfo")));
    // Browsing is a command of the wizard and not of the connection step, hence the separate
    // parameter. The button sits at the end of the path row.
    QPushButton* browse = CommandButton(browseCommand, QStringLiteral("DataBrowse"), IconKey::IconOpen);
    file->addWidget(Field(QStringLiteral("DataFileName"), new QLineEdit, TAREL_PROP(vm, FilePath),
                          {.Name = QStringLiteral("FilePath"), .Trailing = browse}));
    auto* headerBox =
        Indented(Bind::Check(Captioned(new QCheckBox, QStringLiteral("DataHasHeader")), TAREL_PROP(vm, HasHeader)));
    headerBox->setObjectName(QStringLiteral("HeaderBox"));
    headerBox->setVisible(vm.IsSheet());
    file->addWidget(headerBox);
    QVBoxLayout* csv = nullptr;
    auto* csvRows = Form::Stack(csv);
    csvRows->setObjectName(QStringLiteral("CsvRows"));
    csv->addWidget(Field(QStringLiteral("DataDelimiter"), Items(new QComboBox, DataConnectionStep::DelimiterOptions()),
                         TAREL_PROP(vm, DelimiterIndex)));
    csv->addWidget(Field(QStringLiteral("DataEncoding"), Items(new QComboBox, DataConnectionStep::EncodingOptions()),
                         TAREL_PROP(vm, EncodingIndex)));
    csvRows->setVisible(vm.IsCsv());
    file->addWidget(csvRows);
    file->addWidget(Indented(KeyLabel(QStringLiteral("DataFileHint"), QStringLiteral("hint"))));
    fileBlock->setVisible(vm.IsFile());
    return fileBlock;
}

// A server: its name and port, the database and table, the IBM i options, Windows sign-in.
QWidget* ServerBlock(DataConnectionStep& vm)
{
    QVBoxLayout* server = nullptr;
    auto* serverBlock = Form::Stack(server);
    serverBlock->setObjectName(QStringLiteral("ServerBlock"));
    server->addWidget(Form::Section(QStringLiteral("DataConnectionInfo")));
    // The port shares the server's row: caption and box are packed into one widget, which is
    // passed as the trailing part of the server field.
    auto* portPart = new QWidget;
    QHBoxLayout* portLayout = Form::Across(portPart, 6, {10, 0, 0, 0});
    portLayout->addWidget(Form::Caption(QStringLiteral("DataPort")));
    auto* portBox = new QLineEdit;
    portBox->setObjectName(QStringLiteral("PortBox"));
    portBox->setFixedWidth(90);
    // The box is the validator's parent and so deletes it. QLineEdit::setValidator does not take
    // ownership.
    portBox->setValidator(new PortValidator(portBox));
    Bind::Follow(
        portBox, vm,
        [portBox, &vm] {
            const QString text = vm.Port() ? QString::number(static_cast<int>(*vm.Port())) : QString();
            // Writing the same text again would move the cursor to the end while the user edits in
            // the middle. With 1433 in the box and 1433 in the model nothing is touched; only a
            // value that differs, for example one loaded later, is written.
            if (portBox->text() == text) return;
            const QSignalBlocker block(portBox);
            portBox->setText(text);
        },
        &DataConnectionStep::PortChanged);
    // textEdited comes only from the user's typing, not from setText, so the update above cannot
    // loop back into SetPort. Emptying the box makes toInt fail, which stores "no port" and not
    // port 0.
    QObject::connect(portBox, &QLineEdit::textEdited, portBox, [&vm](const QString& text) {
        bool ok = false;
        const int value = text.toInt(&ok);
        vm.SetPort(ok ? std::optional<double>(value) : std::nullopt);
    });
    portLayout->addWidget(portBox);
    server->addWidget(Field(QStringLiteral("DataServer"), new QLineEdit, TAREL_PROP(vm, Server),
                            {.Name = QStringLiteral("Server"), .Trailing = portPart}));
    QLabel* serverHint = Label(QStringLiteral("hint"));
    serverHint->setText(vm.ServerHint());
    server->addWidget(Indented(serverHint));
    auto* databaseLabel = Label(QStringLiteral("label"));
    databaseLabel->setObjectName(QStringLiteral("DatabaseLabel"));
    // This caption comes ready from the view model and not from a text key, so the label is made
    // here and passed to Row instead of using Field.
    databaseLabel->setText(vm.DatabaseLabel());
    server->addWidget(Row(databaseLabel, Bind::Text(new QLineEdit, TAREL_PROP(vm, Database))));
    // The placeholder is set through a key binding and not once as a plain text, so that it can
    // change together with the interface language.
    auto* table = new QLineEdit;
    Bind::Key(table, QStringLiteral("DataTableNamePlaceholder"),
              [table](const QString& t) { table->setPlaceholderText(t); });
    server->addWidget(Field(QStringLiteral("DataTableName"), table, TAREL_PROP(vm, TableName)));
    server->addWidget(Indented(KeyLabel(QStringLiteral("DataTableNameHint"), QStringLiteral("hint"))));
    QVBoxLayout* db2i = nullptr;
    QWidget* db2iStack = Form::Stack(db2i, 2);
    QCheckBox* secure = Bind::Check(Captioned(new QCheckBox, QStringLiteral("DataDb2iSecure")), TAREL_PROP(vm, Secure));
    Bind::Tip(secure, QStringLiteral("DataDb2iSecureTip"));
    db2i->addWidget(secure);
    QCheckBox* odbcDriver =
        Bind::Check(Captioned(new QCheckBox, QStringLiteral("DataDb2iUseOdbc")), TAREL_PROP(vm, UseOdbcDriver));
    Bind::Tip(odbcDriver, QStringLiteral("DataDb2iUseOdbcTip"));
    odbcDriver->setObjectName(QStringLiteral("OdbcDriverBox"));
    db2i->addWidget(odbcDriver);
    auto* db2iOptions = Indented(db2iStack);
    db2iOptions->setObjectName(QStringLiteral("Db2iOptions"));
    db2iOptions->setVisible(vm.IsDb2i());
    server->addWidget(db2iOptions);
    server->addWidget(Form::Section(QStringLiteral("DataAuthentication")));
    auto* integratedBox = Indented(
        Bind::Check(Captioned(new QCheckBox, QStringLiteral("DataIntegrated")), TAREL_PROP(vm, IntegratedSecurity)));
    integratedBox->setObjectName(QStringLiteral("IntegratedBox"));
    integratedBox->setVisible(vm.IsSqlServer());
    server->addWidget(integratedBox);
    serverBlock->setVisible(vm.IsServer());
    return serverBlock;
}

// An ODBC source: the data source name, with its refresh and what it is.
QWidget* OdbcBlock(DataConnectionStep& vm)
{
    QVBoxLayout* odbc = nullptr;
    auto* odbcBlock = Form::Stack(odbc);
    odbcBlock->setObjectName(QStringLiteral("OdbcBlock"));
    odbc->addWidget(Form::Section(QStringLiteral("DataConnectionInfo")));
    auto* dsnBox = new QComboBox;
    dsnBox->setObjectName(QStringLiteral("DsnBox"));
    // Lets the user enter a name that is not in the list. It must come before the placeholder is
    // set, because lineEdit() returns null for a combo box that is not editable.
    dsnBox->setEditable(true);
    Bind::Key(dsnBox, QStringLiteral("DataDsnPlaceholder"),
              [dsnBox](const QString& t) { dsnBox->lineEdit()->setPlaceholderText(t); });
    // The entries and the current name are set in one step from three signals: new names, new
    // sources, or a name chosen elsewhere. The name is passed as text and not as an index, since a
    // typed one may have no entry.
    Bind::Follow(
        dsnBox, vm, [dsnBox, &vm] { Form::SetItems(dsnBox, vm.DsnNames(), vm.Dsn()); },
        &DataConnectionStep::DsnNamesChanged, &DataConnectionStep::DsnSourcesChanged, &DataConnectionStep::DsnChanged);
    // Fires for a picked entry and for each typed character alike, so the view model has the
    // current name without waiting for the box to lose focus.
    QObject::connect(dsnBox, &QComboBox::currentTextChanged, dsnBox, [&vm](const QString& t) { vm.SetDsn(t); });
    QPushButton* refresh =
        CommandButton(vm.RefreshDsnCommand(), QStringLiteral("DataDsnRefresh"), IconKey::IconRefresh);
    Bind::Tip(refresh, QStringLiteral("DataDsnRefreshTip"));
    odbc->addWidget(Row(QStringLiteral("DataDsn"), dsnBox, refresh));
    QLabel* dsnInfo = Label(QStringLiteral("hint"));
    // The info line describes the chosen name with what is known of its source, so it is read
    // again when the name changes and when the list of sources is refreshed.
    Bind::Follow(
        dsnInfo, vm, [dsnInfo, &vm] { dsnInfo->setText(vm.DsnInfo()); }, &DataConnectionStep::DsnInfoChanged,
        &DataConnectionStep::DsnChanged, &DataConnectionStep::DsnSourcesChanged);
    odbc->addWidget(Indented(dsnInfo));
    odbc->addWidget(Form::Section(QStringLiteral("DataAuthentication")));
    odbcBlock->setVisible(vm.IsOdbc());
    return odbcBlock;
}

// The sign-in of a server or ODBC source, and its advanced options.
QWidget* LoginBlock(DataConnectionStep& vm)
{
    QVBoxLayout* login = nullptr;
    auto* loginBlock = Form::Stack(login);
    loginBlock->setObjectName(QStringLiteral("LoginBlock"));
    QVBoxLayout* rows = nullptr;
    auto* loginRows = Form::Stack(rows);
    loginRows->setObjectName(QStringLiteral("LoginRows"));
    rows->addWidget(
        Field(QStringLiteral("DataUser"), new QLineEdit, TAREL_PROP(vm, User), {.Name = QStringLiteral("User")}));
    auto* password = new QLineEdit;
    password->setEchoMode(QLineEdit::Password);
    rows->addWidget(Field(QStringLiteral("DataPassword"), password, TAREL_PROP(vm, Password),
                          {.Name = QStringLiteral("Password")}));
    rows->addWidget(Indented(Bind::Check(Captioned(new QCheckBox, QStringLiteral("DataRememberPassword")),
                                         TAREL_PROP(vm, RememberPassword))));
    // Two notes about how the password is kept, with opposite conditions on PasswordIsEncrypted,
    // so exactly one of them is meant for display. The second has an object name because the
    // wizard's sheet gives it the warning colour.
    QLabel* encrypted = KeyLabel(QStringLiteral("DataPasswordEncrypted"), QStringLiteral("hint"));
    QWidget* encryptedRow = Indented(encrypted, 176);
    encryptedRow->setVisible(vm.PasswordIsEncrypted());
    rows->addWidget(encryptedRow);
    QLabel* plain = KeyLabel(QStringLiteral("DataPasswordNotEncrypted"), QStringLiteral("hint"));
    plain->setObjectName(QStringLiteral("PasswordNotEncrypted"));
    QWidget* plainRow = Indented(plain, 176);
    plainRow->setVisible(!vm.PasswordIsEncrypted());
    rows->addWidget(plainRow);
    // Whether user and password are needed can turn with the integrated sign-in, so its signal is
    // given as a further trigger. Without it the rows could stay as they were after the box is
    // ticked.
    Bind::Visible(loginRows, TAREL_GET(vm, UsesLogin), &DataConnectionStep::IntegratedSecurityChanged);
    login->addWidget(loginRows);
    login->addWidget(Form::Section(QStringLiteral("DataAdvanced")));
    auto* trustBox = Indented(
        Bind::Check(Captioned(new QCheckBox, QStringLiteral("DataTrustCert")), TAREL_PROP(vm, TrustServerCertificate)));
    trustBox->setObjectName(QStringLiteral("TrustBox"));
    // The same pattern as above: the certificate option depends on the secure connection box, so a
    // change of that box has the visibility read again.
    Bind::Visible(trustBox, TAREL_GET(vm, ShowTrustCertificate), &DataConnectionStep::SecureChanged);
    login->addWidget(trustBox);
    auto* options = new QLineEdit;
    options->setFont(MonoFont());
    Bind::Key(options, QStringLiteral("DataOptionsPlaceholder"),
              [options](const QString& t) { options->setPlaceholderText(t); });
    login->addWidget(
        Field(QStringLiteral("DataOptions"), options, TAREL_PROP(vm, Options), {.Name = QStringLiteral("Options")}));
    login->addWidget(Indented(KeyLabel(QStringLiteral("DataOptionsHint"), QStringLiteral("hint"))));
    loginBlock->setVisible(!vm.IsFile());
    return loginBlock;
}

}  // namespace

// Creates the blocks for every kind of source and lets the kind held by the step choose among
// them: file, server or ODBC, and the login for what is not a file. These choices are read once
// while the page is built and are not bound, so the kind of source must be settled in the model
// before the view is constructed.
QWidget* DataWizardView::BuildConnectionPage()
{
    DataConnectionStep& vm = model_.ConnectionStep();
    QVBoxLayout* page = nullptr;
    QWidget* content = Form::Stack(page);

    page->addWidget(UnavailableNotice(vm));
    page->addWidget(FileBlock(vm, model_.BrowseCommand()));
    page->addWidget(ServerBlock(vm));
    page->addWidget(OdbcBlock(vm));
    // Has to follow the server and ODBC blocks directly. Both end with the authentication heading,
    // and the user and password rows that belong under that heading are in this block.
    page->addWidget(LoginBlock(vm));
    auto* testButton = CommandButton(model_.TestCommand(), QStringLiteral("DataTest"), IconKey::IconPlug);
    testButton->setObjectName(QStringLiteral("TestButton"));
    auto* testRow = new QWidget;
    auto* testLayout = new QHBoxLayout(testRow);
    // The left margin has the width of the caption column, which lines the button up with the
    // input fields above it.
    testLayout->setContentsMargins(LabelColumn, 14, 0, 0);
    testLayout->addWidget(testButton);
    testLayout->addStretch();
    page->addWidget(testRow);
    page->addStretch();
    return Scrolling(content);
}

QWidget* DataWizardView::BuildTablePage()
{
    DataTableStep& vm = model_.TableStep();
    QVBoxLayout* page = nullptr;
    QWidget* content = Form::Stack(page, 10);
    auto* choice = new QHBoxLayout;
    choice->setSpacing(18);
    auto* group = new QButtonGroup(content);
    // Both radio buttons stand for the one UseQuery value, this one for its false side. A click on
    // the other button sends "on" there and "off" here; without the test for on, that "off" would
    // set UseQuery back to false and undo the choice.
    auto* useTable = Bind::Check(Captioned(new QRadioButton, QStringLiteral("DataUseTable")),
                                 Bind::Of(
                                     vm, [](const DataTableStep& m) { return m.UseTable(); },
                                     [](DataTableStep& m, bool on) {
                                         if (on) m.SetUseQuery(false);
                                     },
                                     &DataTableStep::UseTableChanged));
    useTable->setObjectName(QStringLiteral("UseTable"));
    auto* useQuery =
        Bind::Check(Captioned(new QRadioButton, QStringLiteral("DataUseQuery")), WhenOn(TAREL_PROP(vm, UseQuery)));
    useQuery->setObjectName(QStringLiteral("UseQuery"));
    group->addButton(useTable);
    group->addButton(useQuery);
    // Only some sources can run a query. For the others the choice is hidden, and the table list
    // is the way to pick the data.
    useQuery->setVisible(model_.ConnectionStep().CanQuery());
    choice->addWidget(useTable);
    choice->addWidget(useQuery);
    choice->addStretch();
    page->addLayout(choice);

    tables_ = new QListWidget;
    tables_->setObjectName(QStringLiteral("WizardTables"));
    // UseTable is the opposite of UseQuery, so the signal of UseQuery also makes the list check
    // its visibility. The query pane further down does the same the other way round, and the two
    // take turns in the same space.
    Bind::Visible(tables_, TAREL_GET(vm, UseTable), &DataTableStep::UseQueryChanged);
    // The list reports an empty text when no row is current, for instance while it is emptied for
    // a refill. Passing that on would wipe the table chosen in the model, so it is ignored.
    connect(tables_, &QListWidget::currentTextChanged, this, [this, &vm](const QString& text) {
        if (!text.isEmpty()) vm.SetSelectedTable(text);
    });
    // A table set by the model, and not by a click, must be highlighted too. tables_ is already
    // assigned at this point, which ShowTables relies on.
    Bind::Follow(
        tables_, vm, [this] { ShowTables(); }, &DataTableStep::SelectedTableChanged);
    page->addWidget(tables_, 1);

    QVBoxLayout* query = nullptr;
    auto* queryPane = Form::Stack(query, 6);
    queryPane->setObjectName(QStringLiteral("QueryPane"));
    auto* sql = new QPlainTextEdit;
    sql->setObjectName(QStringLiteral("Sql"));
    sql->setFont(MonoFont());
    sql->setPlaceholderText(
        QStringLiteral("SELECT CODIGO, DESCRIPCION, PRECIO FROM ARTICULOS WHERE CODIGO = {Codigo}"));
    Bind::Follow(
        sql, vm,
        [sql, &vm] {
            // Each keystroke reaches the model through SetSql, and SqlChanged comes back here with
            // the same text. Writing it again would reset the cursor and the undo history, as
            // setPlainText does, so equal text is left alone. The blocker keeps a text that comes
            // from the model from being sent back to it.
            if (sql->toPlainText() == vm.Sql()) return;
            const QSignalBlocker block(sql);
            sql->setPlainText(vm.Sql());
        },
        &DataTableStep::SqlChanged);
    connect(sql, &QPlainTextEdit::textChanged, this, [sql, &vm] { vm.SetSql(sql->toPlainText()); });
    query->addWidget(sql, 1);
    query->addWidget(KeyLabel(QStringLiteral("DataSqlHint"), QStringLiteral("hint")));
    Bind::Visible(queryPane, TAREL_GET(vm, UseQuery), &DataTableStep::UseTableChanged);
    page->addWidget(queryPane, 1);
    // Returned without a scroll area, because the table list and the editor scroll by themselves
    // and should fill the height of the page.
    return content;
}

QWidget* DataWizardView::BuildFieldsPage()
{
    DataFieldsStep& vm = model_.FieldsStep();
    QVBoxLayout* page = nullptr;
    QWidget* content = Form::Stack(page, 8);
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    // No command stands behind these two buttons, so the null pointer is passed and the clicks are
    // connected to the step directly. The filter page does the same with its add buttons.
    QPushButton* all = CommandButton(nullptr, QStringLiteral("DataSelectAll"), IconKey::IconSelectAll);
    QPushButton* none = CommandButton(nullptr, QStringLiteral("DataSelectNone"), IconKey::IconSelectNone);
    connect(all, &QPushButton::clicked, this, [&vm] { vm.SelectAllFields(true); });
    connect(none, &QPushButton::clicked, this, [&vm] { vm.SelectAllFields(false); });
    buttons->addWidget(all);
    buttons->addWidget(none);
    buttons->addStretch();
    page->addLayout(buttons);
    // Stores the layout in the member that ShowFields empties and fills. This page builds only the
    // frame around the rows; no field is read here.
    QWidget* list = Form::Stack(fieldsLayout_, 2);
    list->setObjectName(QStringLiteral("FieldRows"));
    // Made by hand and not with Scrolling, so that this area keeps its frame and goes without the
    // wizard's transparent look. Only the rows scroll, while the two buttons above stay in sight.
    auto* scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list->setContentsMargins(8, 6, 8, 6);
    scroll->setWidget(list);
    page->addWidget(scroll, 1);
    return content;
}

// Two sections of one step, first the filters and then the sort order, each with a hint for the
// empty state, a container for the rows and buttons to add one. The add buttons only call the
// step; the new row appears when its list signal reaches ShowFilters or ShowSorts.
QWidget* DataWizardView::BuildFilterPage()
{
    DataFilterStep& vm = model_.FilterStep();
    QVBoxLayout* page = nullptr;
    QWidget* content = Form::Stack(page);
    page->addWidget(Form::Section(QStringLiteral("DataFilters")));
    auto* noFilters = KeyLabel(QStringLiteral("DataNoFilters"), QStringLiteral("hint"));
    noFilters->setObjectName(QStringLiteral("NoFilters"));
    Bind::Visible(noFilters,
                  Bind::Of(
                      vm, [](const DataFilterStep& m) { return !m.HasFilters(); }, &DataFilterStep::HasFiltersChanged));
    page->addWidget(noFilters);
    auto* filterRows = Form::Stack(filtersLayout_);
    filterRows->setObjectName(QStringLiteral("FilterRows"));
    // Keeps the container at the height of its rows. Otherwise it could share in the spare height
    // of the page and pull the rows apart; the stretch at the end takes that height instead.
    filterRows->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    page->addWidget(filterRows);
    auto* buttons = new QHBoxLayout;
    buttons->setContentsMargins(0, 6, 0, 0);
    buttons->setSpacing(8);
    QPushButton* add = CommandButton(nullptr, QStringLiteral("DataAddFilter"), IconKey::IconFilter);
    QPushButton* prompt = CommandButton(nullptr, QStringLiteral("DataAddPromptFilter"), IconKey::IconKeyboard);
    connect(add, &QPushButton::clicked, this, [&vm] { vm.AddFilter(); });
    connect(prompt, &QPushButton::clicked, this, [&vm] { vm.AddPromptFilter(); });
    buttons->addWidget(add);
    buttons->addWidget(prompt);
    buttons->addStretch();
    page->addLayout(buttons);
    page->addSpacing(6);
    page->addWidget(KeyLabel(QStringLiteral("DataFilterHint"), QStringLiteral("hint")));
    page->addWidget(Form::Section(QStringLiteral("DataSort")));
    auto* noSort = KeyLabel(QStringLiteral("DataNoSort"), QStringLiteral("hint"));
    noSort->setObjectName(QStringLiteral("NoSort"));
    Bind::Visible(noSort,
                  Bind::Of(
                      vm, [](const DataFilterStep& m) { return !m.HasSort(); }, &DataFilterStep::HasSortChanged));
    page->addWidget(noSort);
    auto* sortRows = Form::Stack(sortsLayout_);
    sortRows->setObjectName(QStringLiteral("SortRows"));
    sortRows->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    page->addWidget(sortRows);
    QPushButton* sort = CommandButton(nullptr, QStringLiteral("DataAddSort"), IconKey::IconSort);
    connect(sort, &QPushButton::clicked, this, [&vm] { vm.AddSort(); });
    auto* sortRow = new QHBoxLayout;
    sortRow->setContentsMargins(0, 6, 0, 0);
    sortRow->addWidget(sort);
    sortRow->addStretch();
    page->addLayout(sortRow);
    page->addStretch();
    return Scrolling(content);
}

QWidget* DataWizardView::BuildCopiesPage()
{
    DataCopiesStep& vm = model_.CopiesStep();
    QVBoxLayout* page = nullptr;
    QWidget* content = Form::Stack(page, 8);
    QLabel* question = Form::Caption(QStringLiteral("DataCopiesQuestion"));
    question->setWordWrap(true);
    page->addWidget(question);
    auto* group = new QButtonGroup(content);
    // The three buttons map to the values 0, 1 and 2 of CopiesModeIndex: a fixed number, a number
    // from a field, and the same record throughout. Each writes only when it is switched on. Going
    // from 0 to 1, the second button sets 1 and the first, now off, stays silent.
    auto* fixedCopies = Bind::Check(Captioned(new QRadioButton, QStringLiteral("DataCopiesFixed")),
                                    Bind::Of(
                                        vm, [](const DataCopiesStep& m) { return m.CopiesModeIndex() == 0; },
                                        [](DataCopiesStep& m, bool on) {
                                            if (on) m.SetCopiesModeIndex(0);
                                        },
                                        &DataCopiesStep::CopiesModeIndexChanged));
    fixedCopies->setObjectName(QStringLiteral("FixedCopies"));
    auto* fieldCopies = Bind::Check(Captioned(new QRadioButton, QStringLiteral("DataCopiesField")),
                                    Bind::Of(
                                        vm, [](const DataCopiesStep& m) { return m.CopiesModeIndex() == 1; },
                                        [](DataCopiesStep& m, bool on) {
                                            if (on) m.SetCopiesModeIndex(1);
                                        },
                                        &DataCopiesStep::CopiesModeIndexChanged));
    fieldCopies->setObjectName(QStringLiteral("FieldCopies"));
    auto* sameRecord = Bind::Check(Captioned(new QRadioButton, QStringLiteral("DataCopiesSame")),
                                   Bind::Of(
                                       vm, [](const DataCopiesStep& m) { return m.CopiesModeIndex() == 2; },
                                       [](DataCopiesStep& m, bool on) {
                                           if (on) m.SetCopiesModeIndex(2);
                                       },
                                       &DataCopiesStep::CopiesModeIndexChanged));
    sameRecord->setObjectName(QStringLiteral("SameRecord"));
    for (QRadioButton* b : {fixedCopies, fieldCopies, sameRecord}) group->addButton(b);
    auto* fixedRow = new QHBoxLayout;
    fixedRow->setSpacing(0);
    fixedCopies->setFixedWidth(330);
    fixedRow->addWidget(fixedCopies);
    auto* copies = new QSpinBox;
    copies->setObjectName(QStringLiteral("Copies"));
    copies->setRange(1, 100000);
    copies->setFixedWidth(120);
    Bind::Follow(
        copies, vm,
        [copies, &vm] {
            // Showing a value must not count as an entry, so the signal is blocked while it is
            // set. A model without a number shows 1, and QSpinBox holds what it shows within its
            // range: 250000 would appear as 100000.
            const QSignalBlocker block(copies);
            copies->setValue(vm.Copies() ? static_cast<int>(*vm.Copies()) : 1);
        },
        &DataCopiesStep::CopiesChanged);
    connect(copies, &QSpinBox::valueChanged, this, [&vm](int v) { vm.SetCopies(static_cast<double>(v)); });
    // The number can be edited only in mode 0, as the field list further down can be only in mode
    // 1. Both stay visible in the other modes, so the layout does not jump when the user tries the
    // options.
    Bind::Enabled(copies,
                  Bind::Of(
                      vm, [](const DataCopiesStep& m) { return m.CopiesModeIndex() == 0; },
                      &DataCopiesStep::CopiesModeIndexChanged),
                  &DataCopiesStep::IsFixedCopiesChanged);
    fixedRow->addWidget(copies);
    fixedRow->addStretch();
    page->addLayout(fixedRow);
    page->addWidget(fieldCopies);
    // Starts with the field names known now. They can change when another table is chosen, and
    // then ShowQuantityFields replaces the items in this same box, which is why it is kept as a
    // member.
    quantityField_ = Bind::Item(Items(new QComboBox, vm.QuantityFieldOptions()),
                                NameOrNone(vm, &DataCopiesStep::QuantityField, &DataCopiesStep::SetQuantityField,
                                           &DataCopiesStep::QuantityFieldChanged));
    quantityField_->setObjectName(QStringLiteral("QuantityField"));
    quantityField_->setFixedWidth(300);
    Bind::Enabled(quantityField_,
                  Bind::Of(
                      vm, [](const DataCopiesStep& m) { return m.CopiesModeIndex() == 1; },
                      &DataCopiesStep::CopiesModeIndexChanged),
                  &DataCopiesStep::IsFieldCopiesChanged);
    auto* quantityRow = new QHBoxLayout;
    quantityRow->setContentsMargins(26, 0, 0, 0);
    quantityRow->addWidget(quantityField_);
    quantityRow->addStretch();
    page->addLayout(quantityRow);
    page->addWidget(sameRecord);
    page->addWidget(Indented(KeyLabel(QStringLiteral("DataCopiesSameHint"), QStringLiteral("hint")), 26));

    page->addWidget(Form::Section(QStringLiteral("DataOfflineGroup")));
    page->addWidget(Bind::Check(Captioned(new QCheckBox, QStringLiteral("DataKeepCopy")), TAREL_PROP(vm, KeepCopy)));
    auto* offlineMode =
        Bind::Choice(Items(new QComboBox, DataCopiesStep::OfflineModeOptions()), TAREL_PROP(vm, OfflineModeIndex));
    offlineMode->setObjectName(QStringLiteral("OfflineMode"));
    auto* offlineRow = Indented(Row(QStringLiteral("DataOfflineMode"), offlineMode), 26);
    offlineRow->setObjectName(QStringLiteral("OfflineRow"));
    // Disabled and not hidden while no copy is kept, so the user sees that the setting exists. The
    // snapshot line below is hidden instead, since without a copy there is nothing to tell.
    Bind::Enabled(offlineRow, TAREL_GET(vm, KeepCopy));
    page->addWidget(offlineRow);
    auto* snapshotHint = Label(QStringLiteral("hint"));
    snapshotHint->setObjectName(QStringLiteral("SnapshotHint"));
    // KeepCopy is a second trigger because the line becomes visible with it and should then show
    // the current text.
    Bind::Follow(
        snapshotHint, vm, [snapshotHint, &vm] { snapshotHint->setText(vm.SnapshotInfo()); },
        &DataCopiesStep::SnapshotInfoChanged, &DataCopiesStep::KeepCopyChanged);
    QWidget* snapshotRow = Indented(snapshotHint, 26);
    Bind::Visible(snapshotRow, TAREL_GET(vm, KeepCopy));
    page->addWidget(snapshotRow);
    page->addWidget(Indented(KeyLabel(QStringLiteral("DataKeepCopyHint"), QStringLiteral("hint")), 26));
    page->addStretch();
    return Scrolling(content);
}

QWidget* DataWizardView::BuildObjectsPage()
{
    DataObjectsStep& vm = model_.ObjectsStep();
    QVBoxLayout* page = nullptr;
    QWidget* content = Form::Stack(page, 10);
    auto* group = new QButtonGroup(content);
    QRadioButton* create = Bind::Check(Captioned(new QRadioButton, QStringLiteral("DataCreateObjects")),
                                       WhenOn(TAREL_PROP(vm, CreateObjects)));
    // The negative side of the same flag. It reads the inverse of CreateObjects, listens to its
    // own signal for it, and writes false only when it is switched on, so being switched off by
    // the group changes nothing.
    QRadioButton* none = Bind::Check(Captioned(new QRadioButton, QStringLiteral("DataNoObjects")),
                                     Bind::Of(
                                         vm, [](const DataObjectsStep& m) { return !m.CreateObjects(); },
                                         [](DataObjectsStep& m, bool on) {
                                             if (on) m.SetCreateObjects(false);
                                         },
                                         &DataObjectsStep::NoObjectsChanged));
    group->addButton(create);
    group->addButton(none);
    page->addWidget(create);
    page->addWidget(none);
    page->addWidget(KeyLabel(QStringLiteral("DataObjectsHint"), QStringLiteral("hint")));
    page->addStretch();
    return content;
}

// Creates the grid and its status line empty; ShowPreview fills both when records arrive. The
// constructor needs preview_ as well, to tell whether the preview page is the one on show.
QWidget* DataWizardView::BuildPreviewPage()
{
    QVBoxLayout* page = nullptr;
    QWidget* content = Form::Stack(page, 6);
    preview_ = RecordTable();
    preview_->setObjectName(QStringLiteral("Preview"));
    page->addWidget(preview_, 1);
    previewStatus_ = Label(QStringLiteral("hint"));
    previewStatus_->setObjectName(QStringLiteral("PreviewStatus"));
    Bind::Follow(
        previewStatus_, model_.PreviewStep(), [this] { previewStatus_->setText(model_.PreviewStep().PreviewStatus()); },
        &DataPreviewStep::PreviewStatusChanged);
    page->addWidget(previewStatus_);
    return content;
}

// Refills the list of fields and selects the chosen one again by its position. With the options
// CODE and QTY and the choice QTY the index is 1. It is -1 when none is chosen, and indexOf gives
// the same -1 when the new list no longer has the name.
void DataWizardView::ShowQuantityFields()
{
    const DataCopiesStep& copies = model_.CopiesStep();
    SetItems(quantityField_, copies.QuantityFieldOptions(),
             copies.QuantityField() ? static_cast<int>(copies.QuantityFieldOptions().indexOf(*copies.QuantityField()))
                                    : -1);
}

// Called both for a new list of tables and for a new selection, so it passes names and row
// together. Row -1 leaves the list without a selection, which also covers a chosen name that is
// not among the tables.
void DataWizardView::ShowTables()
{
    const DataTableStep& step = model_.TableStep();
    const int row = step.SelectedTable() ? static_cast<int>(step.Tables().indexOf(*step.SelectedTable())) : -1;
    Form::SetItems(tables_, step.Tables(), row);
}

// Throws the old rows away and makes one per field: a check box bound to the field's selection and
// a sample of its data. The rows hold bare pointers to the fields, so they are right only as long
// as the model's list is the one they were made from; FieldsChanged brings the rebuild.
void DataWizardView::ShowFields()
{
    Clear(fieldsLayout_);
    for (ViewModels::FieldChoice* field : model_.FieldsStep().Fields()) {
        auto* row = new QWidget;
        auto* layout = new QHBoxLayout(row);
        layout->setContentsMargins(0, 0, 0, 0);
        auto* box = new QCheckBox(field->Name());
        box->setFixedWidth(260);
        Bind::Follow(
            box, *field,
            [box, field] {
                // Without the blocker, setting the box from the model would emit toggled and write
                // the same value back through SetIsSelected.
                const QSignalBlocker block(box);
                box->setChecked(field->IsSelected());
            },
            &FieldChoice::IsSelectedChanged);
        // The field is the context object, so the connection ends with it. A box that Clear has
        // detached and that still waits for its deletion can then no longer write to a field that
        // is gone.
        connect(box, &QCheckBox::toggled, field, [field](bool on) { field->SetIsSelected(on); });
        layout->addWidget(box);
        QLabel* sample = Label(QStringLiteral("hint sample"));
        sample->setWordWrap(false);
        // A sample can be long, so it is cut once to 360 pixels, measured in the label's font. The
        // text is not elided again when the window is resized.
        sample->setText(sample->fontMetrics().elidedText(field->Sample(), Qt::ElideRight, 360));
        layout->addWidget(sample, 1);
        fieldsLayout_->addWidget(row);
    }
    // Pushes a short list of fields to the top instead of spreading the rows over the height.
    // Clear takes it out again before the next fill.
    fieldsLayout_->addStretch();
}

// Rebuilds one grid per filter with the columns join, field, operator, kind of value, value and
// remove. Every row is a grid of its own, so columns line up only because the narrow ones have
// fixed widths and the others share the rest in the same proportion.
void DataWizardView::ShowFilters()
{
    Clear(filtersLayout_);
    for (FilterRow* filter : model_.FilterStep().Filters()) {
        auto* row = new QWidget;
        row->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        QGridLayout* grid = Form::Grid(row, {}, {.Margins = {0, 3, 0, 3}, .ColumnGap = 6});
        auto* where = Form::Caption(QStringLiteral("DataWhere"));
        where->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        QComboBox* join = Bind::Choice(Items(new QComboBox, FilterRow::JoinOptions()), TAREL_PROP(*filter, JoinIndex));
        Bind::Tip(join, QStringLiteral("DataJoinTip"));
        // The first condition has nothing before it to be joined to, so it shows the "where"
        // caption, page 1, and the others show the join choice, page 0. IsFirst is followed so
        // that the page also turns when a row becomes the first one.
        auto* first = new QStackedWidget;
        // One size for caption and combo box, so that the first row is neither narrower nor lower
        // than the ones under it.
        first->setFixedSize(64, join->sizeHint().height());
        first->addWidget(join);
        first->addWidget(where);
        Bind::Follow(
            first, *filter, [first, filter] { first->setCurrentIndex(filter->IsFirst() ? 1 : 0); },
            &FilterRow::IsFirstChanged);
        grid->addWidget(first, 0, 0);
        grid->addWidget(
            Bind::Item(Items(new QComboBox, filter->Fields()),
                       NameOrNone(*filter, &FilterRow::Field, &FilterRow::SetField, &FilterRow::FieldChanged)),
            0, 1);
        QComboBox* op = Bind::Choice(Items(new QComboBox, FilterRow::Operators()), TAREL_PROP(*filter, OperatorIndex));
        op->setFixedWidth(110);
        grid->addWidget(op, 0, 2);
        QComboBox* kind =
            Bind::Choice(Items(new QComboBox, FilterRow::ValueKinds()), TAREL_PROP(*filter, ValueKindIndex));
        kind->setFixedWidth(130);
        grid->addWidget(kind, 0, 3);
        // Page 0 takes a typed value, page 1 a variable chosen by name. Both are bound to their
        // own properties, so changing the kind only turns the page and this code clears neither
        // entry.
        auto* value = new QStackedWidget;
        value->addWidget(Bind::Text(new QLineEdit, TAREL_PROP(*filter, FixedValue)));
        value->addWidget(Bind::Item(
            Items(new QComboBox, filter->Variables()),
            NameOrNone(*filter, &FilterRow::Variable, &FilterRow::SetVariable, &FilterRow::VariableChanged)));
        Bind::Follow(
            value, *filter, [value, filter] { value->setCurrentIndex(filter->UseVariable() ? 1 : 0); },
            &FilterRow::UseVariableChanged);
        // The stack takes the height of the variable box, page 1, so the row keeps its height
        // whichever of the two pages is shown.
        value->setFixedHeight(value->widget(1)->sizeHint().height());
        grid->addWidget(value, 0, 4);
        QPushButton* remove = RemoveButton();
        // The click can lead, through FiltersChanged, straight back into ShowFilters while this
        // button is still handling it. That is the reason why Clear defers the deletion of the
        // rows. The filter is named by its pointer and not by a row number.
        connect(remove, &QPushButton::clicked, this, [this, filter] { model_.FilterStep().RemoveFilter(filter); });
        grid->addWidget(remove, 0, 5);
        // The field and the value get equal shares of the spare width; the remaining columns keep
        // their own size.
        grid->setColumnStretch(1, 2);
        grid->setColumnStretch(4, 2);
        filtersLayout_->addWidget(row);
    }
}

// Works like ShowFilters, with a shorter row: caption, field, direction and remove. The order of
// the rows is the order of the model's list, from which the rows are made anew each time.
void DataWizardView::ShowSorts()
{
    Clear(sortsLayout_);
    for (SortRow* sort : model_.FilterStep().SortRows()) {
        auto* row = new QWidget;
        row->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        QGridLayout* grid = Form::Grid(row, {}, {.Margins = {0, 3, 0, 3}, .ColumnGap = 6});
        QLabel* caption = Label(QStringLiteral("label"));
        caption->setFixedWidth(110);
        // The caption is a property of the sort row and is followed, so its wording can change in
        // place without a rebuild.
        Bind::Follow(
            caption, *sort, [caption, sort] { caption->setText(sort->Caption()); }, &SortRow::CaptionChanged);
        grid->addWidget(caption, 0, 0);
        grid->addWidget(Bind::Item(Items(new QComboBox, sort->Fields()),
                                   NameOrNone(*sort, &SortRow::Field, &SortRow::SetField, &SortRow::FieldChanged)),
                        0, 1);
        QComboBox* direction =
            Bind::Choice(Items(new QComboBox, SortRow::DirectionOptions()), TAREL_PROP(*sort, DirectionIndex));
        direction->setFixedWidth(130);
        grid->addWidget(direction, 0, 2);
        QPushButton* remove = RemoveButton();
        connect(remove, &QPushButton::clicked, this, [this, sort] { model_.FilterStep().RemoveSort(sort); });
        grid->addWidget(remove, 0, 3);
        grid->setColumnStretch(1, 2);
        sortsLayout_->addWidget(row);
    }
}

// Takes columns and records from the step in the same call, so header and cells come from one
// state of the model. The status is set here too, besides its own binding, so that it matches the
// records just shown.
void DataWizardView::ShowPreview()
{
    const DataPreviewStep& preview = model_.PreviewStep();
    FillRecordTable(preview_, preview.PreviewColumns(), preview.PreviewRecords());
    previewStatus_->setText(preview.PreviewStatus());
}

// Puts the view into the common window frame, which receives it as its content. The view keeps a
// reference to the model, so the model has to live at least as long as this window.
DataWizardWindow::DataWizardWindow(DataWizardViewModel& model, QWidget* owner)
    : ScreenWindow(new DataWizardView(model), {IconKey::IconDatabase, {900, 620}, {760, 520}}, owner)
{
    setWindowTitle(model.Title());
    // The view has no code that closes the window; it only runs commands. Closing is asked for by
    // the model through CloseRequested, which leaves the model free to refuse or to delay it.
    CloseOn(&model, &DataWizardViewModel::CloseRequested);
}

}  // namespace TarelBarcode::UI::Views
