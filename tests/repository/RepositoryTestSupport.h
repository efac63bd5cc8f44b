#pragma once
// What the repository tests share: the repository's meta file in a meta base with the repository's
// object pool attached (once per process, as the main data module does at start), and a repository
// database created from the generated SQLite scripts, open under the meta model's connection name.
#include "../tools/SchemaTestFixture.h"
#include "TalvexObj.h"
#include "TalvexPoolObj.h"
#include "TalvexViewObj.h"
#include "TestSupport.h"
#include "connections/kwADx.h"
#include "metaobjects/kwMetObj.h"
#include "schemabank/kwSchBank.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace repotest {

// The meta model read from a meta file, kept in file order.
inline std::unique_ptr<TMetaKW> ReadMeta(const QString& AFile)
{
    auto meta = std::make_unique<TMetaKW>();
    meta->SetMetaStreamFileName(AFile);
    meta->ReadFromStream(false);
    return meta;
}

// The program's meta base; lives until the end of the process, owning the attached pool.
inline TSchemabankKW* RepoBank()
{
    static TSchemabankKW* bank = [] {
        auto* b = new TSchemabankKW;
        b->MetaAssign(ReadMeta(QStringLiteral(TALVEX_META_FILE)));
        ObjectPool_Talvex()->RegisterOwner(b);
        return b;
    }();
    return bank;
}

inline TMetaKW& RepoMeta()
{
    return *RepoBank()->Meta();
}

class RepositoryDb : public schematest::Repository
{
protected:
    void SetUp() override
    {
        RepoBank();
        schematest::Repository::SetUp();
        Db.Close(); // the scripts have run; the program's own connection takes over the file
        Con.SetDirectADOConnectionString(QStringLiteral("Provider=SQLite;Data Source=") +
                                         Folder.filePath(QStringLiteral("repo.db")));
        Con.SetConnectionName(RepoMeta().ConnectionName());
        Con.Open();
    }

    TADxConnectionKW Con{QStringLiteral("dbRepository")};
};

} // namespace repotest
