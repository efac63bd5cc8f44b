#pragma once
// The tables of the entity test model in a fresh SQLite file, reached through the driver under test and
// registered under the model's connection name, so routines given no connection find it.
#include "EntityTestModel.h"
#include "TestSupport.h"
#include "connections/kwADx.h"
#include "entities/kwDBObjSQLHelper.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace talvex::test {

class EntityDbTest : public ::testing::TestWithParam<Driver>
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(FDir.isValid());
        FCon.SetDirectADOConnectionString(ConnectionStringFor(GetParam(), FDir.filePath("e.db")));
        FCon.SetConnectionName(QStringLiteral("TESTCON"));
        FCon.Open();
        for (const char* sql :
             {"CREATE TABLE PARENT (P_ID INTEGER NOT NULL PRIMARY KEY, P_NAME VARCHAR(10), P_CODE CHAR(4), "
              "P_FLAG INTEGER, P_AMOUNT DOUBLE, P_BIG BIGINT, P_DATE DATE, P_TIME TIME, P_STAMP TIMESTAMP, "
              "P_NOTE TEXT, P_DATA BLOB, P_KIND CHAR(1))",
              "CREATE TABLE CHILD (C_PID INTEGER NOT NULL, C_NO INTEGER NOT NULL, C_TEXT VARCHAR(10), "
              "PRIMARY KEY (C_PID, C_NO))",
              "CREATE TABLE TAG (T_ID CHAR(4) NOT NULL PRIMARY KEY, T_TEXT VARCHAR(10))",
              "CREATE TABLE PARENT_TAG (PT_PID INTEGER NOT NULL, PT_TID CHAR(4) NOT NULL, PT_NOTE VARCHAR(10), "
              "PRIMARY KEY (PT_PID, PT_TID))",
              "CREATE TABLE CHILD_NOTE (N_ID INTEGER NOT NULL PRIMARY KEY, N_PID INTEGER, N_NO INTEGER, "
              "N_TEXT VARCHAR(10))"})
            Exec(QString::fromLatin1(sql));
    }
    // The model's cached lookup datasets were made on this test's connection.
    void TearDown() override { EntityTestModel::Get().Bank->ClearAssistResolveDataSets(); }

    void Exec(const QString& ASQL) { DBObjSQLProvider()->SQLExecSQL(ASQL, FCon); }

    // The first column of every row of ASQL, as texts joined by ",".
    QString Rows(const QString& ASQL)
    {
        auto q = DBObjSQLProvider()->CreateQuery(FCon, false);
        q->SetSQLText(ASQL);
        q->Open();
        QStringList out;
        for (; !q->Eof(); q->Next())
            out << q->FieldValue(0).toString();
        return out.join(u',');
    }
    int Count(const QString& ATable) { return Rows(QStringLiteral("SELECT COUNT(*) FROM ") + ATable).toInt(); }

    static void SetParent(TParentObj& AParent, int AId, const QString& AName)
    {
        AParent.GetAttributeLinkObjByAttrLinkName(QStringLiteral("P_ID"))->SetAsInteger(AId);
        AParent.GetAttributeLinkObjByAttrLinkName(QStringLiteral("P_NAME"))->SetAsString(AName);
    }
    static void SetChild(TChildObj& AChild, int APid, int ANo, const QString& AText)
    {
        AChild.GetAttributeLinkObj(0)->SetAsInteger(APid);
        AChild.GetAttributeLinkObj(1)->SetAsInteger(ANo);
        AChild.GetAttributeLinkObj(2)->SetAsString(AText);
    }

    QTemporaryDir FDir;
    TADxConnectionKW FCon{QStringLiteral("dbEntity")};
};

} // namespace talvex::test
