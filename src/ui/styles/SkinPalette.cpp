#include "ui/styles/SkinPalette.h"

#include <QStringList>

namespace TarelBarcode::UI::Styles {

namespace {

// One row per member, one column per skin in the order of AppSkin.
struct Row {
    const char* Member;
    std::array<QRgb, SkinCount> Values;
};

// clang-format off
const Row kColourRows[] = {
    {"Window",   {0xFFFFFF, 0x0B1630, 0x1E1F22, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0x0E1A14, 0x17122A, 0x000000}},
    {"Panel",    {0xFBFCFE, 0x12213F, 0x232428, 0xFAFDFB, 0xFFFCF7, 0xFCFBFF, 0xFAFCFD, 0xFFFBFB, 0xFBFBFC, 0x13221A, 0x1D1733, 0x0A0A0A}},
    {"Ribbon",   {0xF8FAFC, 0x142546, 0x26282C, 0xF5FAF7, 0xFBF7F0, 0xF8F6FE, 0xF4F9FB, 0xFCF5F6, 0xF6F7F8, 0x16271E, 0x211A3A, 0x101010}},
    {"Surface",  {0xE6EBF2, 0x182B50, 0x2B2D31, 0xE3EFE8, 0xF1E9DC, 0xECE8F8, 0xE2EEF3, 0xF3E4E6, 0xE8EAED, 0x1A2E23, 0x261E42, 0x141414}},
    {"Line",     {0xCDD5E1, 0x263A63, 0x3A3D43, 0xC7DACE, 0xDCCDB5, 0xD3CCEB, 0xC3D8E2, 0xE0C5C9, 0xCDD1D7, 0x2A4436, 0x3A2F5E, 0x6B6B6B}},
    {"Ink",      {0x1A2335, 0xE6EBF2, 0xECEEF1, 0x15261D, 0x2B2217, 0x221C35, 0x13252E, 0x2A1518, 0x1F2329, 0xE3EEE7, 0xECE8F7, 0xFFFFFF}},
    {"Muted",    {0x5D6A82, 0x9FB0CF, 0x9AA0A9, 0x56705F, 0x7A6A55, 0x675F80, 0x557080, 0x7A5A5F, 0x636B76, 0x9AB5A4, 0xA9A0C8, 0xD0D0D0}},
    {"Brand",    {0x0F1E3D, 0x07101F, 0x141517, 0x0F3B2A, 0x3B2A16, 0x2A1F52, 0x0B3A4F, 0x4A0F1C, 0x2D333B, 0x08110C, 0x0E0A1C, 0x000000}},
    {"Accent",   {0x22C3E6, 0x22C3E6, 0x4FC3F7, 0x1FAE7A, 0xD98B1C, 0x7B61FF, 0x0F9D9A, 0xD6334E, 0x4A78C2, 0x3FCF8E, 0xA78BFA, 0xFFD400}},
    {"Gold",     {0xF2B33D, 0xF2B33D, 0xF2B33D, 0xE0A526, 0xB8860B, 0xE8A93A, 0xE9A23B, 0xE0A526, 0xD9A030, 0xE8B64A, 0xF2B33D, 0xFFD400}},
    {"OnAccent", {0x0F1E3D, 0x0F1E3D, 0x0C0D0F, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0x08110C, 0x0E0A1C, 0x000000}},
    {"Canvas",   {0xC5CEDB, 0x0A1428, 0x18191B, 0xC3D6CB, 0xD9CDBA, 0xCFC8E6, 0xC0D4DE, 0xDCC8CB, 0xC9CDD3, 0x0B1610, 0x120E22, 0x000000}},
    {"Paper",    {0xEEF1F5, 0x1B2C4E, 0x2E3034, 0xEDF4EF, 0xF6F0E6, 0xF2EFFB, 0xECF4F7, 0xF8EFF0, 0xF0F1F3, 0x1D3327, 0x2A2148, 0x1A1A1A}},
    {"Ruler",    {0xE6EBF2, 0x142546, 0x26282C, 0xE3EFE8, 0xF1E9DC, 0xECE8F8, 0xE2EEF3, 0xF3E4E6, 0xE8EAED, 0x16271E, 0x211A3A, 0x101010}},
    {"RulerInk", {0x56627A, 0x9FB0CF, 0x9AA0A9, 0x4D6656, 0x6F604C, 0x5E5678, 0x4C6878, 0x6E4E54, 0x5A626D, 0x9AB5A4, 0xA9A0C8, 0xFFFFFF}},
    {"Code",     {0x0F1E3D, 0x07101F, 0x141517, 0x0F3B2A, 0x2E2214, 0x1E1640, 0x0B2A38, 0x2A0E15, 0x22272E, 0x08110C, 0x0E0A1C, 0x000000}},
    {"CodeInk",  {0xDCE6F5, 0xDCE6F5, 0xE0E3E8, 0xDDF3E7, 0xF6EAD6, 0xE7E2FF, 0xD7EEF5, 0xF6DDE2, 0xE1E5EA, 0xD8F0E2, 0xE4DEFA, 0xFFFFFF}},
};
const std::array<bool, SkinCount> kDark = {false, true, true, false, false, false, false, false, false, true, true, true};
// clang-format on

QColor Opaque(QRgb rgb)
{
    return QColor::fromRgb(0xFF000000u | rgb);
}

}  // namespace

QString SkinPalette::ToString() const
{
    QStringList members{QStringLiteral("IsDark = ") + (IsDark ? QStringLiteral("True") : QStringLiteral("False"))};
#define TAREL_SKIN_TEXT(member) members << QStringLiteral(#member " = ") + member.name(QColor::HexArgb);
    TAREL_SKIN_COLOURS(TAREL_SKIN_TEXT)
#undef TAREL_SKIN_TEXT
    return QStringLiteral("SkinPalette { ") + members.join(QStringLiteral(", ")) + QStringLiteral(" }");
}

const std::array<SkinPalette, SkinCount>& SkinPalettes()
{
    static const std::array<SkinPalette, SkinCount> palettes = [] {
        std::array<SkinPalette, SkinCount> table{};
        for (int32_t skin = 0; skin < SkinCount; ++skin) {
            SkinPalette& p = table[static_cast<size_t>(skin)];
            p.IsDark = kDark[static_cast<size_t>(skin)];
            int row = 0;
#define TAREL_SKIN_FILL(name)                                                                                          \
    Q_ASSERT(qstrcmp(kColourRows[row].Member, #name) == 0);                                                            \
    p.name = Opaque(kColourRows[row++].Values[static_cast<size_t>(skin)]);
            TAREL_SKIN_COLOURS(TAREL_SKIN_FILL)
#undef TAREL_SKIN_FILL
        }
        return table;
    }();
    return palettes;
}

}  // namespace TarelBarcode::UI::Styles
