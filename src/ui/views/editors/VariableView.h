#pragma once

#include "ui/viewmodels/editors/VariableEditorViewModel.h"
#include "ui/views/common/ScreenWindow.h"

#include <QWidget>

#include <memory>

class QBoxLayout;
class QComboBox;
class QGridLayout;
class QLineEdit;
class QPlainTextEdit;

namespace TarelBarcode::UI::Views {

// The variable editor's screen: the sample at the top, the general section, the section of the
// variable's kind, the output section and the buttons with the error line at the bottom. Its own
// code only inserts picked references and functions into the formula at the caret. Tests reach its
// widgets by their object names.
class VariableView : public QWidget {
    Q_OBJECT
public:
    explicit VariableView(ViewModels::VariableEditorViewModel& model, QWidget* parent = nullptr);

    ViewModels::VariableEditorViewModel& Model() const { return model_; }
    // Replaces the formula's selection (made in either direction) with the text, puts the caret
    // after it and focuses the formula.
    void Insert(const QString& text);

private:
    QWidget* BuildHeader();
    QWidget* BuildGeneral();
    QWidget* BuildDatabase();
    QWidget* BuildFormula();
    QWidget* BuildRfid();
    QWidget* BuildKeyboard();
    void FormatRow(QGridLayout* grid, int row, const char* captionKey, QLineEdit* format, const QString& presetsKey,
                   const QStringList& formats);
    void CultureRow(QGridLayout* grid, int row);
    QGridLayout* FormatForm(QBoxLayout* column, const QStringList& formats);
    QWidget* BuildDate();
    QWidget* BuildTime();
    QWidget* BuildCounter();
    QWidget* BuildOutput();
    QWidget* BuildOffsets(const std::vector<std::tuple<const char*, int64_t, int64_t, int>>& cells);
    void OnReferencePicked(int index);
    void OnFunctionPicked(int index);
    void ShowTables();
    void BindSelectedTable();

    ViewModels::VariableEditorViewModel& model_;
    QPlainTextEdit* expressionBox_ = nullptr;
    QComboBox* referencePicker_ = nullptr;
    QComboBox* functionPicker_ = nullptr;
    QComboBox* tableList_ = nullptr;
    QLineEdit* tableName_ = nullptr;
    QPlainTextEdit* tableRows_ = nullptr;
    ViewModels::LookupTableEdit* boundTable_ = nullptr;
    QList<QMetaObject::Connection> tableConnections_;
};

// The desktop host's modal window around the view: 560 wide, as high as its content up to 760
// (the body scrolls beyond), not resizable. It closes when the view model asks to.
class VariableWindow : public ScreenWindow {
    Q_OBJECT
public:
    static constexpr int Width = 560;
    static constexpr int MaxHeight = 760;

    explicit VariableWindow(ViewModels::VariableEditorViewModel& model, QWidget* owner = nullptr);
    VariableView& View() const { return static_cast<VariableView&>(Content()); }

protected:
    void showEvent(QShowEvent* event) override;
};

}  // namespace TarelBarcode::UI::Views
