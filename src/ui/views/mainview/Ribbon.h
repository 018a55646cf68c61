#pragma once

#include <QDoubleSpinBox>
#include <QWidget>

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

// A number box that shows its value without trailing zeros ("12", "12.5") and may be empty.
class RibbonNumberBox : public QDoubleSpinBox {
    Q_OBJECT
public:
    explicit RibbonNumberBox(int decimals, QWidget* parent = nullptr);
    void SetOptionalValue(std::optional<double> value);
    std::optional<double> OptionalValue() const;
    QString textFromValue(double value) const override;

signals:
    // After the user finished an entry; none for an emptied box.
    void Edited(std::optional<double> value);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    bool empty_ = false;
};

// The command area across the top of the main view: the tab strip File, Home, View, Data and
// Help over their pages of groups, with a language switch at its right end, or, while the view
// model is compact, a bar of three buttons. Every control forwards to the main view model.
class Ribbon : public QWidget {
    Q_OBJECT
public:
    explicit Ribbon(ViewModels::MainViewModel& model, QWidget* parent = nullptr);

    QTabWidget* Tabs() const { return tabs_; }
    QFrame* CompactBar() const { return compactBar_; }
    QWidget* Panel() const { return panel_; }
    QComboBox* SkinChooser() const { return skins_; }
    LanguageSwitch* Languages() const { return languages_; }
    // The page of a tab (0 File … 4 Help).
    QWidget* Page(int index) const;

private:
    QWidget* BuildFileTab();
    QWidget* BuildHomeTab();
    QWidget* BuildViewTab();
    QWidget* BuildDataTab();
    QWidget* BuildHelpTab();
    QWidget* BuildFontGroup();
    QWidget* BuildGridButton();
    void BuildCompactBar();
    void RefreshSkinNames();

    ViewModels::MainViewModel& model_;
    ViewModels::IFontProperties* font_ = nullptr;
    QTabWidget* tabs_ = nullptr;
    QFrame* compactBar_ = nullptr;
    QWidget* panel_ = nullptr;
    QComboBox* skins_ = nullptr;
    LanguageSwitch* languages_ = nullptr;
};

}  // namespace TarelBarcode::UI::Views
