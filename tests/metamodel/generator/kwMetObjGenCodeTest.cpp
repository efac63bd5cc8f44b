// Source generation from a generator model: the folder checks, the identifier headers, the names of the
// generated classes and members, one file pair per module extension, the pool's registration order and
// files that are rewritten only when their text changes.
#include "generator/kwMetObjGen.h"

#include "../GenTestModel.h"
#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// The test model with an odd domain name, a column named like an entity-object member, an integer value
// list, a hand-written subclass and two module extensions.
std::unique_ptr<TModelsmithKW> CodeModel()
{
    // The lambda runs before the model is completed, so the columns added here take part in its
    // numbering: DD_FIELD already has TABLENAME, FIELDNAME and POS, which makes Active its column
    // 3 and PRICE its column 4.
    return talvex::test::BuildGenModel(QStringLiteral("TALVEX"), TLanguageKW::language_default, [](TModelsmithKW& m) {
        // Parentheses and commas cannot stand in a C++ identifier; the generated names carry an
        // underscore for each of these three characters, giving AMOUNT_15_2_.
        TDomainGenKW* amount = m.AddDomainGen(QStringLiteral("AMOUNT(15,2)"));
        amount->SetDomSubType(TDomainKW_SubType::DomainKW_SubType_Double);
        TDomainGenKW* prio = m.AddDomainGen(QStringLiteral("PRIO"));
        prio->SetDomSubType(TDomainKW_SubType::DomainKW_SubType_Integer32);
        // The second argument is put before the name of an item, so Low becomes the enumerator
        // prio_Low and the stored value 1 maps to it.
        prio->ValueListCreateAndInit(QStringLiteral("TPrio"), QStringLiteral("prio_"));
        prio->ValueListAddItem(QStringLiteral("1"), QStringLiteral("Low"), QStringLiteral("Low"), {}, {},
                               {TDomainValueListItemSpecialTypeKW::domValueListItemSpecialType_Default});
        prio->ValueListAddItem(QStringLiteral("2"), QStringLiteral("High"), QStringLiteral("High"), {}, {}, {});
        auto* field = static_cast<TEntityGenKW*>(m.GetEntityByName(QStringLiteral("DD_FIELD")));
        m.AddColumn(field, QStringLiteral("Active"), prio);
        m.AddColumn(field, QStringLiteral("PRICE"), amount);
        // The generated entity class is TMyFieldBase, while the list, its enumerator and the pool
        // refer to the user class TMyField. The list class name TMyFieldList follows from the user
        // class without being set here.
        field->UserClassName = QStringLiteral("TMyField");
        field->ObjClassName = QStringLiteral("TMyFieldBase");
        // The two extensions run against the entity order: DD_FIELD is entity 0 but goes to _B,
        // DD_TABLE is entity 1 and goes to _A. The order check on the pool source depends on this
        // reversal.
        field->SetModuleFileNameExt(QStringLiteral("_B"));
        static_cast<TEntityGenKW*>(m.GetEntityByName(QStringLiteral("DD_TABLE")))
            ->SetModuleFileNameExt(QStringLiteral("_A"));
    });
}

// Reads a generated file as UTF-8 without newline translation, so an expectation that spans lines
// matches the line feeds exactly as they stand in the file. A file that cannot be opened is
// reported and yields an empty text, after which the test goes on.
QString Text(const QDir& ADir, const QString& AName)
{
    QFile f(ADir.filePath(AName));
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << AName.toStdString();
    return QString::fromUtf8(f.readAll());
}

TEST(CodeGeneration, RefusesAMissingFolderBeforeWritingAnything)
{
    const auto m = CodeModel();
    QTemporaryDir dir;
    const QString missing = dir.filePath(QStringLiteral("nope"));
    EXPECT_EQ(talvex::test::MessageOf([&] { m->ClassGeneration(missing, {}); }),
              QStringLiteral("Project \"Code Generation Directory\" does not exist!\n") + missing +
                  QStringLiteral("\nplease create directory first"));
    EXPECT_EQ(talvex::test::MessageOf([&] { m->WriteMetaFuncFiles(QString()); }),
              QStringLiteral("CodeGenDir has to be defined for this action"));
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files).isEmpty());
}

TEST(CodeGeneration, WritesTheIdentifierHeadersAndTheClassesByModule)
{
    const auto m = CodeModel();
    QTemporaryDir tmp;
    const QDir dir(tmp.path());
    // Both calls write into the same folder: the result is three index headers, a header and
    // source for the domains, such a pair for each of the two module extensions and one for the
    // pool, eleven files in all.
    m->WriteMetaFuncFiles(tmp.path());
    m->ClassGeneration(tmp.path(), {QStringLiteral("App.h")});
    // Sorting makes the list independent of the file system; upper case comes before lower case,
    // so the _A and _B files precede TALVEX_att_idx.h.
    EXPECT_EQ(
        dir.entryList(QDir::Files, QDir::Name),
        (QStringList{"TALVEX_A_entobj_impl.cpp", "TALVEX_A_entobj_intf.h", "TALVEX_B_entobj_impl.cpp",
                     "TALVEX_B_entobj_intf.h", "TALVEX_att_idx.h", "TALVEX_dom_idx.h", "TALVEX_domobj_impl.cpp",
                     "TALVEX_domobj_intf.h", "TALVEX_ent_idx.h", "TALVEX_objpool_impl.cpp", "TALVEX_objpool_intf.h"}));

    // One row is a plain substring search: Holds must appear literally in File, blanks and line
    // breaks included, when Present is true, and must not appear at all when it is false.
    struct Expect
    {
        const char* File;
        const char* Holds;
        bool Present;
    };
    // The column Active keeps its name in GetActive and SetActive, but its short accessor is
    // Activex, because the plain name is taken by a member of the entity object.
    // GetAttributeLinks(3) is that same column. The absence of DD_FIELD from the _A header shows
    // that an entity is kept out of the other module's files.
    const Expect expectations[] = {
        {"TALVEX_ent_idx.h", "inline constexpr int C_ent_DD_FIELD = 0;", true},
        {"TALVEX_ent_idx.h", "inline constexpr int C_ent_DD_TABLE = 1;", true},
        {"TALVEX_dom_idx.h", "inline constexpr int C_dom_AMOUNT_15_2_ = ", true},
        {"TALVEX_att_idx.h", "C_att_DD_FIELD_TABLENAME = ", true},
        {"TALVEX_domobj_intf.h", "using TDom_AMOUNT_15_2_ = double;", true},
        {"TALVEX_domobj_intf.h", "class TAttributeLinkObjKW_AMOUNT_15_2_ : public TAttributeLinkObjKW", true},
        {"TALVEX_domobj_intf.h", "enum class TPrio : quint8 {\n    prio_Low,\n    prio_High\n};", true},
        {"TALVEX_domobj_impl.cpp", "    switch (AValue) {\n    case 1:\n        return TPrio::prio_Low;", true},
        {"TALVEX_domobj_impl.cpp", "    AValue = TrimRightKW(AValue);\n    if (AValue == QStringLiteral(\"Y\"))", true},
        {"TALVEX_domobj_impl.cpp", "#include \"App.h\"", true},
        {"TALVEX_A_entobj_intf.h", "class TDD_TABLE : public TEntityObjKW", true},
        {"TALVEX_A_entobj_intf.h", "DD_FIELD", false},
        {"TALVEX_B_entobj_intf.h", "class TMyFieldBase : public TEntityObjKW", true},
        {"TALVEX_B_entobj_intf.h", "    TPrio Activex() const { return GetActive(); }", true},
        {"TALVEX_B_entobj_intf.h", "    virtual void SetActive(TPrio AValue);", true},
        {"TALVEX_B_entobj_intf.h", "using TMyFieldListEnumerator = TEntityObjListKWGenericEnumerator<TMyField>;", true},
        {"TALVEX_B_entobj_intf.h", "    TMyField* MyField(int AIndex) const { return GetMyField(AIndex); }", true},
        {"TALVEX_B_entobj_impl.cpp",
         "TMyFieldBase::EntityObjListClass() const { return EntityObjListClassOf<TMyFieldList>(); }", true},
        {"TALVEX_B_entobj_impl.cpp", "TMyFieldList::EntityObjClass() const { return EntityObjClassOf<TMyField>(); }",
         true},
        {"TALVEX_B_entobj_impl.cpp", "std::make_unique<TAttributeLinkObjKW_PRIO>(Entity()->GetAttributeLinks(3))",
         true},
        {"TALVEX_objpool_intf.h", "TObjectPool_TALVEX* ObjectPool_TALVEX();", true},
        {"TALVEX_objpool_impl.cpp", "    TFlag_Enum::HookToMeta(*Meta());", true},
    };
    // EXPECT instead of ASSERT lets the loop go on after a mismatch, so one run reports each row
    // that fails, with its file and text.
    for (const Expect& e : expectations)
        EXPECT_EQ(Text(dir, QLatin1String(e.File)).contains(QLatin1String(e.Holds)), e.Present)
            << e.File << ": " << e.Holds;

    // Module by module in sorted order: the entity of "_A" before the one of "_B", whatever their order.
    const QString pool = Text(dir, QStringLiteral("TALVEX_objpool_impl.cpp"));
    EXPECT_LT(pool.indexOf(QLatin1String("EntityObjClassOf<TDD_TABLE>")),
              pool.indexOf(QLatin1String("EntityObjClassOf<TMyField>")));
}

TEST(CodeGeneration, RewritesOnlyFilesWhoseTextChanged)
{
    QTemporaryDir tmp;
    const QDir dir(tmp.path());
    CodeModel()->ClassGeneration(tmp.path(), {});
    // The files are dated back by a day, since two runs in quick succession could not be told
    // apart by their time stamps on every file system.
    const QDateTime old = QDateTime::currentDateTimeUtc().addDays(-1);
    for (const QString& name : dir.entryList(QDir::Files)) {
        QFile f(dir.filePath(name));
        // setFileTime works only on an open file, and write access is asked for because some
        // platforms need it to change the time.
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_TRUE(f.setFileTime(old, QFileDevice::FileModificationTime));
    }
    // A second model from the same recipe differs from the first in one class setting only, so a
    // rewritten file must owe its change to that setting.
    const auto changed = CodeModel();
    static_cast<TEntityGenKW*>(changed->GetEntityByName(QStringLiteral("DD_TABLE")))->ObjClassName =
        QStringLiteral("TTableRow");
    changed->ClassGeneration(tmp.path(), {});
    QStringList rewritten;
    // A rewritten file carries the current time, about 24 hours after the back date; the 60
    // seconds of slack absorb any rounding of time stamps by the file system.
    for (const QString& name : dir.entryList(QDir::Files, QDir::Name))
        if (QFileInfo(dir.filePath(name)).lastModified().toUTC() > old.addSecs(60))
            rewritten << name;
    // The new class name reaches the two files of module _A and the pool source that registers the
    // class. The pool header, the domain files and the _B pair keep their old time.
    EXPECT_EQ(rewritten,
              (QStringList{"TALVEX_A_entobj_impl.cpp", "TALVEX_A_entobj_intf.h", "TALVEX_objpool_impl.cpp"}));
}

TEST(CodeGeneration, WritesTheSecurityPoolWithOneClassPerArea)
{
    struct Case
    {
        bool WithArea;
        QStringList Holds;
    };
    // The functions that map between area class and area name depend on the areas: with SA01 they
    // compare the argument, without it they mark the argument with Q_UNUSED, which avoids a
    // compiler warning, and return an empty string or nullptr.
    for (const Case& c : {Case{true,
                               {"class TTALVEX_SA_SA01 : public TSecAreaTypeKW",
                                "    if (ASecArea == SecAreaTypeClassOf<TTALVEX_SA_SA01>())\n        return "
                                "QStringLiteral(\"SA01\");\n    return QString();",
                                "    if (ASecArea == QLatin1String(\"SA01\"))\n        return "
                                "SecAreaTypeClassOf<TTALVEX_SA_SA01>();\n    return nullptr;",
                                "TSecurityPool_TALVEX* SecurityPool_TALVEX()"}},
                          Case{false,
                               {"const\n{\n    Q_UNUSED(ASecArea);\n    return QString();\n}",
                                "const\n{\n    Q_UNUSED(ASecArea);\n    return nullptr;\n}",
                                "TSecurityPool_TALVEX* SecurityPool_TALVEX()"}}}) {
        auto m = CodeModel();
        std::unique_ptr<TSecurityAreaKW> removed; // removing hands the area back
        if (!c.WithArea) {
            // The pointer is kept before the removal, because afterwards the model no longer
            // reaches the area by index. From then on the unique_ptr owns it and frees it at the
            // end of the round, before the model, which was declared earlier, is destroyed.
            removed.reset(m->GetSecurityAreas(0));
            m->RemoveSecurityArea(removed.get());
        }
        QTemporaryDir tmp;
        m->ClassGenerationSecPool(tmp.path());
        const QDir dir(tmp.path());
        EXPECT_EQ(dir.entryList(QDir::Files, QDir::Name),
                  (QStringList{"TALVEX_secpool_impl.cpp", "TALVEX_secpool_intf.h"}));
        const QString text =
            Text(dir, QStringLiteral("TALVEX_secpool_intf.h")) + Text(dir, QStringLiteral("TALVEX_secpool_impl.cpp"));
        for (const QString& holds : c.Holds)
            EXPECT_TRUE(text.contains(holds)) << c.WithArea << ": " << holds.toStdString();
        // The text _SA_ occurs in the class names built for areas, such as TTALVEX_SA_SA01, so its
        // absence shows that no such class is written once the area is removed.
        EXPECT_EQ(text.contains(QLatin1String("_SA_")), c.WithArea);
    }
}

// The classes of a model added to other applications' meta models: a text enumeration declared by hand
// (FLAG), an integer one generated (PRIO), a byte-block column, a user class generated as a plain subclass
// (DD_FIELD) and one written by hand (DD_TABLE).
std::unique_ptr<TModelsmithKW> LinkModel()
{
    // BODY becomes column 3 and PRIORITY column 4 of DD_FIELD, which is why the setter for BODY is
    // expected to use GetAttributeLinkObj(3).
    auto m = talvex::test::BuildGenModel(QStringLiteral("TALVEX"), TLanguageKW::language_default, [](TModelsmithKW& m) {
        TDomainGenKW* data = m.AddDomainGen(QStringLiteral("DATA"));
        data->SetDomSubType(TDomainKW_SubType::DomainKW_SubType_LongBinary);
        TDomainGenKW* prio = m.AddDomainGen(QStringLiteral("PRIO"));
        prio->SetDomSubType(TDomainKW_SubType::DomainKW_SubType_Integer32);
        prio->ValueListCreateAndInit(QStringLiteral("TPrio"), QStringLiteral("prio_"));
        prio->ValueListAddItem(QStringLiteral("1"), QStringLiteral("Low"), QStringLiteral("Low"), {}, {},
                               {TDomainValueListItemSpecialTypeKW::domValueListItemSpecialType_Default});
        auto* field = static_cast<TEntityGenKW*>(m.GetEntityByName(QStringLiteral("DD_FIELD")));
        m.AddColumn(field, QStringLiteral("BODY"), data);
        m.AddColumn(field, QStringLiteral("PRIORITY"), prio);
    });
    static_cast<TDomainGenKW*>(m->GetDomainByName(QStringLiteral("FLAG")))->ValueListClassByHand = true;
    auto* field = static_cast<TEntityGenKW*>(m->GetEntityByName(QStringLiteral("DD_FIELD")));
    field->ObjClassName = QStringLiteral("TFieldKWBase");
    field->UserClassName = QStringLiteral("TFieldKW");
    field->ObjListClassName = QStringLiteral("TFieldListKWBase");
    field->UserListClassName = QStringLiteral("TFieldListKW");
    // DD_TABLE gets no list class names: the expected TTableKWList is the user class name with
    // List appended. UserClassesByHand suppresses the plain subclass TTableKW, yet the pool link
    // still registers it.
    auto* table = static_cast<TEntityGenKW*>(m->GetEntityByName(QStringLiteral("DD_TABLE")));
    table->ObjClassName = QStringLiteral("TTableKWBase");
    table->UserClassName = QStringLiteral("TTableKW");
    table->UserClassesByHand = true;
    return m;
}

TEST(CodeGeneration, WritesThePoolLinkClassesOverEnumerationsDeclaredByHand)
{
    QTemporaryDir tmp;
    const QDir dir(tmp.path());
    // AppEnums.h is expected in the domain header, where the hand-written enumeration must be
    // known before it is used, and App.h in the pool link source. The name kwApp becomes part of
    // the link class, TObjectPoolLink_kwApp_TALVEX.
    LinkModel()->ClassGenerationPoolLink(tmp.path(), QStringLiteral("kwApp"), {QStringLiteral("AppEnums.h")},
                                         {QStringLiteral("App.h")});
    EXPECT_EQ(dir.entryList(QDir::Files, QDir::Name),
              (QStringList{"TALVEX_domobj_impl.cpp", "TALVEX_domobj_intf.h", "TALVEX_objpoollink_impl.cpp",
                           "TALVEX_objpoollink_intf.h"}));
    struct Expect
    {
        const char* File;
        const char* Holds;
        bool Present;
    };
    // FLAG shows both sides of the by-hand setting: its enumeration is not declared and gets no
    // value list, but code that calls TFlag_Enum::StringToType and HookToMeta is still written.
    // The search text for TTableKW ends with a blank so that it does not match TTableKWBase, which
    // is generated. The name table pairs an entity with its columns in link order, separated by
    // commas.
    const Expect expectations[] = {
        // The hand-written enumeration is included and used, not declared; the generated one is.
        {"TALVEX_domobj_intf.h", "#include \"entities/kwDBObjPrepare.h\"\n#include \"AppEnums.h\"\n", true},
        {"TALVEX_domobj_intf.h", "enum class TFlag", false},
        {"TALVEX_domobj_intf.h", "class TFlag_Enum", false},
        {"TALVEX_domobj_intf.h", "enum class TPrio : quint8 {", true},
        {"TALVEX_domobj_intf.h", "class TAttributeLinkObjKW_FLAG : public TAttributeLinkObjKW", true},
        {"TALVEX_domobj_intf.h", "    TFlag Value() { return GetValue(); }", true},
        {"TALVEX_domobj_impl.cpp", "    return TFlag_Enum::StringToType(GetAsString());", true},
        {"TALVEX_domobj_impl.cpp", "TFlag_Enum::Instance()", false},
        {"TALVEX_domobj_impl.cpp", "gTFlag_ValueList", false},
        // No text enumeration is generated, so nothing trims (an unused helper would not compile cleanly).
        {"TALVEX_domobj_impl.cpp", "TrimRightKW", false},
        {"TALVEX_domobj_impl.cpp", "const TPrio_Enum& TPrio_Enum::Instance()", true},
        // Entity classes bound by their position among the link's names (the meta model's entity order).
        {"TALVEX_objpoollink_intf.h",
         "class TFieldKWBase : public TEntityObjKW\n{\npublic:\n    // The entity this "
         "class is built for: its position among the link's names and its name.\n    "
         "static constexpr int LinkIdx = 0;",
         true},
        {"TALVEX_objpoollink_intf.h",
         "    static constexpr int LinkIdx = 1;\n    static constexpr const char* "
         "ClassEntityName = \"DD_TABLE\";",
         true},
        {"TALVEX_objpoollink_intf.h", "ClassEntityIdxValue", false},
        {"TALVEX_objpoollink_intf.h", "    virtual void SetBODY(TDom_DATA AValue);", true},
        {"TALVEX_objpoollink_intf.h",
         "using TFieldListKWBaseEnumerator = "
         "TEntityObjListKWGenericEnumerator<TFieldKWBase>;",
         true},
        {"TALVEX_objpoollink_intf.h",
         "    TFieldKWBase* DD_FIELD(int AIndex) const { return "
         "static_cast<TFieldKWBase*>(GetEntityObj(AIndex)); }",
         true},
        // Plain user classes unless written by hand.
        {"TALVEX_objpoollink_intf.h", "class TFieldKW : public TFieldKWBase\n{\n};", true},
        {"TALVEX_objpoollink_intf.h", "class TFieldListKW : public TFieldListKWBase\n{\n};", true},
        {"TALVEX_objpoollink_intf.h", "class TTableKW ", false},
        {"TALVEX_objpoollink_intf.h", "class TObjectPoolLink_kwApp_TALVEX : public TObjectPoolLinkKW", true},
        {"TALVEX_objpoollink_intf.h",
         "    std::unique_ptr<TFieldKWBase> FieldKWCreate() const { return "
         "CreateAs<TFieldKWBase>(FieldKWClass()); }",
         true},
        {"TALVEX_objpoollink_intf.h",
         "    const TEntityObjListClassKW* FieldListKWClass() const { return "
         "GetEntityObjListClassByIdx(0); }",
         true},
        {"TALVEX_objpoollink_intf.h", "TObjectPoolLink_kwApp_TALVEX* ObjectPoolLink_kwApp_TALVEX();", true},
        {"TALVEX_objpoollink_impl.cpp", "#include \"App.h\"", true},
        {"TALVEX_objpoollink_impl.cpp",
         "int TFieldKWBase::EntityIdx() const { return "
         "LinkedEntityIdx(TFieldKWBase::LinkIdx); }",
         true},
        {"TALVEX_objpoollink_impl.cpp",
         "TFieldListKWBase::EntityObjClass() const { return "
         "LinkedClass(TFieldKWBase::LinkIdx); }",
         true},
        {"TALVEX_objpoollink_impl.cpp",
         "    {\"DD_FIELD\", \"TABLENAME,FIELDNAME,POS,BODY,PRIORITY\"},\n    "
         "{\"DD_TABLE\", \"TABLENAME,TABLETYPE\"},\n};",
         true},
        {"TALVEX_objpoollink_impl.cpp",
         "void TFieldKWBase::SetBODY(TDom_DATA AValue) { "
         "static_cast<TAttributeLinkObjKW_DATA*>(GetAttributeLinkObj(3))->Value()->"
         "ReadFromBlobObj(*AValue); }",
         true},
        {"TALVEX_objpoollink_impl.cpp", "    TFlag_Enum::HookToMeta(*Meta());\n    TPrio_Enum::HookToMeta(*Meta());",
         true},
        {"TALVEX_objpoollink_impl.cpp",
         "    AddClassInfo<TFieldKW, TFieldListKW>(APool, 0, \"TFieldKW\");\n    "
         "AddClassInfo<TTableKW, TTableKWList>(APool, 1, \"TTableKW\");",
         true},
    };
    for (const Expect& e : expectations)
        EXPECT_EQ(Text(dir, QLatin1String(e.File)).contains(QLatin1String(e.Holds)), e.Present)
            << e.File << ": " << e.Holds;
}

} // namespace
