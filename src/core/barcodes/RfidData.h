#pragma once

#include "core/model/RfidTag.h"
#include "core/model/ValueSource.h"

#include <QString>

#include <functional>
#include <optional>
#include <vector>

namespace TarelBarcode::Core {

// What is written to one label's tag; problems are text keys, in the order found.
struct RfidPlan {
    std::optional<QString> EpcHex;  // padded to the tag's EPC size
    std::optional<QString> EpcUri;  // the tag URI, or EpcHex for ASCII and hex content
    std::optional<QString> UserHex;  // padded to whole 16-bit words
    std::optional<QString> AccessPassword;
    std::optional<QString> KillPassword;
    std::vector<QString> Problems;  // empty: the tag can be written as planned

    bool operator==(const RfidPlan&) const = default;
};

// The value of a fixed or variable source for the current label.
using RfidResolve = std::function<QString(const ValueSource&)>;

class RfidData {
public:
    // Ignores tag.Enabled; an empty resolve function throws std::invalid_argument("resolve").
    static RfidPlan Build(const RfidTag& tag, const RfidResolve& resolve);
    // The printer letter of a lock action: L, U, P, O, or "" for Preserve.
    static QString LockLetter(RfidLockAction action);
};

}  // namespace TarelBarcode::Core
