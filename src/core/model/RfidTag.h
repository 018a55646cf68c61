/*
 * Describes what is written to an RFID tag and how, as plain values gathered in RfidTag. Equality
 * goes member by member through the nested structs, so a difference at any depth makes two tags
 * unequal. No ranges are checked here, and nothing compares the data with the tag's capacity.
 */
#pragma once

#include "core/model/EnumNames.h"
#include "core/model/ValueSource.h"

#include <QString>

#include <cstdint>
#include <optional>

namespace TarelBarcode::Core {

// EpcBits switches over these types, so a new one needs its own case there or it counts as 96
// bits.
TAREL_ENUM(RfidTagType, Gen2Epc96, Gen2Epc128, Gen2Epc240, Gen2V2)
TAREL_ENUM(RfidDataFormat, Epc, Ascii, Hex)
TAREL_ENUM(EpcScheme, Sgtin96, Sscc96)
TAREL_ENUM(RfidLockAction, Preserve, Lock, Unlock, PermanentLock, PermanentUnlock)
TAREL_ENUM(RfidErrorHandling, None, Pause, Error)

struct RfidEpcField {
    // Starts true while the tag's own Enabled starts false: a default tag is off, with its EPC
    // part ready.
    bool Enabled = true;
    RfidDataFormat Format = RfidDataFormat::Epc;
    EpcScheme Scheme = EpcScheme::Sgtin96;
    ValueSource Source = ValueSource::Fixed(QStringLiteral("07501234567893"));
    ValueSource Serial = ValueSource::Fixed(QStringLiteral("1"));
    int32_t CompanyPrefixLength = 7;
    int32_t Filter = 1;
    bool operator==(const RfidEpcField&) const = default;
};

struct RfidUserField {
    bool Enabled = false;
    RfidDataFormat Format = RfidDataFormat::Hex;  // Ascii is text, anything else hexadecimal
    ValueSource Source;
    int32_t StartBlock = 0;
    bool operator==(const RfidUserField&) const = default;
};

struct RfidSecurity {
    ValueSource AccessCode;
    ValueSource KillCode;
    // Unset stays distinct from an empty code, also when two tags are compared.
    std::optional<QString> CurrentAccessCode;
    RfidLockAction KillLock = RfidLockAction::Preserve;
    RfidLockAction AccessLock = RfidLockAction::Preserve;
    RfidLockAction EpcLock = RfidLockAction::Preserve;
    RfidLockAction UserLock = RfidLockAction::Preserve;
    bool operator==(const RfidSecurity&) const = default;
};

// Null values leave the printer's own setting alone.
struct RfidPrinterSettings {
    std::optional<int32_t> ReadPower;
    std::optional<int32_t> WritePower;
    std::optional<QString> Antenna;
    std::optional<int32_t> ProgramPosition;
    std::optional<int32_t> Tries;
    std::optional<RfidErrorHandling> ErrorHandling;
    bool operator==(const RfidPrinterSettings&) const = default;
};

struct RfidTag {
    bool Enabled = false;
    RfidTagType TagType = RfidTagType::Gen2Epc96;
    RfidEpcField Epc;
    RfidUserField User;
    RfidSecurity Security;
    RfidPrinterSettings Settings;

    int32_t EpcBits() const
    {
        // Without a default label, a compiler can warn about a type left out; the return after the
        // switch covers values outside the enumeration.
        switch (TagType) {
        case RfidTagType::Gen2Epc128:
            return 128;
        case RfidTagType::Gen2Epc240:
            return 240;
        case RfidTagType::Gen2Epc96:
        case RfidTagType::Gen2V2:
            return 96;
        }
        return 96;
    }
    bool operator==(const RfidTag&) const = default;
};

}  // namespace TarelBarcode::Core
