#pragma once
// Data types of dataset fields, as the field classes, statement parameters and the meta model name them.
// Only the types the system distinguishes are listed; a driver type outside them maps to ftUnknown.

enum class TFieldType {
    ftUnknown,
    ftString,
    ftSmallint,
    ftInteger,
    ftWord,
    ftBoolean,
    ftFloat,
    ftCurrency,
    ftBCD,
    ftDate,
    ftTime,
    ftDateTime,
    ftBytes,
    ftVarBytes,
    ftAutoInc,
    ftBlob,
    ftMemo,
    ftGraphic,
    ftFmtMemo,
    ftTypedBinary,
    ftFixedChar,
    ftWideString,
    ftLargeint,
    ftADT,
    ftOraBlob,
    ftOraClob,
    ftVariant,
    ftGuid,
    ftTimeStamp,
    ftFMTBcd,
    ftFixedWideChar,
    ftWideMemo,
    ftLongWord,
    ftShortint,
    ftByte,
    ftExtended,
};

// Whether fields of this type hold a large object (binary or text) rather than a scalar value.
constexpr bool IsBlobFieldType(TFieldType t)
{
    switch (t) {
    case TFieldType::ftBlob:
    case TFieldType::ftMemo:
    case TFieldType::ftGraphic:
    case TFieldType::ftFmtMemo:
    case TFieldType::ftTypedBinary:
    case TFieldType::ftOraBlob:
    case TFieldType::ftOraClob:
    case TFieldType::ftWideMemo:
        return true;
    default:
        return false;
    }
}
