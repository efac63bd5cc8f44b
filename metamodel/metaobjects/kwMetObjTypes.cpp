/*
 * Turns enumeration values of the meta model into fixed texts and defines how its names are
 * compared and upper-cased. Each single-value function looks up its own table by ordinal through
 * TextOf. CompareMetaNames and MetaNameUpper share UpperAZ, so both treat case alike. Nothing here
 * keeps changeable state.
 */
#include "metaobjects/kwMetObjTypes.h"

#include <QStringList>
#include <array>

namespace {

// An ordinal outside the table gives an empty text: with three entries, 2 gives the last and 3
// gives none. Negative values are tested before the cast, which would turn them into huge ones.
template <std::size_t N>
QString TextOf(const std::array<const char*, N>& texts, int ordinal)
{
    return ordinal >= 0 && static_cast<std::size_t>(ordinal) < N ? QString::fromLatin1(texts[ordinal]) : QString();
}

// Changes a to z only; an umlaut stays as it is, whatever the locale.
inline char16_t UpperAZ(char16_t c) { return (c >= u'a' && c <= u'z') ? char16_t(c - 32) : c; }

} // namespace

QString RelatTypeToStr(TRelatKW_Type AValue)
{
    // Entries must stay in the order of the enumerators.
    static constexpr std::array<const char*, 3> texts{"RI_ID", "RI_NI", "RI_DR"};
    return TextOf(texts, static_cast<int>(AValue));
}

QString RelatRuleToStr(TRelatRuleKW AValue)
{
    static constexpr std::array<const char*, 6> texts{"RR_Restrict", "RR_Cascade",  "RR_SetNull",
                                                       "RR_SetDefault", "RR_NoAction", "RR_None"};
    return TextOf(texts, static_cast<int>(AValue));
}

QString RelatCardinalityToStr(TRelatCardinalityKW AValue)
{
    static constexpr std::array<const char*, 4> texts{"RC_ZeroOneMore", "RC_OneMore", "RC_ZeroOne", "RC_Exactly"};
    return TextOf(texts, static_cast<int>(AValue));
}

QString DomainLookupSortOrderToStr(TDomainLookupSortOrderKW AValue)
{
    static constexpr std::array<const char*, 3> texts{"None", "Asc", "Desc"};
    return TextOf(texts, static_cast<int>(AValue));
}

QString DomainValueListItemSpecialTypeToStr(TDomainValueListItemSpecialTypeKW AValue)
{
    static constexpr std::array<const char*, 3> texts{"Default", "BoolTrue", "BoolFalse"};
    return TextOf(texts, static_cast<int>(AValue));
}

QString DomainValueListItemSpecialTypeSetToStr(TDomainValueListItemSpecialTypeSetKW AValue)
{
    // Parts follow enumerator order, as in "Default,BoolFalse"; an empty set gives an empty text.
    QStringList parts;
    for (quint8 i = 0; i < 3; ++i) {
        const auto v = static_cast<TDomainValueListItemSpecialTypeKW>(i);
        if (AValue.Contains(v))
            parts << DomainValueListItemSpecialTypeToStr(v);
    }
    return parts.join(u',');
}

QString MetaExtendedDataTypeToStr(TMetaExtendedDataTypeKW AValue)
{
    static constexpr std::array<const char*, 4> texts{"ERwin", "DWH Rule", "ERwin Sub Type", "Pool Table View"};
    return TextOf(texts, static_cast<int>(AValue));
}

QString DomainTypeToStr(TDomainKW_Type AValue)
{
    static constexpr std::array<const char*, 12> texts{"String", "Bit",      "Binary", "Float", "Integer", "Date",
                                                        "Time",   "DateTime", "Blob",   "Memo",  "ADT",     "Unknown"};
    return TextOf(texts, static_cast<int>(AValue));
}

// If one name begins with the other, the shorter comes first: "Order" before "OrderItem".
// CheckNameOrder relies on this order when models are read, so changing it can make existing files
// fail.
int CompareMetaNames(const QString& A, const QString& B)
{
    const qsizetype n = qMin(A.size(), B.size());
    const QChar* a = A.constData();
    const QChar* b = B.constData();
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t ca = UpperAZ(a[i].unicode());
        const char16_t cb = UpperAZ(b[i].unicode());
        if (ca != cb)
            return ca < cb ? -1 : 1;
    }
    if (A.size() == B.size())
        return 0;
    return A.size() < B.size() ? -1 : 1;
}

// Two names that compare as equal give identical results here.
QString MetaNameUpper(const QString& AText)
{
    QString r = AText;
    for (QChar& c : r)
        c = QChar(UpperAZ(c.unicode()));
    return r;
}
