// The options and history pages of the backstage.
#include "core/model/EnumNames.h"
#include "ui/localization/Texts.h"
#include "ui/styles/ButtonIcon.h"
#include "ui/styles/SkinOption.h"
#include "ui/styles/StyleSheet.h"
#include "ui/viewmodels/mainview/GlobalStoreViewModel.h"
#include "ui/viewmodels/mainview/MainViewModel.h"
#include "ui/viewmodels/mainview/ViewOptionsViewModel.h"
#include "ui/views/common/FormRows.h"
#include "ui/views/common/InWindowComboBox.h"
#include "ui/views/common/ViewBindings.h"
#include "ui/views/mainview/Backstage.h"
#include "ui/views/mainview/BackstageParts.h"
#include "ui/views/shell/LanguageSwitch.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>
#include <vector>

namespace TarelBarcode::UI::Views {

using Assets::IconKey;
using Localization::Texts;
using ViewModels::GlobalStoreViewModel;
using ViewModels::MainViewModel;
using ViewModels::ViewOptionsViewModel;
using namespace BackstageParts;

namespace {

// An option's row: its caption in a column 200 wide, the field as wide as it asks.
constexpr Form::RowShape OptionRow{.CaptionWidth = 200, .Margin = 0, .Fill = false};

// A check box or radio named and captioned by its key, for Bind::Check.
template <class Button>
Button* OptionButton(const char* key)
{
    auto* button = new Button;
    button->setObjectName(QStringLiteral("Opt") + QString::fromLatin1(key));
    Bind::Text(button, QString::fromLatin1(key));
    // Qt would otherwise let only one radio per parent stay checked. With that off, choosing one
    // radio doesn't uncheck its neighbours here; the checked state of each is left to the property
    // it is bound to.
    if constexpr (std::is_same_v<Button, QRadioButton>) button->setAutoExclusive(false);
    return button;
}

// Wraps a page or list body in a frameless scroll area and hands it back without a parent, for the
// caller to place. The scroll area takes ownership of the body, whose object name is replaced
// here, so a name set earlier doesn't last.
QScrollArea* PageScroll(QWidget* body)
{
    auto* scroll = new QScrollArea;
    scroll->setFocusPolicy(Qt::NoFocus);  // Tab goes to what it holds
    scroll->setObjectName(QStringLiteral("BackstagePage"));
    scroll->setFrameShape(QFrame::NoFrame);
    // Lets the body follow the viewport's width and height down to its own minimum size; without
    // it the body would keep its own size and leave the rest of the page bare.
    scroll->setWidgetResizable(true);
    body->setObjectName(QStringLiteral("BackstagePageBody"));
    scroll->setWidget(body);
    return scroll;
}

QLineEdit* NamedLine(const char* name)
{
    auto* box = new QLineEdit;
    box->setObjectName(QString::fromLatin1(name));
    return box;
}

// The connection to the shared table of global counters.
QFrame* GlobalStoreCard(GlobalStoreViewModel& model)
{
    // Card fills this pointer in with the layout of the new card, so it can only be used after
    // that call.
    QVBoxLayout* column = nullptr;
    auto* card = Card(column, 10);
    card->setObjectName(QStringLiteral("OptGlobalCard"));
    column->addWidget(CardTitle(QStringLiteral("OptGlobalTitle")));
    column->addWidget(Muted(QStringLiteral("OptGlobalHint")));

    auto* form = new QWidget;
    QVBoxLayout* rows = Form::Column(form);
    // The caption width equals that of OptionRow, so captions take the same room in this card as
    // in the general one.
    const Form::FieldParts field{.Shape = {.CaptionWidth = 200, .Margin = 4}};
    auto* server = NamedLine("OptGlobalServer");
    // Shown only while the box is empty and never stored as a value. The escaped backslash appears
    // as one, between server and instance name.
    server->setPlaceholderText(QStringLiteral("SERVIDOR\\SQLEXPRESS"));
    rows->addWidget(Form::Field(QStringLiteral("OptGlobalServer"), server, TAREL_PROP(model, GlobalServerName), field));
    rows->addWidget(Form::Field(QStringLiteral("OptGlobalDatabase"), NamedLine("OptGlobalDatabase"),
                                TAREL_PROP(model, GlobalDatabase), field));
    // The check box carries its own text, so the row's caption stays empty and the row gets its
    // name separately.
    auto* windows = OptionButton<QCheckBox>("OptGlobalWindowsAuth");
    rows->addWidget(Form::Field({}, windows, TAREL_PROP(model, GlobalWindowsAuth),
                                {.Name = QStringLiteral("OptGlobalWindowsAuth"), .Shape = field.Shape}));
    // Off by default: the certificate is checked unless the user opts out.
    rows->addWidget(Form::Field({}, OptionButton<QCheckBox>("DataTrustCert"),
                                TAREL_PROP(model, GlobalTrustServerCertificate),
                                {.Name = QStringLiteral("OptGlobalTrustCert"), .Shape = field.Shape}));
    // This row and the password's are kept in variables because the binding below switches them as
    // a whole, captions included.
    QWidget* user =
        Form::Field(QStringLiteral("OptGlobalUser"), NamedLine("OptGlobalUser"), TAREL_PROP(model, GlobalUser), field);
    rows->addWidget(user);
    auto* password = NamedLine("OptGlobalPassword");
    password->setEchoMode(QLineEdit::Password);
    Styles::SetStyleClasses(password, QStringLiteral("dots"));
    QWidget* passwordRow =
        Form::Field(QStringLiteral("OptGlobalPassword"), password, TAREL_PROP(model, GlobalPassword), field);
    rows->addWidget(passwordRow);
    // The lambda copies the row pointers but holds the model by reference, so the model has to
    // outlive the form.
    Bind::Follow(
        form, model,
        [=, &model] {
            // User and password belong to the server's own login. With Windows authentication on,
            // own is false and both rows are disabled; what was typed in them is not cleared here.
            const bool own = !model.GlobalWindowsAuth();
            user->setEnabled(own);
            passwordRow->setEnabled(own);
        },
        &GlobalStoreViewModel::GlobalWindowsAuthChanged);
    column->addWidget(form);

    auto* actions = new QHBoxLayout;
    actions->setSpacing(12);
    auto* save = new QPushButton;
    save->setObjectName(QStringLiteral("OptGlobalSave"));
    Bind::Text(save, QStringLiteral("OptGlobalSave"));
    // The command can't run again while a save is under way.
    Bind::Command(save, model.SaveGlobalStoreCommand());
    actions->addWidget(save, 0, Qt::AlignVCenter);
    auto* status = new QLabel;
    status->setObjectName(QStringLiteral("OptGlobalStatus"));
    // A long message wraps within 400 pixels and grows downwards instead of widening the card.
    status->setWordWrap(true);
    status->setMaximumWidth(400);
    Bind::Label(status, TAREL_GET(model, GlobalStatus));
    // Text and colour follow separate signals. The full class list is set each time, so "error"
    // goes away again once the status is no longer an error.
    Bind::Follow(
        status, model,
        [status, &model] {
            // The backstage's sheet colours an error status.
            Styles::SetStyleClasses(
                status, model.GlobalStatusIsError() ? QStringLiteral("status error") : QStringLiteral("status"));
        },
        &GlobalStoreViewModel::GlobalStatusIsErrorChanged);
    actions->addWidget(status, 1, Qt::AlignVCenter);
    column->addLayout(actions);
    return card;
}

}  // namespace

// Stacks the general, design and global store cards in one column inside a scroll area. The
// controls are bound to the view models, so the page is built once and has no refill step like the
// history page's FillHistory.
QWidget* BackstageView::BuildOptionsPage()
{
    auto* body = new QWidget;
    auto* outer = new QHBoxLayout(body);
    outer->setContentsMargins(34, 24, 34, 24);
    auto* content = new QWidget;
    // The column stays between 560 and 640 wide. With the side margins of 34 each, the body needs
    // at least 560 + 68 = 628, and a narrower viewport scrolls sideways.
    content->setMaximumWidth(640);
    content->setMinimumWidth(560);
    QVBoxLayout* column = Form::Column(content, 14);
    column->addWidget(Form::KeyText(QStringLiteral("BackstageOptions"), QStringLiteral("pageTitle")));

    QVBoxLayout* general = nullptr;
    auto* generalCard = Card(general, 12);
    general->addWidget(CardTitle(QStringLiteral("BackstageGeneral")));
    auto* languages = new LanguageSwitch([this](const QString& code) { model_.UseLanguage(code); });
    languages->setObjectName(QStringLiteral("OptLanguage"));
    general->addWidget(Form::Row(Form::KeyText(QStringLiteral("BackstageLanguage")), languages, nullptr, OptionRow));
    auto* skins = new InWindowComboBox;
    skins->setObjectName(QStringLiteral("OptSkin"));
    skins->setFixedWidth(220);
    for (auto skin : model_.SkinOptions()) {
        // The option is a child of the combo box and lives as long as it does, so its NameChanged
        // can still rename the entry after this loop has ended.
        auto* option = new Styles::SkinOption(skin, skins);
        // The skin's number is stored as the item's data, and the handlers below look entries up
        // by it rather than by position. They therefore don't depend on the order of SkinOptions.
        skins->addItem(option->Name(), QVariant::fromValue(static_cast<int>(skin)));
        connect(option, &Styles::SkinOption::NameChanged, skins, [skins, option] {
            skins->setItemText(skins->findData(static_cast<int>(option->Skin())), option->Name());
        });
    }
    // A skin that isn't in the list makes findData return -1, which leaves the box with no entry
    // selected.
    Bind::Follow(
        skins, model_,
        [this, skins] { skins->setCurrentIndex(skins->findData(static_cast<int>(model_.SelectedSkin()))); },
        &MainViewModel::SelectedSkinChanged);
    // activated fires only when the user picks an entry, not on setCurrentIndex, so the binding
    // above can't write back to the model and start a loop.
    connect(skins, &QComboBox::activated, skins, [this, skins](int index) {
        model_.SetSelectedSkin(static_cast<Services::AppSkin>(skins->itemData(index).toInt()));
    });
    general->addWidget(Form::Row(Form::KeyText(QStringLiteral("GroupAppearance")), skins, nullptr, OptionRow));
    general->addWidget(Bind::Check(OptionButton<QCheckBox>("OptShowSplash"), TAREL_PROP(model_, ShowSplashOnStartup)));
    column->addWidget(generalCard);

    QVBoxLayout* design = nullptr;
    auto* designCard = Card(design, 10);
    design->addWidget(CardTitle(QStringLiteral("BackstageDesign")));
    ViewOptionsViewModel& view = model_.ViewOptions();
    design->addWidget(Bind::Check(OptionButton<QCheckBox>("ViewShowNames"), TAREL_PROP(view, ShowObjectNames)));
    design->addWidget(
        Bind::Check(OptionButton<QCheckBox>("ViewShowPrinterElements"), TAREL_PROP(view, ShowPrinterElements)));
    design->addWidget(Bind::Check(OptionButton<QCheckBox>("ViewShowDataSources"), TAREL_PROP(view, ShowDataSources)));
    auto* snaps = new QWidget;
    QHBoxLayout* snapRow = Form::Across(snaps, 16);
    snapRow->addWidget(Bind::Check(OptionButton<QRadioButton>("ViewSnapObjects"), TAREL_PROP(view, SnapToObjects)));
    snapRow->addWidget(Bind::Check(OptionButton<QRadioButton>("ViewSnapGrid"), TAREL_PROP(view, SnapToGrid)));
    snapRow->addWidget(Bind::Check(OptionButton<QRadioButton>("ViewSnapNone"), TAREL_PROP(view, SnapNone)));
    snapRow->addStretch();
    design->addWidget(snaps);
    column->addWidget(designCard);
    column->addWidget(GlobalStoreCard(model_.GlobalStore()));
    column->addStretch();

    // The alignment holds the column at the top left instead of stretching it over the page.
    outer->addWidget(content, 1, Qt::AlignLeft | Qt::AlignTop);
    outer->addStretch(0);
    return PageScroll(body);
}

// Builds the fixed parts of the page once: title, tools, summary, empty note and the list's frame.
// The rows come from FillHistory, which needs historyRows_ and its closing stretch to exist before
// its first call.
QWidget* BackstageView::BuildHistoryPage()
{
    ViewModels::PrintHistoryViewModel& history = model_.HistoryPage();
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("HistoryPage"));
    QVBoxLayout* column = Form::Column(page, 12, {28, 22, 24, 18});
    column->addWidget(Form::KeyText(QStringLiteral("HistoryTitle"), QStringLiteral("pageTitle small")));

    auto* tools = new QHBoxLayout;
    tools->setSpacing(0);
    auto* search = new QLineEdit;
    search->setObjectName(QStringLiteral("HistorySearch"));
    search->setFixedWidth(320);
    search->setClearButtonEnabled(true);
    // The key's text goes to the placeholder, since the box's own text is the search term.
    Bind::Key(search, QStringLiteral("HistorySearch"),
              [search](const QString& text) { search->setPlaceholderText(text); });
    // Typing sets the search in the model, whose signal leads back here. The comparison stops that
    // round trip: setText with the same text would still move the cursor to the end in the middle
    // of typing.
    Bind::Follow(
        search, history,
        [search, &history] {
            if (search->text() != history.Search()) search->setText(history.Search());
        },
        &ViewModels::PrintHistoryViewModel::SearchChanged);
    // textChanged also fires for setText, so a search changed by the model comes back as a
    // SetSearch with the value it already has.
    connect(search, &QLineEdit::textChanged, search, [&history](const QString& text) { history.SetSearch(text); });
    tools->addWidget(search);
    tools->addSpacing(10);
    struct Tool {
        IconKey Icon;
        const char* Key;
        ViewModels::Command* Command;
    };
    // The list's order is the order of the buttons from left to right. Each key serves both as
    // object name and as text key.
    for (const Tool& tool : {Tool{IconKey::IconRefresh, "HistoryRefresh", history.ReloadCommand()},
                             Tool{IconKey::IconExcel, "HistoryExport", history.ExportCommand()},
                             Tool{IconKey::IconDelete, "HistoryClear", history.ClearCommand()}}) {
        auto* button = new QPushButton;
        button->setObjectName(QString::fromLatin1(tool.Key));
        Controls::ButtonIcon::Set(button, tool.Icon);
        Bind::Text(button, QString::fromLatin1(tool.Key));
        Bind::Command(button, tool.Command);
        tools->addWidget(button);
        tools->addSpacing(8);
    }
    tools->addStretch();
    column->addLayout(tools);
    auto* summary = Muted();
    summary->setObjectName(QStringLiteral("HistorySummary"));
    // The summary is set together with the rows.
    Bind::Follow(
        summary, history, [summary, &history] { summary->setText(history.Summary()); },
        &ViewModels::PrintHistoryViewModel::RowsChanged);
    column->addWidget(summary);

    auto* empty = Muted(QStringLiteral("HistoryEmpty"));
    empty->setObjectName(QStringLiteral("HistoryEmpty"));
    Styles::AddStyleClass(empty, QStringLiteral("large"));
    Bind::Visible(empty, TAREL_GET(history, IsEmpty));
    column->addWidget(empty);
    auto* list = new QWidget;
    list->setObjectName(QStringLiteral("HistoryRows"));
    historyRows_ = new QVBoxLayout(list);
    historyRows_->setContentsMargins(0, 0, 0, 0);
    historyRows_->setSpacing(0);
    // This stretch stays the last item for good. It keeps a few rows at the top, and FillHistory
    // counts on it when it clears and inserts.
    historyRows_->addStretch();
    auto* scroll = PageScroll(list);
    // Rows have to fit the viewport's width; the name and printer labels give way for that in
    // FillHistory.
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    column->addWidget(scroll, 1);
    // With the list as context, the connection ends when the list is destroyed, before
    // historyRows_ could be used without it.
    connect(&history, &ViewModels::PrintHistoryViewModel::RowsChanged, list, [this] { FillHistory(); });
    // The connection reports only later changes, so the rows already in the model are filled in
    // here.
    FillHistory();
    return page;
}

// Rebuilds the whole list from the model: drops the old rows, makes a frame for each entry, then
// gives the count column one width across the rows. No row widget is reused, so pointers to them
// don't survive a RowsChanged. With no entries only the stretch remains and the width pass does
// nothing.
void BackstageView::FillHistory()
{
    // Takes from the front until only the closing stretch is left.
    while (historyRows_->count() > 1) {
        auto* item = historyRows_->takeAt(0);
        // Hidden at once: the deferred delete may come only after the next paint.
        if (QWidget* old = item->widget()) {
            old->hide();
            old->deleteLater();
        }
        // takeAt hands the layout item over to the caller. Deleting it doesn't delete the widget,
        // which is why that is dealt with separately above.
        delete item;
    }
    int index = 0;
    // The counts' column is as wide as the widest count, so "96,000 of 100,000" stays beside its badge.
    std::vector<std::pair<QLabel*, QGridLayout*>> counts;
    for (const auto& row : model_.HistoryPage().Rows()) {
        auto* frame = new QFrame;
        frame->setObjectName(QStringLiteral("HistoryRow"));
        Styles::SetStyleClasses(frame, QStringLiteral("historyRow"));
        QGridLayout* grid =
            Form::Grid(frame, {150, 0, 110, 140}, {.Margins = {4, 8, 4, 8}, .RowGap = 0, .ColumnGap = 0});
        auto text = [](const QString& value, const QString& classes) {
            QLabel* label = Form::Text(classes);
            label->setText(value);
            return label;
        };
        auto* when = new QVBoxLayout;
        when->setSpacing(1);
        when->addWidget(text(row.When, QStringLiteral("historyWhen")));
        when->addWidget(text(row.User(), QStringLiteral("muted historyNote")));
        grid->addLayout(when, 0, 0);
        auto* what = new QVBoxLayout;
        what->setSpacing(1);
        what->setContentsMargins(8, 0, 8, 0);
        auto* label = text(row.Label(), QStringLiteral("historyName"));
        auto* printer = text(row.Printer(), QStringLiteral("muted historyNote"));
        // Ignored keeps a long name or printer from widening the row; the labels take whatever
        // width the other columns leave.
        for (QLabel* l : {label, printer}) l->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        what->addWidget(label);
        what->addWidget(printer);
        grid->addLayout(what, 0, 1);
        auto* count = text(row.Count, QStringLiteral("historyName"));
        count->setObjectName(QStringLiteral("HistoryCount"));
        // Each row has a grid of its own, so the columns don't line up by themselves. Label and
        // grid are kept for the pass at the end.
        counts.push_back({count, grid});
        grid->addWidget(count, 0, 2, Qt::AlignVCenter);
        auto* badge = new QLabel(row.Outcome);
        badge->setObjectName(QStringLiteral("HistoryBadge"));
        // Each way a job can end has its own colour; a job that went well but has notes is told apart.
        const bool fine =
            row.Entry.Outcome == Printing::PrintOutcome::Completed || row.Entry.Outcome == Printing::PrintOutcome::Sent;
        // For example, a Completed job with IsProblem set gets "badge noted", and without it
        // "badge " plus the outcome's enum name. Any outcome other than Completed or Sent keeps
        // its own name even when IsProblem is set. The style sheet has to use the same names, so
        // renaming an enumerator affects the colours.
        Styles::SetStyleClasses(
            badge,
            QStringLiteral("badge ")
                + (fine && row.IsProblem ? QStringLiteral("noted") : Core::EnumName(row.Entry.Outcome)));
        // The cell holds the column at 140 while the badge inside stays only as wide as its text.
        auto* badgeCell = new QWidget;
        badgeCell->setFixedWidth(140);
        auto* badgeLayout = new QHBoxLayout(badgeCell);
        badgeLayout->setContentsMargins(0, 0, 0, 0);
        badgeLayout->addWidget(badge, 0, Qt::AlignLeft | Qt::AlignVCenter);
        badgeLayout->addStretch();
        grid->addWidget(badgeCell, 0, 3);
        if (row.HasDetails()) {
            auto* details = text(row.Details(), QStringLiteral("muted historyDetails"));
            details->setObjectName(QStringLiteral("HistoryDetails"));
            details->setWordWrap(true);
            // Starts under the name and spans the remaining three columns, leaving the space below
            // the time empty.
            grid->addWidget(details, 1, 1, 1, 3);
        }
        // Inserting at a growing index keeps the model's order and puts every row ahead of the
        // stretch.
        historyRows_->insertWidget(index++, frame);
    }
    // The column is never narrower than 110. With size hints of 90 and 121, the sums are 102 and
    // 133, so every row gets 133.
    int widest = 110;
    for (const auto& [count, grid] : counts) {
        // Applies the style first, because a label not yet shown could otherwise be measured with
        // the wrong font.
        count->ensurePolished();
        widest = std::max(widest, count->sizeHint().width() + 12);
    }
    // A second pass is needed because the widest count is known only after all of them have been
    // measured.
    for (const auto& [count, grid] : counts) {
        count->setFixedWidth(widest);
        grid->setColumnMinimumWidth(2, widest);
    }
}

}  // namespace TarelBarcode::UI::Views
