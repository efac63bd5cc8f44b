#pragma once
// The sales area of the export tests with what the modelling-tool bridges must also carry: a view over
// two tables, a data element shared by two columns, a generic relationship (one member with no child column), a non-identifying one-or-more
// relationship, a subject area whose name ends in blanks and an empty one. Runs of the bridges go to a
// recording automation factory whose call log, with the bridge's status texts, is compared with golden
// files (TALVEX_UPDATE_GOLDEN set: the golden file is written first).
#include "ExportTestSupport.h"

#include "automation/AutomationRecorder.h"

#include <gtest/gtest.h>

#include <optional>

namespace exporttest {

class AutomationExport : public SalesRepository
{
protected:
    void SetUp() override
    {
        SalesRepository::SetUp();
        for (const char* s : {
                 "INSERT INTO DD_VIEW (DD_VIEWTYPE,DD_VIEWNAME) VALUES ('DB','V_ORDERS')",
                 "INSERT INTO DD_VIEW_DESC (DD_VIEWTYPE,DD_VIEWNAME,DD_LANGUAGE_ID,LOGICAL_UNIQUENAME) VALUES "
                 "('DB','V_ORDERS','E','Orders with Customers')",
                 "INSERT INTO DD_VIEWFIELD (DD_VIEWTYPE,DD_VIEWNAME,DD_VIEWFIELDNAME,DD_VIEWFIELDTYPE,POSIT,DD_TABLENAME,"
                 "DD_FIELDNAME) VALUES ('DB','V_ORDERS','VBELN','TB',1,'VBAK','VBELN'),"
                 "('DB','V_ORDERS','NAME1','TB',2,'KNA1','NAME1'),('DB','V_ORDERS','NETWR','TB',3,'VBAK','NETWR')",
                 "INSERT INTO DD_RELATIONSHIP (DD_RELATIONSHIP_ID,DD_PARENT_TABLENAME,DD_CHILD_TABLENAME,DD_RELATTYPE,"
                 "DD_CARDINALITY,DD_ORIGIN) VALUES (4,'T001','KNA1','N','Z1','E')",
                 "INSERT INTO DD_RELATIONSHIPITEM (DD_RELATIONSHIP_ID,POSIT,DD_PARENT_TABLENAME,DD_PARENT_FIELDNAME,"
                 "DD_CHILD_TABLENAME,DD_CHILD_FIELDNAME,DD_CHILD_FIELDVALUE_FIXED) VALUES "
                 "(4,1,'T001','MANDT','KNA1','MANDT',NULL),(4,2,'T001','BUKRS','KNA1',NULL,NULL)",
                 "UPDATE DD_RELATIONSHIP SET DD_CARDINALITY='1M' WHERE DD_RELATIONSHIP_ID=3",
                 "INSERT INTO DD_SUBJECTAREA (DD_SUBJECTAREA_ID,DD_SUBJECTAREANAME) VALUES (3,'Views  '),(4,'Empty')",
                 "INSERT INTO DD_SUBJECTAREA_VIEW (DD_SUBJECTAREA_ID,DD_VIEWTYPE,DD_VIEWNAME) VALUES (3,'DB','V_ORDERS')",
                 "INSERT INTO DD_SUBJECTAREA_TABLE (DD_SUBJECTAREA_ID,DD_TABLENAME) VALUES (2,'T001')",
                 "INSERT INTO DD_DATAELEMENT (DD_DATAELEMENTNAME,DD_DOMAINNAME,DD_ORIGIN) VALUES ('KUNNR_DE','KUNNR','E')",
                 "INSERT INTO DD_DATAELEMENT_DESC (DD_DATAELEMENTNAME,DD_LANGUAGE_ID,SHORT_DESC,LOGICAL_UNIQUENAME,LONG_DESC) VALUES "
                 "('KUNNR_DE','E','Customer','Customer Number DE','The customer''s number')",
                 "UPDATE DD_FIELD SET DD_DATAELEMENTNAME='KUNNR_DE' WHERE DD_FIELDNAME='KUNNR'",
             })
            Sql(QString::fromUtf8(s));
        Before = InstallAutomationFactory(nullptr);
        NewRecorder();
    }

    // A fresh stand-in: handles, ids and the log start again.
    void NewRecorder()
    {
        auto factory = std::make_unique<TRecordingAutomationFactory>();
        Recorder = factory.get();
        InstallAutomationFactory(std::move(factory));
    }

    void TearDown() override
    {
        InstallAutomationFactory(std::move(Before));
        SalesRepository::TearDown();
    }

    TAutomationRecord& Rec() const { return Recorder->Record(); }

    // Exports every subject area to the target; the bridge's status texts join the call log.
    std::unique_ptr<TERPModelExport> Run(TERPModelExportTargetType ATarget, const QString& AFile = QStringLiteral("model.out"))
    {
        auto ex = std::make_unique<TERPModelExport>();
        ex->LimitParentPKLevel = 1;
        ex->LimitParentNonPKLevel = 1;
        ex->TargetFileName = Work.filePath(AFile);
        TAutomationRecord& rec = Rec();
        ex->LogTreeMessageList().OnUpdateStatusText = [&rec](const QString& AText) {
            if (AText.startsWith(QLatin1String("Write to")))
                rec.Log << QStringLiteral("status: ") + AText;
        };
        // A repository on another source server: set after the exporter is made, so the test's
        // data-type mapping stays in place.
        TTalvexRepoSetting repo;
        if (SourceServer) {
            repo.SourceServerType = *SourceServer;
            ERPModelExportEnvironment().RepoSetting = &repo;
        }
        ex->BuildAndExportModel({1, 2, 3, 4}, ATarget);
        ERPModelExportEnvironment().RepoSetting = nullptr;
        return ex;
    }

    // The log's entries as "title: text" lines.
    static QString LogText(const TERPModelExport& AEx)
    {
        QStringList out;
        const TLogTreeMessageListKW& list = AEx.LogTreeMessageList();
        for (int i = 0; i < list.LogTreeMessagesCount(); ++i)
            out << list.LogTreeMessages(i)->LogTitle() + QStringLiteral(": ") + list.LogTreeMessages(i)->LogMessage().join(QStringLiteral("\r\n"));
        return out.join(u'\n');
    }

    // The golden call log's text; with TALVEX_UPDATE_GOLDEN set the file is written from AText first.
    static QString Golden(const QString& AName, const QString& AText)
    {
        const QString path = QStringLiteral(TALVEX_FIXTURES "/automation/") + AName;
        if (qEnvironmentVariableIsSet("TALVEX_UPDATE_GOLDEN")) {
            QFile f(path);
            if (f.open(QIODevice::WriteOnly))
                f.write(AText.toUtf8());
        }
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QStringLiteral("<missing golden file>");
    }

    // Asserts the call log against its golden file, showing the first line that differs.
    void ExpectGolden(const QString& AName)
    {
        const QString text = Rec().Log.join(u'\n') + u'\n';
        const QStringList want = Golden(AName, text).split(u'\n');
        const QStringList got = text.split(u'\n');
        for (qsizetype i = 0; i < std::min(want.size(), got.size()); ++i)
            ASSERT_EQ(got[i].toStdString(), want[i].toStdString()) << AName.toStdString() << " line " << i + 1;
        EXPECT_EQ(got.size(), want.size()) << AName.toStdString();
    }

    std::optional<TSQLServerTypeKW> SourceServer;
    TRecordingAutomationFactory* Recorder = nullptr;
    std::unique_ptr<TAutomationFactory> Before;
};

} // namespace exporttest
