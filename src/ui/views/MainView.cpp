#include "ui/views/MainView.h"

#include "app/localization/Texts.h"
#include "ui/assets/Icons.h"
#include "ui/styles/SkinOption.h"
#include "ui/styles/Skins.h"
#include "ui/styles/StyleSheet.h"
#include "ui/views/DialogLayer.h"
#include "ui/views/LanguageSwitch.h"
#include "ui/views/ShellModel.h"

#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QShortcut>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace TarelBarcode::UI::Views {

using Assets::IconKey;
using Localization::Texts;

namespace {

// Binds a widget text to a key of the text table, following every language switch.
template <class W>
void BindText(W* widget, const QString& key)
{
    Texts::Current().Bind(key).Subscribe(widget, [widget](const QString& text) { widget->setText(text); });
}

QFrame* Group(const QString& labelKey, const QList<QWidget*>& content, bool last = false)
{
    auto* frame = new QFrame;
    Styles::SetStyleClasses(frame, last ? QStringLiteral("group last") : QStringLiteral("group"));
    auto* column = new QVBoxLayout(frame);
    column->setContentsMargins(8, 0, 8, 0);
    column->setSpacing(0);
    auto* row = new QHBoxLayout;
    row->setSpacing(2);
    for (QWidget* w : content) row->addWidget(w, 0, Qt::AlignTop);
    row->addStretch();
    column->addLayout(row, 1);
    auto* label = new QLabel;
    Styles::SetStyleClasses(label, QStringLiteral("groupLabel"));
    BindText(label, labelKey);
    column->addWidget(label);
    return frame;
}

QToolButton* BigButton(IconKey icon, const QString& captionKey, std::function<void()> action)
{
    auto* button = new QToolButton;
    button->setIcon(Assets::Icon(icon));
    button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    Styles::SetStyleClasses(button, QStringLiteral("ribbon big"));
    BindText(button, captionKey);
    QObject::connect(button, &QToolButton::clicked, button, std::move(action));
    return button;
}

QWidget* TabPage(const QList<QWidget*>& groups)
{
    auto* bar = new QFrame;
    Styles::SetStyleClasses(bar, QStringLiteral("ribbonBar"));
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    for (QWidget* g : groups) row->addWidget(g);
    row->addStretch();
    return bar;
}

// The skin's three swatches side by side in a small rounded box.
QIcon Swatch(const Styles::SkinOption& option)
{
    QPixmap pixmap(42, 16);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath box;
    box.addRoundedRect(QRectF(0.5, 0.5, 41, 15), 3, 3);
    p.setClipPath(box);
    const QColor colours[] = {option.WindowSwatch(), option.BrandSwatch(), option.AccentSwatch()};
    for (int i = 0; i < 3; ++i) p.fillRect(QRectF(i * 14, 0, 14, 16), colours[i]);
    p.setClipping(false);
    p.setPen(QPen(QColor(0, 0, 0, 0x33), 1));
    p.setBrush(Qt::NoBrush);
    p.drawPath(box);
    return QIcon(pixmap);
}

}  // namespace

MainView::MainView(ShellModel& model, QWidget* parent) : QWidget(parent), model_(model)
{
    setObjectName(QStringLiteral("MainView"));
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);

    ribbon_ = new QTabWidget;
    ribbon_->setObjectName(QStringLiteral("Ribbon"));
    Styles::SetStyleClasses(ribbon_, QStringLiteral("ribbon"));
    ribbon_->setIconSize(QSize(15, 15));
    struct Tab {
        IconKey Icon;
        const char* Key;
        QWidget* Page;
    };
    const Tab tabs[] = {
        {IconKey::IconTabFile, "TabFile", BuildFileTab()}, {IconKey::IconTabHome, "TabHome", TabPage({})},
        {IconKey::IconTabView, "TabView", BuildViewTab()}, {IconKey::IconDatabase, "TabData", TabPage({})},
        {IconKey::IconTabHelp, "TabHelp", BuildHelpTab()},
    };
    for (const auto& tab : tabs) {
        const int index = ribbon_->addTab(tab.Page, Assets::Icon(tab.Icon), QString());
        Texts::Current().Bind(QString::fromLatin1(tab.Key)).Subscribe(ribbon_, [this, index](const QString& text) {
            ribbon_->setTabText(index, text);
        });
    }
    ribbon_->setCurrentIndex(1);
    languages_ = new LanguageSwitch([this](const QString& code) { model_.UseLanguage(code); });
    auto* corner = new QWidget;
    auto* cornerLayout = new QHBoxLayout(corner);
    cornerLayout->setContentsMargins(0, 4, 10, 0);
    cornerLayout->addWidget(languages_);
    ribbon_->setCornerWidget(corner, Qt::TopRightCorner);
    root->addWidget(ribbon_);

    auto* area = new QFrame;
    area->setObjectName(QStringLiteral("DesignArea"));
    designArea_ = new QVBoxLayout(area);
    designArea_->setContentsMargins(0, 0, 0, 0);
    root->addWidget(area, 1);

    // The exit command's hot key holds whichever tab is shown.
    auto* exit = new QShortcut(QKeySequence(QStringLiteral("Ctrl+Q")), this);
    exit->setContext(Qt::WindowShortcut);
    connect(exit, &QShortcut::activated, this, [this] { model_.Exit(); });

    layer_ = new DialogLayer(this);
}

void MainView::SetDesignArea(QWidget* area)
{
    while (auto* item = designArea_->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    designArea_->addWidget(area);
}

QWidget* MainView::BuildFileTab()
{
    return TabPage({Group(QStringLiteral("GroupExit"),
                          {BigButton(IconKey::IconExit, QStringLiteral("CmdExit"), [this] { model_.Exit(); })}, true)});
}

QWidget* MainView::BuildHelpTab()
{
    return TabPage(
        {Group(QStringLiteral("GroupInfo"),
               {BigButton(IconKey::IconInfo, QStringLiteral("CmdAbout"), [this] { model_.OpenAbout(); }),
                BigButton(IconKey::IconManual, QStringLiteral("CmdManual"), [this] { model_.OpenManual(); })},
               true)});
}

QWidget* MainView::BuildViewTab()
{
    skins_ = new QComboBox;
    skins_->setObjectName(QStringLiteral("SkinChooser"));
    skins_->setFixedWidth(200);
    skins_->setIconSize(QSize(42, 16));
    for (auto skin : Styles::Skins::All()) {
        auto* option = new Styles::SkinOption(skin, skins_);
        skins_->addItem(Swatch(*option), option->Name(), QVariant::fromValue(static_cast<int>(skin)));
        connect(option, &Styles::SkinOption::NameChanged, this, &MainView::RefreshSkinNames);
    }
    skins_->setCurrentIndex(static_cast<int>(model_.SelectedSkin()));
    connect(&Styles::Skins::Notifier(), &Styles::Skins::Changed, skins_,
            [this] { skins_->setCurrentIndex(static_cast<int>(Styles::Skins::Current())); });
    connect(skins_, &QComboBox::activated, this, [this](int index) {
        model_.SetSelectedSkin(static_cast<Services::AppSkin>(skins_->itemData(index).toInt()));
    });
    Texts::Current().Bind(QStringLiteral("SkinTip")).Subscribe(skins_, [this](const QString& tip) {
        skins_->setToolTip(tip);
    });
    return TabPage({Group(QStringLiteral("GroupAppearance"), {skins_}, true)});
}

void MainView::RefreshSkinNames()
{
    const auto options = skins_->findChildren<Styles::SkinOption*>(Qt::FindDirectChildrenOnly);
    for (auto* option : options) skins_->setItemText(static_cast<int>(option->Skin()), option->Name());
}

}  // namespace TarelBarcode::UI::Views
