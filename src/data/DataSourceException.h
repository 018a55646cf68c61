#pragma once

#include <QException>
#include <QString>

#include <exception>
#include <optional>
#include <string>

namespace TarelBarcode::Data {

// The one failure of the data layer. Key is a text key that begins with "Data"; the screens show
// its text with {0} filled by the detail (a server message, a path, a field name).
class DataSourceException : public QException {
public:
    explicit DataSourceException(QString key, std::optional<QString> detail = std::nullopt,
                                 std::exception_ptr inner = nullptr);

    const QString& Key() const { return key_; }
    const std::optional<QString>& Detail() const { return detail_; }
    std::exception_ptr Inner() const { return inner_; }
    // The detail when there is one, else the key.
    QString Message() const { return detail_ ? *detail_ : key_; }

    const char* what() const noexcept override { return what_.c_str(); }
    void raise() const override { throw *this; }
    DataSourceException* clone() const override { return new DataSourceException(*this); }

private:
    QString key_;
    std::optional<QString> detail_;
    std::exception_ptr inner_;
    std::string what_;
};

}  // namespace TarelBarcode::Data
