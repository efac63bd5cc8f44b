#pragma once
// Conditional text and bit test.
#include <QString>
#include <cstdint>

inline QString S_IIF(bool ACondition, const QString& ATrueText, const QString& AFalseText)
{
    return ACondition ? ATrueText : AFalseText;
}

// Bit 0 is the least significant; a bit number outside 0..31 raises.
bool S_IsBit(std::uint32_t AValue, int ABitNo);
