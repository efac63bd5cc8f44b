// The CSV model exchange file written by the model export reads back into a diagram: tables, columns
// and relationship members land where the export put them.
#include "kwTMS_ER_StdObj.h"
#include "skema2CSV.h"

#include <gtest/gtest.h>

// VBAK's KUNNR is its second column, so the single member must come back as parent row 0 and child
// row 1. With equal positions on both sides, a swap of the two would pass unnoticed.
TEST(ERExportRoundTrip, TheExportsExchangeFileImportsIntoADiagram)
{
    TModelsmithERP m;
    TMetaProjectDefKW def(QStringLiteral("ROUNDTRIP"));
    m.ModelCreationPrepare(def);
    auto* dom = static_cast<TDomainGenERP*>(m.AddDomainGen(QStringLiteral("CODE")));
    dom->SetLen(10);
    dom->DD_DataType_SourceDB = QStringLiteral("VARCHAR2(10)");
    auto* parent = static_cast<TEntityGenERP*>(m.AddEntityGen(QStringLiteral("KNA1")));
    auto* child = static_cast<TEntityGenERP*>(m.AddEntityGen(QStringLiteral("VBAK")));
    auto* pk = m.AddColumn(parent, QStringLiteral("KUNNR"), dom);
    auto* ck = m.AddColumn(child, QStringLiteral("VBELN"), dom);
    auto* fk = m.AddColumn(child, QStringLiteral("KUNNR"), dom);
    m.AddIndexGen(parent, QStringLiteral("PK_KNA1"), TIndexKW_Type::IndexKW_Type_PK, {pk});
    m.AddIndexGen(child, QStringLiteral("PK_VBAK"), TIndexKW_Type::IndexKW_Type_PK, {ck});
    // Each pair names the parent column first, then the child column that refers to it.
    m.AddRelatGen(parent, child, QStringLiteral("R1"), {{pk, fk}});
    m.CompleteModel();

    TTMS_ER_DiagramKW d;
    // The lines are joined with CR LF into one text, so the import is fed from memory without a
    // file on disk.
    d.ImportFromText(TSkema2CSV::BuildLines(m, TSQLServerTypeKW::SQLServerOracle, true).join(QStringLiteral("\r\n")));
    // ASSERT ends the test on a wrong count, before anything is fetched by index below.
    ASSERT_EQ(d.EntityCount(), 2);
    EXPECT_EQ(d.Entities(0)->AttributeCount(), 1);
    EXPECT_EQ(d.Entities(1)->AttributeCount(), 2);
    ASSERT_EQ(d.RelationshipCount(), 1);
    ASSERT_EQ(d.Relationships(0)->Members().Count(), 1);
    EXPECT_EQ(d.Relationships(0)->Members().Items(0)->ParentIndex(), 0);
    EXPECT_EQ(d.Relationships(0)->Members().Items(0)->ChildIndex(), 1);
}
