#include "ui/views/mainview/Ribbon.h"

#include "ui/localization/Texts.h"
#include "ui/styles/StyleSheet.h"
#include "ui/viewmodels/mainview/DataSourceViewModel.h"
#include "ui/viewmodels/mainview/MainViewModel.h"
#include "ui/viewmodels/mainview/PrintingViewModel.h"
#include "ui/viewmodels/mainview/VariablesPanelViewModel.h"
#include "ui/viewmodels/properties/FontProperties.h"
#include "ui/views/common/FormRows.h"
#include "ui/views/common/ViewBindings.h"
#include "ui/views/mainview/CommandFaces.h"
#include "ui/views/mainview/RibbonParts.h"
#include "ui/views/mainview/RibbonTabs.h"
#include "ui/views/shell/LanguageSwitch.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedLayout>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <array>
#include <memory>
#include <optional>

namespace TarelBarcode::UI::Views {

using Assets::IconKey;
using namespace RibbonParts;

// ---- Frame

Ribbon::Ribbon(ViewModels::MainViewModel& model, ViewModels::IFontProperties* font, QWidget* parent)
    : QWidget(parent),
      model_(model),
      font_(font)
{
    setObjectName(QStringLiteral("RibbonFrame"));
    GiveCommandFaces(model_);
    auto* cell = new QStackedLayout(this);
    cell->setContentsMargins(0, 0, 0, 0);

    BuildCompactBar();
    cell->addWidget(compactBar_);

    panel_ = new QWidget;
    panel_->setObjectName(QStringLiteral("RibbonPanel"));
    panel_->setAttribute(Qt::WA_StyledBackground, true);
    Styles::SetStyleClasses(panel_, QStringLiteral("ribbonPanel"));
    QVBoxLayout* panelLayout = Form::Column(panel_);
    tabs_ = new QTabWidget;
    tabs_->setObjectName(QStringLiteral("Ribbon"));
    Styles::SetStyleClasses(tabs_, QStringLiteral("ribbon"));
    tabs_->setIconSize(QSize(15, 15));
    tabs_->setDocumentMode(true);
    struct Tab {
        IconKey Icon;
        const char* Key;
    };
    const Tab tabs[TabCount] = {
        {IconKey::IconTabFile, "TabFile"},  {IconKey::IconTabHome, "TabHome"}, {IconKey::IconTabView, "TabView"},
        {IconKey::IconDatabase, "TabData"}, {IconKey::IconTabHelp, "TabHelp"},
    };
    for (int index = 0; index < TabCount; ++index) {
        // The tab widget shows an empty page; its groups go in when the tab is first needed.
        QWidget* holder = TabPage({});
        holders_[index] = holder;
        tabs_->addTab(holder, Assets::Icon(tabs[index].Icon), QString());
        Bind::Key(tabs_, QString::fromLatin1(tabs[index].Key),
                  [this, index](const QString& text) { tabs_->setTabText(index, text); });
    }
    // The Home tab sets the ribbon's height; it is built at once.
    EnsureTab(1);
    languages_ = new LanguageSwitch([this](const QString& code) { model_.UseLanguage(code); });
    languages_->setObjectName(QStringLiteral("RibbonLanguage"));
    auto* corner = new QWidget;
    auto* cornerLayout = new QHBoxLayout(corner);
    cornerLayout->setContentsMargins(0, 4, 10, 0);
    cornerLayout->addWidget(languages_, 0, Qt::AlignRight | Qt::AlignTop);
    tabs_->setCornerWidget(corner, Qt::TopRightCorner);
    panelLayout->addWidget(tabs_);
    auto* rule = new QFrame;
    rule->setFixedHeight(1);
    Styles::SetStyleClasses(rule, QStringLiteral("rule"));
    panelLayout->addWidget(rule);
    cell->addWidget(panel_);

    // The selected tab is the view model's: from code (the print page, closing the backstage)
    // and from the user alike.
    Bind::Follow(
        this, model_,
        [this] {
            EnsureTab(model_.RibbonIndex());
            const QSignalBlocker block(tabs_);
            tabs_->setCurrentIndex(model_.RibbonIndex());
        },
        &ViewModels::MainViewModel::RibbonIndexChanged);
    connect(tabs_, &QTabWidget::currentChanged, this, [this](int index) {
        EnsureTab(index);
        model_.SetRibbonIndex(index);
        if (tabs_->currentIndex() != model_.RibbonIndex()) {
            const QSignalBlocker block(tabs_);
            tabs_->setCurrentIndex(model_.RibbonIndex());
        }
    });
    Bind::Follow(
        this, model_,
        [this, cell] {
            cell->setCurrentWidget(model_.IsCompact() ? static_cast<QWidget*>(compactBar_) : panel_);
            // The stacked cell takes the height of the alternative shown.
            compactBar_->setSizePolicy(QSizePolicy::Preferred,
                                       model_.IsCompact() ? QSizePolicy::Preferred : QSizePolicy::Ignored);
            panel_->setSizePolicy(QSizePolicy::Preferred,
                                  model_.IsCompact() ? QSizePolicy::Ignored : QSizePolicy::Preferred);
            updateGeometry();
        },
        &ViewModels::MainViewModel::IsCompactChanged);

    // The first paint of either bar shown lets the other tabs be built.
    tabs_->tabBar()->installEventFilter(this);
    compactBar_->installEventFilter(this);
}

bool Ribbon::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Paint && !restScheduled_ && (watched == tabs_->tabBar() || watched == compactBar_)) {
        restScheduled_ = true;
        QTimer::singleShot(0, this, [this] { BuildAllTabs(); });
    }
    return QWidget::eventFilter(watched, event);
}

void Ribbon::EnsureTab(int index)
{
    if (index < 0 || index >= TabCount || pages_[index]) return;
    QWidget* built = nullptr;
    switch (index) {
    case 0:
        built = RibbonTabs::File(model_);
        break;
    case 1:
        built = RibbonTabs::Home(model_, font_);
        break;
    case 2:
        built = RibbonTabs::View(model_);
        break;
    case 3:
        built = RibbonTabs::Data(model_.DataSource(), model_.VariablesPanel());
        break;
    case 4:
        built = RibbonTabs::Help(model_);
        break;
    }
    FillPage(holders_[index], built);
    pages_[index] = holders_[index];
}

void Ribbon::BuildAllTabs() const
{
    auto* self = const_cast<Ribbon*>(this);
    for (int index = 0; index < TabCount; ++index) self->EnsureTab(index);
}

QWidget* Ribbon::Page(int index) const
{
    const_cast<Ribbon*>(this)->EnsureTab(index);
    return index >= 0 && index < TabCount ? pages_[index] : nullptr;
}

void Ribbon::BuildCompactBar()
{
    compactBar_ = new QFrame;
    compactBar_->setObjectName(QStringLiteral("CompactBar"));
    compactBar_->setProperty("darkBar", true);
    Styles::SetStyleClasses(compactBar_, QStringLiteral("compactBar"));
    Bind::LocalStyle(compactBar_,
                     QStringLiteral("QFrame#CompactBar { background: @TarelNightBrush; }"
                                    "QToolButton { background: transparent; border: none; color: #FFFFFF;"
                                    " font-size: 11px; padding: 2px 8px 2px 8px; border-radius: 5px; }"
                                    "QToolButton:hover { background: rgba(255, 255, 255, 34); }"
                                    "QToolButton:disabled { color: rgba(255, 255, 255, 110); }"));
    QHBoxLayout* row = Form::Across(compactBar_, 4, {6, 4, 6, 4});
    for (ViewModels::Command* command :
         {model_.OpenCommand(), model_.Printing().PrintCommand(), model_.Printing().ManagePrintersCommand()}) {
        auto* button = new QToolButton;
        button->setObjectName(command->TextKey());
        Styles::SetStyleClasses(button, QStringLiteral("compactBar"));
        button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        button->setIcon(command->Action()->icon());
        button->setIconSize(QSize(22, 22));
        Bind::Text(button, command->TextKey());
        Bind::Command(button, command);
        row->addWidget(button, 0, Qt::AlignVCenter);
    }
    row->addStretch();
    auto* languages = new LanguageSwitch([this](const QString& code) { model_.UseLanguage(code); });
    languages->setObjectName(QStringLiteral("CompactLanguage"));
    QPalette white = languages->palette();
    white.setColor(QPalette::WindowText, Qt::white);
    white.setColor(QPalette::ButtonText, Qt::white);
    languages->setPalette(white);
    row->addWidget(languages, 0, Qt::AlignVCenter);
}

}  // namespace TarelBarcode::UI::Views
