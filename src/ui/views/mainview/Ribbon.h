#pragma once

#include <QWidget>

#include <array>

class QComboBox;
class QFrame;
class QTabWidget;
class QToolButton;

namespace TarelBarcode::UI::ViewModels {
class MainViewModel;
class IFontProperties;
}  // namespace TarelBarcode::UI::ViewModels

namespace TarelBarcode::UI::Views {

class LanguageSwitch;

// The command area across the top of the main view: the tab strip File, Home, View, Data and
// Help over their pages of groups (each built by its own file, RibbonTabs.h), with a language
// switch at its right end, or, while the view model is compact, a bar of three buttons.
class Ribbon : public QWidget {
    Q_OBJECT
public:
    // The font group follows the font properties when there are any.
    Ribbon(ViewModels::MainViewModel& model, ViewModels::IFontProperties* font, QWidget* parent = nullptr);

    // The page of a tab (0 File … 4 Help), built first if it is not yet.
    QWidget* Page(int index) const;
    // Builds every tab not built yet. The tabs not shown at first wait for the first paint
    // (or their selection), so that the window shows sooner.
    void BuildAllTabs() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    static constexpr int TabCount = 5;
    void EnsureTab(int index);
    void BuildCompactBar();

    ViewModels::MainViewModel& model_;
    ViewModels::IFontProperties* font_ = nullptr;
    QTabWidget* tabs_ = nullptr;
    QFrame* compactBar_ = nullptr;
    QWidget* panel_ = nullptr;
    LanguageSwitch* languages_ = nullptr;
    // Per tab: the page the tab widget shows, and the same once its groups are in.
    std::array<QWidget*, TabCount> holders_{};
    std::array<QWidget*, TabCount> pages_{};
    bool restScheduled_ = false;
};

}  // namespace TarelBarcode::UI::Views
