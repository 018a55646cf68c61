#pragma once

#include <QPointer>
#include <QWidget>

#include <functional>
#include <vector>

class QAction;
class QGridLayout;
class QSplitter;
class QVBoxLayout;

namespace TarelBarcode::UI::ViewModels {
class PrintViewModel;
class PrintingViewModel;
}  // namespace TarelBarcode::UI::ViewModels

namespace TarelBarcode::UI::Views {

class PrintProgressView;

// The backstage's print page: printer and settings on the left with the prompts under them, the
// records, the preview and the printer code on the right with the warnings under them, and the
// Print button with the status line across the top. The view lives as long as the backstage and
// follows one view model at a time: a new one for every print, or none. Each view model gets a page
// of its own, so one left behind keeps no binding; the live progress panel lies over the page while
// the view model's progress is open. Ctrl+P anywhere on the page prints. The page is made of one
// view per part of the view model (send, settings, prompts, records, preview), each over its part
// and what it reads of the others; the warnings, the progress panel and the keys are the page's own.
class PrintView : public QWidget {
    Q_OBJECT
public:
    explicit PrintView(QWidget* parent = nullptr);
    ~PrintView() override;

    // The view model to follow, or none; the one before is let go first. A view model that is
    // destroyed while followed is let go by itself.
    void SetContext(ViewModels::PrintViewModel* model);
    ViewModels::PrintViewModel* Context() const;
    // Whether the page of the view model is made whole and shown: its parts are made over a few
    // turns of the event loop after SetContext.
    bool IsBuilt() const;

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // The settings column and the page's margins as the page's width allows: the records and
    // the preview keep room for their rows of buttons and tabs down to the single view's size.
    void FitColumns();
    // A named element of the page laid out for the current view model; none without one.
    QWidget* Part(const QString& name) const;
    void Release();
    void BuildPage(ViewModels::PrintViewModel& model);
    void BuildNextPart();
    void ScheduleNextPart();
    void ShowBuiltPage();
    QWidget* BuildWarnings(ViewModels::PrintViewModel& model);
    void FillWarnings();
    void ApplyPaneHeights();
    void FollowProgress();
    void FocusStart();

    QPointer<ViewModels::PrintViewModel> model_;
    QMetaObject::Connection destroyedHook_;
    QPointer<QAction> printKeys_;  // the page's Print key, while it shows a view model
    QVBoxLayout* root_ = nullptr;
    QWidget* page_ = nullptr;
    PrintProgressView* progress_ = nullptr;  // made once, for the first job
    QMetaObject::Connection jobHook_;

    // Elements of the current page; valid while page_ is.
    QGridLayout* grid_ = nullptr;
    QSplitter* leftPane_ = nullptr;
    QSplitter* rightSplit_ = nullptr;
    QVBoxLayout* warningRows_ = nullptr;
    std::vector<std::function<void()>> partsToBuild_;  // the parts still to be made, in order
};

// The backstage's print page: it follows the owner's print page, a new view model for every print,
// or none.
PrintView* FollowPrintPage(ViewModels::PrintingViewModel& owner, std::function<ViewModels::PrintViewModel*()> page,
                           QWidget* parent = nullptr);

}  // namespace TarelBarcode::UI::Views
