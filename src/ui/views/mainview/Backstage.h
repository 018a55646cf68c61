#pragma once

#include <QWidget>

class QAbstractButton;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QVBoxLayout;

namespace TarelBarcode::UI::ViewModels {
class Command;
class MainViewModel;
}  // namespace TarelBarcode::UI::ViewModels

namespace TarelBarcode::UI::Views {

// The full-window file menu of the ribbon's File tab: a dark menu column and one of four pages
// (home, options, print, history) chosen by the view model's backstage page. It is built once and
// only shown and hidden; Escape anywhere in it closes it.
class BackstageView : public QWidget {
    Q_OBJECT
public:
    enum Page { Home = 0, Options = 1, Print = 2, History = 3 };

    explicit BackstageView(ViewModels::MainViewModel& model, QWidget* parent = nullptr);

    // The print page's view; the backstage takes ownership and drops the placeholder or the one before.
    void SetPrintPage(QWidget* view);

protected:
    // Tab goes round the backstage: the window it covers has no stops meanwhile.
    bool focusNextPrevChild(bool next) override;

private:
    // Whether an entry closes the backstage before its command runs; print and store lead to the
    // print page inside it.
    enum class Leaving { First, Stays };

    // Enabled while the command can run; a click runs it through its action.
    void BindEntry(QAbstractButton* button, ViewModels::Command* command, Leaving leaving);
    void HighlightWhile(QPushButton* button, bool (ViewModels::MainViewModel::*showing)() const);
    QWidget* BuildMenu();
    QWidget* BuildHomePage();
    QWidget* BuildOptionsPage();
    QWidget* BuildHistoryPage();
    void FillRecent();
    void FillHistory();

    ViewModels::MainViewModel& model_;
    QStackedWidget* pages_ = nullptr;
    QWidget* menu_ = nullptr;
    QVBoxLayout* recentRows_ = nullptr;
    QVBoxLayout* historyRows_ = nullptr;
};

}  // namespace TarelBarcode::UI::Views
