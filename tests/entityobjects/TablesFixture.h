#pragma once
// The entity test model's tables in SQLite, with rows, and a query and a QBE dataset on PARENT:
//   PARENT      (1 Anna 10) (2 bert 20) (3 Carl 30) (4 Dora 40)   P_ID, P_NAME, P_AMOUNT
//   CHILD       (1 1 a) (1 2 b) (2 1 c)                         C_PID, C_NO, C_TEXT
//   CHILD_NOTE  (1 1 1 n1) (2 1 2 n2) (3 2 1 n3)                N_ID, N_PID, N_NO, N_TEXT
//   TAG         (b) (A) (C)                                     T_ID
#include "../foundation/ApplFixture.h"
#include "EntityDbFixture.h"
#include "MetaDataSetTestSupport.h"
#include "datasets/kwDBTables.h"
#include "schemabank/kwSchBankFieldOps.h"

#include <type_traits>

namespace talvex::test {

class TablesTest : public EntityDbTest
{
protected:
    using Op = TSQLCompOperator;
    using Style = TSQLStmtFormatStyleKW;

    void SetUp() override
    {
        EntityDbTest::SetUp();
        Appl();
        source.SetSchemabank(EntityTestModel::Get().Bank);
        source.Open();
        for (const char* sql :
             {"INSERT INTO PARENT (P_ID, P_NAME, P_AMOUNT) VALUES (1, 'Anna', 10), (2, 'bert', 20), (3, 'Carl', 30), "
              "(4, 'Dora', 40)",
              "INSERT INTO CHILD VALUES (1, 1, 'a'), (1, 2, 'b'), (2, 1, 'c')",
              "INSERT INTO CHILD_NOTE VALUES (1, 1, 1, 'n1'), (2, 1, 2, 'n2'), (3, 2, 1, 'n3')",
              "INSERT INTO TAG (T_ID) VALUES ('b'), ('A'), ('C')"})
            Exec(QString::fromLatin1(sql));
        q.SetName(QStringLiteral("Q"));
        Bind(q, "PARENT");
        qbe.SetName(QStringLiteral("QBE"));
        Bind(qbe, "PARENT");
    }

    // Queries do not check the field types against the model: the SQLite ODBC driver describes CHAR
    // columns as strings of variable length, and the test table declares its Boolean column INTEGER.
    template <class D> void Bind(D& ADataSet, const char* AEntity)
    {
        ADataSet.SetMetaSource(&source);
        ADataSet.SetMetaEntityName(QString::fromLatin1(AEntity));
        if constexpr (std::is_base_of_v<TQueryKW, D>)
            ADataSet.SetOptionsKW(ADataSet.OptionsKW() |
                                  TOptDataSetKWSet{TOptDataSetKW::ogNotCheckFieldTypeModelMapping});
    }

    // AField of every record, as texts joined by ","; the cursor ends behind the last record.
    static QString Values(db::DataSet& ADataSet, const char* AField)
    {
        QStringList out;
        for (ADataSet.First(); !ADataSet.Eof(); ADataSet.Next())
            out << ADataSet.FieldByName(QString::fromLatin1(AField)).AsString();
        return out.join(u',');
    }

    // The QBE dataset attached to the query and open.
    void AttachQBE()
    {
        qbe.SetQueryDataSet(&q);
        qbe.Open();
    }

    TMetaSourceKW source;
    TQueryKW q;
    TQBEDataSetKW qbe;
};

} // namespace talvex::test

// Readable texts in assertion messages.
inline void PrintTo(const QString& s, std::ostream* os)
{
    *os << '"' << s.toStdString() << '"';
}
