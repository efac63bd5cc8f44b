// Internal tables: a cursor over the lines the RFC library keeps, with the row fields laid directly over
// the current line, and row editing through the table's own record buffer.
#include "kwVarnokStdObj.h"

#include <algorithm>
#include <cstring>

using D = TVarnokDataTypeKW;
using S = TVarnokTableStateKW;

TVarnokTableKW::TVarnokTableKW() : FFields(this)
{
    // The fields stay read-only outside an edit; Edit, Append and Insert make them writable, and
    // Post and Cancel lock them again.
    FFields.SetReadOnly(true);
    FTable.type = DataType2RfcType(D::dtCharKW);
    FTable.itmode = 0;
}

std::unique_ptr<TVarnokTableKW> TVarnokTableKW::CreateStandalone(TVarnokObjectKW* AOwner)
{
    // The caller owns the table. AOwner is kept as a plain pointer that DataFormat and
    // ParentDataFormat follow, so it must outlive the table.
    auto t = std::make_unique<TVarnokTableKW>();
    t->FOwner = AOwner;
    return t;
}

TVarnokTableKW::~TVarnokTableKW()
{
    // Fetching stays off from here on, so the FetchRow at the end of Close no longer touches a row
    // while the table is torn down.
    DisableFetchRow();
    try {
        SetActive(false);
    } catch (const std::exception&) {
        // A table that cannot delete its internal table still releases its own memory.
    }
}

TVarnokDataFormatKW* TVarnokTableKW::DataFormat() const
{
    return FOwner ? FOwner->DataFormat() : TVarnokListObjectKW::DataFormat();
}

TVarnokDataFormatKW* TVarnokTableKW::ParentDataFormat() const
{
    return FOwner ? FOwner->ParentDataFormat() : TVarnokListObjectKW::ParentDataFormat();
}

void TVarnokTableKW::SetName(const QString& AName)
{
    if (AName == Name())
        return;
    Changing();
    FName = AName.toStdU16String();
    // The library's descriptor points straight into FName's buffer, so FName must not change
    // without setting name and nlen again. The length counts UTF-16 units: a name of "ITEMS" gives
    // 5.
    FTable.name = FName.empty() ? nullptr : FName.data();
    FTable.nlen = unsigned(FName.size());
    Changed();
}

void TVarnokTableKW::SetTypeHandle(unsigned AHandle)
{
    if (AHandle == FTable.type)
        return;
    Changing();
    FTable.type = AHandle;
    Changed();
}

void TVarnokTableKW::SetStructName(const QString& AName)
{
    if (AName == FStructName)
        return;
    FStructName = AName;
    // The type is reset along with the name, because CheckDefinition looks a structure up by name
    // only while the type is generic and no fields are defined.
    SetTableType(D::dtNullKW);
}

void TVarnokTableKW::SetReadOnly(bool AValue)
{
    // Post checks the read-only flag again, so switching it on in the middle of an edit would
    // leave a row that could not be posted.
    if (FState == S::rsEditKW || FState == S::rsInsertKW)
        RaiseVarnokError(QStringLiteral("Table must not be in editing state to perform operation."));
    FReadOnly = AValue;
}

void TVarnokTableKW::ReadFromBuffer(const void* ABuf)
{
    // Only the handle can come back from a call: the library may have created the table.
    const auto* t = static_cast<const RFC_TABLE*>(ABuf);
    FTable.ithandle = t->ithandle;
}

// Settles the row type and record size before Open creates the table. With a generic type, no
// fields and a structure name, the fields are built from the cached structure, or from one looked
// up through the owning function's connection. If the type is still generic after that, the fields
// themselves are registered as a structure.
void TVarnokTableKW::CheckDefinition()
{
    TVarnokStructureCacheKW& cache = TVarnokEnvironmentKW::Get().StructureCache();
    auto* fn = List() ? dynamic_cast<TVarnokFunctionKW*>(List()->Owner()) : nullptr;
    const bool generic = FTable.type == RFCTYPE_NULL || FTable.type == RFCTYPE_STRUCTURE;
    if (generic && FFields.Count() == 0 && !FStructName.isEmpty()) {
        TVarnokStructureCacheItemKW* s = cache.FindStructure(FStructName);
        if (!s && fn)
            s = cache.LookupStructure(FStructName, fn->Connection());
        if (s) {
            SetTypeHandle(s->TypeHandle());
            FFields.Clear();
            for (int i = 0; i < s->Elements().Count(); ++i)
                if (s->Elements().Element(i)->ExID() != QLatin1Char('L'))
                    s->Elements().Element(i)->CreateField(FFields);
            SetRecordSize(s->DataSize());
        }
    }
    FFields.CheckDefinition();
    if (FTable.type == RFCTYPE_NULL || FTable.type == RFCTYPE_STRUCTURE) {
        QString name = FStructName;
        // Without a structure name the layout is cached under function and table name, so table T
        // of function F becomes "F_$_T" and equal table names in different functions stay apart.
        if (name.isEmpty() && !Name().isEmpty() && fn)
            name = fn->Name() + QStringLiteral("_$_") + Name();
        TVarnokStructureCacheItemKW* s = cache.DefineStructure(name, FFields);
        SetTypeHandle(s->TypeHandle());
        // A layout cached under the same name may be shorter than these fields (the cache is shared by
        // every connection): the line is made long enough for the fields, so none reaches past it.
        SetRecordSize(std::max(s->DataSize(), FFields.FieldsRfcDataSize()));
    }
}

void TVarnokTableKW::SetActive(bool AValue)
{
    if (AValue == Active())
        return;
    if (AValue)
        Open();
    else
        Close();
}

void TVarnokTableKW::CheckTableInactive() const
{
    if (FState != S::rsInactiveKW)
        RaiseVarnokError(QStringLiteral("Table must be inactive to perform operation."));
}

void TVarnokTableKW::CheckBrowse() const
{
    if (FState != S::rsBrowseKW)
        RaiseVarnokError(QStringLiteral("Table must be in browsing state to perform operation."));
}

void TVarnokTableKW::CheckEditing() const
{
    if (FState != S::rsEditKW && FState != S::rsInsertKW)
        RaiseVarnokError(QStringLiteral("Table must be in editing/inserting state to perform operation."));
}

void TVarnokTableKW::CheckWritable() const
{
    if (FReadOnly)
        RaiseVarnokError(QStringLiteral("Table is read only."));
}

void TVarnokTableKW::Open()
{
    CheckTableInactive();
    CheckDefinition();
    // A handle that is already there belongs to someone else, so Close will not delete it. The
    // state must be browsing and the position 1 before Refresh, which checks the state and fits
    // the position to the real row count.
    if (FTable.ithandle) {
        FOwnHandle = false;
        FState = S::rsBrowseKW;
        FRowPosition = 1;
        Refresh();
        return;
    }
    FOwnHandle = true;
    Changing();
    // The record size becomes the line width of the new internal table, and Post later copies that
    // many bytes into a line, so CheckDefinition must have set it by now.
    Q_ASSERT(RecordSize() != 0);
    FTable.ithandle = TVarnokEnvironmentKW::Get().itCreate(Name(), unsigned(RecordSize()), unsigned(FPreallocRows), 0);
    Changed();
    FState = S::rsBrowseKW;
    FRowCount = FPreallocRows;
    FRowPosition = 1;
    FEof = FRowCount <= 0;
    FBof = true;
    FetchRow();
}

void TVarnokTableKW::Close()
{
    // A pending edit is dropped, not posted. CheckBrowse then raises an error for a table that was
    // not open.
    if (FState == S::rsEditKW || FState == S::rsInsertKW)
        Cancel();
    CheckBrowse();
    Changing();
    // Runs whether or not the library's delete succeeds, so the table ends inactive either way.
    // The handle is cleared before FetchRow, which therefore leaves blank read-only fields instead
    // of asking for a line.
    auto finish = [this]() {
        FFields.SetExternalRecordBuffer(nullptr);
        FFields.FreeRfcData();
        FTable.ithandle = nullptr;
        Changed();
        FEof = FBof = true;
        FRowPosition = 1;
        FRowCount = 0;
        FState = S::rsInactiveKW;
        FetchRow();
    };
    try {
        if (FOwnHandle && FTable.ithandle)
            TVarnokEnvironmentKW::Get().itDelete(FTable.ithandle);
    } catch (...) {
        finish();
        throw;
    }
    finish();
}

// Moves the fields to the table's own buffer and blanks them. On success they are left writable,
// which Append and Insert rely on; FetchRow locks them again itself.
void TVarnokTableKW::ClearFields()
{
    FFields.SetExternalRecordBuffer(nullptr);
    FFields.SetReadOnly(false);
    try {
        FFields.Erase();
    } catch (...) {
        FFields.SetReadOnly(true);
        throw;
    }
}

void TVarnokTableKW::FetchRow()
{
    if (FFetchRowDisabledCount > 0)
        return;
    void* line = nullptr;
    // Row numbers start at 1. Position 0 and position FRowCount + 1 are valid places for the
    // cursor but have no line, so they show blank fields, as does a line the library fails to
    // deliver.
    if (FTable.ithandle && FRowPosition >= 1 && FRowPosition <= FRowCount) {
        try {
            line = TVarnokEnvironmentKW::Get().itGetLine(FTable.ithandle, unsigned(FRowPosition));
        } catch (const EVarnokExceptionKW&) {
            line = nullptr;
        }
    }
    if (line) {
        // The fields now read the library's own memory, hence the lock: a change has to go through
        // Edit and Post.
        FFields.SetExternalRecordBuffer(line);
        FFields.SetReadOnly(true);
    } else {
        ClearFields();
        FFields.SetReadOnly(true);
    }
}

void TVarnokTableKW::EnableFetchRow()
{
    // Calls may nest; the row is fetched once, when the last disable is undone.
    if (FFetchRowDisabledCount > 0 && --FFetchRowDisabledCount == 0)
        FetchRow();
}

void TVarnokTableKW::First()
{
    CheckBrowse();
    FRowPosition = 1;
    FEof = FRowCount <= 0;
    FBof = true;
    FetchRow();
}

void TVarnokTableKW::Next()
{
    CheckBrowse();
    // On the last row the cursor stays put and FEof turns true. With 3 rows, Next from row 3
    // remains on row 3, so a loop that runs until FEof sees each row once.
    if (FRowPosition < FRowCount) {
        ++FRowPosition;
        FEof = false;
    } else {
        FEof = true;
    }
    FBof = FRowPosition > FRowCount || FRowPosition <= 0;
    FetchRow();
}

void TVarnokTableKW::Prior()
{
    CheckBrowse();
    // Mirrors Next: on row 1 the position stays and FBof turns true.
    if (FRowPosition < 2) {
        FBof = true;
    } else {
        --FRowPosition;
        FBof = false;
    }
    FEof = FRowPosition > FRowCount || FRowPosition <= 0;
    FetchRow();
}

void TVarnokTableKW::Last()
{
    CheckBrowse();
    if (FRowCount > 0)
        FRowPosition = FRowCount;
    FEof = true;
    FBof = FRowPosition > FRowCount || FRowPosition <= 0;
    FetchRow();
}

void TVarnokTableKW::Refresh()
{
    CheckBrowse();
    FRowCount = int(TVarnokEnvironmentKW::Get().itFill(FTable.ithandle));
    // The table may have shrunk since the last count. At position 5 with 3 rows left, the cursor
    // moves to row 3 and FEof is set; an empty table gives position 0.
    if (FRowCount < FRowPosition) {
        FRowPosition = FRowCount;
        FEof = true;
    } else if (FRowPosition > 0) {
        FBof = FEof = false;
    } else {
        FRowPosition = 1;
        FBof = true;
    }
    FetchRow();
}

void TVarnokTableKW::SetRecNo(int ARecNo)
{
    if (ARecNo == FRowPosition)
        return;
    // Clamps to one place before the first and one after the last row. With 3 rows, 10 becomes 4
    // and sets FEof, while -2 becomes 0 and sets FBof.
    const int v = ARecNo < 0 ? 0 : ARecNo > FRowCount ? FRowCount + 1 : ARecNo;
    FRowPosition = v;
    FBof = v <= 0;
    FEof = v > FRowCount;
    // While a row is being edited the fields hold the user's values, which a fetch would replace.
    if (FState == S::rsBrowseKW)
        FetchRow();
}

void TVarnokTableKW::Edit()
{
    CheckBrowse();
    CheckWritable();
    if (FRowCount <= 0) {
        Append();
        return;
    }
    // The fields must leave the library's line first, so that the copy lands in the table's own
    // buffer. The stored line then stays unchanged until Post, and Cancel has nothing to undo.
    FFields.SetExternalRecordBuffer(nullptr);
    TVarnokEnvironmentKW::Get().itCpyLine(FTable.ithandle, unsigned(FRowPosition), FFields.RfcData());
    FFields.SetReadOnly(false);
    FState = S::rsEditKW;
}

void TVarnokTableKW::Append()
{
    CheckBrowse();
    CheckWritable();
    ClearFields();
    // A position past the end tells Post to append: with 3 rows it is 4, and after Post both count
    // and position are 4.
    FRowPosition = FRowCount + 1;
    FState = S::rsInsertKW;
}

void TVarnokTableKW::Insert()
{
    CheckBrowse();
    CheckWritable();
    ClearFields();
    // The position is kept, so Post puts the new row at the current place and the row there moves
    // down. In an empty table the position lies outside the rows and Post appends instead.
    FState = S::rsInsertKW;
}

void TVarnokTableKW::Post()
{
    CheckEditing();
    CheckWritable();
    auto finish = [this]() {
        FFields.SetReadOnly(true);
        FState = S::rsBrowseKW;
    };
    // An insert first makes room in the library's table and then fills the line just as an edit
    // does. The count is raised right after the library call, so it stays correct if a later step
    // throws; the table returns to browsing in that case too.
    try {
        TVarnokEnvironmentKW& env = TVarnokEnvironmentKW::Get();
        if (FState == S::rsInsertKW) {
            if (FRowPosition > FRowCount || FRowPosition <= 0) {
                env.itAppLine(FTable.ithandle);
                ++FRowCount;
                FRowPosition = FRowCount;
            } else {
                env.itInsLine(FTable.ithandle, unsigned(FRowPosition));
                ++FRowCount;
            }
        }
        void* line = env.itGupLine(FTable.ithandle, unsigned(FRowPosition));
        std::memcpy(line, FFields.RfcData(), std::size_t(RecordSize()));
    } catch (...) {
        finish();
        throw;
    }
    finish();
    FEof = FBof = false;
    FetchRow();
}

void TVarnokTableKW::Cancel()
{
    CheckEditing();
    // An abandoned Append left the position one past the end, so it goes back to the last row.
    if (FRowPosition > FRowCount && FRowCount > 0)
        FRowPosition = FRowCount;
    auto finish = [this]() {
        FFields.SetReadOnly(true);
        FState = S::rsBrowseKW;
    };
    try {
        FetchRow();
    } catch (...) {
        finish();
        throw;
    }
    finish();
}

void TVarnokTableKW::Delete()
{
    CheckBrowse();
    CheckWritable();
    TVarnokEnvironmentKW::Get().itDelLine(FTable.ithandle, unsigned(FRowPosition));
    --FRowCount;
    // The position is kept, so the following row moves into it: deleting row 2 of 3 shows the
    // former row 3. Deleting the last row steps back to the new last one, and deleting the only
    // row leaves position 0 with both flags set.
    if (FRowCount < FRowPosition) {
        FRowPosition = FRowCount;
        FEof = true;
        if (FRowCount <= 0)
            FBof = true;
    }
    FetchRow();
}

void TVarnokTableKW::Erase()
{
    if (!Active())
        return;
    // Rows go from the end, with fetching off so that the fields are not laid over a line after
    // each delete. Fetching is enabled again on failure as well, or the cursor would stay blind.
    DisableFetchRow();
    try {
        Last();
        while (FRowCount > 0)
            Delete();
    } catch (...) {
        EnableFetchRow();
        throw;
    }
    EnableFetchRow();
    FFields.SetExternalRecordBuffer(nullptr);
    FFields.FreeRfcData();
    FetchRow();
}

void TVarnokTableKW::CopyRecord(void* ABuffer)
{
    CheckBrowse();
    // ABuffer must have room for RecordSize() bytes, and the cursor must stand on an existing row.
    TVarnokEnvironmentKW::Get().itCpyLine(FTable.ithandle, unsigned(FRowPosition), ABuffer);
}

TVarnokTableKW* TVarnokTablesListKW::AddTable()
{
    return static_cast<TVarnokTableKW*>(Add(std::make_unique<TVarnokTableKW>()));
}

TVarnokTableKW* TVarnokTablesListKW::TableByName(const QString& AName) const
{
    return static_cast<TVarnokTableKW*>(ObjectByName(AName, "Table"));
}

void TVarnokTablesListKW::Erase()
{
    // Inactive tables are passed over by their own Erase. A table that is being edited raises an
    // error, which ends the loop.
    for (int i = 0; i < Count(); ++i)
        Table(i)->Erase();
}
