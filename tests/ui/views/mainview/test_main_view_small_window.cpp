#include "MainViewFixture.h"

#include "support/Widgets.h"
#include "ui/controls/DesignSurface.h"
#include "ui/views/shell/SingleViewHost.h"
#include "ui/views/shell/Startup.h"

#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QLineEdit>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QTabBar>
#include <QTabWidget>

#include <set>

namespace {

using TarelBarcode::UI::Localization::AppLanguage;
using TarelBarcode::UI::Localization::Texts;

// The single view's size, the smallest the program is made for: every part of the main view
// fits in it, in both languages.
class MainViewSmallWindow : public MainViewFixture {
protected:
    static constexpr QSize Small{1100, 720};

    // Each ribbon tab shows all its groups without scrolling; the Home tab is left shown.
    static void ExpectEveryTabFits(QWidget& v, TarelBarcode::UI::ViewModels::MainViewModel& main)
    {
        auto* tabs = TarelBarcode::Testing::Child<QTabWidget>(v, "Ribbon");
        for (int tab = 1; tab < tabs->count(); ++tab) {
            main.SetRibbonIndex(tab);
            Pump();
            auto* page = qobject_cast<QScrollArea*>(tabs->currentWidget());
            ASSERT_TRUE(page && page->widget());
            int right = 0;
            for (const QObject* object : page->widget()->children())
                if (const auto* group = qobject_cast<const QFrame*>(object); group && group->isVisible())
                    right = std::max(right, group->geometry().right());
            EXPECT_LE(right, page->viewport()->width() - 1) << "tab " << tab << " needs scrolling";
            EXPECT_FALSE(page->horizontalScrollBar()->isVisible()) << "tab " << tab << " shows a scroll bar";
        }
        main.SetRibbonIndex(1);
        Pump();
    }
};

TEST_F(MainViewSmallWindow, EveryPartFitsAt1100By720)
{
    vm().Controller().SetDocument(SampleLabel());  // 100 by 50 mm
    for (const AppLanguage language : {AppLanguage::English, AppLanguage::Spanish}) {
        Texts::Current().Use(language);
        SCOPED_TRACE(language == AppLanguage::English ? "English" : "Spanish");
        view.reset();
        auto& v = Show(Small);

        // The printer chooser in the status bar keeps its width; other facts give way.
        auto* printer = TarelBarcode::Testing::Child<QComboBox>(v, "StatusPrinter");
        EXPECT_GE(printer->width(), printer->minimumWidth());
        EXPECT_TRUE(TarelBarcode::Testing::CutTexts(*TarelBarcode::Testing::Child<QWidget>(v, "StatusBar")).isEmpty());

        ExpectEveryTabFits(v, vm());

        // The design area has room, and the fitted 100 by 50 mm label is whole inside it.
        auto* surface = TarelBarcode::Testing::Child<TarelBarcode::UI::Controls::DesignSurface>(v, "Surface");
        EXPECT_GE(surface->height(), 300);
        surface->FitToView();
        Pump();
        const QRectF label(surface->ToScreen(0, 0), surface->ToScreen(100000, 50000));
        EXPECT_TRUE(QRectF(surface->rect()).contains(label.normalized()))
            << "label at " << label.x() << "," << label.y() << " " << label.width() << "x" << label.height() << " in "
            << surface->width() << "x" << surface->height();

        // Both skin lists, the View tab's and the options page's, pop up inside the window.
        auto popsUpInside = [&v](const char* name) {
            auto* skins = TarelBarcode::Testing::Child<QComboBox>(v, name);
            skins->showPopup();
            Pump();
            const QRect popup = skins->view()->window()->geometry();
            EXPECT_TRUE(v.geometry().contains(popup)) << name << " pops up at " << popup.x() << "," << popup.y() << " "
                                                      << popup.width() << "x" << popup.height();
            skins->hidePopup();
            Pump();
        };
        vm().SetRibbonIndex(2);
        Pump();
        popsUpInside("SkinChooser");
        OpenBackstage(1);
        popsUpInside("OptSkin");
        vm().CloseBackstage();
        vm().SetRibbonIndex(1);
        Pump();
    }
}

// A switch on a live window fits the ribbon again as its start did, both ways, at both sizes and
// in both hosts.
TEST_F(MainViewSmallWindow, EveryTabFitsAfterALanguageSwitch)
{
    vm().Controller().SetDocument(SampleLabel());
    struct Case {
        const char* name;
        AppLanguage start, other;
        QSize size;  // empty: the single view's own window
    };
    const Case cases[] = {
        {"desktop, Spanish first, 1100 x 720", AppLanguage::Spanish, AppLanguage::English, Small},
        {"desktop, English first, 1100 x 720", AppLanguage::English, AppLanguage::Spanish, Small},
        {"desktop, English first, 1280 x 800", AppLanguage::English, AppLanguage::Spanish, QSize(1280, 800)},
        {"single view, Spanish first", AppLanguage::Spanish, AppLanguage::English, QSize()},
        {"single view, English first", AppLanguage::English, AppLanguage::Spanish, QSize()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Texts::Current().Use(c.start);
        view.reset();
        std::unique_ptr<TarelBarcode::UI::Views::SingleViewWindow> single;
        QWidget* window = nullptr;
        TarelBarcode::UI::ViewModels::MainViewModel* main = &vm();
        if (c.size.isEmpty()) {
            single =
                std::make_unique<TarelBarcode::UI::Views::SingleViewWindow>(std::make_unique<ScriptedModel>(), false);
            single->show();
            Pump();
            window = single.get();
            main = &single->View()->ViewModel();
        } else {
            window = &Show(c.size);
        }
        for (const AppLanguage language : {c.other, c.start}) {
            SCOPED_TRACE(language == AppLanguage::English ? "switched to English" : "switched to Spanish");
            Texts::Current().Use(language);
            Pump();
            ExpectEveryTabFits(*window, *main);
        }
    }
}

// The status bar's printer chooser shows its whole text in the language switched to.
TEST_F(MainViewSmallWindow, ThePrinterChooserWidthFollowsTheLanguage)
{
    for (const AppLanguage start : {AppLanguage::English, AppLanguage::Spanish}) {
        Texts::Current().Use(start);
        view.reset();
        auto& v = Show(Small);
        auto* printer = TarelBarcode::Testing::Child<QComboBox>(v, "StatusPrinter");
        for (const AppLanguage language : {AppLanguage::Spanish, AppLanguage::English, start}) {
            SCOPED_TRACE(language == AppLanguage::English ? "English" : "Spanish");
            Texts::Current().Use(language);
            Pump();
            QStyleOptionComboBox option;
            option.initFrom(printer);
            const int room = printer->style()
                                 ->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, printer)
                                 .width();
            EXPECT_LE(printer->fontMetrics().horizontalAdvance(printer->placeholderText()), room)
                << printer->placeholderText().toStdString() << " in " << room;
        }
    }
}

// The tablet's floating panel buttons lie beside the fitted label, never on its edge.
TEST_F(MainViewSmallWindow, TheTabletsPanelButtonsLeaveTheLabelFree)
{
    model.parts.IsTablet = true;
    vm().Controller().SetDocument(SampleLabel());
    auto& v = Show(QSize(1280, 800));
    auto* surface = TarelBarcode::Testing::Child<TarelBarcode::UI::Controls::DesignSurface>(v, "Surface");
    surface->FitToView();
    Pump();
    const QPointF origin = surface->mapTo(&v, QPoint(0, 0));
    const QRectF label =
        QRectF(surface->ToScreen(0, 0) + origin, surface->ToScreen(100000, 50000) + origin).normalized();
    for (const char* name : {"ToolboxEdge", "PropertiesEdge"}) {
        auto* edge = TarelBarcode::Testing::Child<QWidget>(v, name);
        ASSERT_TRUE(edge->isVisible()) << name;
        const QRectF button(edge->mapTo(&v, QPoint(0, 0)), edge->size());
        EXPECT_FALSE(button.intersects(label)) << name << " lies on the label";
    }
}

// With the touch sheet every control a finger uses on each ribbon tab and around the label (the
// floating panel buttons, the panes' headers, the tabs themselves) is as tall as the sheet makes
// fields and buttons. Check boxes and radio buttons have their larger boxes instead.
TEST_F(MainViewSmallWindow, OnATabletEveryControlAFingerUsesIsTouchHigh)
{
    constexpr int TouchHeight = 34;  // the touch sheet's fields and buttons
    struct TouchSheet {
        TouchSheet() { TarelBarcode::UI::Views::ApplyTheme(TarelBarcode::UI::Services::AppSkin::TarelLight, true); }
        ~TouchSheet() { TarelBarcode::UI::Views::ApplyTheme(TarelBarcode::UI::Services::AppSkin::TarelLight, false); }
    } touch;
    model.parts.IsTablet = true;
    vm().Controller().SetDocument(SampleLabel());
    auto& v = Show(QSize(1280, 800));
    auto* tabs = TarelBarcode::Testing::Child<QTabWidget>(v, "Ribbon");
    auto fingered = [](const QWidget* w) {
        if (qobject_cast<const QCheckBox*>(w) || qobject_cast<const QRadioButton*>(w)) return false;
        // The line inside a number box or a list is measured with its box.
        if (qobject_cast<const QLineEdit*>(w) && w->parentWidget()
            && (qobject_cast<const QAbstractSpinBox*>(w->parentWidget())
                || qobject_cast<const QComboBox*>(w->parentWidget())))
            return false;
        return qobject_cast<const QAbstractButton*>(w) || qobject_cast<const QComboBox*>(w)
            || qobject_cast<const QLineEdit*>(w) || qobject_cast<const QAbstractSpinBox*>(w);
    };
    std::set<QString> small;
    for (int tab = 1; tab < tabs->count(); ++tab) {
        vm().SetRibbonIndex(tab);
        Pump();
        EXPECT_GE(tabs->tabBar()->tabRect(tab).height(), TouchHeight) << "tab " << tab;
        TarelBarcode::Testing::CheckedPicture(v, QStringLiteral("main-view-tablet-tab%1").arg(tab));
        // The status bar row is set apart by its own rule.
        QWidget* status = TarelBarcode::Testing::Child<QWidget>(v, "StatusBar");
        for (QWidget* w : v.findChildren<QWidget*>()) {
            if (!w->isVisible() || !fingered(w) || status->isAncestorOf(w)) continue;
            if (w->height() < TouchHeight)
                small.insert(QStringLiteral("%1 %2: %3 px")
                                 .arg(QString::fromLatin1(w->metaObject()->className()), w->objectName())
                                 .arg(w->height()));
        }
    }
    for (const QString& control : small) ADD_FAILURE() << control.toStdString();
}

}  // namespace
