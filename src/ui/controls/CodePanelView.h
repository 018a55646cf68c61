#pragma once

#include "ui/viewmodels/mainview/CodePanelViewModel.h"

#include <QFrame>
#include <QPointer>
#include <QWidget>

class QComboBox;
class QLabel;
class QPlainTextEdit;
class QScrollArea;
class QToolButton;
class QVBoxLayout;

namespace TarelBarcode::UI::Controls {

// The printer-code panel under the canvas: a header with the language, byte count, send status and
// the copy, export, send and collapse buttons, and a body with the code and the print warnings.
// Children carry object names ("Language", "ByteCount", "SendStatus", "Copy", "Export", "Send",
// "Collapse", "Body", "Code", "NoWarnings", "WarningItem") for the hosts' tests.
class CodePanelView : public QWidget {
    Q_OBJECT
public:
    explicit CodePanelView(QWidget* parent = nullptr);

    ViewModels::CodePanelViewModel* ViewModel() const { return viewModel_; }
    // Not owned; null detaches.
    void SetViewModel(ViewModels::CodePanelViewModel* viewModel);
    // Not owned; without one Export does nothing.
    void SetSavePicker(ViewModels::ICodeSavePicker* picker) { picker_ = picker; }
    // The code and warnings below the header: lower in a low window, so the label keeps its room.
    void SetBodyHeight(int height);
    static constexpr int BodyHeight = 200;
    static constexpr int LowBodyHeight = 130;

    void OnCopy();
    void OnExport();

    // The chevron's turn: 0 while expanded, 180 while collapsed.
    static double ExpandAngle(bool expanded) { return expanded ? 0.0 : 180.0; }
    // The background of a warning box by severity.

private:
    void LoadLanguages();
    void ShowLanguage();
    void ShowCode();
    void ShowByteCount();
    void ShowStatus();
    void ShowExpanded();
    void ShowSendCommand();
    void ShowWarnings();
    void FillWarnings();

    QPointer<ViewModels::CodePanelViewModel> viewModel_;
    ViewModels::ICodeSavePicker* picker_ = nullptr;
    QList<QMetaObject::Connection> bindings_;
    QMetaObject::Connection sendBinding_;

    QComboBox* language_ = nullptr;
    QLabel* byteCount_ = nullptr;
    QLabel* status_ = nullptr;
    QToolButton* copy_ = nullptr;
    QToolButton* export_ = nullptr;
    QLabel* extension_ = nullptr;
    QToolButton* send_ = nullptr;
    QToolButton* collapse_ = nullptr;
    QWidget* body_ = nullptr;
    QPlainTextEdit* code_ = nullptr;
    QString shownCode_;
    QLabel* noWarnings_ = nullptr;
    QVBoxLayout* warningItems_ = nullptr;
    QScrollArea* warningsScroll_ = nullptr;
};

}  // namespace TarelBarcode::UI::Controls
