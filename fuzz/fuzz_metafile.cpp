// The binary meta file: version text, check-in/out status block and the whole model. Damage raises the
// reader's error naming the file; a file that reads builds a model that can be written again.
#include "FuzzEntityModel.h"
#include "FuzzSupport.h"

#include <exception>

using namespace talvex::test;

void talvex::fuzz::WriteSeeds(const QString& ADir)
{
    // The entity test model has every domain type, keys, foreign keys, a view and an enumerated domain.
    TestMeta& meta = EntityTestModel::Get().Meta;
    meta.SetMetaStreamFileName(ADir + QStringLiteral("/model.mta"));
    meta.WriteToStream();
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString path = talvex::fuzz::InputFile("mta", data, size);
    TestMeta meta;
    meta.SetMetaStreamFileName(path);
    try {
        meta.ReadFromStream(false);
    } catch (const std::exception&) {
    }
    return 0;
}
