#include "ui/views/editors/RfidView.h"

#include "app/localization/Texts.h"
#include "ui/assets/Icons.h"
#include "ui/styles/StyleSheet.h"
#include "ui/views/common/EditorBindings.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace TarelBarcode::UI::Views {

using ViewModels::RfidViewModel;
using ViewModels::SourceEditor;

using Editor::CheckBox;
using Editor::FieldLabel;
using Editor::Heading;

namespace {

const char* const kStyle = R"(
#RfidView { background: @TarelPanelBrush; }
#RfidBody, #RfidBody > QWidget > QWidget { background: @TarelPanelBrush; }
QLabel[class~="fieldLabel"] { font-size: 12.5px; }
QLabel[class~="heading"] { font-size: 12px; font-weight: 600; color: @TarelCyanBrush; margin: 12px 0px 4px 0px; }
QLabel[class~="heading"][first="true"] { margin: 0px 0px 2px 0px; }
QLabel[class~="hint"] { font-size: 11.5px; color: @TarelMutedBrush; }
QFrame[class~="notice"] { background: #22F2B33D; border: 1px solid @TarelGoldBrush; border-radius: 4px; }
QFrame[class~="notice"] QLabel { font-size: 11.5px; background: transparent; border: none; }
#EditorButtonBar { background: @TarelSurfaceBrush; border: none; border-top: 1px solid @TarelLineBrush; }
#RfidNav { background: @TarelSurfaceBrush; border: none; border-right: 1px solid @TarelLineBrush; }
#RfidPreview { border: none; border-left: 1px solid @TarelLineBrush; }
QLabel#RfidEpc { font-size: 12.5px; font-weight: 600; }
QLabel#RfidEpcUri { font-size: 11px; color: @TarelMutedBrush; }
QLineEdit, QComboBox, QAbstractSpinBox { font-size: 12.5px; }
)";

QLabel* Hint(const char* key, int left = 0, int top = 0, int bottom = 0)
{
    QLabel* label = Bind::KeyLabel(QString::fromLatin1(key), QStringLiteral("hint"));
    label->setWordWrap(true);
    label->setContentsMargins(left, top, 0, bottom);
    return label;
}

QVBoxLayout* Stack(QWidget* owner, int left = 0, int top = 0)
{
    auto* stack = new QVBoxLayout(owner);
    stack->setContentsMargins(left, top, 0, 0);
    stack->setSpacing(0);
    return stack;
}

// One field row: the label column fixed, the others sharing the rest.
QGridLayout* Row(QWidget* owner, std::initializer_list<int> columns)
{
    auto* grid = new QGridLayout(owner);
    grid->setContentsMargins(0, 3, 0, 3);
    grid->setHorizontalSpacing(0);
    int c = 0;
    for (int width : columns) {
        if (width > 0) grid->setColumnMinimumWidth(c, width);
        grid->setColumnStretch(c, width > 0 ? 0 : 1);
        ++c;
    }
    return grid;
}

QComboBox* ListOf(const QStringList& items)
{
    auto* list = new QComboBox;
    list->addItems(items);
    return list;
}

QComboBox* ListOfNumbers(const std::vector<int>& numbers)
{
    auto* list = new QComboBox;
    for (int n : numbers) list->addItem(QString::number(n));
    return list;
}

QFrame* Notice(QLabel* text)
{
    auto* box = new QFrame;
    Styles::SetStyleClasses(box, QStringLiteral("notice"));
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(8, 8, 8, 8);
    text->setWordWrap(true);
    layout->addWidget(text);
    return box;
}

// The choice between a fixed text and a variable for one value of the tag.
QWidget* PickerRow(QLabel* label, SourceEditor* picker)
{
    auto* row = new QWidget;
    QGridLayout* grid = Row(row, {210, 0, 0});
    grid->addWidget(label, 0, 0);
    QComboBox* list = ListOf(picker->Options());
    Bind::Index(
        list, *picker, QStringLiteral("Index"), [picker] { return picker->Index(); },
        [picker](int v) { picker->SetIndex(v); });
    grid->addWidget(list, 0, 1);
    auto* fixed = new QLineEdit;
    fixed->setFont(MonoFont());
    auto* holder = new QWidget;
    auto* inner = new QHBoxLayout(holder);
    inner->setContentsMargins(8, 0, 0, 0);
    inner->addWidget(fixed);
    Bind::Text(
        fixed, *picker, QStringLiteral("Fixed"), [picker] { return picker->Fixed(); },
        [picker](const QString& v) { picker->SetFixed(v); });
    Bind::Visible(holder, *picker, QStringLiteral("IsFixed"), [picker] { return picker->IsFixed(); });
    grid->addWidget(holder, 0, 2);
    return row;
}

// A password field: masked, with a toggle that shows the characters while it is on.
QLineEdit* PasswordBox()
{
    auto* box = new QLineEdit;
    box->setFont(MonoFont());
    box->setMaxLength(8);
    box->setPlaceholderText(QStringLiteral("00000000"));
    box->setEchoMode(QLineEdit::Password);
    QAction* reveal = box->addAction(Assets::Icon(Assets::IconKey::IconEye), QLineEdit::TrailingPosition);
    reveal->setCheckable(true);
    reveal->setObjectName(QStringLiteral("RevealPassword"));
    QObject::connect(reveal, &QAction::toggled, box,
                     [box](bool on) { box->setEchoMode(on ? QLineEdit::Normal : QLineEdit::Password); });
    return box;
}

}  // namespace

RfidView::RfidView(RfidViewModel& model, QWidget* parent) : QWidget(parent), model_(model)
{
    setObjectName(QStringLiteral("RfidView"));
    setAttribute(Qt::WA_StyledBackground);
    FollowSkin(this, QString::fromLatin1(kStyle));

    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);
    auto* middle = new QHBoxLayout;
    middle->setSpacing(0);

    auto* nav = new QFrame;
    nav->setObjectName(QStringLiteral("RfidNav"));
    nav->setFixedWidth(170);
    auto* navLayout = new QVBoxLayout(nav);
    navLayout->setContentsMargins(0, 8, 0, 8);
    SectionList = new QListWidget;
    Styles::SetStyleClasses(SectionList, QStringLiteral("nav"));
    SectionList->addItems(model.Sections());
    SectionList->setFrameShape(QFrame::NoFrame);
    FollowSkin(SectionList,
               QStringLiteral("QListWidget { background: transparent; border: none; outline: none; }"
                              "QListWidget::item { padding: 9px 14px 9px 14px; border: none; }"
                              "QListWidget::item:selected { background: @TarelSelectedBrush;"
                              " color: @TarelInkBrush; }"));
    ViewModels::Observe(model_, QStringLiteral("SectionIndex"), SectionList, [this] {
        const QSignalBlocker block(SectionList);
        SectionList->setCurrentRow(model_.SectionIndex());
    });
    connect(SectionList, &QListWidget::currentRowChanged, this, [this](int row) {
        if (row >= 0) model_.SetSectionIndex(row);
    });
    navLayout->addWidget(SectionList);
    middle->addWidget(nav);

    auto* body = new QScrollArea;
    body->setObjectName(QStringLiteral("RfidBody"));
    body->setWidgetResizable(true);
    body->setFrameShape(QFrame::NoFrame);
    body->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* content = new QWidget;
    auto* panels = new QVBoxLayout(content);
    panels->setContentsMargins(20, 8, 20, 16);
    panels->setSpacing(0);
    Panels = {BuildLabelPanel(), BuildContentPanel(), BuildSecurityPanel(), BuildSettingsPanel()};
    const char* const flags[] = {"IsLabelSection", "IsContentSection", "IsSecuritySection", "IsSettingsSection"};
    for (int i = 0; i < 4; ++i) {
        QWidget* panel = Panels[i];
        Bind::Visible(panel, model_, QString::fromLatin1(flags[i]),
                      [m = &model_, i] { return m->SectionIndex() == i; });
        if (i > 0) TAREL_ENABLED(panel, Enabled);
        panels->addWidget(panel);
    }
    panels->addStretch(1);
    body->setWidget(content);
    middle->addWidget(body, 1);
    middle->addWidget(BuildPreview());
    root->addLayout(middle, 1);

    const ButtonBar bar = MakeButtonBar(model.CancelCommand(), model.AcceptCommand());
    AcceptButton = bar.Accept;
    CancelButton = bar.Cancel;
    root->addWidget(bar.Bar);
}

QWidget* RfidView::BuildLabelPanel()
{
    auto* panel = new QWidget;
    QVBoxLayout* stack = Stack(panel);
    stack->addWidget(Heading("RfidSectionLabel"));
    EnableBox = CheckBox("RfidEnable");
    EnableBox->setStyleSheet(QStringLiteral("font-weight: 600;"));
    TAREL_CHECK(EnableBox, Enabled);
    stack->addWidget(EnableBox);
    stack->addWidget(Hint("RfidEnableHint", 26, 2));
    auto* note = new QLabel;
    Styles::SetStyleClasses(note, QStringLiteral("hint"));
    note->setWordWrap(true);
    note->setContentsMargins(26, 6, 0, 0);
    note->setText(model_.PrinterNote());
    stack->addWidget(note);
    stack->addWidget(Heading("RfidTagType"));
    TagTypeList = ListOf(model_.TagTypeOptions());
    TAREL_INDEX(TagTypeList, TagTypeIndex);
    TAREL_ENABLED(TagTypeList, Enabled);
    stack->addWidget(TagTypeList);
    stack->addWidget(Hint("RfidTagTypeHint", 0, 4));
    return panel;
}

QWidget* RfidView::BuildContentPanel()
{
    auto* panel = new QWidget;
    QVBoxLayout* stack = Stack(panel);
    stack->addWidget(Heading("RfidEpcMemory"));
    QCheckBox* writeEpc = CheckBox("RfidWriteEpc");
    TAREL_CHECK(writeEpc, EpcEnabled);
    stack->addWidget(writeEpc);

    EpcBlock = new QWidget;
    QVBoxLayout* epc = Stack(EpcBlock, 26, 4);
    auto* formatRow = new QWidget;
    QGridLayout* format = Row(formatRow, {210, 0});
    format->addWidget(FieldLabel("RfidDataFormat"), 0, 0);
    QComboBox* formats = ListOf(model_.EpcFormatOptions());
    TAREL_INDEX(formats, EpcFormatIndex);
    format->addWidget(formats, 0, 1);
    epc->addWidget(formatRow);
    auto* valueLabel = new QLabel;
    Styles::SetStyleClasses(valueLabel, QStringLiteral("fieldLabel"));
    Bind::Label(valueLabel, model_, QStringLiteral("EpcValueLabel"), [m = &model_] { return m->EpcValueLabel(); });
    epc->addWidget(PickerRow(valueLabel, model_.EpcSource()));
    auto* valueHint = new QLabel;
    Styles::SetStyleClasses(valueHint, QStringLiteral("hint"));
    valueHint->setWordWrap(true);
    valueHint->setContentsMargins(210, 0, 0, 4);
    Bind::Label(valueHint, model_, QStringLiteral("EpcValueHint"), [m = &model_] { return m->EpcValueHint(); });
    epc->addWidget(valueHint);

    auto* gs1 = new QWidget;
    QVBoxLayout* gs1Stack = Stack(gs1);
    QWidget* serial = PickerRow(FieldLabel("RfidSerial"), model_.EpcSerial());
    TAREL_VISIBLE(serial, IsSgtin);
    gs1Stack->addWidget(serial);
    QLabel* serialHint = Hint("RfidSerialHint", 210, 0, 4);
    TAREL_VISIBLE(serialHint, IsSgtin);
    gs1Stack->addWidget(serialHint);
    auto* prefixRow = new QWidget;
    QGridLayout* prefix = Row(prefixRow, {210, 0});
    prefix->addWidget(FieldLabel("RfidCompanyPrefix"), 0, 0);
    QComboBox* prefixes = ListOfNumbers(RfidViewModel::CompanyPrefixOptions());
    Bind::Item(
        prefixes, model_, QStringLiteral("CompanyPrefixLength"),
        [m = &model_] { return QString::number(m->CompanyPrefixLength()); },
        [m = &model_](const QString& v) { m->SetCompanyPrefixLength(v.toInt()); });
    prefix->addWidget(prefixes, 0, 1);
    gs1Stack->addWidget(prefixRow);
    auto* filterRow = new QWidget;
    QGridLayout* filter = Row(filterRow, {210, 0});
    filter->addWidget(FieldLabel("RfidFilter"), 0, 0);
    QComboBox* filters = ListOfNumbers(RfidViewModel::FilterOptions());
    Bind::Item(
        filters, model_, QStringLiteral("Filter"), [m = &model_] { return QString::number(m->Filter()); },
        [m = &model_](const QString& v) { m->SetFilter(v.toInt()); });
    filter->addWidget(filters, 0, 1);
    gs1Stack->addWidget(filterRow);
    gs1Stack->addWidget(Hint("RfidFilterHint", 210));
    TAREL_VISIBLE(gs1, IsGs1Epc);
    epc->addWidget(gs1);
    TAREL_ENABLED(EpcBlock, EpcEnabled);
    stack->addWidget(EpcBlock);

    stack->addWidget(Heading("RfidUserMemory"));
    QCheckBox* writeUser = CheckBox("RfidWriteUser");
    TAREL_CHECK(writeUser, UserEnabled);
    stack->addWidget(writeUser);
    UserBlock = new QWidget;
    QVBoxLayout* user = Stack(UserBlock, 26, 4);
    auto* userFormatRow = new QWidget;
    QGridLayout* userFormat = Row(userFormatRow, {210, 0});
    userFormat->addWidget(FieldLabel("RfidDataFormat"), 0, 0);
    QComboBox* userFormats = ListOf(model_.UserFormatOptions());
    TAREL_INDEX(userFormats, UserFormatIndex);
    userFormat->addWidget(userFormats, 0, 1);
    user->addWidget(userFormatRow);
    user->addWidget(PickerRow(FieldLabel("RfidUserData"), model_.UserSource()));
    auto* blockRow = new QWidget;
    QGridLayout* block = Row(blockRow, {210, 0});
    block->addWidget(FieldLabel("RfidStartBlock"), 0, 0);
    auto* startBlock = new NumberBox(0, 255);
    startBlock->setObjectName(QStringLiteral("RfidStartBlock"));
    TAREL_NUMBER(startBlock, UserStartBlock);
    block->addWidget(startBlock, 0, 1);
    user->addWidget(blockRow);
    user->addWidget(Hint("RfidUserHint", 210));
    TAREL_ENABLED(UserBlock, UserEnabled);
    stack->addWidget(UserBlock);
    return panel;
}

QWidget* RfidView::BuildSecurityPanel()
{
    auto* panel = new QWidget;
    QVBoxLayout* stack = Stack(panel);
    stack->addWidget(Heading("RfidPasswords"));
    const auto passwordRow = [&](const char* key, QLineEdit* box) {
        auto* row = new QWidget;
        QGridLayout* grid = Row(row, {200, 0});
        grid->addWidget(FieldLabel(key), 0, 0);
        grid->addWidget(box, 0, 1);
        PasswordBoxes << box;
        stack->addWidget(row);
    };
    QLineEdit* access = PasswordBox();
    TAREL_TEXT(access, AccessCode);
    passwordRow("RfidAccessCode", access);
    QLineEdit* kill = PasswordBox();
    TAREL_TEXT(kill, KillCode);
    passwordRow("RfidKillCode", kill);
    stack->addWidget(Hint("RfidCodesHint", 200, 0, 6));
    QLineEdit* current = PasswordBox();
    TAREL_TEXT(current, CurrentAccessCode);
    passwordRow("RfidCurrentCode", current);
    stack->addWidget(Hint("RfidCurrentCodeHint", 200));

    stack->addWidget(Heading("RfidLocks"));
    using Getter = const int& (RfidViewModel::*)() const;
    using Setter = void (RfidViewModel::*)(const int&);
    const std::tuple<const char*, const char*, Getter, Setter> locks[] = {
        {"RfidLockKill", "KillLockIndex", &RfidViewModel::KillLockIndex, &RfidViewModel::SetKillLockIndex},
        {"RfidLockAccess", "AccessLockIndex", &RfidViewModel::AccessLockIndex, &RfidViewModel::SetAccessLockIndex},
        {"RfidLockEpc", "EpcLockIndex", &RfidViewModel::EpcLockIndex, &RfidViewModel::SetEpcLockIndex},
        {"RfidLockUser", "UserLockIndex", &RfidViewModel::UserLockIndex, &RfidViewModel::SetUserLockIndex}};
    for (const auto& [key, name, get, set] : locks) {
        auto* row = new QWidget;
        QGridLayout* grid = Row(row, {200, 0});
        grid->addWidget(FieldLabel(key), 0, 0);
        QComboBox* list = ListOf(model_.LockOptions());
        Bind::Index(
            list, model_, QString::fromLatin1(name), [m = &model_, get = get] { return (m->*get)(); },
            [m = &model_, set = set](int v) { (m->*set)(v); });
        grid->addWidget(list, 0, 1);
        stack->addWidget(row);
    }
    QFrame* warning = Notice(Bind::KeyLabel(QStringLiteral("RfidLocksWarning")));
    auto* spaced = new QWidget;
    auto* spacing = Stack(spaced, 0, 10);
    spacing->addWidget(warning);
    stack->addWidget(spaced);
    return panel;
}

QWidget* RfidView::BuildSettingsPanel()
{
    auto* panel = new QWidget;
    QVBoxLayout* stack = Stack(panel);
    stack->addWidget(Heading("RfidSectionSettings"));
    stack->addWidget(Hint("RfidAutoHint", 0, 0, 6));
    const auto settingRow = [&](const char* key, QWidget* value, QCheckBox* automatic) {
        auto* row = new QWidget;
        QGridLayout* grid = Row(row, {210, 120, 0});
        grid->addWidget(FieldLabel(key), 0, 0);
        grid->addWidget(automatic, 0, 1);
        grid->addWidget(value, 0, 2);
        QWidget::setTabOrder(value, automatic);
        stack->addWidget(row);
    };
    const auto autoBox = [] { return CheckBox("RfidAuto"); };

    auto* read = new NumberBox(0, 30);
    TAREL_NUMBER(read, ReadPower);
    QCheckBox* autoRead = autoBox();
    TAREL_CHECK(autoRead, AutoReadPower);
    Bind::Enabled(read, model_, QStringLiteral("AutoReadPower"), [m = &model_] { return !m->AutoReadPower(); });
    settingRow("RfidReadPower", read, autoRead);

    auto* write = new NumberBox(0, 30);
    TAREL_NUMBER(write, WritePower);
    QCheckBox* autoWrite = autoBox();
    TAREL_CHECK(autoWrite, AutoWritePower);
    Bind::Enabled(write, model_, QStringLiteral("AutoWritePower"), [m = &model_] { return !m->AutoWritePower(); });
    settingRow("RfidWritePower", write, autoWrite);

    QComboBox* antenna = ListOf(model_.AntennaOptions());
    Bind::Item(
        antenna, model_, QStringLiteral("Antenna"), [m = &model_] { return m->Antenna(); },
        [m = &model_](const QString& v) { m->SetAntenna(v); });
    QCheckBox* autoAntenna = autoBox();
    TAREL_CHECK(autoAntenna, AutoAntenna);
    Bind::Enabled(antenna, model_, QStringLiteral("AutoAntenna"), [m = &model_] { return !m->AutoAntenna(); });
    settingRow("RfidAntenna", antenna, autoAntenna);

    auto* position = new QWidget;
    position->setObjectName(QStringLiteral("RfidPositionRow"));
    auto* positionGrid = new QGridLayout(position);
    positionGrid->setContentsMargins(0, 0, 0, 0);
    positionGrid->setHorizontalSpacing(8);
    auto* mm = new NumberBox(0, 999);
    mm->setObjectName(QStringLiteral("RfidPositionMm"));
    TAREL_NUMBER(mm, PositionMm);
    QComboBox* direction = ListOf(model_.DirectionOptions());
    TAREL_INDEX(direction, DirectionIndex);
    positionGrid->addWidget(mm, 0, 0);
    positionGrid->addWidget(direction, 0, 1);
    QCheckBox* autoPosition = autoBox();
    TAREL_CHECK(autoPosition, AutoPosition);
    Bind::Enabled(position, model_, QStringLiteral("AutoPosition"), [m = &model_] { return !m->AutoPosition(); });
    settingRow("RfidPosition", position, autoPosition);
    stack->addWidget(Hint("RfidPositionHint", 330, 0, 4));

    auto* tries = new NumberBox(1, 10);
    TAREL_NUMBER(tries, Tries);
    QCheckBox* autoTries = autoBox();
    TAREL_CHECK(autoTries, AutoTries);
    Bind::Enabled(tries, model_, QStringLiteral("AutoTries"), [m = &model_] { return !m->AutoTries(); });
    settingRow("RfidTries", tries, autoTries);

    QComboBox* errors = ListOf(model_.ErrorHandlingOptions());
    TAREL_INDEX(errors, ErrorHandlingIndex);
    QCheckBox* autoErrors = autoBox();
    TAREL_CHECK(autoErrors, AutoErrorHandling);
    Bind::Enabled(errors, model_, QStringLiteral("AutoErrorHandling"),
                  [m = &model_] { return !m->AutoErrorHandling(); });
    settingRow("RfidErrorHandling", errors, autoErrors);
    stack->addWidget(Hint("RfidErrorHint", 330));
    return panel;
}

QWidget* RfidView::BuildPreview()
{
    auto* panel = new QFrame;
    panel->setObjectName(QStringLiteral("RfidPreview"));
    panel->setFixedWidth(250);
    auto* stack = new QVBoxLayout(panel);
    stack->setContentsMargins(12, 12, 12, 12);
    stack->setSpacing(4);
    QLabel* heading = Heading("RfidResult");
    heading->setProperty("first", true);
    stack->addWidget(heading);
    stack->addWidget(Hint("RfidResultEpc"));
    EpcPreviewText = new QLabel;
    EpcPreviewText->setObjectName(QStringLiteral("RfidEpc"));
    EpcPreviewText->setFont(MonoFont());
    EpcPreviewText->setWordWrap(true);
    EpcPreviewText->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    Bind::Label(EpcPreviewText, model_, QStringLiteral("EpcPreview"), [m = &model_] {
        // Long hexadecimal runs wrap only at break opportunities.
        QString text = m->EpcPreview();
        for (qsizetype i = text.size() - 4; i > 0; i -= 4) text.insert(i, QChar(0x200B));
        return text;
    });
    stack->addWidget(EpcPreviewText);
    EpcUriText = new QLabel;
    EpcUriText->setObjectName(QStringLiteral("RfidEpcUri"));
    EpcUriText->setFont(MonoFont());
    EpcUriText->setWordWrap(true);
    EpcUriText->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    ViewModels::Observe(model_, QStringLiteral("EpcUriPreview"), EpcUriText, [this] {
        QString text = model_.EpcUriPreview();
        text.replace(QLatin1Char(':'), QStringLiteral(":\u200B")).replace(QLatin1Char('.'), QStringLiteral(".\u200B"));
        EpcUriText->setText(text);
        EpcUriText->setVisible(!model_.EpcUriPreview().isEmpty());
    });
    stack->addWidget(EpcUriText);
    auto* problems = new QLabel;
    problems->setObjectName(QStringLiteral("RfidProblems"));
    Bind::Label(problems, model_, QStringLiteral("Problems"), [m = &model_] { return m->Problems(); });
    auto* problemsHolder = new QWidget;
    auto* holder = Stack(problemsHolder, 0, 8);
    ProblemsBox = Notice(problems);
    holder->addWidget(ProblemsBox);
    TAREL_VISIBLE(problemsHolder, HasProblems);
    stack->addWidget(problemsHolder);
    stack->addWidget(Hint("RfidResultHint", 0, 10));
    stack->addStretch(1);
    return panel;
}

// ---- Window

RfidWindow::RfidWindow(RfidViewModel& model, QWidget* owner)
    : ScreenWindow(new RfidView(model), {Assets::IconKey::IconBarcode, {1000, 640}, {860, 500}}, owner)
{
    SetTitle(QStringLiteral("RfidTitle"));
    CloseOn(&model, &RfidViewModel::CloseRequested);
}

}  // namespace TarelBarcode::UI::Views
