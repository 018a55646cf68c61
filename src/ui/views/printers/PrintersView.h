#pragma once

#include "ui/viewmodels/printers/PrintersViewModel.h"
#include "ui/views/common/ScreenWindow.h"

#include <QWidget>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QVBoxLayout;

namespace TarelBarcode::UI::Controls {
class OptionalDecimalBox;
}

namespace TarelBarcode::UI::Views {

// The printers screen: the profiles on the left, the editor of the selected one on the right,
// the status line with Cancel and Save below.
class PrintersView : public QWidget {
    Q_OBJECT
public:
    explicit PrintersView(ViewModels::PrintersViewModel& model, QWidget* parent = nullptr);

    ViewModels::PrintersViewModel& Model() const { return model_; }

    // Reached by tests.
    QLineEdit* NameBox = nullptr;
    QListWidget* List = nullptr;
    QLabel* EmptyText = nullptr;
    QWidget* Editor = nullptr;
    QLabel* StatusLine = nullptr;
    QProgressBar* Busy = nullptr;
    QPushButton *AddButton = nullptr, *RemoveButton = nullptr, *CancelButton = nullptr, *SaveButton = nullptr;
    QPushButton *TestButton = nullptr, *StatusButton = nullptr, *CalibrateButton = nullptr, *DetectButton = nullptr;
    QPushButton *RefreshQueuesButton = nullptr, *DetectPortsButton = nullptr, *FindBluetoothButton = nullptr;
    QComboBox *LanguageBox = nullptr, *DpiBox = nullptr, *QueueBox = nullptr, *SerialPortBox = nullptr;
    QComboBox *BaudBox = nullptr, *DataBitsBox = nullptr, *ParityBox = nullptr, *StopBitsBox = nullptr;
    QComboBox *FlowBox = nullptr, *BluetoothBox = nullptr;
    Controls::OptionalDecimalBox *MaxWidthBox = nullptr, *PortBox = nullptr, *TimeoutBox = nullptr;
    QLineEdit *HostBox = nullptr, *MacBox = nullptr;
    QRadioButton *NetworkRadio = nullptr, *SystemRadio = nullptr, *SerialRadio = nullptr, *BluetoothRadio = nullptr;
    QCheckBox *DefaultBox = nullptr, *RfidBox = nullptr;
    QLabel* RfidTextLabel = nullptr;
    // The rows of each connection kind, shown one kind at a time.
    QList<QWidget*> NetworkRows, QueueRows, SerialRows, BluetoothRows;

private:
    QWidget* BuildList();
    QWidget* BuildEditor();
    QWidget* BuildFooter();
    void BuildConnectionRows(QVBoxLayout* fields);
    void FillList();

    ViewModels::PrintersViewModel& model_;
};

// The desktop host's window around the view: 940 by 560, at least 760 by 460; it closes when the
// view model asks.
class PrintersWindow : public ScreenWindow {
    Q_OBJECT
public:
    explicit PrintersWindow(ViewModels::PrintersViewModel& model, QWidget* owner = nullptr);
    PrintersView& View() const { return static_cast<PrintersView&>(Content()); }
};

}  // namespace TarelBarcode::UI::Views
