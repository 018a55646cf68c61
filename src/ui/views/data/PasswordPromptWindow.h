#pragma once

#include "core/model/DataSourceBinding.h"
#include "data/access/DataAccess.h"
#include "ui/views/common/ScreenWindow.h"

#include <qcoro/qcorotask.h>

#include <optional>

class QCheckBox;
class QLineEdit;

namespace TarelBarcode::UI::Views {

// Asks for the database password of a binding whose password is neither known in this run nor
// remembered: 420 wide, Enter accepts, Escape or the close box cancel.
class DataPasswordWindow : public ScreenWindow {
    Q_OBJECT
public:
    explicit DataPasswordWindow(const Core::DataSourceBinding& binding, QWidget* owner = nullptr);

    // The typed password as it stands and the remember choice, or none after Cancel, the close
    // box or OK with nothing typed.
    std::optional<Data::PasswordAnswer> Answer() const;

    static QCoro::Task<std::optional<Data::PasswordAnswer>> AskAsync(QWidget* owner, Core::DataSourceBinding binding);
    // What the prompt says: the user and the server, else the DSN.
    static QString PromptText(const Core::DataSourceBinding& binding);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void Accept();

    QLineEdit* passwordBox_ = nullptr;
    QCheckBox* rememberBox_ = nullptr;
    bool accepted_ = false;
};

}  // namespace TarelBarcode::UI::Views
