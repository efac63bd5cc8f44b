// The PeopleSoft application tree (one node per object owner with its SQL tables, described from the
// translate table the environment check found) and the relationship rules derived from the dictionary.
#include "ExtractPSoft.h"

#include "TalvexObj.h"
#include "connections/kwADx.h"
#include "entities/kwDBObjAttr.h"
#include "utils/kwError.h"

#include <QHash>
#include <QSet>

namespace {

// Every row WritePSTreeLists writes carries this tree id, so it has to be the one DoExtract hands
// to InitDBForNewTree. The same goes for the node class id below, which each node row repeats.
constexpr int PSTreeID = 1;
constexpr int PSNodeClassID = 1;

bool BlankText(const QString& AText)
{
    return AText.trimmed().isEmpty();
}

} // namespace

// ---- TPSExtractorStep_Hierarchy ---------------------------------------------------------------------

void TPSExtractorStep_Hierarchy::DoExtract()
{
    // The counter is raised before it is used, so the first object owner gets node id 2. Id 1
    // stays free for the root, which WritePSTreeLists names as the parent of every node.
    FNodeCounter = 1;
    FNodes.clear();
    FDescs.clear();
    FTables.clear();
    // Runs on the normal and on the error path, so neither the collected lists nor an open source
    // query outlive the step. HasSourceQuery is asked first because an error may come before any
    // query exists.
    auto clear = [this] {
        FNodes.clear();
        FDescs.clear();
        FTables.clear();
        if (HasSourceQuery())
            SourceQuery().Close();
    };
    try {
        // A test or export run leaves the repository alone: no tree is set up here and nothing is
        // written below. The three read calls still run, so their SQL is opened against the source
        // in that mode too.
        if (!IsTestOrExportSourceFileRun()) {
            QStringList languages;
            for (const auto& l : ExtractLanguages())
                languages << l->LanguageIDRepo;
            TDD_Tree tree;
            // A node is a PeopleSoft object owner and says so in its own words.
            tree.InitDBForNewTree(PSTreeID, QStringLiteral("PS Application Tree"), 1, QStringLiteral("Appl Root"),
                                  PSNodeClassID, QStringLiteral("Object Owner"), QStringLiteral("Object Owner"), 1,
                                  true, languages);
        }
        // The order matters. Descriptions are matched against the nodes, so the nodes must be read
        // first, and the gaps can only be filled once both description passes are through.
        ReadComponentNodes();
        ReadComponentDescs(true);
        ReadComponentDescs(false);
        if (!IsTestOrExportSourceFileRun()) {
            InsertMissingTreeNodeDescs();
            WritePSTreeLists();
            LogInfo(QStringLiteral("DD_TREENODE: ") + QString::number(FNodes.size()) +
                    QStringLiteral(" application components extracted"));
        }
    } catch (...) {
        clear();
        throw;
    }
    clear();
}

// Builds FNodes and FTables in one pass by control break on the owner. Rows (A, R1), (A, R2), (B,
// R3) give the nodes 2 = A and 3 = B and the tables (2, R1), (2, R2), (3, R3). This relies on the
// ORDER BY: unsorted rows would open a second node for an owner seen before.
void TPSExtractorStep_Hierarchy::ReadComponentNodes()
{
    SetSourceSQL(QStringLiteral("SELECT OBJECTOWNERID, RECNAME FROM ") + P() +
                 QStringLiteral("PSRECDEFN WHERE RECTYPE=0%TESTA%ORDER BY OBJECTOWNERID"));
    OpenSourceQuery();
    if (IsTestOrExportSourceFileRun()) {
        SourceQuery().Close();
        return;
    }
    QString current;
    for (; !SourceQuery().Eof(); SourceQuery().Next()) {
        // The owner is kept untrimmed, unlike the table name below. ReadComponentDescs looks it up
        // by exact text, so trimming on one side only would lose matches.
        const QString owner = SourceQuery().Fields()[0].AsString();
        if (BlankText(owner))
            continue; // a record without object owner hangs nowhere
        if (FNodes.empty() || owner != current) {
            current = owner;
            FNodes.push_back({++FNodeCounter, owner});
        }
        // FNodeCounter still holds the id of the node opened last, which is the owner of this row.
        FTables.push_back({FNodeCounter, SourceQuery().Fields()[1].AsString().trimmed()});
    }
    SourceQuery().Close();
}

// Picks the translate table for one pass and returns an empty string when the pass has nothing to
// read. With PSXLATITEMLANG the default pass reads PSXLATITEM and the language pass runs only for
// more than one selected language; XLATTABLE has a language pass only, PSXLATITEM a default pass
// only.
QString TPSExtractorStep_Hierarchy::ComponentDescSQL(bool ADefaultPass, bool& AAllLanguages) const
{
    AAllLanguages = false;
    QString table;
    QString languages;
    switch (XLATVersionType()) {
    case TXLATVersionType::xlat_PSXLATITEMLANG:
        if (ADefaultPass)
            table = QStringLiteral("PSXLATITEM");
        else if (ExtractLanguages().HasMoreThanOneSelectedLanguages()) {
            table = QStringLiteral("PSXLATITEMLANG");
            languages = LanguageInClause(true);
        }
        break;
    case TXLATVersionType::xlat_XLATTABLE:
        if (!ADefaultPass) {
            table = QStringLiteral("XLATTABLE");
            languages = LanguageInClause(false);
        }
        break;
    case TXLATVersionType::xlat_PSXLATITEM:
        if (ADefaultPass) {
            table = QStringLiteral("PSXLATITEM");
            // This layout has no language pass, so the caller is told to use the one text for each
            // extract language.
            AAllLanguages = true;
        }
        break;
    }
    if (table.isEmpty())
        return {};
    // The constant 'X' stands in for the language so that the text is column 2 in both passes. The
    // default pass never reads column 1.
    const QString l = ADefaultPass ? QStringLiteral("'X' AS LANGUAGE_CD") : QStringLiteral("LANGUAGE_CD");
    const QString f = ADefaultPass ? QString() : QStringLiteral("AND ") + languages;
    const QString g = ADefaultPass ? QString() : QStringLiteral(",LANGUAGE_CD");
    // Grouping leaves one row per value, or per value and language in the language pass. MAX
    // settles on one long name where a value occurs several times.
    return QStringLiteral("SELECT FIELDVALUE AS APPLCOMP,") + l +
           QStringLiteral(",MAX(XLATLONGNAME) AS SHORTDESC FROM ") + P() + table +
           QStringLiteral(" WHERE FIELDVALUE IN (SELECT DISTINCT OBJECTOWNERID  FROM ") + P() +
           QStringLiteral("PSRECDEFN WHERE RECTYPE = 0)%TESTA%") + f + QStringLiteral(" GROUP BY FIELDVALUE") + g;
}

// Adds the texts of one pass to FDescs. DoExtract calls it twice, and a pass without SQL for the
// translate table at hand returns before the source is touched.
void TPSExtractorStep_Hierarchy::ReadComponentDescs(bool ADefaultPass)
{
    bool allLanguages = false;
    const QString sql = ComponentDescSQL(ADefaultPass, allLanguages);
    if (sql.isEmpty())
        return;
    SetSourceSQL(sql);
    OpenSourceQuery();
    if (IsTestOrExportSourceFileRun()) {
        SourceQuery().Close();
        return;
    }
    // Index from owner to node id, which saves a search through FNodes for each translate row.
    // Should an owner have more than one node, the first id is kept.
    QHash<QString, int> nodeOf;
    for (const TNode& n : FNodes)
        if (!nodeOf.contains(n.Component))
            nodeOf.insert(n.Component, n.Id);
    for (; !SourceQuery().Eof(); SourceQuery().Next()) {
        const QString comp = SourceQuery().Fields()[0].AsString();
        if (BlankText(comp))
            continue;
        const auto it = nodeOf.constFind(comp);
        if (it == nodeOf.constEnd())
            continue; // a translate value that is no component of a table
        // The description leads with the owner id: owner AB with the long name Billing becomes "AB
        // / Billing".
        const QString text = comp + QStringLiteral(" / ") + SourceQuery().Fields()[2].AsString();
        // The language pass maps the source language code to the repository's id. The default pass
        // has no code to map and files the text under the extract languages or the default one.
        if (!ADefaultPass)
            FDescs.push_back(
                {it.value(),
                 ExtractLanguages().TransformSourceToRepoLanguageID(SourceQuery().Fields()[1].AsString().trimmed()),
                 text});
        else if (allLanguages) {
            for (const auto& l : ExtractLanguages())
                FDescs.push_back({it.value(), l->LanguageIDRepo, text});
        } else
            FDescs.push_back({it.value(), DefaultRepoLanguageID(), text});
    }
    SourceQuery().Close();
}

// The fallback text is the bare owner id, without the " / " part that translated texts have. It is
// taken from the node's TEMP_EXTRACT_INFO1, and a null there gives an empty text.
void TPSExtractorStep_Hierarchy::FillMissingTreeNodeDesc(TEntityObjKW& ATreeNode, TEntityObjKW& ATreeNodeDesc)
{
    TAttributeLinkObjKW* comp = ATreeNode.GetAttributeLinkObjByAttrLinkName(QStringLiteral("TEMP_EXTRACT_INFO1"));
    SetLimited(ATreeNodeDesc, "SHORT_DESC", comp->IsNull() ? QString() : comp->AsString());
}

void TPSExtractorStep_Hierarchy::InsertMissingTreeNodeDescs()
{
    // Every node gets a description in every repository language: its id where the translate table has none.
    LogInfo(QStringLiteral("DD_TREENODE_DESC: insert missing description texts"));
    // Keys join node id and language, such as "2|EN", so one lookup tells whether that pair has a
    // text. The bar keeps the number and the language apart.
    QSet<QString> have;
    for (const TNodeDesc& d : FDescs)
        have.insert(QString::number(d.Id) + u'|' + d.Language);
    TDD_TreeNode node;
    TDD_TreeNode_Desc desc;
    // This walks the repository languages, whereas the reading passes only cover the languages of
    // the extract. A language that is not extracted therefore gets the owner id for every node.
    for (const auto& lang : TalvexRepoSetting->RepoLanguages()) {
        const QString id = lang->LanguageIDRepo;
        for (const TNode& n : FNodes) {
            if (have.contains(QString::number(n.Id) + u'|' + id))
                continue;
            node.SetTEMP_EXTRACT_INFO1(n.Component);
            // Both entity objects are reused for all nodes, so the previous description has to be
            // wiped first.
            desc.ClearAllAttrValues();
            FillMissingTreeNodeDesc(node, desc);
            FDescs.push_back({n.Id, id, desc.SHORT_DESC()});
        }
    }
}

// Writes the four lists one after the other through one shared statement cache, nodes before the
// rows that refer to them. InsertMissingTreeNodeDescs must have run, since FDescs is written as it
// stands.
void TPSExtractorStep_Hierarchy::WritePSTreeLists()
{
    TDBArrayStmtsForEntObjKW stmts(&RepoConnection(), TalvexRepoSetting->RepoServerADParamArraySizeMin(),
                                   TalvexRepoSetting->RepoServerADParamArraySizeMax());
    BindParamArrayErrors(stmts);
    // Writes may still be pending in the parameter arrays when a loop ends. They are executed
    // before the cached statements are dropped, and each list is finished this way before the next
    // table starts.
    auto endList = [&] {
        stmts.ParamArrayApplyPendingExecutes();
        stmts.ClearCachedStmts();
    };
    constexpr auto insert = TEntityObjDBWriteMode::objdbInsert;
    {
        TDD_TreeNode row;
        for (const TNode& n : FNodes) {
            // One row object serves the whole loop, so it is cleared to keep values of the node
            // before out of this one.
            row.ClearAllAttrValues();
            row.SetDD_TREE_ID(PSTreeID);
            row.SetDD_TREENODE_ID(n.Id);
            row.SetDD_TREENODECLASS_ID(PSNodeClassID);
            row.SetHAS_CHILDNODES(TDD_Yes_No::dd_boolean_No);
            row.SetHAS_TREENODE_TABLES(TDD_Yes_No::dd_boolean_No);
            row.SetHAS_TREENODE_VIEWS(TDD_Yes_No::dd_boolean_No);
            row.SetTEMP_EXTRACT_INFO1(n.Component);
            stmts.DBWriteDirect(row, insert);
        }
        endList();
    }
    {
        TDD_TreeStruct row;
        for (const TNode& n : FNodes) {
            row.ClearAllAttrValues();
            row.SetDD_TREE_ID(PSTreeID);
            // The tree is flat: each object owner hangs directly under node 1, the root.
            row.SetDD_PARENTNODE_ID(1);
            row.SetDD_CHILDNODE_ID(n.Id);
            stmts.DBWriteDirect(row, insert);
        }
        endList();
    }
    {
        TDD_TreeNode_Desc row;
        for (const TNodeDesc& d : FDescs) {
            row.ClearAllAttrValues();
            row.SetDD_TREE_ID(PSTreeID);
            row.SetDD_TREENODE_ID(d.Id);
            row.SetDD_LANGUAGE_ID(d.Language);
            SetLimited(row, "SHORT_DESC", d.Text);
            stmts.DBWriteDirect(row, insert);
        }
        endList();
    }
    {
        TDD_TreeNode_Table row;
        for (const TNodeTable& t : FTables) {
            row.ClearAllAttrValues();
            row.SetDD_TREE_ID(PSTreeID);
            row.SetDD_TREENODE_ID(t.Id);
            row.SetDD_TABLENAME(t.Table);
            stmts.DBWriteDirect(row, insert);
        }
        endList();
    }
}

// ---- TPSExtractorStep_GenerateRelatsRuleERP ---------------------------------------------------------

void TPSExtractorStep_GenerateRelatsRuleERP::ExecuteInternal()
{
    const auto transaction = PSRepoStepTransaction(RepoConnection());
    TExtractorStep_GenerateRelatsRuleBased::ExecuteInternal();
    // Reached only when the inherited step returns normally. An exception skips the commit.
    transaction->Commit();
}

// Collects rules from three sources in turn: language tables, prompt tables of fields, and parent
// records of key fields. The caller owns the list returned.
std::unique_ptr<TDD_RelationshipList> TPSExtractorStep_GenerateRelatsRuleERP::LoadRuleBasedRelatsFromTalvexSettings()
{
    auto rules = std::make_unique<TDD_RelationshipList>();
    // An empty AChildFields means that the rule names just the two tables. Only the edit table
    // rules pass a field.
    auto add = [&](const QString& AChild, const QString& AParent, const QString& AChildFields) {
        auto rule = std::make_unique<TDD_Relationship>();
        rule->SetDD_CHILD_TABLENAME(AChild);
        rule->SetDD_PARENT_TABLENAME(AParent);
        rule->ERP_TempGenerateRelatsRuleBased_ChildFieldNames = AChildFields;
        rules->AddEntityObj(std::move(rule));
    };
    const QString yes = TalvexQuoted(TDD_Yes_No_Enum::TypeToString(TDD_Yes_No::dd_boolean_Yes));

    LogInfo(QStringLiteral("select DD_TABLE languages Rules"));
    // The count is taken anew ahead of each source, so each log line reports its own rules and not
    // the running total.
    int before = rules->Count();
    {
        auto q = OpenRepoQuery(QStringLiteral("SELECT DD_TABLENAME, TEMP_EXTRACT_INFO1 FROM DD_TABLE WHERE "
                                              "TEMP_EXTRACT_INFO1 IS NOT NULL ORDER BY DD_TABLENAME"),
                               1000);
        // The table named in TEMP_EXTRACT_INFO1 becomes the child and the row's own table the
        // parent. The edit table rules below go the other way round, with the row's table as the
        // child.
        for (; !q->Eof(); q->Next())
            add(q->Fields()[1].AsString(), q->Fields()[0].AsString(), {});
    }
    LogInfo(QStringLiteral("No of language tables rules loaded: ") + QString::number(rules->Count() - before));

    LogInfo(QStringLiteral("select DD_FIELD Edit Table Rules"));
    before = rules->Count();
    {
        // Walking DD_FIELD's key for its order reads every field's row out of key order to find the few with
        // a prompt table. On SQLite the table is read front to back and only those few are sorted, by the
        // same key the walk follows (the table, then the field name), so the rules come in the same order.
        const bool scan = SetBasedWays();
        auto q = OpenRepoQuery(scan ? QStringLiteral("SELECT DD_TABLENAME, DD_FIELDNAME, TEMP_EXTRACT_INFO1 FROM "
                                                     "DD_FIELD NOT INDEXED WHERE TEMP_EXTRACT_INFO1 IS NOT NULL "
                                                     "ORDER BY DD_TABLENAME, DD_FIELDNAME")
                                    : QStringLiteral("SELECT DD_TABLENAME, DD_FIELDNAME, TEMP_EXTRACT_INFO1 FROM "
                                                     "DD_FIELD WHERE TEMP_EXTRACT_INFO1 IS NOT NULL ORDER BY "
                                                     "DD_TABLENAME"),
                               1000);
        // Each field with a prompt table yields a rule of its own. Field DEPTID of table ORDERS
        // with prompt table DEPT_TBL gives child ORDERS, parent DEPT_TBL and the field text
        // "+REPLLASTOPT;DEPTID".
        for (; !q->Eof(); q->Next())
            add(q->Fields()[0].AsString(), q->Fields()[2].AsString(),
                QStringLiteral("+REPLLASTOPT;") + q->Fields()[1].AsString());
    }
    LogInfo(QStringLiteral("No of edit table rules loaded: ") + QString::number(rules->Count() - before));

    before = rules->Count();
    {
        // Only key fields that name a parent record count for each of the three tests (the greatest parent,
        // one without prompt table, none whose prompt table is its parent), so on SQLite the tables come
        // from one pass over those fields grouped by table instead of two scans of DD_FIELD and a lookup of
        // each table's key fields.
        const bool onePass = SetBasedWays();
        // B is null when no key field of the table has a prompt table, because comparing with null
        // gives null. IS NOT 1 lets both 0 and null pass, where <> 1 would lose those tables.
        // Tables with B = 1 already have an edit table rule to that parent, and language tables
        // have theirs from the first source. The IS NOT NULL inside NOT IN is needed, as a single
        // null there would reject every table.
        const QString sql =
            onePass
                ? QStringLiteral("SELECT T.DD_TABLENAME, F.P AS DD_PARENT_TABLENAME FROM DD_TABLE T JOIN (SELECT "
                                 "DD_TABLENAME, MAX(TEMP_EXTRACT_INFO2) AS P, MAX(TEMP_EXTRACT_INFO1 IS NULL) AS A, "
                                 "MAX(TEMP_EXTRACT_INFO1 = TEMP_EXTRACT_INFO2) AS B FROM DD_FIELD NOT INDEXED WHERE "
                                 "KEY_FLAG=") +
                      yes +
                      QStringLiteral(" AND TEMP_EXTRACT_INFO2 IS NOT NULL GROUP BY DD_TABLENAME) F ON F.DD_TABLENAME "
                                     "= T.DD_TABLENAME WHERE F.A = 1 AND F.B IS NOT 1 AND T.DD_TABLENAME NOT IN "
                                     "(SELECT TEMP_EXTRACT_INFO1 FROM DD_TABLE WHERE TEMP_EXTRACT_INFO1 IS NOT NULL) "
                                     "ORDER BY T.DD_TABLENAME")
                : QStringLiteral("SELECT T.DD_TABLENAME,(SELECT MAX(TEMP_EXTRACT_INFO2) FROM DD_FIELD F WHERE "
                                 "T.DD_TABLENAME = F.DD_TABLENAME AND F.KEY_FLAG = ") +
                      yes +
                      QStringLiteral(" GROUP BY DD_TABLENAME) AS DD_PARENT_TABLENAME FROM DD_TABLE T WHERE "
                                     "T.DD_TABLENAME IN (SELECT DD_TABLENAME FROM DD_FIELD where TEMP_EXTRACT_INFO1 IS "
                                     "NULL AND TEMP_EXTRACT_INFO2 IS NOT NULL AND KEY_FLAG=") +
                      yes +
                      QStringLiteral(") AND T.DD_TABLENAME NOT IN (SELECT DD_TABLENAME from DD_FIELD where "
                                     "TEMP_EXTRACT_INFO1 = TEMP_EXTRACT_INFO2 AND KEY_FLAG=") +
                      yes +
                      QStringLiteral(") AND T.DD_TABLENAME NOT IN (SELECT DISTINCT TEMP_EXTRACT_INFO1 from DD_TABLE "
                                     "WHERE TEMP_EXTRACT_INFO1 IS NOT NULL) ORDER BY DD_TABLENAME");
        auto q = OpenRepoQuery(sql, 1000);
        for (; !q->Eof(); q->Next())
            add(q->Fields()[0].AsString(), q->Fields()[1].AsString(), {});
    }
    LogInfo(QStringLiteral("No of parent record rules loaded: ") + QString::number(rules->Count() - before));
    return rules;
}
