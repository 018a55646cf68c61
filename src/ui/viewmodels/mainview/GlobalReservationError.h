#pragma once

#include <QString>

#include <exception>
#include <stdexcept>

namespace TarelBarcode::UI::ViewModels {

// A refused reservation of global counters: the text to show, and the data failure behind it.
class GlobalReservationError : public std::runtime_error {
public:
    explicit GlobalReservationError(QString text, std::exception_ptr cause = nullptr);
    const QString& Text() const { return text_; }
    std::exception_ptr Cause() const { return cause_; }

private:
    QString text_;
    std::exception_ptr cause_;
};

}  // namespace TarelBarcode::UI::ViewModels
