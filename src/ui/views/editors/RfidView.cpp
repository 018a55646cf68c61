#include "ui/views/editors/RfidView.h"

#include "ui/assets/Icons.h"
#include "ui/localization/Texts.h"
#include "ui/styles/StyleSheet.h"
#include "ui/views/common/EditorLayout.h"
#include "ui/views/common/FormRows.h"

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

using Editor::FieldLabel;
using Editor::Heading;
using Form::CheckBox;
using Form::KeyText;

namespace {

const char* const kStyle = R"(
QLabel[class~="heading"][first="true"] { margin: 0px 0px 2px 0px; }
QFrame[class~="notice"] { background: #22F2B33D; border: 1px solid @TarelGoldBrush; border-radius: 4px; }
QFrame[class~="notice"] QLabel { font-size: 11.5px; background: transparent; border: none; }
#RfidNav { background: @TarelSurfaceBrush; border: none; border-right: 1px solid @TarelLineBrush; }
QListWidget[class~="nav"] { background: transparent; border: none; outline: none; }
QListWidget[class~="nav"]::item { padding: 9px 14px 9px 14px; border: none; }
QListWidget[class~="nav"]::item:selected { background: @TarelSelectedBrush; color: @TarelInkBrush; }
#RfidPreview { border: none; border-left: 1px solid @TarelLineBrush; }
QLabel#RfidEpc { font-size: 12.5px; font-weight: 600; }
QLabel#RfidEpcUri { font-size: 11px; color: @TarelMutedBrush; }
)";

QComboBox* ListOfNumbers(const std::vector<int>& numbers)
{
    QStringList items;
    for (int n : numbers) items << QString::number(n);
    return Form::Items(new QComboBox, items);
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

// A field row: the caption in a column of the width given, the editor beside it.
QWidget* FieldRow(QLabel* caption, QWidget* editor, int captionWidth = 210)
{
    return Form::Row(caption, editor, nullptr, {.CaptionWidth = captionWidth});
}

// The choice between a fixed text and a variable for one value of the tag; the text's box shares
// the row with the choice while a fixed text is chosen.
QWidget* PickerRow(QLabel* label, SourceEditor* picker)
{
    QHBoxLayout* pair = nullptr;
    QWidget* editor = Form::Stack(pair);
    pair->addWidget(Bind::Choice(Form::Items(new QComboBox, picker->Options()), TAREL_PROP(*picker, Index)), 1);
    auto* fixed = new QLineEdit;
    fixed->setFont(MonoFont());
    auto* holder = new QWidget;
    auto* inner = new QHBoxLayout(holder);
    inner->setContentsMargins(8, 0, 0, 0);
    inner->addWidget(fixed);
    Bind::Text(fixed, TAREL_PROP(*picker, Fixed));
    Bind::Visible(holder, TAREL_GET(*picker, IsFixed));
    pair->addWidget(holder, 1);
    return FieldRow(label, editor);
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

// Enabled while the setting is not left to the printer.
using Flag = const bool& (RfidViewModel::*)() const;
auto Unless(RfidViewModel& model, Flag automatic, void (RfidViewModel::*changed)())
{
    return Bind::Of(
        model, [automatic](const RfidViewModel& m) { return !(m.*automatic)(); }, changed);
}

}  // namespace

RfidView::RfidView(RfidViewModel& model, QWidget* parent) : QWidget(parent), model_(model)
{
    Editor::Dress(this, QStringLiteral("RfidView"), QString::fromLatin1(kStyle));

    QVBoxLayout* root = Form::Column(this);
    auto* middle = new QHBoxLayout;
    middle->setSpacing(0);

    auto* nav = new QFrame;
    nav->setObjectName(QStringLiteral("RfidNav"));
    nav->setFixedWidth(170);
    auto* navLayout = new QVBoxLayout(nav);
    navLayout->setContentsMargins(0, 8, 0, 8);
    auto* sectionList = new QListWidget;
    sectionList->setObjectName(QStringLiteral("SectionList"));
    Styles::SetStyleClasses(sectionList, QStringLiteral("nav"));
    sectionList->addItems(model.Sections());
    sectionList->setFrameShape(QFrame::NoFrame);
    navLayout->addWidget(Bind::Choice(sectionList, TAREL_PROP(model_, SectionIndex)));
    middle->addWidget(nav);

    QScrollArea* body = Editor::Body(new QScrollArea, QStringLiteral("RfidBody"));
    auto* content = new QWidget;
    QVBoxLayout* panels = Form::Column(content, 0, {20, 8, 20, 16});
    const std::pair<QWidget*, const char*> sections[] = {{BuildLabelPanel(), "LabelPanel"},
                                                         {BuildContentPanel(), "ContentPanel"},
                                                         {BuildSecurityPanel(), "SecurityPanel"},
                                                         {BuildSettingsPanel(), "SettingsPanel"}};
    for (int i = 0; i < 4; ++i) {
        QWidget* panel = sections[i].first;
        panel->setObjectName(QString::fromLatin1(sections[i].second));
        Bind::Visible(panel,
                      Bind::Of(
                          model_, [i](const RfidViewModel& m) { return m.SectionIndex() == i; },
                          &RfidViewModel::SectionIndexChanged));
        if (i > 0) Bind::Enabled(panel, TAREL_GET(model_, Enabled));
        panels->addWidget(panel);
    }
    panels->addStretch(1);
    body->setWidget(content);
    middle->addWidget(body, 1);
    middle->addWidget(BuildPreview());
    root->addLayout(middle, 1);

    const ButtonBar bar = MakeButtonBar(model.CancelCommand(), model.AcceptCommand());
    root->addWidget(bar.Bar);
    // Escape cancels and Enter presses OK through the view model, also where no dialog hosts the
    // view; the multi-line fields keep Return for their lines.
    ScreenKeys::On(
        this, [cancel = bar.Cancel] { cancel->click(); }, [accept = bar.Accept] { accept->click(); });
}

QWidget* RfidView::BuildLabelPanel()
{
    QVBoxLayout* stack = nullptr;
    QWidget* panel = Form::Titled(stack, Heading("RfidSectionLabel"));
    QCheckBox* enable = CheckBox("RfidEnable");
    enable->setObjectName(QStringLiteral("EnableBox"));
    Styles::SetStyleClasses(enable, QStringLiteral("strong"));
    stack->addWidget(Bind::Check(enable, TAREL_PROP(model_, Enabled)));
    stack->addWidget(Form::Hint(QStringLiteral("RfidEnableHint"), {26, 2, 0, 0}));
    QLabel* note = Form::Wrapping(QStringLiteral("hint"), {}, {26, 6, 0, 0});
    note->setText(model_.PrinterNote());
    stack->addWidget(note);
    stack->addWidget(Heading("RfidTagType"));
    QComboBox* tagTypes = Form::Items(new QComboBox, model_.TagTypeOptions());
    tagTypes->setObjectName(QStringLiteral("TagTypeList"));
    Bind::Choice(tagTypes, TAREL_PROP(model_, TagTypeIndex));
    stack->addWidget(Bind::Enabled(tagTypes, TAREL_GET(model_, Enabled)));
    stack->addWidget(Form::Hint(QStringLiteral("RfidTagTypeHint"), {0, 4, 0, 0}));
    return panel;
}

QWidget* RfidView::BuildContentPanel()
{
    QVBoxLayout* stack = nullptr;
    QWidget* panel = Form::Titled(stack, Heading("RfidEpcMemory"));
    stack->addWidget(Bind::Check(CheckBox("RfidWriteEpc"), TAREL_PROP(model_, EpcEnabled)));

    auto* epcBlock = new QWidget;
    epcBlock->setObjectName(QStringLiteral("EpcBlock"));
    QVBoxLayout* epc = Form::Column(epcBlock, 0, {26, 4, 0, 0});
    epc->addWidget(FieldRow(
        FieldLabel("RfidDataFormat"),
        Bind::Choice(Form::Items(new QComboBox, model_.EpcFormatOptions()), TAREL_PROP(model_, EpcFormatIndex))));
    auto* valueLabel = new QLabel;
    Styles::SetStyleClasses(valueLabel, QStringLiteral("fieldLabel"));
    Bind::Label(valueLabel, TAREL_GET(model_, EpcValueLabel));
    epc->addWidget(PickerRow(valueLabel, model_.EpcSource()));
    auto* valueHint = new QLabel;
    Styles::SetStyleClasses(valueHint, QStringLiteral("hint"));
    valueHint->setWordWrap(true);
    valueHint->setContentsMargins(210, 0, 0, 4);
    Bind::Label(valueHint, TAREL_GET(model_, EpcValueHint));
    epc->addWidget(valueHint);

    auto* gs1 = new QWidget;
    QVBoxLayout* gs1Stack = Form::Column(gs1);
    QWidget* serial = PickerRow(FieldLabel("RfidSerial"), model_.EpcSerial());
    gs1Stack->addWidget(Bind::Visible(serial, TAREL_GET(model_, IsSgtin)));
    gs1Stack->addWidget(
        Bind::Visible(Form::Hint(QStringLiteral("RfidSerialHint"), {210, 0, 0, 4}), TAREL_GET(model_, IsSgtin)));
    gs1Stack->addWidget(
        FieldRow(FieldLabel("RfidCompanyPrefix"),
                 Bind::Item(ListOfNumbers(RfidViewModel::CompanyPrefixOptions()),
                            Bind::Of(
                                model_, [](const RfidViewModel& m) { return QString::number(m.CompanyPrefixLength()); },
                                [](RfidViewModel& m, const QString& v) { m.SetCompanyPrefixLength(v.toInt()); },
                                &RfidViewModel::CompanyPrefixLengthChanged))));
    gs1Stack->addWidget(
        FieldRow(FieldLabel("RfidFilter"),
                 Bind::Item(ListOfNumbers(RfidViewModel::FilterOptions()),
                            Bind::Of(
                                model_, [](const RfidViewModel& m) { return QString::number(m.Filter()); },
                                [](RfidViewModel& m, const QString& v) { m.SetFilter(v.toInt()); },
                                &RfidViewModel::FilterChanged))));
    gs1Stack->addWidget(Form::Hint(QStringLiteral("RfidFilterHint"), {210, 0, 0, 0}));
    epc->addWidget(Bind::Visible(gs1, TAREL_GET(model_, IsGs1Epc)));
    stack->addWidget(Bind::Enabled(epcBlock, TAREL_GET(model_, EpcEnabled)));

    stack->addWidget(Heading("RfidUserMemory"));
    stack->addWidget(Bind::Check(CheckBox("RfidWriteUser"), TAREL_PROP(model_, UserEnabled)));
    auto* userBlock = new QWidget;
    userBlock->setObjectName(QStringLiteral("UserBlock"));
    QVBoxLayout* user = Form::Column(userBlock, 0, {26, 4, 0, 0});
    user->addWidget(FieldRow(
        FieldLabel("RfidDataFormat"),
        Bind::Choice(Form::Items(new QComboBox, model_.UserFormatOptions()), TAREL_PROP(model_, UserFormatIndex))));
    user->addWidget(PickerRow(FieldLabel("RfidUserData"), model_.UserSource()));
    auto* startBlock = Form::WholeBox(0, 255);
    startBlock->setObjectName(QStringLiteral("RfidStartBlock"));
    user->addWidget(
        FieldRow(FieldLabel("RfidStartBlock"), Bind::Number(startBlock, TAREL_PROP(model_, UserStartBlock))));
    user->addWidget(Form::Hint(QStringLiteral("RfidUserHint"), {210, 0, 0, 0}));
    stack->addWidget(Bind::Enabled(userBlock, TAREL_GET(model_, UserEnabled)));
    return panel;
}

QWidget* RfidView::BuildSecurityPanel()
{
    QVBoxLayout* stack = nullptr;
    QWidget* panel = Form::Titled(stack, Heading("RfidPasswords"));
    const auto passwordRow = [&](const char* key, const char* name, QLineEdit* box) {
        box->setObjectName(QString::fromLatin1(name));
        stack->addWidget(FieldRow(FieldLabel(key), box, 200));
    };
    passwordRow("RfidAccessCode", "AccessCodeBox", Bind::Text(PasswordBox(), TAREL_PROP(model_, AccessCode)));
    passwordRow("RfidKillCode", "KillCodeBox", Bind::Text(PasswordBox(), TAREL_PROP(model_, KillCode)));
    stack->addWidget(Form::Hint(QStringLiteral("RfidCodesHint"), {200, 0, 0, 6}));
    passwordRow("RfidCurrentCode", "CurrentCodeBox", Bind::Text(PasswordBox(), TAREL_PROP(model_, CurrentAccessCode)));
    stack->addWidget(Form::Hint(QStringLiteral("RfidCurrentCodeHint"), {200, 0, 0, 0}));

    stack->addWidget(Heading("RfidLocks"));
    using Lock = decltype(TAREL_PROP(model_, KillLockIndex));
    const std::pair<const char*, Lock> locks[] = {{"RfidLockKill", TAREL_PROP(model_, KillLockIndex)},
                                                  {"RfidLockAccess", TAREL_PROP(model_, AccessLockIndex)},
                                                  {"RfidLockEpc", TAREL_PROP(model_, EpcLockIndex)},
                                                  {"RfidLockUser", TAREL_PROP(model_, UserLockIndex)}};
    for (const auto& [key, lock] : locks)
        stack->addWidget(
            FieldRow(FieldLabel(key), Bind::Choice(Form::Items(new QComboBox, model_.LockOptions()), lock), 200));
    QFrame* warning = Notice(KeyText(QStringLiteral("RfidLocksWarning")));
    auto* spaced = new QWidget;
    auto* spacing = Form::Column(spaced, 0, {0, 10, 0, 0});
    spacing->addWidget(warning);
    stack->addWidget(spaced);
    return panel;
}

QWidget* RfidView::BuildSettingsPanel()
{
    QVBoxLayout* stack = nullptr;
    QWidget* panel = Form::Titled(stack, Heading("RfidSectionSettings"));
    stack->addWidget(Form::Hint(QStringLiteral("RfidAutoHint"), {0, 0, 0, 6}));
    const auto settingRow = [&](const char* key, QWidget* value, QCheckBox* automatic) {
        auto* row = new QWidget;
        QGridLayout* grid = Form::Grid(row, {210, 120, 0}, {.Margins = {0, 3, 0, 3}, .ColumnGap = 0});
        grid->addWidget(FieldLabel(key), 0, 0);
        grid->addWidget(automatic, 0, 1);
        grid->addWidget(value, 0, 2);
        QWidget::setTabOrder(value, automatic);
        stack->addWidget(row);
    };
    const auto autoBox = [](const auto& automatic) {
        return static_cast<QCheckBox*>(Bind::Check(CheckBox("RfidAuto"), automatic));
    };

    auto* read = Bind::Number(Form::WholeBox(0, 30), TAREL_PROP(model_, ReadPower));
    Bind::Enabled(read, Unless(model_, &RfidViewModel::AutoReadPower, &RfidViewModel::AutoReadPowerChanged));
    settingRow("RfidReadPower", read, autoBox(TAREL_PROP(model_, AutoReadPower)));

    auto* write = Bind::Number(Form::WholeBox(0, 30), TAREL_PROP(model_, WritePower));
    Bind::Enabled(write, Unless(model_, &RfidViewModel::AutoWritePower, &RfidViewModel::AutoWritePowerChanged));
    settingRow("RfidWritePower", write, autoBox(TAREL_PROP(model_, AutoWritePower)));

    QComboBox* antenna = Bind::Item(Form::Items(new QComboBox, model_.AntennaOptions()), TAREL_PROP(model_, Antenna));
    Bind::Enabled(antenna, Unless(model_, &RfidViewModel::AutoAntenna, &RfidViewModel::AutoAntennaChanged));
    settingRow("RfidAntenna", antenna, autoBox(TAREL_PROP(model_, AutoAntenna)));

    auto* position = new QWidget;
    position->setObjectName(QStringLiteral("RfidPositionRow"));
    QGridLayout* positionGrid = Form::Grid(position, {}, {.ColumnGap = 8});
    auto* mm = Form::WholeBox(0, 999);
    mm->setObjectName(QStringLiteral("RfidPositionMm"));
    positionGrid->addWidget(Bind::Number(mm, TAREL_PROP(model_, PositionMm)), 0, 0);
    positionGrid->addWidget(
        Bind::Choice(Form::Items(new QComboBox, model_.DirectionOptions()), TAREL_PROP(model_, DirectionIndex)), 0, 1);
    Bind::Enabled(position, Unless(model_, &RfidViewModel::AutoPosition, &RfidViewModel::AutoPositionChanged));
    settingRow("RfidPosition", position, autoBox(TAREL_PROP(model_, AutoPosition)));
    stack->addWidget(Form::Hint(QStringLiteral("RfidPositionHint"), {330, 0, 0, 4}));

    auto* tries = Bind::Number(Form::WholeBox(1, 10), TAREL_PROP(model_, Tries));
    Bind::Enabled(tries, Unless(model_, &RfidViewModel::AutoTries, &RfidViewModel::AutoTriesChanged));
    settingRow("RfidTries", tries, autoBox(TAREL_PROP(model_, AutoTries)));

    QComboBox* errors =
        Bind::Choice(Form::Items(new QComboBox, model_.ErrorHandlingOptions()), TAREL_PROP(model_, ErrorHandlingIndex));
    Bind::Enabled(errors, Unless(model_, &RfidViewModel::AutoErrorHandling, &RfidViewModel::AutoErrorHandlingChanged));
    settingRow("RfidErrorHandling", errors, autoBox(TAREL_PROP(model_, AutoErrorHandling)));
    stack->addWidget(Form::Hint(QStringLiteral("RfidErrorHint"), {330, 0, 0, 0}));
    return panel;
}

QWidget* RfidView::BuildPreview()
{
    auto* panel = new QFrame;
    panel->setObjectName(QStringLiteral("RfidPreview"));
    panel->setFixedWidth(250);
    QVBoxLayout* stack = Form::Column(panel, 4, {12, 12, 12, 12});
    QLabel* heading = Heading("RfidResult");
    heading->setProperty("first", true);
    stack->addWidget(heading);
    stack->addWidget(Form::Hint(QStringLiteral("RfidResultEpc")));
    auto* epcText = new QLabel;
    epcText->setObjectName(QStringLiteral("RfidEpc"));
    epcText->setFont(MonoFont());
    epcText->setWordWrap(true);
    epcText->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    Bind::Label(epcText,
                Bind::Of(
                    model_,
                    [](const RfidViewModel& m) {
                        // Long hexadecimal runs wrap only at break opportunities.
                        QString text = m.EpcPreview();
                        for (qsizetype i = text.size() - 4; i > 0; i -= 4) text.insert(i, QChar(0x200B));
                        return text;
                    },
                    &RfidViewModel::EpcPreviewChanged));
    stack->addWidget(epcText);
    auto* uriText = new QLabel;
    uriText->setObjectName(QStringLiteral("RfidEpcUri"));
    uriText->setFont(MonoFont());
    uriText->setWordWrap(true);
    uriText->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    Bind::Follow(
        uriText, model_,
        [this, uriText] {
            QString text = model_.EpcUriPreview();
            text.replace(QLatin1Char(':'), QStringLiteral(":\u200B"))
                .replace(QLatin1Char('.'), QStringLiteral(".\u200B"));
            uriText->setText(text);
            uriText->setVisible(!model_.EpcUriPreview().isEmpty());
        },
        &RfidViewModel::EpcUriPreviewChanged);
    stack->addWidget(uriText);
    auto* problems = new QLabel;
    problems->setObjectName(QStringLiteral("RfidProblems"));
    Bind::Label(problems, TAREL_GET(model_, Problems));
    auto* problemsHolder = new QWidget;
    auto* holder = Form::Column(problemsHolder, 0, {0, 8, 0, 0});
    QFrame* problemsBox = Notice(problems);
    problemsBox->setObjectName(QStringLiteral("ProblemsBox"));
    holder->addWidget(problemsBox);
    stack->addWidget(Bind::Visible(problemsHolder, TAREL_GET(model_, HasProblems)));
    stack->addWidget(Form::Hint(QStringLiteral("RfidResultHint"), {0, 10, 0, 0}));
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
