/*
 * Builds the fixed interfaces of three standard function modules in their constructors, so that
 * they can be called without first asking the partner for their description. Each constructor sets
 * the name, adds parameters and tables from short literal lists, and ends with `FixDefinition`
 * once everything is in place. RFC_SYSTEM_INFO also needs the RFCSI structure, which is registered
 * in the environment's structure cache before a parameter refers to it. The RFC library must
 * therefore be loaded before the system information function is created.
 */
#include "kwVarnokStdFunc.h"

using D = TVarnokDataTypeKW;

namespace {

// One row of a literal interface description. The unit of the size depends on the type: 30 with
// dtCharKW means 30 characters, whose byte count depends on the character width, while 4 with
// dtIntKW means 4 bytes.
struct FieldDef
{
    const char* Name;
    D Type;
    int Size; // characters for C, bytes otherwise
};

// Appends in the order given and gives the whole batch the same parameter type, so imports and
// exports need separate calls.
void AddParams(TVarnokParametersListKW& AList, std::initializer_list<FieldDef> ADefs, TVarnokParameterTypeKW AType)
{
    for (const FieldDef& d : ADefs) {
        TVarnokParameterKW* p = AList.AddParameter();
        p->SetName(QLatin1String(d.Name));
        p->SetDataType(d.Type);
        if (d.Type == D::dtCharKW)
            p->SetCharacterSize(d.Size);
        else
            p->SetDataSize(d.Size);
        p->SetParameterType(AType);
    }
}

// Does for table columns what `AddParams` does for parameters. The order given is the column order
// of the row, so moving an entry changes the layout that is read from the partner.
void AddFields(TVarnokFieldsListKW& AList, std::initializer_list<FieldDef> ADefs)
{
    for (const FieldDef& d : ADefs) {
        TVarnokFieldKW* f = AList.AddField();
        f->SetName(QLatin1String(d.Name));
        f->SetDataType(d.Type);
        if (d.Type == D::dtCharKW)
            f->SetCharacterSize(d.Size);
        else
            f->SetDataSize(d.Size);
    }
}

// The columns are defined before the table is opened, because the row layout comes from them. The
// list owns the table; the returned pointer is only borrowed.
TVarnokTableKW* AddOpenTable(TVarnokTablesListKW& ATables, const char* AName, const char* AStruct,
                             std::initializer_list<FieldDef> AFields)
{
    TVarnokTableKW* t = ATables.AddTable();
    t->SetName(QLatin1String(AName));
    AddFields(t->Fields(), AFields);
    t->SetStructName(QLatin1String(AStruct));
    t->Open();
    return t;
}

} // namespace

TVarnokGetFunctionInterfaceUSKW::TVarnokGetFunctionInterfaceUSKW()
{
    SetName(QStringLiteral("RFC_GET_FUNCTION_INTERFACE_US"));
    AddParams(InParams(), {{"FUNCNAME", D::dtCharKW, 30}, {"LANGUAGE", D::dtCharKW, 1}, {"NONE_UNICODE_LENGTH", D::dtCharKW, 1}},
              TVarnokParameterTypeKW::ptImportKW);
    // Five character columns of 92 characters in all come before POSITION, so the integers start
    // at byte 92 with one byte per character and at 184 with two, both multiples of four.
    AddOpenTable(Tables(), "PARAMS", "RFC_FUNINT",
                 {{"PARAMCLASS", D::dtCharKW, 1},
                  {"PARAMETER", D::dtCharKW, 30},
                  {"TABNAME", D::dtCharKW, 30},
                  {"FIELDNAME", D::dtCharKW, 30},
                  {"EXID", D::dtCharKW, 1},
                  {"POSITION", D::dtIntKW, 4},
                  {"OFFSET", D::dtIntKW, 4},
                  {"INTLENGTH", D::dtIntKW, 4},
                  {"DECIMALS", D::dtIntKW, 4},
                  {"DEFAULT", D::dtCharKW, 21},
                  {"PARAMTEXT", D::dtCharKW, 79}});
    FixDefinition();
}

TVarnokGetUnicodeStructureKW::TVarnokGetUnicodeStructureKW(TVarnokCustomConnectionKW* AConnection)
{
    SetName(QStringLiteral("RFC_GET_UNICODE_STRUCTURE"));
    AddParams(InParams(),
              {{"ALLOW_HALF_DEEP", D::dtCharKW, 1}, {"SKIP_UCS_4_INFO", D::dtCharKW, 1}, {"SKIP_UTF16_INFO", D::dtCharKW, 1},
               {"TABNAME", D::dtCharKW, 30}},
              TVarnokParameterTypeKW::ptImportKW);
    AddParams(OutParams(),
              {{"B1_TABLENGTH", D::dtIntKW, 4}, {"B2_TABLENGTH", D::dtIntKW, 4}, {"B4_TABLENGTH", D::dtIntKW, 4},
               {"CHAR_LENGTH", D::dtIntKW, 4}, {"UUID", D::dtByteKW, 16}},
              TVarnokParameterTypeKW::ptExportKW);
    // Without a connection, or before the partner's width has been detected, the narrow layout is
    // used; the function should therefore be created after the detection has run.
    const TVarnokBytesPerCharKW bpc = AConnection ? AConnection->DetectedBytesPerChar() : TVarnokBytesPerCharKW::bcAutoDetect;
    const bool wide = bpc == TVarnokBytesPerCharKW::bcTwo || bpc == TVarnokBytesPerCharKW::bcFour;
    // EXID is four characters wide for a one-byte partner and four bytes for a Unicode one.
    const FieldDef exid{"EXID", D::dtCharKW, wide ? 2 : 4};
    // With one byte per character EXID takes 4 x 1 bytes after POSITION at 60, and DECIMALS starts
    // at 68. With two it takes 2 x 2 bytes after POSITION at 120, and DECIMALS starts at 128. The
    // columns after it stay aligned in both cases.
    AddOpenTable(Tables(), "FIELDS", "RFC_FLDS_U",
                 {{"TABNAME", D::dtCharKW, 30},
                  {"FIELDNAME", D::dtCharKW, 30},
                  {"POSITION", D::dtIntKW, 4},
                  exid,
                  {"DECIMALS", D::dtIntKW, 4},
                  {"OFFSET_B1", D::dtIntKW, 4},
                  {"LENGTH_B1", D::dtIntKW, 4},
                  {"OFFSET_B2", D::dtIntKW, 4},
                  {"LENGTH_B2", D::dtIntKW, 4},
                  {"OFFSET_B4", D::dtIntKW, 4},
                  {"LENGTH_B4", D::dtIntKW, 4}});
    FixDefinition();
}

// The cache belongs to the environment, which is created anew with each load of the library, so
// this lookup installs the structure once per load however many objects are made. It raises when
// the library is not loaded.
void TVarnokSIStrKW::DefineRFCSI()
{
    TVarnokStructureCacheKW& cache = TVarnokEnvironmentKW::Get().StructureCache();
    if (cache.FindStructure(QStringLiteral("RFCSI")))
        return;
    // The lengths are in characters and add up to 200. Names and order are the layout of the
    // received data: RFCINTTYP, for example, starts at character 7, after the 3 of RFCPROTO and
    // the 4 of RFCCHARTYP.
    static const std::pair<const char*, int> fields[] = {
        {"RFCPROTO", 3},  {"RFCCHARTYP", 4}, {"RFCINTTYP", 3}, {"RFCFLOTYP", 3}, {"RFCDEST", 32},  {"RFCHOST", 8},
        {"RFCSYSID", 8},  {"RFCDATABS", 8},  {"RFCDBHOST", 32}, {"RFCDBSYS", 10}, {"RFCSAPRL", 4}, {"RFCMACH", 5},
        {"RFCOPSYS", 10}, {"RFCTZONE", 6},   {"RFCDAYST", 1},  {"RFCIPADDR", 15}, {"RFCKERNRL", 4}, {"RFCSI_RESV", 44},
    };
    TVarnokStructureCacheItemKW* item = cache.Add();
    item->SetStructName(QStringLiteral("RFCSI"));
    for (const auto& [name, chars] : fields) {
        TVarnokTypeElementKW* e = item->Elements().AddElement();
        e->SetName(QLatin1String(name));
        e->SetDataType(D::dtCharKW);
        e->SetCharacterSize(chars);
    }
    // Comes after the last element, since the installation passes on the finished element list.
    item->Install();
}

TVarnokSIStrKW::TVarnokSIStrKW()
{
    // The structure has to be known under its name before this parameter refers to it.
    DefineRFCSI();
    SetStructName(QStringLiteral("RFCSI"));
}

TVarnokSystemInfoKW::TVarnokSystemInfoKW()
{
    SetName(QStringLiteral("RFC_SYSTEM_INFO"));
    AddParams(OutParams(), {{"CURRENT_RESOURCES", D::dtIntKW, 4}, {"DIALOG_USER_TYPE", D::dtCharKW, 1},
                            {"MAXIMAL_RESOURCES", D::dtIntKW, 4}, {"RECOMMENDED_DELAY", D::dtIntKW, 4}},
              TVarnokParameterTypeKW::ptExportKW);
    // The list takes ownership and returns its general item type; the cast back holds because the
    // object was created as this class in the same expression.
    auto* si = static_cast<TVarnokSIStrKW*>(OutParams().Add(std::make_unique<TVarnokSIStrKW>()));
    si->SetName(QStringLiteral("RFCSI_EXPORT"));
    si->SetParameterType(TVarnokParameterTypeKW::ptExportKW);
    // Added in a second step so that RFC_LOGIN_COMPLETE follows RFCSI_EXPORT in the list.
    AddParams(OutParams(), {{"RFC_LOGIN_COMPLETE", D::dtCharKW, 1}}, TVarnokParameterTypeKW::ptExportKW);
    FixDefinition();
}
