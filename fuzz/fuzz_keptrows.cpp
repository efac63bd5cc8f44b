// The file in which a re-creation of the repository keeps its settings and subject areas while it runs on a
// database that commits each table's definition: its bytes become kept tables or stop at the reader's error.
// What was read, written again, must read back the same.
#include "FuzzSupport.h"
#include "database/TalvexRepoRecreate.h"

#include <exception>

namespace {

void Check(bool ACondition, const char* AWhat)
{
    if (!ACondition) {
        std::fprintf(stderr, "kept rows: %s\n", AWhat);
        std::abort();
    }
}

bool Same(const std::vector<TRepoKeptTableKW>& A, const std::vector<TRepoKeptTableKW>& B)
{
    if (A.size() != B.size())
        return false;
    for (size_t i = 0; i < A.size(); ++i)
        if (A[i].Table != B[i].Table || A[i].Columns != B[i].Columns || A[i].Rows != B[i].Rows)
            return false;
    return true;
}

} // namespace

void talvex::fuzz::WriteSeeds(const QString& ADir)
{
    const std::vector<TRepoKeptTableKW> seeds[] = {
        {{QStringLiteral("DD_SETTING"), {QStringLiteral("DD_SETTING_TYPE"), QStringLiteral("DD_SETTING_VALUE")},
          {{QStringLiteral("ERPTYPE"), QStringLiteral("SAP")}, {QStringLiteral("EXTRACTSTA"), QVariant()}}},
         {QStringLiteral("DD_SUBJECTAREA"), {QStringLiteral("DD_SUBJECTAREA_ID"), QStringLiteral("DD_SUBJECTAREANAME")},
          {{qlonglong(1), QStringLiteral("Sales \"and\" Stock")}}}},
        {{QStringLiteral("DD_SUBJECTAREA_VIEW"),
          {QStringLiteral("DD_SUBJECTAREA_ID"), QStringLiteral("DD_VIEWTYPE"), QStringLiteral("DD_VIEWNAME")},
          {{qlonglong(7), QStringLiteral("V"), QStringLiteral("V_\u00e4")}}}},
        {},
    };
    int n = 0;
    for (const auto& s : seeds)
        SaveFile(QStringLiteral("%1/seed%2").arg(ADir).arg(++n), RepoRecreateKeptRowsBytes(s));
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* AData, size_t ASize)
{
    std::vector<TRepoKeptTableKW> kept;
    try {
        kept = RepoRecreateKeptRowsFromBytes(talvex::fuzz::Bytes(AData, ASize), QStringLiteral("fuzz.kept"));
    } catch (const std::exception&) {
        return 0;
    }
    for (const TRepoKeptTableKW& k : kept)
        for (const QVariantList& row : k.Rows)
            Check(row.size() == k.Columns.size(), "a row of another width");
    Check(Same(RepoRecreateKeptRowsFromBytes(RepoRecreateKeptRowsBytes(kept), QStringLiteral("again")), kept),
          "written again, it reads back otherwise");
    return 0;
}
