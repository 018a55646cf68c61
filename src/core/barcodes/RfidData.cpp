#include "core/barcodes/RfidData.h"

#include "core/barcodes/EpcEncoder.h"

#include <stdexcept>

namespace TarelBarcode::Core {

namespace {

constexpr qsizetype MaxUserDigits = 128;

QString PadRight(const QString& hex, qsizetype digits)
{
    return hex.size() >= digits ? hex : hex + QString(digits - hex.size(), QLatin1Char('0'));
}

bool IsBlank(const QString& text)
{
    return text.trimmed().isEmpty();
}

// Blank gives none; anything else must normalize to exactly 8 hex digits.
std::optional<QString> Password(const QString& text, std::vector<QString>& problems)
{
    if (IsBlank(text)) return std::nullopt;
    const auto hex = EpcEncoder::NormalizeHex(text);
    if (!hex || hex->size() != 8) {
        problems.push_back(QStringLiteral("RfidPasswordInvalid"));
        return std::nullopt;
    }
    return hex;
}

bool NeedsPassword(RfidLockAction action)
{
    return action == RfidLockAction::Lock || action == RfidLockAction::Unlock;
}

}  // namespace

RfidPlan RfidData::Build(const RfidTag& tag, const RfidResolve& resolve)
{
    if (!resolve) throw std::invalid_argument("resolve");
    RfidPlan plan;
    auto& problems = plan.Problems;

    if (tag.Epc.Enabled) {
        const auto& field = tag.Epc;
        const QString value = resolve(field.Source);
        const qsizetype digits = tag.EpcBits() / 8 * 2;
        switch (field.Format) {
        case RfidDataFormat::Epc: {
            const EpcResult result = field.Scheme == EpcScheme::Sscc96
                ? EpcEncoder::Sscc96(value, field.CompanyPrefixLength, field.Filter)
                : EpcEncoder::Sgtin96(value, field.CompanyPrefixLength, field.Filter, resolve(field.Serial));
            if (result.Problem) {
                problems.push_back(*result.Problem);
            } else {
                plan.EpcHex = PadRight(result.Hex, digits);
                plan.EpcUri = result.Uri;
            }
            break;
        }
        case RfidDataFormat::Ascii:
        case RfidDataFormat::Hex: {
            const bool ascii = field.Format == RfidDataFormat::Ascii;
            const auto hex = ascii ? EpcEncoder::AsciiToHex(value) : EpcEncoder::NormalizeHex(value);
            if (!hex) {
                problems.push_back(ascii ? QStringLiteral("RfidAsciiInvalid") : QStringLiteral("RfidHexInvalid"));
            } else if (hex->size() > digits) {
                problems.push_back(QStringLiteral("RfidEpcTooLong"));
            } else {
                plan.EpcHex = PadRight(*hex, digits);
                plan.EpcUri = plan.EpcHex;
            }
            break;
        }
        }
    }

    if (tag.User.Enabled) {
        const bool ascii = tag.User.Format == RfidDataFormat::Ascii;
        const QString value = resolve(tag.User.Source);
        const auto hex = ascii ? EpcEncoder::AsciiToHex(value) : EpcEncoder::NormalizeHex(value);
        if (!hex || hex->isEmpty()) {
            problems.push_back(ascii ? QStringLiteral("RfidAsciiInvalid") : QStringLiteral("RfidHexInvalid"));
        } else if (hex->size() > MaxUserDigits) {
            problems.push_back(QStringLiteral("RfidUserTooLong"));
        } else {
            plan.UserHex = PadRight(*hex, (hex->size() + 3) / 4 * 4);
        }
    }

    const auto& security = tag.Security;
    const QString accessText = resolve(security.AccessCode);
    const QString killText = resolve(security.KillCode);
    plan.AccessPassword = Password(accessText, problems);
    plan.KillPassword = Password(killText, problems);
    std::optional<QString> current;
    if (security.CurrentAccessCode && !IsBlank(*security.CurrentAccessCode))
        current = Password(*security.CurrentAccessCode, problems);

    const RfidLockAction locks[] = {security.KillLock, security.AccessLock, security.EpcLock, security.UserLock};
    bool anyLock = false;
    bool needsPassword = false;
    for (auto lock : locks) {
        anyLock = anyLock || lock != RfidLockAction::Preserve;
        needsPassword = needsPassword || NeedsPassword(lock);
    }
    if (needsPassword) {
        const auto& password = plan.AccessPassword ? plan.AccessPassword : current;
        if (!password || *password == QStringLiteral("00000000"))
            problems.push_back(QStringLiteral("RfidLockNeedsPassword"));
    }

    if (!tag.Epc.Enabled && !tag.User.Enabled && IsBlank(accessText) && IsBlank(killText) && !anyLock)
        problems.push_back(QStringLiteral("RfidNothingToWrite"));
    return plan;
}

QString RfidData::LockLetter(RfidLockAction action)
{
    switch (action) {
    case RfidLockAction::Lock:
        return QStringLiteral("L");
    case RfidLockAction::Unlock:
        return QStringLiteral("U");
    case RfidLockAction::PermanentLock:
        return QStringLiteral("P");
    case RfidLockAction::PermanentUnlock:
        return QStringLiteral("O");
    case RfidLockAction::Preserve:
        return QString();
    }
    return QString();
}

}  // namespace TarelBarcode::Core
