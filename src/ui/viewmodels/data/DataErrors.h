#pragma once

#include "data/DataSourceException.h"

#include <QString>

#include <optional>

namespace TarelBarcode::UI::ViewModels {

class DataErrors {
public:
    // The one-line text of a data failure: the key's text with the detail in {0}. Drivers may echo
    // the connection string, so a known password never reaches the text.
    static QString Describe(const Data::DataSourceException& failure,
                            const std::optional<QString>& password = std::nullopt);
    static QString Scrub(QString text, const std::optional<QString>& password);
};

}  // namespace TarelBarcode::UI::ViewModels
