#pragma once
// What the files of the repository clean-up share: quoting of codes and numbers in SQL, key columns and key
// index names of the classes, bytes of texts, rowid positions, base tables of descriptions, the repository's
// server. For those files only.
#include "RepoCleanUp.h"

#include "TalvexObj.h"
#include "entities/kwDBObjEntity.h"
#include "entities/kwDBObjSQLHelperRoutines.h"
#include "metaobjects/kwMetObjEntity.h"
#include "settings/TalvexRepoSettings.h"

#include <QByteArrayView>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <string_view>
#include <vector>

namespace {

inline QString Q(const char* ACode)
{
    return QLatin1Char('\'') + QLatin1String(ACode) + QLatin1Char('\'');
}

inline QString N(qint64 AValue)
{
    return QString::number(AValue);
}

// The key columns of a class in key order.
inline QStringList KeyColumns(const TEntityObjClassKW* AClass)
{
    auto obj = AClass->Create();
    return TEntityObjSQLHelperKW::SQLPKFieldList(*obj, QLatin1Char(','), -1).split(QLatin1Char(','));
}

inline QString PKIndexName(const TEntityObjClassKW* AClass)
{
    auto obj = AClass->Create();
    const TIndexKW* pk = obj->Entity()->IndexPK();
    return pk ? pk->Name() : QString();
}

inline std::string_view BytesOf(QByteArrayView AView)
{
    return std::string_view(AView.data() ? AView.data() : "", static_cast<size_t>(AView.size()));
}

inline bool IsAscii(std::string_view ABytes)
{
    return std::all_of(ABytes.begin(), ABytes.end(), [](char C) { return static_cast<unsigned char>(C) < 0x80; });
}

// A row's place among rowids in ascending order: straight from a table where the rowids lie close together
// (as they do unless many rows were deleted), else by a binary search.
class TRowPositions
{
public:
    explicit TRowPositions(const std::vector<qint64>& ARowIds)
        : FRowIds(ARowIds)
    {
        if (!ARowIds.empty() && ARowIds.back() - ARowIds.front() < 4 * static_cast<qint64>(ARowIds.size()) + 1024) {
            FTable.assign(static_cast<size_t>(ARowIds.back() - ARowIds.front() + 1), -1);
            for (size_t i = 0; i < ARowIds.size(); ++i)
                FTable[static_cast<size_t>(ARowIds[i] - ARowIds.front())] = static_cast<qint32>(i);
        }
    }
    // The place, or -1 for a rowid not among them.
    qint64 Find(qint64 ARowId) const
    {
        if (!FTable.empty()) {
            const qint64 at = ARowId - FRowIds.front();
            return at < 0 || at >= static_cast<qint64>(FTable.size()) ? -1 : FTable[static_cast<size_t>(at)];
        }
        const auto p = std::lower_bound(FRowIds.begin(), FRowIds.end(), ARowId);
        return p == FRowIds.end() || *p != ARowId ? -1 : p - FRowIds.begin();
    }

private:
    const std::vector<qint64>& FRowIds;
    std::vector<qint32> FTable;
};

// The table whose rows the description table describes.
inline QString BaseTableOf(const TRepoCleanUpDescClass& AClass)
{
    return AClass.Table.left(AClass.Table.lastIndexOf(QStringLiteral("_DESC")));
}

inline bool IsOracle()
{
    return TalvexRepoSetting && TalvexRepoSetting->RepoServerType == TSQLServerTypeKW::SQLServerOracle;
}

} // namespace
