#pragma once
// A repository test database with plain SQL at hand: fixture rows written and results read back as text.
#include "RepositoryTestSupport.h"

#include "entities/kwDBObjSQLHelperRoutines.h"

namespace repotest {

class RepositorySqlDb : public RepositoryDb
{
protected:
    void Sql(const QString& AText)
    {
        TADxQueryVarKW q = TEntityObjSQLHelperKW::SQLCreateQuery(TDD_Table());
        q->SetSQLText(AText);
        q->ExecSQL();
    }

    // The first column of the first row; empty when there is no row.
    QString Scalar(const QString& AText)
    {
        TADxQueryVarKW q = TEntityObjSQLHelperKW::SQLCreateQuery(TDD_Table());
        q->SetSQLText(AText);
        q->Open();
        return q->Eof() ? QString() : q->Fields()[0].AsString();
    }
};

} // namespace repotest
