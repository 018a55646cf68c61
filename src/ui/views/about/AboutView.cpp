/*
 * Builds the About box: a fixed brand panel on the left, and four scrolling tabs above a footer on
 * the right. The constructor calls the Build methods first, because they create the labels,
 * buttons and layouts that later steps fill, and then connects those widgets to model_. From there
 * the flow is one way: clicks call the model, the model or its update part signals a change, and
 * small handlers copy the new value into the widgets. AboutWindow wraps the view in a window, and
 * DesktopServices supplies the callbacks that reach the desktop.
 */
#include "ui/views/about/AboutView.h"

#include "ui/assets/Icons.h"
#include "ui/localization/Texts.h"
#include "ui/styles/ButtonIcon.h"
#include "ui/styles/StyleSheet.h"
#include "ui/viewmodels/common/Command.h"
#include "ui/views/common/FormRows.h"
#include "ui/views/common/ViewBindings.h"

#include <QApplication>
#include <QClipboard>
#include <QDesktopServices>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLayout>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QStyle>
#include <QTabWidget>
#include <QUrl>
#include <QVBoxLayout>

namespace TarelBarcode::UI::Views {

using Assets::IconKey;
using Localization::Texts;
using ViewModels::AboutViewModel;
using ViewModels::UpdateViewModel;

namespace {

// The box's own palette: it keeps one look whatever the skin.
const char* const kStyle = R"(
#AboutRight { background: #FFFFFF; }
#AboutLeft { background: #0F1E3D; }
#AboutLogo { background: #FFFFFF; border-radius: 12px; }
#AboutProduct { color: #FFFFFF; font-size: 24px; }
#AboutSubtitle { color: #C6D3E1; font-size: 15px; }
#AboutVersion { color: #A9BCD0; font-size: 12px; font-family: monospace; }
#AboutScreen { background: #050A10; border: 1px solid #22344A; border-radius: 8px; }
#AboutCode { color: #22C3E6; font-family: monospace; font-size: 10.5pt; }
#AboutCodeStatus { color: #6E8FAE; font-family: monospace; font-size: 10.5pt; }
QLabel[class~="title"] { color: #0F1A26; font-size: 20px; font-weight: 600; }
QLabel[class~="paragraph"] { color: #2F3945; font-size: 14px; }
QLabel[class~="paragraph"][class~="use"] { font-size: 13.5px; }
QLabel[class~="subtitle"] { color: #4A5563; font-size: 12px; font-weight: 600; letter-spacing: 0.8px; }
QLabel[class~="cardTitle"] { color: #0F1A26; font-size: 14px; font-weight: 600; }
QLabel[class~="cardText"] { color: #4A5563; font-size: 12.5px; }
QLabel[class~="note"] { color: #4A5563; font-size: 12px; }
QLabel[class~="field"] { color: #4A5563; font-size: 13px; }
QLabel[class~="data"] { color: #16202B; font-size: 12.5px; font-family: monospace; }
QLabel[class~="update"] { color: #2F3945; font-size: 12.5px; }
QLabel[class~="update"][warn="true"] { color: #9A5C00; }
QLabel[class~="chip"] { background: #F0F3F7; color: #2F3945; border-radius: 14px; padding: 6px 12px; font-size: 12.5px; }
QFrame[class~="feature"] { background: #F4F6F9; border-radius: 10px; }
QLabel[class~="iconBox"] { background: #E1ECF8; border-radius: 8px; }
QFrame[class~="contact"] { border: 1px solid #E1E6EC; border-radius: 10px; }
QFrame[class~="contactRow"] { border: none; border-bottom: 1px solid #E1E6EC; }
QFrame[class~="contactRow"][last="true"] { border-bottom: none; }
#AboutFooter { background: #FAFBFC; border-top: 1px solid #E1E6EC; }
QPushButton[class~="primary"] { background: #1F6FC5; color: #FFFFFF; border: none; border-radius: 8px;
  min-height: 38px; padding: 0 24px; font-size: 14px; font-weight: 600; }
QPushButton[class~="primary"]:hover { background: #17538F; }
QPushButton[class~="secondary"] { background: #FFFFFF; color: #2F3945; border: 1px solid #CBD2DB; border-radius: 8px;
  min-height: 36px; padding: 0 16px; font-size: 13px; text-align: left; }
QPushButton[class~="secondary"]:hover { background: #F0F3F7; }
QPushButton[class~="secondary"]:disabled { color: #A0A8B2; }
QPushButton[class~="link"] { background: transparent; border: none; color: #1F6FC5; padding: 0; font-size: 12px;
  text-align: left; }
QPushButton[class~="link"][data="true"] { font-size: 13.5px; }
QPushButton[class~="link"]:hover { color: #17538F; }
QTabWidget#AboutTabs::pane { border: none; border-top: 1px solid #E1E6EC; }
QTabWidget#AboutTabs QTabBar { background: transparent; }
QTabWidget#AboutTabs QTabBar::tab { background: transparent; color: #4A5563; height: 42px; font-size: 14px;
  font-weight: 500; margin-right: 26px; padding: 0; border-bottom: 2px solid transparent; }
QTabWidget#AboutTabs QTabBar::tab:first { margin-left: 28px; }
QTabWidget#AboutTabs QTabBar::tab:selected { color: #0F1A26; font-weight: 600; border-bottom: 2px solid #1F6FC5; }
QTabWidget#AboutTabs QTabBar::tab:hover { color: #0F1A26; }
QProgressBar#AboutProgress { background: #E1E6EC; border: none; border-radius: 3px; }
QProgressBar#AboutProgress::chunk { background: #1F6FC5; border-radius: 3px; }
QScrollArea { background: transparent; border: none; }
)";

// A row that wraps its items onto further lines when they don't fit.
class FlowLayout : public QLayout {
public:
    // The spacing serves both as the gap between items and as the gap between lines. The margins
    // are zero, and Arrange relies on that by starting at the very corner of its rectangle.
    explicit FlowLayout(int spacing)
    {
        setSpacing(spacing);
        setContentsMargins(0, 0, 0, 0);
    }
    // A layout has to delete the items it was given. takeAt returns null once the list is empty,
    // which ends the loop; the widgets behind the items belong to their parent widget and are not
    // deleted here.
    ~FlowLayout() override
    {
        while (QLayoutItem* item = takeAt(0)) delete item;
    }
    void addItem(QLayoutItem* item) override { items_.append(item); }
    int count() const override { return static_cast<int>(items_.size()); }
    // An index out of range gives null and not an error, which Qt counts on when it walks a layout
    // until the first null item.
    QLayoutItem* itemAt(int i) const override { return items_.value(i); }
    // The item leaves the list and the caller becomes its owner.
    QLayoutItem* takeAt(int i) override { return i >= 0 && i < items_.size() ? items_.takeAt(i) : nullptr; }
    Qt::Orientations expandingDirections() const override { return {}; }
    bool hasHeightForWidth() const override { return true; }
    // A dry run of the same arrangement: the height is measured but no item is moved, so the
    // measured and the real layout cannot disagree.
    int heightForWidth(int width) const override { return Arrange(QRect(0, 0, width, 0), false); }
    void setGeometry(const QRect& rect) override
    {
        QLayout::setGeometry(rect);
        Arrange(rect, true);
    }
    // Only the smallest useful size is asked for; the height actually needed comes from
    // heightForWidth once the width is known.
    QSize sizeHint() const override { return minimumSize(); }
    // Large enough for the widest and the tallest item, which need not be the same one: items of
    // 80 by 24 and 120 by 20 give 120 by 24.
    QSize minimumSize() const override
    {
        QSize size;
        for (const QLayoutItem* item : items_) size = size.expandedTo(item->minimumSize());
        return size;
    }

private:
    // Walks the items from left to right, starts a new line when one does not fit, and returns the
    // total height. With width 200, spacing 8 and items 90, 80 and 60 wide and 28 high, the first
    // two go to x 0 and 98. The third would reach 186 + 60 = 246, so it moves to x 0, y 36, and
    // the result is 64.
    int Arrange(const QRect& rect, bool place) const
    {
        int x = rect.x(), y = rect.y(), line = 0;
        for (QLayoutItem* item : items_) {
            const QSize hint = item->sizeHint();
            // QRect::right() is one less than x plus width, hence the + 1. The test on x keeps the
            // first item of a line where it is even when it is wider than the whole row; without
            // it such an item would leave an empty line above itself.
            if (x > rect.x() && x + hint.width() > rect.right() + 1) {
                x = rect.x();
                y += line + spacing();
                line = 0;
            }
            if (place) item->setGeometry(QRect(QPoint(x, y), hint));
            x += hint.width() + spacing();
            line = std::max(line, hint.height());
        }
        // Adds the height of the last line, which the loop has not yet counted, and takes off the
        // starting y so that the result is a height and not a position. With no items it is 0.
        return y + line - rect.y();
    }
    QList<QLayoutItem*> items_;
};

// Makes a button whose look comes from the style sheet through its class. The class name is
// compared as a whole, so only exactly "primary" gets the white focus ring. The button has no
// parent until a layout places it.
QPushButton* Button(const char* cls, IconKey icon, bool data = false)
{
    auto* button = new QPushButton;
    Styles::SetStyleClasses(button, QString::fromLatin1(cls));
    // The box's colours ignore the skin, and so do its rings: white on the blue, blue on white.
    const bool primary = QLatin1String(cls) == QLatin1String("primary");
    button->setProperty("focusRingColour", primary ? QColor(Qt::white) : QColor(0x1F, 0x6F, 0xC5));
    // The style sheet matches this property to give links in the contact rows and the update panel
    // a larger font.
    if (data) button->setProperty("data", true);
    button->setCursor(Qt::PointingHandCursor);
    Controls::ButtonIcon::Set(button, icon);
    return button;
}

// Qt does not apply a style sheet again when a dynamic property changes, so rules such as
// [warn="true"] would keep their old effect. Removing and renewing the polish makes the rules
// match against the new value.
void Restyle(QWidget* widget)
{
    widget->style()->unpolish(widget);
    widget->style()->polish(widget);
}

}  // namespace

// The model is created in the initializer list because the Build methods already read texts from
// it. FollowUpdate and ShowRows come last, since they use members that BuildMakerTab and
// BuildSystemTab assign.
AboutView::AboutView(ViewModels::AboutServices parts, QWidget* parent)
    : QWidget(parent),
      model_(std::make_unique<AboutViewModel>(std::move(parts)))
{
    // Enter and Escape both close the box.
    ScreenKeys::On(
        this, [this] { emit CloseRequested(); }, [this] { emit CloseRequested(); });
    setObjectName(QStringLiteral("AboutView"));
    // Set on the view itself, the sheet reaches all its descendants, including rows that ShowRows
    // creates later.
    setStyleSheet(QString::fromLatin1(kStyle));

    QHBoxLayout* grid = Form::Across(this);
    grid->addWidget(BuildLeftPanel());

    auto* right = new QWidget;
    right->setObjectName(QStringLiteral("AboutRight"));
    right->setAttribute(Qt::WA_StyledBackground);
    QVBoxLayout* rightLayout = Form::Column(right);
    auto* tabs = new QTabWidget;
    tabs->setObjectName(QStringLiteral("AboutTabs"));
    tabs->setDocumentMode(true);
    // Puts a tab's content into a scroll area that takes ownership of it. The content follows the
    // width of the area and there is no horizontal scroll bar, so long texts have to wrap and only
    // the height scrolls.
    const auto scrolled = [](QWidget* content) {
        auto* area = new QScrollArea;
        area->setWidgetResizable(true);
        area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        content->setContentsMargins(28, 22, 28, 22);
        area->setWidget(content);
        area->viewport()->setAutoFillBackground(false);
        // This must come after setWidget, which switches the automatic background fill of its
        // widget on. With the fill off, the white of the right-hand panel shows through.
        content->setAutoFillBackground(false);
        return area;
    };
    // Three tabs start without a caption and get it from the text keys below. The third shows the
    // maker's short name, which is not a translated text.
    tabs->addTab(scrolled(BuildProductTab()), QString());
    tabs->addTab(scrolled(BuildFeaturesTab()), QString());
    tabs->addTab(scrolled(BuildMakerTab()), model_->Maker().ShortName);
    tabs->addTab(scrolled(BuildSystemTab()), QString());
    // The numbers are tab positions and must match the order of the addTab calls above. Position 2
    // is left out because its caption is already set.
    const std::pair<int, const char*> headers[] = {
        {0, "AboutTabProduct"}, {1, "AboutTabFeatures"}, {3, "AboutTabSystem"}};
    for (const auto& [index, key] : headers)
        Bind::Key(tabs, QString::fromLatin1(key),
                  [tabs, index = index](const QString& text) { tabs->setTabText(index, text); });
    rightLayout->addWidget(tabs, 1);
    rightLayout->addWidget(BuildFooter());
    grid->addWidget(right, 1);

    // The model asks for a tab by its position, so reordering the tabs also changes what its
    // requests show.
    connect(model_.get(), &AboutViewModel::TabRequested, tabs, &QTabWidget::setCurrentIndex);
    Bind::Follow(copyButton_, TAREL_GET(*model_, CopyCaption), [this] { copyButton_->setText(model_->CopyCaption()); });
    // The rows are rebuilt whole on every change; the call to ShowRows at the end of the
    // constructor fills them for the first time.
    connect(model_.get(), &AboutViewModel::SystemRowsChanged, this, &AboutView::ShowRows);
    FollowUpdate();
    ShowRows();
}

AboutView::~AboutView() = default;

void AboutView::SetContext(ViewModels::MainViewModel* main)
{
    model_->SetContext(main);
}

// Builds the brand panel, whose content is set once here and not kept in members.
QWidget* AboutView::BuildLeftPanel()
{
    auto* panel = new QWidget;
    panel->setObjectName(QStringLiteral("AboutLeft"));
    panel->setAttribute(Qt::WA_StyledBackground);
    // The width ties in with the content: 272 less the side margins of 28 and 28 leaves 216,
    // exactly the fixed width of the logo. Changing one of these numbers means changing the
    // others.
    panel->setFixedWidth(272);
    QVBoxLayout* layout = Form::Column(panel, 18, {28, 28, 28, 24});

    auto* logo = new QLabel;
    logo->setObjectName(QStringLiteral("AboutLogo"));
    logo->setAttribute(Qt::WA_StyledBackground);
    logo->setFixedSize(216, 168);
    logo->setAlignment(Qt::AlignCenter);
    logo->setPixmap(Assets::Icon(IconKey::IconBarcode).pixmap(140, 140));
    layout->addWidget(logo, 0, Qt::AlignHCenter);

    auto* titles = new QVBoxLayout;
    titles->setSpacing(1);
    auto* product = new QLabel(QStringLiteral("<span style='font-weight:700'>TAREL</span>"
                                              "<span style='font-weight:600'> Dorivur</span>"));
    product->setObjectName(QStringLiteral("AboutProduct"));
    product->setTextFormat(Qt::RichText);
    titles->addWidget(product);
    QLabel* subtitle = Form::KeyText(QStringLiteral("AboutSubtitle"));
    subtitle->setObjectName(QStringLiteral("AboutSubtitle"));
    subtitle->setWordWrap(true);
    titles->addWidget(subtitle);
    auto* versionLine = new QLabel(model_->VersionLine());
    versionLine->setObjectName(QStringLiteral("AboutVersion"));
    titles->addWidget(versionLine);
    layout->addLayout(titles);
    // Takes up the free height, which keeps the logo and titles at the top and the code sample at
    // the bottom.
    layout->addStretch(1);

    auto* screen = new QWidget;
    screen->setObjectName(QStringLiteral("AboutScreen"));
    screen->setAttribute(Qt::WA_StyledBackground);
    QVBoxLayout* screenLayout = Form::Column(screen, 8, {12, 12, 12, 12});
    auto* codeSample = new QLabel(AboutViewModel::CodeSample());
    codeSample->setObjectName(QStringLiteral("AboutCode"));
    // Plain text keeps characters such as < in the sample from being read as markup.
    codeSample->setTextFormat(Qt::PlainText);
    auto* codeStatus = new QLabel(Texts::Current()[QStringLiteral("AboutCodeStatus")]);
    codeStatus->setObjectName(QStringLiteral("AboutCodeStatus"));
    codeStatus->setWordWrap(true);
    screenLayout->addWidget(codeSample);
    screenLayout->addWidget(codeStatus);
    layout->addWidget(screen);
    return panel;
}

QWidget* AboutView::BuildProductTab()
{
    auto* tab = new QWidget;
    QVBoxLayout* layout = Form::Column(tab, 14);
    layout->addWidget(Form::Wrapping(QStringLiteral("title"), QStringLiteral("AboutHeadline"), {}, Qt::AutoText));
    layout->addWidget(Form::Wrapping(QStringLiteral("paragraph"), QStringLiteral("AboutBlurb"), {}, Qt::AutoText));
    QLabel* whatFor = Form::KeyText(QStringLiteral("AboutWhatFor"), QStringLiteral("subtitle"));
    whatFor->setContentsMargins(0, 2, 0, 0);
    layout->addWidget(whatFor);
    auto* uses = new QVBoxLayout;
    uses->setSpacing(8);
    for (const char* key : {"AboutUse1", "AboutUse2", "AboutUse3", "AboutUse4"}) {
        auto* row = new QHBoxLayout;
        QLabel* check = Form::IconImage(IconKey::IconCheck, 15);
        // Aligned to the top, the tick stays beside the first line when the text wraps onto
        // several.
        row->addWidget(check, 0, Qt::AlignTop);
        row->addSpacing(10);
        QLabel* text = Form::Wrapping(QStringLiteral("paragraph use"), QString::fromLatin1(key), {}, Qt::AutoText);
        row->addWidget(text, 1);
        uses->addLayout(row);
    }
    layout->addLayout(uses);
    layout->addStretch(1);
    return tab;
}

// Lays out the cards from a local table, two to a row. The text keys are looked up by name, so a
// new card needs an entry here and both of its texts.
QWidget* AboutView::BuildFeaturesTab()
{
    struct Card {
        IconKey Icon;
        const char* Title;
        const char* Text;
    };
    const Card cards[] = {
        {IconKey::IconPrinters, "AboutFeat1", "AboutFeat1Note"},
        {IconKey::IconDocument, "AboutFeat2", "AboutFeat2Note"},
        {IconKey::IconBarcode, "AboutFeat3", "AboutFeat3Note"},
        {IconKey::IconCounter, "AboutFeat4", "AboutFeat4Note"},
        {IconKey::IconSend, "AboutFeat5", "AboutFeat5Note"},
        {IconKey::IconMonitor, "AboutFeat6", "AboutFeat6Note"},
        {IconKey::IconWeb, "AboutFeat7", "AboutFeat7Note"},
        {IconKey::IconSettings, "AboutFeat8", "AboutFeat8Note"},
    };
    auto* tab = new QWidget;
    QGridLayout* grid = Form::Grid(tab, {}, {.RowGap = 10, .ColumnGap = 10});
    int i = 0;
    for (const Card& c : cards) {
        auto* card = new QFrame;
        Styles::SetStyleClasses(card, QStringLiteral("feature"));
        auto* row = new QHBoxLayout(card);
        row->setContentsMargins(14, 14, 14, 14);
        auto* box = new QLabel;
        Styles::SetStyleClasses(box, QStringLiteral("iconBox"));
        box->setFixedSize(36, 36);
        box->setAlignment(Qt::AlignCenter);
        box->setPixmap(Assets::Icon(c.Icon).pixmap(19, 19));
        row->addWidget(box, 0, Qt::AlignTop);
        row->addSpacing(12);
        auto* texts = new QVBoxLayout;
        texts->setSpacing(3);
        texts->addWidget(Form::Wrapping(QStringLiteral("cardTitle"), QString::fromLatin1(c.Title), {}, Qt::AutoText));
        texts->addWidget(Form::Wrapping(QStringLiteral("cardText"), QString::fromLatin1(c.Text), {}, Qt::AutoText));
        texts->addStretch(1);
        row->addLayout(texts, 1);
        // Fills row by row: card 5, counted from 0, goes to row 5 / 2 = 2 and column 5 % 2 = 1.
        grid->addWidget(card, i / 2, i % 2);
        ++i;
    }
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(1, 1);
    // The eight cards occupy rows 0 to 3, so the empty row 4 takes the spare height and the cards
    // keep their natural size. A ninth card would land in row 4, and the stretch would then have
    // to move down.
    grid->setRowStretch(4, 1);
    return tab;
}

// Builds the company texts and contact rows, and then the update controls. Those controls are
// stored in members and stay without behaviour of their own until FollowUpdate connects them to
// the update model.
QWidget* AboutView::BuildMakerTab()
{
    auto* tab = new QWidget;
    QVBoxLayout* layout = Form::Column(tab, 14);
    QLabel* title = Form::Wrapping(QStringLiteral("title"), {}, {}, Qt::AutoText);
    // The name comes from the model and not from a text key, which is why the label was made with
    // an empty key.
    title->setText(model_->Maker().FullName);
    layout->addWidget(title);
    layout->addWidget(
        Form::Wrapping(QStringLiteral("paragraph"), QStringLiteral("AboutCompanyBlurb"), {}, Qt::AutoText));

    // The chips have different widths that change with the language, so they wrap onto another
    // line where a plain row would force the tab wider.
    auto* chips = new FlowLayout(8);
    chips->addWidget(Form::KeyText(QStringLiteral("AboutRegion"), QStringLiteral("chip")));
    QLabel* languages = Form::Text(QStringLiteral("chip"), Qt::AutoText);
    languages->setText(QStringLiteral("ZPL · CPCL · TSPL · EPL · SBPL"));
    chips->addWidget(languages);
    chips->addWidget(Form::KeyText(QStringLiteral("AboutTrade"), QStringLiteral("chip")));
    layout->addLayout(chips);

    auto* card = new QFrame;
    Styles::SetStyleClasses(card, QStringLiteral("contact"));
    QVBoxLayout* rows = Form::Column(card);
    struct Contact {
        IconKey RowIcon;
        const char* Key;
        IconKey ButtonIconKey;
        QString Caption;
        QString Link;
    };
    const Contact contacts[] = {
        {IconKey::IconWeb, "AboutWebsite", IconKey::IconWeb, model_->WebCaption(), model_->WebLink()},
        {IconKey::IconMail, "AboutSupport", IconKey::IconMail, model_->Maker().SupportMail, model_->SupportLink()},
        {IconKey::IconCompany, "AboutSales", IconKey::IconMail, model_->Maker().SalesMail, model_->SalesLink()},
    };
    for (const Contact& c : contacts) {
        auto* row = new QFrame;
        Styles::SetStyleClasses(row, QStringLiteral("contactRow"));
        // Marks the final row so that the style sheet drops its separator line. The index is
        // fixed, so it has to change if a contact is added or removed.
        if (&c == &contacts[2]) row->setProperty("last", true);
        auto* line = new QHBoxLayout(row);
        line->setContentsMargins(14, 11, 14, 11);
        line->addWidget(Form::IconImage(c.RowIcon, 16));
        line->addSpacing(10);
        QLabel* field = Form::KeyText(QString::fromLatin1(c.Key), QStringLiteral("field"));
        // The same width in each row lines the links up in one column, whatever the length of the
        // label.
        field->setFixedWidth(96);
        line->addWidget(field);
        QPushButton* link = Button("link", c.ButtonIconKey, true);
        link->setText(c.Caption);
        // The address is copied into the handler because the contacts array is local and gone by
        // the time of a click.
        connect(link, &QPushButton::clicked, this, [this, address = c.Link] { model_->OpenUrl(address); });
        line->addWidget(link, 0, Qt::AlignLeft | Qt::AlignVCenter);
        line->addStretch(1);
        rows->addWidget(row);
    }
    layout->addWidget(card);

    checkUpdatesButton_ = Button("secondary", IconKey::IconUpdate);
    checkUpdatesButton_->setObjectName(QStringLiteral("CheckUpdatesButton"));
    checkUpdatesButton_->setIconSize(QSize(18, 18));
    checkUpdatesButton_->setFixedHeight(38);
    Bind::Text(checkUpdatesButton_, QStringLiteral("AboutUpdates"));
    // The check is a coroutine: Detach lets it run on by itself, so the click returns at once and
    // progress arrives through the signals that FollowUpdate listens to.
    connect(checkUpdatesButton_, &QPushButton::clicked, this,
            [this] { ViewModels::Detach(model_->CheckUpdatesAsync()); });
    layout->addWidget(checkUpdatesButton_, 0, Qt::AlignLeft);

    // One container for the progress bar, status and links, so that the whole line can be shown or
    // hidden with a single binding.
    updatePanel_ = new QWidget;
    updatePanel_->setObjectName(QStringLiteral("UpdatePanel"));
    QHBoxLayout* panel = Form::Across(updatePanel_, 12, {0, 10, 0, 0});
    updateProgress_ = new QProgressBar;
    updateProgress_->setObjectName(QStringLiteral("AboutProgress"));
    updateProgress_->setFixedSize(110, 6);
    // The bar counts whole percent; FollowUpdate writes the progress into it without scaling.
    updateProgress_->setRange(0, 100);
    updateProgress_->setTextVisible(false);
    panel->addWidget(updateProgress_, 0, Qt::AlignVCenter);
    updateStatus_ = Form::Wrapping(QStringLiteral("update"), {}, {}, Qt::AutoText);
    updateStatus_->setObjectName(QStringLiteral("UpdateStatus"));
    // The same 330 limits the minimum width that FollowUpdate sets, so the two numbers must change
    // together.
    updateStatus_->setMaximumWidth(330);
    panel->addWidget(updateStatus_, 0, Qt::AlignVCenter);
    notesButton_ = Button("link", IconKey::IconDocument, true);
    notesButton_->setObjectName(QStringLiteral("NotesButton"));
    Bind::Text(notesButton_, QStringLiteral("UpdNotes"));
    panel->addWidget(notesButton_, 0, Qt::AlignVCenter);
    installButton_ = Button("link", IconKey::IconUpdate, true);
    installButton_->setObjectName(QStringLiteral("InstallButton"));
    Styles::AddStyleClass(installButton_, QStringLiteral("strong"));
    panel->addWidget(installButton_, 0, Qt::AlignVCenter);
    panel->addStretch(1);
    layout->addWidget(updatePanel_);
    layout->addStretch(1);
    return tab;
}

// Creates only the empty container and the copy button. ShowRows fills the container, and the
// button's caption follows the model because CopyCaption can change.
QWidget* AboutView::BuildSystemTab()
{
    auto* tab = new QWidget;
    QVBoxLayout* layout = Form::Column(tab, 18);
    auto* systemRows = new QWidget;
    systemRows->setObjectName(QStringLiteral("SystemRows"));
    rowsLayout_ = new QVBoxLayout(systemRows);
    rowsLayout_->setContentsMargins(0, 0, 0, 0);
    rowsLayout_->setSpacing(11);
    layout->addWidget(systemRows);
    copyButton_ = Button("secondary", IconKey::IconCopy);
    copyButton_->setObjectName(QStringLiteral("CopyButton"));
    connect(copyButton_, &QPushButton::clicked, this, [this] { model_->Copy(); });
    layout->addWidget(copyButton_, 0, Qt::AlignLeft);
    layout->addStretch(1);
    return tab;
}

// The footer has a fixed height and lies outside the tabs, so it stays visible whichever tab is
// open or scrolled.
QWidget* AboutView::BuildFooter()
{
    auto* footer = new QWidget;
    footer->setObjectName(QStringLiteral("AboutFooter"));
    footer->setAttribute(Qt::WA_StyledBackground);
    footer->setFixedHeight(60);
    auto* layout = new QHBoxLayout(footer);
    layout->setContentsMargins(28, 0, 28, 0);
    auto* left = new QVBoxLayout;
    left->setSpacing(3);
    auto* copyrightLine = Form::Wrapping(QStringLiteral("note"), {}, {}, Qt::AutoText);
    copyrightLine->setObjectName(QStringLiteral("CopyrightLine"));
    copyrightLine->setText(model_->CopyrightLine());
    left->addWidget(copyrightLine);
    auto* updatesLink = Button("link", IconKey::IconUpdate);
    updatesLink->setObjectName(QStringLiteral("UpdatesLink"));
    Bind::Text(updatesLink, QStringLiteral("AboutUpdates"));
    // Starts the same check as the button on the maker tab. Its status appears in the update panel
    // there, which the model can bring forward with TabRequested.
    connect(updatesLink, &QPushButton::clicked, this, [this] { ViewModels::Detach(model_->CheckUpdatesAsync()); });
    left->addWidget(updatesLink, 0, Qt::AlignLeft);
    layout->addLayout(left, 1);
    layout->setAlignment(left, Qt::AlignVCenter);
    auto* closeButton = Button("primary", IconKey::IconClose);
    closeButton->setObjectName(QStringLiteral("CloseButton"));
    Bind::Text(closeButton, QStringLiteral("Close"));
    // The view does not close anything itself: it only passes the click on as a signal, the same
    // one that Enter and Escape raise.
    connect(closeButton, &QPushButton::clicked, this, &AboutView::CloseRequested);

    layout->addWidget(closeButton, 0, Qt::AlignVCenter);
    return footer;
}

// Empties the container and builds one line per row of the model, so it can be called any number
// of times. With no rows the container simply stays empty.
void AboutView::ShowRows()
{
    // Deleting a layout item does not delete its widget, so both are deleted. The item is taken
    // out of the layout first, so the layout no longer refers to a widget that is being destroyed.
    while (QLayoutItem* item = rowsLayout_->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    for (const ViewModels::SystemRow& r : model_->SystemRows()) {
        auto* row = new QWidget;
        auto* line = new QHBoxLayout(row);
        line->setContentsMargins(0, 0, 0, 0);
        QLabel* label = Form::Text(QStringLiteral("field"), Qt::AutoText);
        label->setText(r.Label);
        label->setFixedWidth(150);
        label->setWordWrap(true);
        QLabel* value = Form::Wrapping(QStringLiteral("data"), {}, {}, Qt::AutoText);
        value->setText(r.Value);
        // Lets the user select a single value and copy it without using the button for the whole
        // list.
        value->setTextInteractionFlags(Qt::TextSelectableByMouse);
        line->addWidget(label, 0, Qt::AlignTop);
        line->addWidget(value, 1);
        rowsLayout_->addWidget(row);
    }
}

// Connects the update controls to the update model, one property at a time. The handlers keep a
// reference to that model, which is reached through model_, so model_ must not be replaced while
// the view exists.
void AboutView::FollowUpdate()
{
    UpdateViewModel& update = model_->Update();
    Bind::Visible(updatePanel_, TAREL_GET(update, HasStatus));
    // The minimum width follows the text plus 4 pixels: a status 200 pixels wide gets 204, while
    // one of 500 pixels is held at 330 and wraps.
    Bind::Follow(updateStatus_, TAREL_GET(update, Status), [this, &update] {
        updateStatus_->setText(update.Status());
        // A wrapping label asks for little width in a row: give it its text's width, up to its maximum.
        updateStatus_->setMinimumWidth(
            std::min(330, updateStatus_->fontMetrics().horizontalAdvance(update.Status()) + 4));
    });
    // Setting the property alone would not change the colour, so the label is restyled right after
    // it.
    Bind::Follow(updateStatus_, TAREL_GET(update, IsWarning), [this, &update] {
        updateStatus_->setProperty("warn", update.IsWarning());
        Restyle(updateStatus_);
    });
    // A negative progress is shown as 0 and fractions are cut off, so -1 gives 0 and 42.9 gives
    // 42. The visibility is read in the same handler, so it is brought up to date along with the
    // progress.
    Bind::Follow(updateProgress_, TAREL_GET(update, Progress), [this, &update] {
        updateProgress_->setValue(static_cast<int>(std::max(0.0, update.Progress())));
        updateProgress_->setVisible(update.IsDownloading());
    });
    Bind::Visible(notesButton_, TAREL_GET(update, HasNotes));
    Bind::Visible(installButton_, TAREL_GET(update, CanInstall));
    Bind::Follow(installButton_, TAREL_GET(update, InstallText),
                 [this, &update] { installButton_->setText(update.InstallText()); });
    // The binding needs the opposite of IsBusy, so it is put together by hand from a function and
    // the signal that announces a change. The button cannot be clicked while a check is running.
    Bind::Enabled(checkUpdatesButton_,
                  Bind::Of(
                      update, [](const UpdateViewModel& u) { return !u.IsBusy(); }, &UpdateViewModel::IsBusyChanged));
    // The two links run the model's commands, and their visibility above follows HasNotes and
    // CanInstall.
    Bind::Command(notesButton_, update.OpenNotesCommand());
    Bind::Command(installButton_, update.InstallCommand());
}

// Creates the view and hands it to the window base. The view's close signal is then tied to the
// window, which covers the button, Enter and Escape together.
AboutWindow::AboutWindow(ViewModels::AboutServices parts, QWidget* parent)
    : ScreenWindow(new AboutView(std::move(parts)), {IconKey::IconBarcode, {820, 560}, {}, true}, parent)
{
    SetTitle(QStringLiteral("AboutTitle"));
    CloseOn(&View(), &AboutView::CloseRequested);
}

// Supplies the callbacks through which the model opens an address, writes to the clipboard and
// ends the program. The model itself calls no desktop function for these, so other callbacks can
// be passed to the constructor in their place.
ViewModels::AboutServices AboutWindow::DesktopServices()
{
    ViewModels::AboutServices parts;
    // The return value is not used, so an address that the desktop cannot open produces no message
    // here.
    parts.OpenUrl = [](const QString& address) { QDesktopServices::openUrl(QUrl(address)); };
    parts.CopyToClipboard = [](const QString& text) {
        // The clipboard is fetched at each call and tested for null; without one the copy does
        // nothing.
        if (QClipboard* clipboard = QGuiApplication::clipboard()) clipboard->setText(text);
    };
    // Leaves the event loop with exit code 0 and does not ask the open windows to close first.
    parts.ExitApplication = [] { QCoreApplication::exit(0); };
    return parts;
}

}  // namespace TarelBarcode::UI::Views
