#pragma once

#include "ui/viewmodels/labelsetup/LabelPropertiesViewModel.h"
#include "ui/views/common/ScreenWindow.h"
#include "ui/views/labelsetup/LabelSetupFields.h"

#include <QWidget>

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;

namespace TarelBarcode::UI::Controls {
class LabelPreview;
}

namespace TarelBarcode::UI::Views {

// The label properties screen: the section list on the left, the section's panel in the middle,
// the shape preview on the right, Cancel and OK below.
class LabelPropertiesView : public QWidget {
    Q_OBJECT
public:
    explicit LabelPropertiesView(ViewModels::LabelPropertiesViewModel& model, QWidget* parent = nullptr);

    ViewModels::LabelPropertiesViewModel& Model() const { return model_; }

private:
    QListWidget* Navigation = nullptr;
    QList<QWidget*> Panels;
    Controls::LabelPreview* Preview = nullptr;
    QLabel* PreviewText = nullptr;
    QPushButton *CancelButton = nullptr, *OkButton = nullptr;
    QComboBox* PrinterBox = nullptr;
    QDoubleSpinBox *Speed = nullptr, *Darkness = nullptr;
    QWidget* StorageBlock = nullptr;
    QLineEdit* FormatName = nullptr;
    QComboBox* UnitBox = nullptr;
    QLabel *WidthCaption = nullptr, *HeightCaption = nullptr, *RadiusCaption = nullptr;
    QList<QDoubleSpinBox*> LengthFields;
    QDoubleSpinBox *WidthField = nullptr, *MarginLeftField = nullptr;
    QRadioButton *Portrait = nullptr, *LandscapeButton = nullptr, *Roll = nullptr, *Sheet = nullptr;
    QCheckBox* RotatedBox = nullptr;
    QWidget* SheetBlock = nullptr;
    QDoubleSpinBox *ColumnsField = nullptr, *RowsField = nullptr, *GapField = nullptr, *GridField = nullptr;
    QListWidget* Swatches = nullptr;
    QLineEdit* NameBox = nullptr;
    QPlainTextEdit* DescriptionBox = nullptr;
    QLabel* CreatedLabel = nullptr;
    QWidget* BuildPrinterPanel();
    QWidget* BuildDimensionsPanel();
    QWidget* BuildPaperPanel();
    QWidget* BuildFormatsPanel();
    QWidget* BuildStylePanel();
    QWidget* BuildInfoPanel();
    template <class P>
    QDoubleSpinBox* LengthField(const P& length, double minimum, double maximum)
    {
        return SetupFields::Length(model_, LengthFields, length, minimum, maximum);
    }

    ViewModels::LabelPropertiesViewModel& model_;
};

// The desktop host's window around the view: 900 by 580, at least 760 by 500.
class LabelPropertiesWindow : public ScreenWindow {
    Q_OBJECT
public:
    explicit LabelPropertiesWindow(ViewModels::LabelPropertiesViewModel& model, QWidget* owner = nullptr);
    LabelPropertiesView& View() const { return static_cast<LabelPropertiesView&>(Content()); }
};

}  // namespace TarelBarcode::UI::Views
