#include "ui/views/data/DataWizardView.h"

#include "app/localization/Texts.h"
#include "ui/assets/Icons.h"
#include "ui/styles/ButtonIcon.h"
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
using ViewModels::DataWizardViewModel;
using ViewModels::FieldChoice;
using ViewModels::FilterRow;
using ViewModels::SortRow;
using Step = DataWizardViewModel::Step;
using namespace Form;

namespace {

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
    State validate(QString& input, int&) const override
    {
        if (input.isEmpty()) return Acceptable;
        bool ok = false;
        const int value = input.toInt(&ok);
        for (const QChar c : input)
            if (!c.isDigit() || c.unicode() > 127) return Invalid;
        return ok && value >= 0 && value <= 65535 ? Acceptable : Invalid;
    }
};

DataWizardViewModel::Step StepOf(const DataWizardViewModel& vm)
{
    return vm.CurrentStep();
}

QScrollArea* Scrolling(QWidget* content)
{
    auto* scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("WizardScroll"));
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setFrameShape(QFrame::NoFrame);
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
    button->setAutoDefault(false);
    Bind::Tip(button, QStringLiteral("CmdDelete"));
    return button;
}

// The property's name, or none, as the selected item of a list of names.
template <class Model, class Read, class Write, class Changed>
auto NameOrNone(Model& model, Read get, Write set, Changed changed)
{
    return Bind::Of(
        model, [get](const Model& m) { return std::invoke(get, m).value_or(QString()); },
        [set](Model& m, const QString& name) { std::invoke(set, m, std::optional<QString>(name)); }, changed);
}

void Clear(QVBoxLayout* layout)
{
    while (QLayoutItem* item = layout->takeAt(0)) {
        // Out of the tree at once; deleted later, since the click that got here may be one of its buttons.
        if (QWidget* w = item->widget()) {
            w->hide();
            w->setParent(nullptr);
            w->deleteLater();
        }
        delete item;
    }
}

}  // namespace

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
    table->verticalHeader()->setDefaultSectionSize(24);
    table->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    table->horizontalHeader()->setDefaultSectionSize(150);
    table->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    table->horizontalHeader()->setTextElideMode(Qt::ElideRight);
    table->horizontalHeader()->setHighlightSections(false);
    table->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    return table;
}

void FillRecordTable(QTableWidget* table, const QStringList& columns, const QList<ViewModels::RecordRow*>& rows)
{
    table->clear();
    table->setColumnCount(static_cast<int>(columns.size()));
    table->setHorizontalHeaderLabels(columns);
    for (int c = 0; c < columns.size(); ++c) table->horizontalHeaderItem(c)->setToolTip(columns[c]);
    table->setRowCount(static_cast<int>(rows.size()));
    table->horizontalScrollBar()->setValue(0);
    for (int r = 0; r < rows.size(); ++r) {
        const QStringList& cells = rows[r]->Cells();
        for (int c = 0; c < columns.size(); ++c) {
            auto* item = new QTableWidgetItem(c < cells.size() ? cells[c] : QString());
            item->setTextAlignment(Qt::AlignLeft | Qt::AlignVCenter);
            table->setItem(r, c, item);
        }
    }
}

DataWizardView::DataWizardView(DataWizardViewModel& model, QWidget* parent) : QWidget(parent), model_(model)
{
    // The SQL editor keeps Return for its lines; elsewhere Enter is Next.
    ScreenKeys::On(
        this, [m = &model_] { m->CancelCommand()->Execute(); }, [m = &model_] { m->NextCommand()->Execute(); });
    setObjectName(QStringLiteral("DataWizardView"));
    setAttribute(Qt::WA_StyledBackground);
    Bind::LocalStyle(this, ScreenSheet() + QString::fromLatin1(kWizardStyle));

    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);
    auto* middle = new QHBoxLayout;
    middle->setSpacing(0);
    middle->addWidget(BuildStepPane());
    auto* right = new QVBoxLayout;
    right->setSpacing(0);
    right->addWidget(BuildHeader());
    Pages = new QStackedWidget;
    Pages->setObjectName(QStringLiteral("Pages"));
    Pages->setContentsMargins(20, 6, 20, 12);
    Pages->addWidget(BuildConnectionPage());
    Pages->addWidget(BuildTablePage());
    Pages->addWidget(BuildFieldsPage());
    Pages->addWidget(BuildFilterPage());
    Pages->addWidget(BuildCopiesPage());
    Pages->addWidget(BuildObjectsPage());
    Pages->addWidget(BuildPreviewPage());
    right->addWidget(Pages, 1);
    middle->addLayout(right, 1);
    root->addLayout(middle, 1);
    root->addWidget(BuildBottomBar());

    Bind::Follow(
        this, model_,
        [this] {
            Pages->setCurrentIndex(static_cast<int>(StepOf(model_)));
            // The preview opens at its first column, wherever it was scrolled before Back.
            if (Pages->currentWidget()->isAncestorOf(Preview)) Preview->horizontalScrollBar()->setValue(0);
        },
        &DataWizardViewModel::StepIndexChanged);
    connect(&model_, &DataWizardViewModel::ListsChanged, this, &DataWizardView::ShowLists);
    ShowLists();
}

QWidget* DataWizardView::BuildBottomBar()
{
    auto* bar = new QFrame;
    bar->setObjectName(QStringLiteral("WizardBottom"));
    auto* layout = new QHBoxLayout(bar);
    layout->setContentsMargins(16, 10, 16, 10);
    layout->setSpacing(10);
    Busy = new QProgressBar;
    Busy->setObjectName(QStringLiteral("Busy"));
    Busy->setRange(0, 0);
    Busy->setFixedSize(70, 6);
    Busy->setTextVisible(false);
    Bind::Visible(Busy, TAREL_GET(model_, IsBusy));
    layout->addWidget(Busy, 0, Qt::AlignVCenter);
    Status = Label(QStringLiteral("status"));
    Status->setObjectName(QStringLiteral("Status"));
    Status->setWordWrap(true);
    Status->setMaximumWidth(420);
    Status->setStyleSheet(QStringLiteral("font-size: 12px;"));
    Bind::Follow(
        Status, model_, [this] { Status->setText(model_.Status()); }, &DataWizardViewModel::StatusChanged);
    FollowError(Status, TAREL_GET(model_, StatusIsError));
    layout->addWidget(Status, 1, Qt::AlignVCenter);
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    CancelButton = CommandButton(model_.CancelCommand(), QStringLiteral("Cancel"), IconKey::IconCancel);
    CancelButton->setObjectName(QStringLiteral("CancelButton"));
    BackButton = CommandButton(model_.BackCommand(), QStringLiteral("DataBack"), IconKey::IconArrowLeft);
    BackButton->setObjectName(QStringLiteral("BackButton"));
    NextButton = CommandButton(model_.NextCommand(), QStringLiteral("DataNext"), IconKey::IconArrowRight);
    NextButton->setObjectName(QStringLiteral("NextButton"));
    FinishButton = CommandButton(model_.FinishCommand(), QStringLiteral("DataFinish"), IconKey::IconCheck);
    FinishButton->setObjectName(QStringLiteral("FinishButton"));
    Styles::AddStyleClass(FinishButton, QStringLiteral("accent"));
    for (QPushButton* b : {CancelButton, BackButton, NextButton, FinishButton}) {
        b->setMinimumWidth(90);
        buttons->addWidget(b);
    }
    layout->addLayout(buttons);
    return bar;
}

QWidget* DataWizardView::BuildStepPane()
{
    auto* pane = new QFrame;
    pane->setObjectName(QStringLiteral("WizardSteps"));
    pane->setFixedWidth(190);
    auto* layout = new QVBoxLayout(pane);
    layout->setContentsMargins(0, 18, 1, 0);
    layout->setSpacing(8);
    auto* icon = new QLabel;
    icon->setPixmap(Assets::Icon(IconKey::IconDatabase).pixmap(40, 40));
    icon->setFixedSize(40, 40);
    layout->addWidget(icon, 0, Qt::AlignHCenter);
    StepList = new QListWidget;
    StepList->setObjectName(QStringLiteral("WizardStepList"));
    // The list only shows where the wizard is: clicks never change the step.
    StepList->setAttribute(Qt::WA_TransparentForMouseEvents);
    StepList->viewport()->setAttribute(Qt::WA_TransparentForMouseEvents);
    StepList->setFocusPolicy(Qt::NoFocus);
    StepList->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    StepList->addItems(model_.StepNames());
    Bind::Follow(
        StepList, model_, [this] { StepList->setCurrentRow(model_.StepIndex()); },
        &DataWizardViewModel::StepIndexChanged);
    connect(StepList, &QListWidget::currentRowChanged, this, [this](int row) {
        if (row != model_.StepIndex()) StepList->setCurrentRow(model_.StepIndex());
    });
    layout->addWidget(StepList, 1);
    return pane;
}

QWidget* DataWizardView::BuildHeader()
{
    auto* header = new QFrame;
    header->setObjectName(QStringLiteral("WizardHeader"));
    auto* layout = new QVBoxLayout(header);
    layout->setContentsMargins(20, 12, 20, 12);
    layout->setSpacing(2);
    StepTitle = new QLabel;
    StepTitle->setObjectName(QStringLiteral("WizardStepTitle"));
    StepHint = Label(QStringLiteral("hint"));
    StepHint->setObjectName(QStringLiteral("StepHint"));
    Bind::Follow(
        header, model_,
        [this] {
            StepTitle->setText(model_.StepTitle());
            StepHint->setText(model_.StepHint());
        },
        &DataWizardViewModel::StepIndexChanged);
    layout->addWidget(StepTitle);
    layout->addWidget(StepHint);
    return header;
}

QWidget* DataWizardView::BuildConnectionPage()
{
    DataWizardViewModel& vm = model_;
    QVBoxLayout* page = nullptr;
    QWidget* content = Form::Stack(page);

    Unavailable = new QFrame;
    Unavailable->setObjectName(QStringLiteral("WizardUnavailable"));
    auto* notice = new QVBoxLayout(Unavailable);
    notice->setContentsMargins(8, 8, 8, 8);
    QLabel* noticeText = KeyLabel(QStringLiteral("DataProviderUnavailableHere"), QString());
    noticeText->setWordWrap(true);
    notice->addWidget(noticeText);
    Unavailable->setVisible(!vm.ProviderAvailable());
    page->addWidget(Unavailable);

    // File block.
    QVBoxLayout* file = nullptr;
    FileBlock = Form::Stack(file);
    FileBlock->setObjectName(QStringLiteral("FileBlock"));
    file->addWidget(KeyLabel(QStringLiteral("DataConnectionInfo"), QStringLiteral("section")));
    FilePath = Bind::Text(new QLineEdit, TAREL_PROP(vm, FilePath));
    FilePath->setObjectName(QStringLiteral("FilePath"));
    QPushButton* browse = CommandButton(vm.BrowseCommand(), QStringLiteral("DataBrowse"), IconKey::IconOpen);
    file->addWidget(Row(QStringLiteral("DataFileName"), FilePath, browse));
    HeaderBox =
        Indented(Bind::Check(Captioned(new QCheckBox, QStringLiteral("DataHasHeader")), TAREL_PROP(vm, HasHeader)));
    HeaderBox->setObjectName(QStringLiteral("HeaderBox"));
    HeaderBox->setVisible(vm.IsSheet());
    file->addWidget(HeaderBox);
    QVBoxLayout* csv = nullptr;
    CsvRows = Form::Stack(csv);
    CsvRows->setObjectName(QStringLiteral("CsvRows"));
    csv->addWidget(Row(
        QStringLiteral("DataDelimiter"),
        Bind::Choice(Items(new QComboBox, DataWizardViewModel::DelimiterOptions()), TAREL_PROP(vm, DelimiterIndex))));
    csv->addWidget(
        Row(QStringLiteral("DataEncoding"),
            Bind::Choice(Items(new QComboBox, DataWizardViewModel::EncodingOptions()), TAREL_PROP(vm, EncodingIndex))));
    CsvRows->setVisible(vm.IsCsv());
    file->addWidget(CsvRows);
    file->addWidget(Indented(KeyLabel(QStringLiteral("DataFileHint"), QStringLiteral("hint"))));
    FileBlock->setVisible(vm.IsFile());
    page->addWidget(FileBlock);

    // Server block.
    QVBoxLayout* server = nullptr;
    ServerBlock = Form::Stack(server);
    ServerBlock->setObjectName(QStringLiteral("ServerBlock"));
    server->addWidget(KeyLabel(QStringLiteral("DataConnectionInfo"), QStringLiteral("section")));
    Server = Bind::Text(new QLineEdit, TAREL_PROP(vm, Server));
    Server->setObjectName(QStringLiteral("Server"));
    auto* portPart = new QWidget;
    auto* portLayout = new QHBoxLayout(portPart);
    portLayout->setContentsMargins(10, 0, 0, 0);
    portLayout->setSpacing(6);
    portLayout->addWidget(KeyLabel(QStringLiteral("DataPort"), QStringLiteral("label")));
    PortBox = new QLineEdit;
    PortBox->setObjectName(QStringLiteral("PortBox"));
    PortBox->setFixedWidth(90);
    PortBox->setValidator(new PortValidator(PortBox));
    Bind::Follow(
        PortBox, vm,
        [this, &vm] {
            const QString text = vm.Port() ? QString::number(static_cast<int>(*vm.Port())) : QString();
            if (PortBox->text() == text) return;
            const QSignalBlocker block(PortBox);
            PortBox->setText(text);
        },
        &DataWizardViewModel::PortChanged);
    connect(PortBox, &QLineEdit::textEdited, this, [&vm](const QString& text) {
        bool ok = false;
        const int value = text.toInt(&ok);
        vm.SetPort(ok ? std::optional<double>(value) : std::nullopt);
    });
    portLayout->addWidget(PortBox);
    server->addWidget(Row(QStringLiteral("DataServer"), Server, portPart));
    QLabel* serverHint = Label(QStringLiteral("hint"));
    serverHint->setText(vm.ServerHint());
    server->addWidget(Indented(serverHint));
    DatabaseLabel = Label(QStringLiteral("label"));
    DatabaseLabel->setObjectName(QStringLiteral("DatabaseLabel"));
    DatabaseLabel->setText(vm.DatabaseLabel());
    server->addWidget(Row(DatabaseLabel, Bind::Text(new QLineEdit, TAREL_PROP(vm, Database))));
    QLineEdit* table = Bind::Text(new QLineEdit, TAREL_PROP(vm, TableName));
    Bind::Key(table, QStringLiteral("DataTableNamePlaceholder"),
              [table](const QString& t) { table->setPlaceholderText(t); });
    server->addWidget(Row(QStringLiteral("DataTableName"), table));
    server->addWidget(Indented(KeyLabel(QStringLiteral("DataTableNameHint"), QStringLiteral("hint"))));
    QVBoxLayout* db2i = nullptr;
    QWidget* db2iStack = Form::Stack(db2i, 2);
    QCheckBox* secure = Bind::Check(Captioned(new QCheckBox, QStringLiteral("DataDb2iSecure")), TAREL_PROP(vm, Secure));
    Bind::Tip(secure, QStringLiteral("DataDb2iSecureTip"));
    db2i->addWidget(secure);
    QCheckBox* odbcDriver =
        Bind::Check(Captioned(new QCheckBox, QStringLiteral("DataDb2iUseOdbc")), TAREL_PROP(vm, UseOdbcDriver));
    Bind::Tip(odbcDriver, QStringLiteral("DataDb2iUseOdbcTip"));
    OdbcDriverBox = odbcDriver;
    OdbcDriverBox->setObjectName(QStringLiteral("OdbcDriverBox"));
    db2i->addWidget(odbcDriver);
    Db2iOptions = Indented(db2iStack);
    Db2iOptions->setObjectName(QStringLiteral("Db2iOptions"));
    Db2iOptions->setVisible(vm.IsDb2i());
    server->addWidget(Db2iOptions);
    server->addWidget(KeyLabel(QStringLiteral("DataAuthentication"), QStringLiteral("section")));
    IntegratedBox = Indented(
        Bind::Check(Captioned(new QCheckBox, QStringLiteral("DataIntegrated")), TAREL_PROP(vm, IntegratedSecurity)));
    IntegratedBox->setObjectName(QStringLiteral("IntegratedBox"));
    IntegratedBox->setVisible(vm.IsSqlServer());
    server->addWidget(IntegratedBox);
    ServerBlock->setVisible(vm.IsServer());
    page->addWidget(ServerBlock);

    // ODBC block.
    QVBoxLayout* odbc = nullptr;
    OdbcBlock = Form::Stack(odbc);
    OdbcBlock->setObjectName(QStringLiteral("OdbcBlock"));
    odbc->addWidget(KeyLabel(QStringLiteral("DataConnectionInfo"), QStringLiteral("section")));
    DsnBox = new QComboBox;
    DsnBox->setObjectName(QStringLiteral("DsnBox"));
    DsnBox->setEditable(true);
    Bind::Key(DsnBox, QStringLiteral("DataDsnPlaceholder"),
              [this](const QString& t) { DsnBox->lineEdit()->setPlaceholderText(t); });
    Bind::Follow(
        DsnBox, vm,
        [this, &vm] {
            const QSignalBlocker block(DsnBox);
            QStringList current;
            for (int i = 0; i < DsnBox->count(); ++i) current << DsnBox->itemText(i);
            if (current != vm.DsnNames()) {
                DsnBox->clear();
                DsnBox->addItems(vm.DsnNames());
            }
            if (DsnBox->currentText() != vm.Dsn()) DsnBox->setEditText(vm.Dsn());
        },
        &DataWizardViewModel::DsnNamesChanged, &DataWizardViewModel::DsnSourcesChanged,
        &DataWizardViewModel::DsnChanged);
    connect(DsnBox, &QComboBox::currentTextChanged, this, [&vm](const QString& t) { vm.SetDsn(t); });
    QPushButton* refresh =
        CommandButton(vm.RefreshDsnCommand(), QStringLiteral("DataDsnRefresh"), IconKey::IconRefresh);
    Bind::Tip(refresh, QStringLiteral("DataDsnRefreshTip"));
    odbc->addWidget(Row(QStringLiteral("DataDsn"), DsnBox, refresh));
    QLabel* dsnInfo = Label(QStringLiteral("hint"));
    Bind::Follow(
        dsnInfo, vm, [dsnInfo, &vm] { dsnInfo->setText(vm.DsnInfo()); }, &DataWizardViewModel::DsnInfoChanged,
        &DataWizardViewModel::DsnChanged, &DataWizardViewModel::DsnSourcesChanged);
    odbc->addWidget(Indented(dsnInfo));
    odbc->addWidget(KeyLabel(QStringLiteral("DataAuthentication"), QStringLiteral("section")));
    OdbcBlock->setVisible(vm.IsOdbc());
    page->addWidget(OdbcBlock);

    // Login and advanced block.
    QVBoxLayout* login = nullptr;
    LoginBlock = Form::Stack(login);
    LoginBlock->setObjectName(QStringLiteral("LoginBlock"));
    QVBoxLayout* rows = nullptr;
    LoginRows = Form::Stack(rows);
    LoginRows->setObjectName(QStringLiteral("LoginRows"));
    User = Bind::Text(new QLineEdit, TAREL_PROP(vm, User));
    User->setObjectName(QStringLiteral("User"));
    rows->addWidget(Row(QStringLiteral("DataUser"), User));
    Password = Bind::Text(new QLineEdit, TAREL_PROP(vm, Password));
    Password->setObjectName(QStringLiteral("Password"));
    Password->setEchoMode(QLineEdit::Password);
    rows->addWidget(Row(QStringLiteral("DataPassword"), Password));
    rows->addWidget(Indented(Bind::Check(Captioned(new QCheckBox, QStringLiteral("DataRememberPassword")),
                                         TAREL_PROP(vm, RememberPassword))));
    QLabel* encrypted = KeyLabel(QStringLiteral("DataPasswordEncrypted"), QStringLiteral("hint"));
    QWidget* encryptedRow = Indented(encrypted, 176);
    encryptedRow->setVisible(vm.PasswordIsEncrypted());
    rows->addWidget(encryptedRow);
    QLabel* plain = KeyLabel(QStringLiteral("DataPasswordNotEncrypted"), QStringLiteral("hint"));
    plain->setObjectName(QStringLiteral("PasswordNotEncrypted"));
    QWidget* plainRow = Indented(plain, 176);
    plainRow->setVisible(!vm.PasswordIsEncrypted());
    rows->addWidget(plainRow);
    Bind::Visible(LoginRows, TAREL_GET(vm, UsesLogin), &DataWizardViewModel::IntegratedSecurityChanged);
    login->addWidget(LoginRows);
    login->addWidget(KeyLabel(QStringLiteral("DataAdvanced"), QStringLiteral("section")));
    TrustBox = Indented(
        Bind::Check(Captioned(new QCheckBox, QStringLiteral("DataTrustCert")), TAREL_PROP(vm, TrustServerCertificate)));
    TrustBox->setObjectName(QStringLiteral("TrustBox"));
    Bind::Visible(TrustBox, TAREL_GET(vm, ShowTrustCertificate), &DataWizardViewModel::SecureChanged);
    login->addWidget(TrustBox);
    Options = Bind::Text(new QLineEdit, TAREL_PROP(vm, Options));
    Options->setObjectName(QStringLiteral("Options"));
    Options->setFont(MonoFont());
    Options->setPlaceholderText(QStringLiteral("clave=valor;clave2=valor2"));
    login->addWidget(Row(QStringLiteral("DataOptions"), Options));
    login->addWidget(Indented(KeyLabel(QStringLiteral("DataOptionsHint"), QStringLiteral("hint"))));
    LoginBlock->setVisible(!vm.IsFile());
    page->addWidget(LoginBlock);

    TestButton = CommandButton(vm.TestCommand(), QStringLiteral("DataTest"), IconKey::IconPlug);

    TestButton->setObjectName(QStringLiteral("TestButton"));
    auto* testRow = new QWidget;
    auto* testLayout = new QHBoxLayout(testRow);
    testLayout->setContentsMargins(LabelColumn, 14, 0, 0);
    testLayout->addWidget(TestButton);
    testLayout->addStretch();
    page->addWidget(testRow);
    page->addStretch();
    return Scrolling(content);
}

QWidget* DataWizardView::BuildTablePage()
{
    DataWizardViewModel& vm = model_;
    QVBoxLayout* page = nullptr;
    QWidget* content = Form::Stack(page, 10);
    auto* choice = new QHBoxLayout;
    choice->setSpacing(18);
    auto* group = new QButtonGroup(content);
    UseTable = Bind::Check(Captioned(new QRadioButton, QStringLiteral("DataUseTable")),
                           Bind::Of(
                               vm, [](const DataWizardViewModel& m) { return m.UseTable(); },
                               [](DataWizardViewModel& m, bool on) {
                                   if (on) m.SetUseQuery(false);
                               },
                               &DataWizardViewModel::UseTableChanged));
    UseTable->setObjectName(QStringLiteral("UseTable"));
    UseQuery =
        Bind::Check(Captioned(new QRadioButton, QStringLiteral("DataUseQuery")), WhenOn(TAREL_PROP(vm, UseQuery)));
    UseQuery->setObjectName(QStringLiteral("UseQuery"));
    group->addButton(UseTable);
    group->addButton(UseQuery);
    UseQuery->setVisible(vm.CanQuery());
    choice->addWidget(UseTable);
    choice->addWidget(UseQuery);
    choice->addStretch();
    page->addLayout(choice);

    Tables = new QListWidget;
    Tables->setObjectName(QStringLiteral("WizardTables"));
    Bind::Visible(Tables, TAREL_GET(vm, UseTable), &DataWizardViewModel::UseQueryChanged);
    connect(Tables, &QListWidget::currentTextChanged, this, [this, &vm](const QString& text) {
        if (!text.isEmpty()) vm.SetSelectedTable(text);
    });
    Bind::Follow(
        Tables, vm, [this] { ShowTables(); }, &DataWizardViewModel::SelectedTableChanged);
    page->addWidget(Tables, 1);

    QVBoxLayout* query = nullptr;
    QueryPane = Form::Stack(query, 6);
    QueryPane->setObjectName(QStringLiteral("QueryPane"));
    Sql = new QPlainTextEdit;
    Sql->setObjectName(QStringLiteral("Sql"));
    Sql->setFont(MonoFont());
    Sql->setPlaceholderText(
        QStringLiteral("SELECT CODIGO, DESCRIPCION, PRECIO FROM ARTICULOS WHERE CODIGO = {Codigo}"));
    Bind::Follow(
        Sql, vm,
        [this, &vm] {
            if (Sql->toPlainText() == vm.Sql()) return;
            const QSignalBlocker block(Sql);
            Sql->setPlainText(vm.Sql());
        },
        &DataWizardViewModel::SqlChanged);
    connect(Sql, &QPlainTextEdit::textChanged, this, [this, &vm] { vm.SetSql(Sql->toPlainText()); });
    query->addWidget(Sql, 1);
    query->addWidget(KeyLabel(QStringLiteral("DataSqlHint"), QStringLiteral("hint")));
    Bind::Visible(QueryPane, TAREL_GET(vm, UseQuery), &DataWizardViewModel::UseTableChanged);
    page->addWidget(QueryPane, 1);
    return content;
}

QWidget* DataWizardView::BuildFieldsPage()
{
    DataWizardViewModel& vm = model_;
    QVBoxLayout* page = nullptr;
    QWidget* content = Form::Stack(page, 8);
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    QPushButton* all = CommandButton(nullptr, QStringLiteral("DataSelectAll"), IconKey::IconSelectAll);
    QPushButton* none = CommandButton(nullptr, QStringLiteral("DataSelectNone"), IconKey::IconSelectNone);
    connect(all, &QPushButton::clicked, this, [&vm] { vm.SelectAllFields(true); });
    connect(none, &QPushButton::clicked, this, [&vm] { vm.SelectAllFields(false); });
    buttons->addWidget(all);
    buttons->addWidget(none);
    buttons->addStretch();
    page->addLayout(buttons);
    QWidget* list = Form::Stack(fieldsLayout_, 2);
    FieldRows = list;
    FieldRows->setObjectName(QStringLiteral("FieldRows"));
    auto* scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list->setContentsMargins(8, 6, 8, 6);
    scroll->setWidget(list);
    page->addWidget(scroll, 1);
    return content;
}

QWidget* DataWizardView::BuildFilterPage()
{
    DataWizardViewModel& vm = model_;
    QVBoxLayout* page = nullptr;
    QWidget* content = Form::Stack(page);
    page->addWidget(KeyLabel(QStringLiteral("DataFilters"), QStringLiteral("section")));
    NoFilters = KeyLabel(QStringLiteral("DataNoFilters"), QStringLiteral("hint"));
    NoFilters->setObjectName(QStringLiteral("NoFilters"));
    Bind::Visible(
        NoFilters,
        Bind::Of(
            vm, [](const DataWizardViewModel& m) { return !m.HasFilters(); }, &DataWizardViewModel::HasFiltersChanged));
    page->addWidget(NoFilters);
    FilterRows = Form::Stack(filtersLayout_);
    FilterRows->setObjectName(QStringLiteral("FilterRows"));
    FilterRows->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    page->addWidget(FilterRows);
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
    page->addWidget(KeyLabel(QStringLiteral("DataSort"), QStringLiteral("section")));
    NoSort = KeyLabel(QStringLiteral("DataNoSort"), QStringLiteral("hint"));
    NoSort->setObjectName(QStringLiteral("NoSort"));
    Bind::Visible(
        NoSort,
        Bind::Of(
            vm, [](const DataWizardViewModel& m) { return !m.HasSort(); }, &DataWizardViewModel::HasSortChanged));
    page->addWidget(NoSort);
    SortRows = Form::Stack(sortsLayout_);
    SortRows->setObjectName(QStringLiteral("SortRows"));
    SortRows->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    page->addWidget(SortRows);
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
    DataWizardViewModel& vm = model_;
    QVBoxLayout* page = nullptr;
    QWidget* content = Form::Stack(page, 8);
    QLabel* question = KeyLabel(QStringLiteral("DataCopiesQuestion"), QStringLiteral("label"));
    question->setWordWrap(true);
    page->addWidget(question);
    auto* group = new QButtonGroup(content);
    FixedCopies = Bind::Check(Captioned(new QRadioButton, QStringLiteral("DataCopiesFixed")),
                              Bind::Of(
                                  vm, [](const DataWizardViewModel& m) { return m.CopiesModeIndex() == 0; },
                                  [](DataWizardViewModel& m, bool on) {
                                      if (on) m.SetCopiesModeIndex(0);
                                  },
                                  &DataWizardViewModel::CopiesModeIndexChanged));
    FixedCopies->setObjectName(QStringLiteral("FixedCopies"));
    FieldCopies = Bind::Check(Captioned(new QRadioButton, QStringLiteral("DataCopiesField")),
                              Bind::Of(
                                  vm, [](const DataWizardViewModel& m) { return m.CopiesModeIndex() == 1; },
                                  [](DataWizardViewModel& m, bool on) {
                                      if (on) m.SetCopiesModeIndex(1);
                                  },
                                  &DataWizardViewModel::CopiesModeIndexChanged));
    FieldCopies->setObjectName(QStringLiteral("FieldCopies"));
    SameRecord = Bind::Check(Captioned(new QRadioButton, QStringLiteral("DataCopiesSame")),
                             Bind::Of(
                                 vm, [](const DataWizardViewModel& m) { return m.CopiesModeIndex() == 2; },
                                 [](DataWizardViewModel& m, bool on) {
                                     if (on) m.SetCopiesModeIndex(2);
                                 },
                                 &DataWizardViewModel::CopiesModeIndexChanged));
    SameRecord->setObjectName(QStringLiteral("SameRecord"));
    for (QRadioButton* b : {FixedCopies, FieldCopies, SameRecord}) group->addButton(b);
    auto* fixedRow = new QHBoxLayout;
    fixedRow->setSpacing(0);
    FixedCopies->setFixedWidth(330);
    fixedRow->addWidget(FixedCopies);
    Copies = new QSpinBox;
    Copies->setObjectName(QStringLiteral("Copies"));
    Copies->setRange(1, 100000);
    Copies->setFixedWidth(120);
    Bind::Follow(
        Copies, vm,
        [this, &vm] {
            const QSignalBlocker block(Copies);
            Copies->setValue(vm.Copies() ? static_cast<int>(*vm.Copies()) : 1);
        },
        &DataWizardViewModel::CopiesChanged);
    connect(Copies, &QSpinBox::valueChanged, this, [&vm](int v) { vm.SetCopies(static_cast<double>(v)); });
    Bind::Enabled(Copies,
                  Bind::Of(
                      vm, [](const DataWizardViewModel& m) { return m.CopiesModeIndex() == 0; },
                      &DataWizardViewModel::CopiesModeIndexChanged),
                  &DataWizardViewModel::IsFixedCopiesChanged);
    fixedRow->addWidget(Copies);
    fixedRow->addStretch();
    page->addLayout(fixedRow);
    page->addWidget(FieldCopies);
    QuantityField =
        Bind::Item(Items(new QComboBox, vm.QuantityFieldOptions()),
                   NameOrNone(vm, &DataWizardViewModel::QuantityField, &DataWizardViewModel::SetQuantityField,
                              &DataWizardViewModel::QuantityFieldChanged));
    QuantityField->setObjectName(QStringLiteral("QuantityField"));
    QuantityField->setFixedWidth(300);
    Bind::Enabled(QuantityField,
                  Bind::Of(
                      vm, [](const DataWizardViewModel& m) { return m.CopiesModeIndex() == 1; },
                      &DataWizardViewModel::CopiesModeIndexChanged),
                  &DataWizardViewModel::IsFieldCopiesChanged);
    auto* quantityRow = new QHBoxLayout;
    quantityRow->setContentsMargins(26, 0, 0, 0);
    quantityRow->addWidget(QuantityField);
    quantityRow->addStretch();
    page->addLayout(quantityRow);
    page->addWidget(SameRecord);
    page->addWidget(Indented(KeyLabel(QStringLiteral("DataCopiesSameHint"), QStringLiteral("hint")), 26));

    page->addWidget(KeyLabel(QStringLiteral("DataOfflineGroup"), QStringLiteral("section")));
    page->addWidget(Bind::Check(Captioned(new QCheckBox, QStringLiteral("DataKeepCopy")), TAREL_PROP(vm, KeepCopy)));
    OfflineMode =
        Bind::Choice(Items(new QComboBox, DataWizardViewModel::OfflineModeOptions()), TAREL_PROP(vm, OfflineModeIndex));
    OfflineMode->setObjectName(QStringLiteral("OfflineMode"));
    OfflineRow = Indented(Row(QStringLiteral("DataOfflineMode"), OfflineMode), 26);
    OfflineRow->setObjectName(QStringLiteral("OfflineRow"));
    Bind::Enabled(OfflineRow, TAREL_GET(vm, KeepCopy));
    page->addWidget(OfflineRow);
    SnapshotHint = Label(QStringLiteral("hint"));
    SnapshotHint->setObjectName(QStringLiteral("SnapshotHint"));
    Bind::Follow(
        SnapshotHint, vm, [this, &vm] { SnapshotHint->setText(vm.SnapshotInfo()); },
        &DataWizardViewModel::SnapshotInfoChanged, &DataWizardViewModel::KeepCopyChanged);
    QWidget* snapshotRow = Indented(SnapshotHint, 26);
    Bind::Visible(snapshotRow, TAREL_GET(vm, KeepCopy));
    page->addWidget(snapshotRow);
    page->addWidget(Indented(KeyLabel(QStringLiteral("DataKeepCopyHint"), QStringLiteral("hint")), 26));
    page->addStretch();
    return Scrolling(content);
}

QWidget* DataWizardView::BuildObjectsPage()
{
    DataWizardViewModel& vm = model_;
    QVBoxLayout* page = nullptr;
    QWidget* content = Form::Stack(page, 10);
    auto* group = new QButtonGroup(content);
    QRadioButton* create = Bind::Check(Captioned(new QRadioButton, QStringLiteral("DataCreateObjects")),
                                       WhenOn(TAREL_PROP(vm, CreateObjects)));
    QRadioButton* none = Bind::Check(Captioned(new QRadioButton, QStringLiteral("DataNoObjects")),
                                     Bind::Of(
                                         vm, [](const DataWizardViewModel& m) { return !m.CreateObjects(); },
                                         [](DataWizardViewModel& m, bool on) {
                                             if (on) m.SetCreateObjects(false);
                                         },
                                         &DataWizardViewModel::NoObjectsChanged));
    group->addButton(create);
    group->addButton(none);
    page->addWidget(create);
    page->addWidget(none);
    page->addWidget(KeyLabel(QStringLiteral("DataObjectsHint"), QStringLiteral("hint")));
    page->addStretch();
    return content;
}

QWidget* DataWizardView::BuildPreviewPage()
{
    QVBoxLayout* page = nullptr;
    QWidget* content = Form::Stack(page, 6);
    Preview = RecordTable();
    Preview->setObjectName(QStringLiteral("Preview"));
    page->addWidget(Preview, 1);
    PreviewStatus = Label(QStringLiteral("hint"));
    PreviewStatus->setObjectName(QStringLiteral("PreviewStatus"));
    Bind::Follow(
        PreviewStatus, model_, [this] { PreviewStatus->setText(model_.PreviewStatus()); },
        &DataWizardViewModel::PreviewStatusChanged);
    page->addWidget(PreviewStatus);
    return content;
}

void DataWizardView::ShowLists()
{
    ShowTables();
    ShowFields();
    ShowFilters();
    ShowSorts();
    ShowPreview();
    SetItems(QuantityField, model_.QuantityFieldOptions(),
             model_.QuantityField() ? static_cast<int>(model_.QuantityFieldOptions().indexOf(*model_.QuantityField()))
                                    : -1);
    PreviewStatus->setText(model_.PreviewStatus());
}

void DataWizardView::ShowTables()
{
    const QSignalBlocker block(Tables);
    QStringList current;
    for (int i = 0; i < Tables->count(); ++i) current << Tables->item(i)->text();
    if (current != model_.Tables()) {
        Tables->clear();
        Tables->addItems(model_.Tables());
    }
    const int row = model_.SelectedTable() ? static_cast<int>(model_.Tables().indexOf(*model_.SelectedTable())) : -1;
    Tables->setCurrentRow(row);
}

void DataWizardView::ShowFields()
{
    Clear(fieldsLayout_);
    for (ViewModels::FieldChoice* field : model_.Fields()) {
        auto* row = new QWidget;
        auto* layout = new QHBoxLayout(row);
        layout->setContentsMargins(0, 0, 0, 0);
        auto* box = new QCheckBox(field->Name());
        box->setFixedWidth(260);
        Bind::Follow(
            box, *field,
            [box, field] {
                const QSignalBlocker block(box);
                box->setChecked(field->IsSelected());
            },
            &FieldChoice::IsSelectedChanged);
        connect(box, &QCheckBox::toggled, field, [field](bool on) { field->SetIsSelected(on); });
        layout->addWidget(box);
        QLabel* sample = Label(QStringLiteral("hint"));
        sample->setWordWrap(false);
        sample->setStyleSheet(QStringLiteral("font-size: 12px;"));
        sample->setText(sample->fontMetrics().elidedText(field->Sample(), Qt::ElideRight, 360));
        layout->addWidget(sample, 1);
        fieldsLayout_->addWidget(row);
    }
    fieldsLayout_->addStretch();
}

void DataWizardView::ShowFilters()
{
    Clear(filtersLayout_);
    for (FilterRow* filter : model_.Filters()) {
        auto* row = new QWidget;
        row->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        auto* grid = new QGridLayout(row);
        grid->setContentsMargins(0, 3, 0, 3);
        grid->setHorizontalSpacing(6);
        auto* where = KeyLabel(QStringLiteral("DataWhere"), QStringLiteral("label"));
        where->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        QComboBox* join = Bind::Choice(Items(new QComboBox, FilterRow::JoinOptions()), TAREL_PROP(*filter, JoinIndex));
        Bind::Tip(join, QStringLiteral("DataJoinTip"));
        auto* first = new QStackedWidget;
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
        auto* value = new QStackedWidget;
        value->addWidget(Bind::Text(new QLineEdit, TAREL_PROP(*filter, FixedValue)));
        value->addWidget(Bind::Item(
            Items(new QComboBox, filter->Variables()),
            NameOrNone(*filter, &FilterRow::Variable, &FilterRow::SetVariable, &FilterRow::VariableChanged)));
        Bind::Follow(
            value, *filter, [value, filter] { value->setCurrentIndex(filter->UseVariable() ? 1 : 0); },
            &FilterRow::UseVariableChanged);
        value->setFixedHeight(value->widget(1)->sizeHint().height());
        grid->addWidget(value, 0, 4);
        QPushButton* remove = RemoveButton();
        connect(remove, &QPushButton::clicked, this, [this, filter] { model_.RemoveFilter(filter); });
        grid->addWidget(remove, 0, 5);
        grid->setColumnStretch(1, 2);
        grid->setColumnStretch(4, 2);
        filtersLayout_->addWidget(row);
    }
}

void DataWizardView::ShowSorts()
{
    Clear(sortsLayout_);
    for (SortRow* sort : model_.SortRows()) {
        auto* row = new QWidget;
        row->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        auto* grid = new QGridLayout(row);
        grid->setContentsMargins(0, 3, 0, 3);
        grid->setHorizontalSpacing(6);
        QLabel* caption = Label(QStringLiteral("label"));
        caption->setFixedWidth(110);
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
        connect(remove, &QPushButton::clicked, this, [this, sort] { model_.RemoveSort(sort); });
        grid->addWidget(remove, 0, 3);
        grid->setColumnStretch(1, 2);
        sortsLayout_->addWidget(row);
    }
}

void DataWizardView::ShowPreview()
{
    FillRecordTable(Preview, model_.PreviewColumns(), model_.PreviewRecords());
}

DataWizardWindow::DataWizardWindow(DataWizardViewModel& model, QWidget* owner)
    : ScreenWindow(new DataWizardView(model), {IconKey::IconDatabase, {900, 620}, {760, 520}}, owner)
{
    setWindowTitle(model.Title());
    CloseOn(&model, &DataWizardViewModel::CloseRequested);
}

}  // namespace TarelBarcode::UI::Views
