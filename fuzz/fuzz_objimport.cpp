// Import of entity objects from an export file: the stored blocks go into lists of the test model's
// entities, each value converted to the receiving attribute's type. Damage raises the reader's error.
#include "FuzzEntityModel.h"
#include "FuzzSupport.h"
#include "objimpexp/kwImpExpObj.h"

#include <exception>

using namespace talvex::test;
using talvex::fuzz::A;

namespace {

template <class TList> void ImportInto(TImportObjKW& i, const char* AImportName = nullptr)
{
    try {
        i.SetImportEntityName(AImportName ? QString::fromLatin1(AImportName) : QString());
        TList list;
        i.AppendToEntityObjList(list);
    } catch (const std::exception&) {
    }
}

} // namespace

void talvex::fuzz::WriteSeeds(const QString& ADir)
{
    TParentList parents;
    for (int n = 1; n <= 3; ++n) {
        TEntityObjKW* p = parents.AppendEntityObj();
        A(*p, "P_ID")->SetAsInteger(n);
        A(*p, "P_NAME")->SetAsString(QStringLiteral("name %1").arg(n));
        A(*p, "P_CODE")->SetAsString(QStringLiteral("AB"));
        A(*p, "P_FLAG")->SetAsBoolean(n % 2 == 0);
        A(*p, "P_AMOUNT")->SetAsFloat(n * 1.5);
        A(*p, "P_BIG")->SetAsInt64(Q_INT64_C(1) << (30 + n));
        A(*p, "P_DATE")->SetAsDateTime(40543 + n);
        A(*p, "P_TIME")->SetAsDateTime(0.25 * n);
        A(*p, "P_STAMP")->SetAsDateTime(40543.5 + n);
        A(*p, "P_NOTE")->SetAsString(QString(n * 100, u'x'));
        A(*p, "P_DATA")->AsBlobObj()->SetBytes(QByteArray(n * 5, 'b'));
        A(*p, "P_KIND")->SetAsString(QStringLiteral("A"));
    }
    TChildList children;
    for (int n = 1; n <= 2; ++n) {
        TEntityObjKW* c = children.AppendEntityObj();
        A(*c, "C_PID")->SetAsInteger(1);
        A(*c, "C_NO")->SetAsInteger(n);
        A(*c, "C_TEXT")->SetAsString(QStringLiteral("child"));
    }
    TExportObjKW x(ADir + QStringLiteral("/objects.kwx"));
    x.ReWrite();
    x.ExportEntityObjList(parents);
    x.ExportEntityObjList(children);
    x.Close();
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString path = talvex::fuzz::InputFile("kwx", data, size);
    TImportObjKW i(path);
    try {
        i.Reset();
    } catch (const std::exception&) {
        return 0;
    }
    ImportInto<TParentList>(i);
    ImportInto<TChildList>(i);
    // A block read into another entity's objects: values converted by name and type where they match.
    ImportInto<TParentList>(i, "CHILD");
    ImportInto<TChildList>(i, "PARENT");
    return 0;
}
