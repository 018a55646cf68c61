#include "ui/views/mainview/Backstage.h"

#include "ui/localization/Texts.h"
#include "ui/styles/ButtonIcon.h"
#include "ui/styles/StyleSheet.h"
#include "ui/viewmodels/common/Command.h"
#include "ui/viewmodels/mainview/MainViewModel.h"
#include "ui/viewmodels/mainview/PrintingViewModel.h"
#include "ui/views/common/FormRows.h"
#include "ui/views/common/ScreenWindow.h"
#include "ui/views/common/ViewBindings.h"
#include "ui/views/mainview/BackstageParts.h"
#include "ui/views/mainview/CommandFaces.h"
#include "ui/views/mainview/LiveJobStrip.h"

#include <QAction>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QSvgRenderer>
#include <QVBoxLayout>

namespace TarelBarcode::UI::Views {

using Assets::IconKey;
using Localization::Texts;
using namespace BackstageParts;

namespace {

// The styles the backstage declares for its menu and pages; the skin's colours by name.
constexpr char kSheet[] = R"qss(
QWidget#Backstage { background: @TarelPanelBrush; }
QWidget#BackstagePages, QScrollArea#BackstagePage, QWidget#BackstagePageBody { background: @TarelPanelBrush; }
QFrame#BackstageMenu { background: @TarelNightBrush; }
QFrame#BackstageMenu QScrollArea, QFrame#BackstageMenu QWidget#MenuEntries { background: transparent; }
QFrame#BackstageMenu QScrollBar:vertical { background: @TarelNightBrush; border: none; }
QFrame#BackstageMenu QScrollBar::handle:vertical {
    background: rgba(255, 255, 255, 96); border-radius: 3px; min-height: 24px; margin: 2px;
}
QFrame#BackstageMenu QScrollBar::handle:vertical:hover { background: rgba(255, 255, 255, 150); }
QFrame#BackstageMenu QScrollBar::add-line:vertical, QFrame#BackstageMenu QScrollBar::sub-line:vertical { height: 0px; }
QFrame#BackstageMenu QScrollBar::add-page:vertical, QFrame#BackstageMenu QScrollBar::sub-page:vertical {
    background: transparent;
}
QPushButton[class~="menu"] {
    background: transparent; color: #FFFFFF; border: none; border-radius: 0px; text-align: left;
    padding: 9px 16px 9px 30px; font-size: 13.5px;
}
QPushButton[class~="menu"]:hover { background: rgba(255, 255, 255, 34); color: #FFFFFF; }
QPushButton[class~="menu"][class~="active"] { background: @TarelAccentFill; color: @TarelOnAccentBrush; }
QFrame#BackstageMenu QFrame#LiveJob { padding: 8px 16px; }
QFrame#BackstageMenu QFrame#LiveJob QLabel { color: #FFFFFF; }
QPushButton[class~="menu"][class~="back"] { padding: 20px 0px 18px 26px; }
QLabel[class~="heroName"] { color: #FFFFFF; font-size: 26px; font-weight: 600; background: transparent; }
QLabel[class~="heroTitle"] { color: #FFFFFF; font-size: 17px; background: transparent; }
QLabel[class~="heroFacts"] { color: @TarelCyanBrush; font-size: 12.5px; font-weight: 600; background: transparent; }
QLabel[class~="recentName"] { font-weight: 600; font-size: 12.5px; background: transparent; }
QLabel[class~="muted"][class~="recentFolder"] { font-size: 11px; background: transparent; }
QPushButton[class~="menu"]:disabled { color: rgba(255, 255, 255, 110); }
QFrame[class~="card"] {
    background: @TarelSurfaceBrush; border: 1px solid @TarelLineBrush; border-radius: 8px;
}
QLabel[class~="pageTitle"] { font-size: 30px; font-weight: 300; }
QLabel[class~="pageTitle"][class~="small"] { font-size: 22px; font-weight: 600; }
QLabel[class~="cardTitle"] { font-weight: 600; font-size: 13px; }
QLabel[class~="muted"] { color: @TarelMutedBrush; font-size: 12px; }
QLabel[class~="muted"][class~="large"] { font-size: 13px; }
QLabel[class~="historyWhen"] { font-size: 12.5px; }
QLabel[class~="historyName"] { font-size: 13px; font-weight: 600; }
QLabel[class~="muted"][class~="historyNote"] { font-size: 11.5px; }
QLabel[class~="muted"][class~="historyDetails"] { font-size: 11.5px; margin: 4px 0px 0px 8px; }
QPushButton[class~="tile"] {
    background: transparent; border: none; text-align: left; padding: 7px 8px 7px 8px; border-radius: 5px;
    color: @TarelInkBrush;
}
QPushButton[class~="tile"]:hover { background: @TarelHoverBrush; }
QPushButton[class~="tile"]:pressed { background: @TarelSelectedBrush; }
QFrame[class~="separator"] { background: rgba(255, 255, 255, 51); border: none; }
QFrame[class~="historyRow"] { background: transparent; border: none; border-bottom: 1px solid @TarelLineBrush; }
QLabel[class~="badge"] { background: #DCFCE7; color: #1A2335; border-radius: 10px; padding: 3px 10px 3px 10px; font-size: 12px; }
QLabel[class~="badge"][class~="Failed"] { background: #FEE2E2; }
QLabel[class~="badge"][class~="Cancelled"] { background: #E2E8F0; }
QLabel[class~="badge"][class~="NoAnswer"] { background: #FFEDD5; }
QLabel[class~="badge"][class~="Interrupted"] { background: #EDE9FE; }
QLabel[class~="badge"][class~="noted"] { background: #FEF3C7; }
QLabel[class~="status"][class~="error"] { color: @TarelErrorInk; }
)qss";

// The back button's drawing: a white ring around a left arrow.
QIcon BackIcon()
{
    QPixmap pixmap(34 * 2, 34 * 2);
    pixmap.setDevicePixelRatio(2);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(Qt::white, 2));
    p.drawEllipse(QRectF(1, 1, 32, 32));
    QPainterPath arrow;
    arrow.moveTo(14, 8);
    arrow.lineTo(8, 14);
    arrow.lineTo(14, 20);
    arrow.moveTo(8, 14);
    arrow.lineTo(22, 14);
    p.translate(2 + 4, 2 + 3);
    p.setPen(QPen(Qt::white, 2.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPath(arrow);
    return QIcon(pixmap);
}

// The product banner: the brand gradient behind the name, the promise and the printer languages.
class Banner : public QFrame {
public:
    Banner()
    {
        setObjectName(QStringLiteral("Banner"));
        // Taller when the narrow window wraps the promise into more lines.
        setMinimumHeight(190);
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Minimum);
        QVBoxLayout* column = Form::Column(this, 8, {26, 22, 26, 22});
        column->addStretch();
        auto* head = new QHBoxLayout;
        head->setSpacing(10);
        auto* logo = new QLabel;
        logo->setPixmap(QPixmap::fromImage([] {
                            // The barcode drawn in white on the dark banner.
                            QImage image(80, 80, QImage::Format_ARGB32_Premultiplied);
                            image.fill(Qt::transparent);
                            QPainter p(&image);
                            p.setRenderHint(QPainter::Antialiasing);
                            QSvgRenderer renderer(Assets::IconSvg(IconKey::IconBarcode, Qt::white));
                            renderer.setViewBox(Assets::IconExtent(IconKey::IconBarcode));
                            renderer.render(&p, QRectF(image.rect()));
                            return image;
                        }())
                            .scaled(40, 40, Qt::KeepAspectRatio, Qt::SmoothTransformation));
        logo->setFixedSize(40, 40);
        QLabel* name = Form::Text(QStringLiteral("heroName"));
        name->setText(QStringLiteral("TAREL Dorivur"));
        head->addWidget(logo);
        head->addWidget(name, 0, Qt::AlignVCenter);
        head->addStretch();
        column->addLayout(head);
        QLabel* title = Form::Wrapping(QStringLiteral("heroTitle"), QStringLiteral("BackstageHeroTitle"));
        title->setMaximumWidth(520);
        column->addWidget(title);
        QLabel* languages = Form::Wrapping(QStringLiteral("heroFacts"), QStringLiteral("BackstageHeroFacts"));
        languages->setObjectName(QStringLiteral("HeroFacts"));
        column->addWidget(languages);
        column->addStretch();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QLinearGradient gradient(rect().topLeft(), rect().bottomRight());
        gradient.setColorAt(0, QColor(0x0F, 0x1E, 0x3D));
        gradient.setColorAt(0.65, QColor(0x14, 0x30, 0x5E));
        gradient.setColorAt(1, QColor(0x1B, 0x6E, 0x8F));
        QPainterPath box;
        box.addRoundedRect(QRectF(rect()), 8, 8);
        p.fillPath(box, gradient);
    }
};

QPushButton* MenuButton(const QIcon& icon, const QString& textKey)
{
    auto* button = new QPushButton;
    Styles::SetStyleClasses(button, QStringLiteral("menu"));
    button->setIcon(icon);
    button->setIconSize(QSize(18, 18));
    button->setCursor(Qt::PointingHandCursor);
    // The icon and the text stand 11 pixels apart.
    Bind::Key(button, textKey, [button](const QString& text) { button->setText(QStringLiteral("  ") + text); });
    return button;
}

QFrame* Separator()
{
    auto* holder = new QFrame;
    auto* layout = new QVBoxLayout(holder);
    layout->setContentsMargins(26, 10, 26, 10);
    auto* line = new QFrame;
    line->setFixedHeight(1);
    Styles::SetStyleClasses(line, QStringLiteral("separator"));
    layout->addWidget(line);
    return holder;
}

QPushButton* Tile(const QIcon& icon, int iconSize, const QString& text)
{
    auto* button = new QPushButton(text);
    Styles::SetStyleClasses(button, QStringLiteral("tile"));
    button->setIcon(icon);
    button->setIconSize(QSize(iconSize, iconSize));
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

}  // namespace

namespace BackstageParts {

QFrame* Card(QVBoxLayout*& column, int spacing)
{
    auto* card = new QFrame;
    Styles::SetStyleClasses(card, QStringLiteral("card"));
    column = new QVBoxLayout(card);
    column->setContentsMargins(16, 12, 16, 12);
    column->setSpacing(spacing);
    return card;
}

QLabel* CardTitle(const QString& key)
{
    return Form::KeyText(key, QStringLiteral("cardTitle"));
}

QLabel* Muted(const QString& key)
{
    QLabel* label = Form::Text(QStringLiteral("muted"), Qt::AutoText);
    label->setWordWrap(true);
    if (!key.isEmpty()) Bind::Text(label, key);
    return label;
}

}  // namespace BackstageParts

BackstageView::BackstageView(ViewModels::MainViewModel& model, QWidget* parent) : QWidget(parent), model_(model)
{
    setObjectName(QStringLiteral("Backstage"));
    GiveCommandFaces(model_);
    setAttribute(Qt::WA_StyledBackground, true);
    Bind::LocalStyle(this, QString::fromLatin1(kSheet));
    // Escape that nothing inside used closes the backstage.
    ScreenKeys::On(this, [this] { model_.CloseBackstageCommand()->Execute(); }, {});
    QHBoxLayout* root = Form::Across(this);
    menu_ = BuildMenu();
    root->addWidget(menu_);
    pages_ = new QStackedWidget;
    pages_->setObjectName(QStringLiteral("BackstagePages"));
    pages_->addWidget(BuildHomePage());
    pages_->addWidget(BuildOptionsPage());
    auto* placeholder = Muted(QStringLiteral("ComingLater"));
    placeholder->setObjectName(QStringLiteral("PrintPagePlaceholder"));
    placeholder->setAlignment(Qt::AlignCenter);
    pages_->addWidget(placeholder);
    pages_->addWidget(BuildHistoryPage());
    root->addWidget(pages_, 1);
    Bind::Follow(
        pages_, model_, [this] { pages_->setCurrentIndex(std::clamp(model_.BackstagePage(), 0, 3)); },
        &ViewModels::MainViewModel::BackstagePageChanged);
}

bool BackstageView::focusNextPrevChild(bool next)
{
    return MoveFocusWithin(this, next);
}

void BackstageView::SetPrintPage(QWidget* view)
{
    QWidget* old = pages_->widget(Print);
    pages_->insertWidget(Print, view);
    pages_->removeWidget(old);
    old->deleteLater();
    pages_->setCurrentIndex(std::clamp(model_.BackstagePage(), 0, 3));
}

void BackstageView::BindEntry(QAbstractButton* button, ViewModels::Command* command, Leaving leaving)
{
    // Connected first, so the backstage is gone before the command opens its screen or question.
    if (leaving == Leaving::First)
        connect(button, &QAbstractButton::clicked, this, [this] { model_.CloseBackstage(); });
    Bind::Command(button, command);
}

void BackstageView::HighlightWhile(QPushButton* button, bool (ViewModels::MainViewModel::*showing)() const)
{
    Bind::Follow(
        button, model_,
        [this, button, showing] {
            if ((model_.*showing)())
                Styles::AddStyleClass(button, QStringLiteral("active"));
            else
                Styles::RemoveStyleClass(button, QStringLiteral("active"));
        },
        &ViewModels::MainViewModel::BackstagePageChanged);
}

QWidget* BackstageView::BuildMenu()
{
    auto* menu = new QFrame;
    menu->setObjectName(QStringLiteral("BackstageMenu"));
    menu->setProperty("darkBar", true);
    menu->setFixedWidth(250);
    QVBoxLayout* column = Form::Column(menu);

    auto* back = new QPushButton;
    back->setObjectName(QStringLiteral("MenuBack"));
    Styles::SetStyleClasses(back, QStringLiteral("menu back"));
    back->setIcon(BackIcon());
    back->setIconSize(QSize(34, 34));
    Bind::Tip(back, QStringLiteral("BackstageBack"));
    Bind::Command(back, model_.CloseBackstageCommand());
    column->addWidget(back);

    auto* scroll = new QScrollArea;
    scroll->setFocusPolicy(Qt::NoFocus);  // Tab goes to what it holds
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidgetResizable(true);
    auto* entries = new QWidget;
    entries->setObjectName(QStringLiteral("MenuEntries"));
    QVBoxLayout* list = Form::Column(entries, 0, {0, 0, 0, 12});

    using VM = ViewModels::MainViewModel;
    // A page of the backstage's own, highlighted while it shows.
    auto page = [&](const char* name, IconKey icon, const char* text, const char* tip, VM::MenuPage shown,
                    bool (VM::*showing)() const) {
        auto* button = MenuButton(Assets::Icon(icon), QString::fromLatin1(text));
        button->setObjectName(QStringLiteral("Menu") + QString::fromLatin1(name));
        if (tip) Bind::Tip(button, QString::fromLatin1(tip));
        Bind::Command(button, model_.ShowBackstagePageCommand(), QVariant::fromValue(shown));
        HighlightWhile(button, showing);
        list->addWidget(button);
    };
    // A command, with the face its ribbon button and keys show.
    auto command = [&](const char* name, ViewModels::Command* run, const char* tip = nullptr,
                       Leaving leaving = Leaving::First) {
        auto* button = MenuButton(run->Action()->icon(), run->TextKey());
        button->setObjectName(QStringLiteral("Menu") + QString::fromLatin1(name));
        if (tip) Bind::Tip(button, QString::fromLatin1(tip));
        BindEntry(button, run, leaving);
        list->addWidget(button);
        return button;
    };
    ViewModels::PrintingViewModel& printing = model_.Printing();
    page("Home", IconKey::IconTabHome, "BackstageHome", nullptr, VM::MenuPage::Home, &VM::IsBackstageHome);
    command("New", model_.NewCommand());
    command("NewFromStandard", model_.NewFromStandardCommand(), "StdTip");
    command("Open", model_.OpenCommand());
    command("ImportZpl", model_.ImportCodeCommand(), "ImpTip");
    command("Save", model_.SaveCommand());
    command("SaveAs", model_.SaveAsCommand());
    HighlightWhile(command("Print", printing.PrintCommand(), nullptr, Leaving::Stays), &VM::IsBackstagePrint);
    page("History", IconKey::IconClock, "HistoryTitle", "HistoryTip", VM::MenuPage::History, &VM::IsBackstageHistory);
    command("Store", model_.StoreLabelCommand(), "BackstageStoreTip", Leaving::Stays);
    command("Close", model_.CloseLabelCommand());
    list->addWidget(Separator());
    command("Properties", model_.LabelPropertiesCommand());
    command("Printers", printing.ManagePrintersCommand());
    page("Options", IconKey::IconSettings, "BackstageOptions", nullptr, VM::MenuPage::Options, &VM::IsBackstageOptions);
    command("About", model_.OpenAboutCommand());
    auto* exitSeparator = Separator();
    exitSeparator->setObjectName(QStringLiteral("ExitSeparator"));
    list->addWidget(exitSeparator);
    auto* exit = command("Exit", model_.ExitCommand());
    exitSeparator->setVisible(model_.CanExit());
    exit->setVisible(model_.CanExit());
    list->addStretch();
    scroll->setWidget(entries);
    scroll->viewport()->setAutoFillBackground(false);
    column->addWidget(scroll, 1);
    auto* liveJob = new LiveJobStrip(model_.Printing(), LiveJobStrip::Shape::Column);
    column->addWidget(liveJob);
    return menu;
}

QWidget* BackstageView::BuildHomePage()
{
    auto* scroll = new QScrollArea;
    scroll->setFocusPolicy(Qt::NoFocus);  // Tab goes to what it holds
    scroll->setObjectName(QStringLiteral("BackstagePage"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    auto* body = new QWidget;
    body->setObjectName(QStringLiteral("BackstagePageBody"));
    auto* outer = new QHBoxLayout(body);
    outer->setContentsMargins(34, 24, 34, 24);
    auto* content = new QWidget;
    content->setMaximumWidth(1300);
    QGridLayout* grid = Form::Grid(content, {360, 0}, {.RowGap = 0, .ColumnGap = 0});
    auto* title = Form::KeyText(QStringLiteral("BackstageHome"), QStringLiteral("pageTitle"));
    title->setContentsMargins(0, 0, 0, 18);
    grid->addWidget(title, 0, 0, 1, 2);

    QVBoxLayout* start = nullptr;
    auto* startCard = Card(start, 2);
    startCard->setFixedWidth(360 - 16);
    // The tiles invite in words of their own; icon and state are their commands'.
    struct TileEntry {
        const char* Name;
        ViewModels::Command* Command;
        const char* Caption;
        const char* Tip;
    };
    for (const TileEntry& tile : {TileEntry{"New", model_.NewCommand(), "BackstageCreate", nullptr},
                                  TileEntry{"Open", model_.OpenCommand(), "BackstageOpenEllipsis", nullptr},
                                  TileEntry{"ImportZpl", model_.ImportCodeCommand(), "BackstageImportZpl", "ImpTip"}}) {
        auto* button = Tile(tile.Command->Action()->icon(), 22, QString());
        button->setObjectName(QStringLiteral("Tile") + QString::fromLatin1(tile.Name));
        Styles::AddStyleClass(button, QStringLiteral("strong"));
        Bind::Key(button, QString::fromLatin1(tile.Caption),
                  [button](const QString& text) { button->setText(QStringLiteral("  ") + text); });
        if (tile.Tip) Bind::Tip(button, QString::fromLatin1(tile.Tip));
        BindEntry(button, tile.Command, Leaving::First);
        start->addWidget(button);
    }
    auto* recentTitle = CardTitle(QStringLiteral("BackstageRecent"));
    recentTitle->setContentsMargins(8, 16, 0, 4);
    start->addWidget(recentTitle);
    auto* rule = new QFrame;
    rule->setFixedHeight(1);
    Styles::SetStyleClasses(rule, QStringLiteral("rule"));
    start->addWidget(rule);
    start->addSpacing(4);
    auto* none = Muted(QStringLiteral("BackstageNoRecent"));
    none->setObjectName(QStringLiteral("BackstageNoRecent"));
    none->setContentsMargins(8, 4, 8, 4);
    Bind::Visible(none,
                  Bind::Of(
                      model_, [](const ViewModels::MainViewModel& m) { return !m.HasRecentFiles(); },
                      &ViewModels::MainViewModel::HasRecentFilesChanged));
    start->addWidget(none);
    recentRows_ = new QVBoxLayout;
    recentRows_->setSpacing(0);
    start->addLayout(recentRows_);
    Bind::Follow(
        startCard, model_, [this] { FillRecent(); }, &ViewModels::MainViewModel::RecentFilesChanged);
    grid->addWidget(startCard, 1, 0, Qt::AlignTop | Qt::AlignLeft);

    auto* side = new QWidget;
    // Narrow enough that the page fits across the smallest window beside the menu (1100 px).
    side->setMinimumWidth(400);
    QVBoxLayout* sideColumn = Form::Column(side, 14);
    sideColumn->addWidget(new Banner);
    QVBoxLayout* printers = nullptr;
    auto* printersCard = Card(printers, 8);
    printers->addWidget(CardTitle(QStringLiteral("BackstagePrintersTitle")));
    printers->addWidget(Muted(QStringLiteral("BackstagePrintersText")));
    auto* manage = new QPushButton;
    manage->setObjectName(QStringLiteral("BackstagePrinters"));
    Styles::SetStyleClasses(manage, QStringLiteral("accent"));
    ViewModels::Command* managePrinters = model_.Printing().ManagePrintersCommand();
    Controls::ButtonIcon::SetSource(manage, managePrinters->Action()->icon());
    Bind::Text(manage, QStringLiteral("PrintersTitleEllipsis"));
    BindEntry(manage, managePrinters, Leaving::First);
    printers->addWidget(manage, 0, Qt::AlignLeft);
    sideColumn->addWidget(printersCard);
    sideColumn->addStretch();
    grid->addWidget(side, 1, 1, Qt::AlignTop);
    grid->setRowStretch(2, 1);

    outer->addWidget(content, 1, Qt::AlignLeft | Qt::AlignTop);
    outer->addStretch(0);
    scroll->setWidget(body);
    return scroll;
}

void BackstageView::FillRecent()
{
    while (auto* item = recentRows_->takeAt(0)) {
        if (item->widget()) item->widget()->deleteLater();
        delete item;
    }
    for (const auto& recent : model_.RecentFiles()) {
        auto* row = new QPushButton;
        row->setObjectName(QStringLiteral("Recent:") + recent.Path);
        Styles::SetStyleClasses(row, QStringLiteral("tile"));
        row->setToolTip(recent.Path);
        row->setCursor(Qt::PointingHandCursor);
        QHBoxLayout* layout = Form::Across(row, 10, {8, 7, 8, 7});
        layout->addWidget(Form::IconImage(IconKey::IconLabel, 20), 0, Qt::AlignTop);
        auto* texts = new QVBoxLayout;
        texts->setSpacing(0);
        QLabel* name = Form::Text(QStringLiteral("recentName"));
        name->setText(recent.Name());
        auto* folder = Muted();
        folder->setWordWrap(false);
        folder->setObjectName(QStringLiteral("RecentFolder"));
        folder->setTextFormat(Qt::PlainText);
        Styles::AddStyleClass(folder, QStringLiteral("recentFolder"));
        folder->setText(folder->fontMetrics().elidedText(recent.Folder(), Qt::ElideRight, 280));
        folder->setMaximumWidth(280);
        texts->addWidget(name);
        texts->addWidget(folder);
        layout->addLayout(texts, 1);
        for (auto* label : row->findChildren<QLabel*>()) label->setAttribute(Qt::WA_TransparentForMouseEvents);
        row->setMinimumHeight(layout->sizeHint().height());
        Bind::Command(row, model_.OpenRecentCommand(), recent.Path);
        recentRows_->addWidget(row);
    }
}

}  // namespace TarelBarcode::UI::Views
