/*
 * Reaches through a raw ODBC connection or statement handle for catalog lists, driver information,
 * diagnostics and the isolation level. Catalog works on a statement of its own, reads the whole
 * result into memory and frees the statement on leaving. Catalog and SetIsolation turn a failed
 * call into a DacError with the driver's message, while the Info functions and StatementState show
 * failure in what they return.
 */
#include "dac/DacOdbc.h"

#include "dac/DacConnection.h"

#include <sql.h>
#include <sqlext.h>
#include <sqlucode.h>

#include <vector>

namespace dacodbc {

namespace {

static_assert(sizeof(SQLWCHAR) == sizeof(char16_t), "unixODBC's wide characters are UTF-16");

// Reads the first diagnostic record only. The next ODBC call on the same handle discards its
// records, so this must run straight after the failed one.
QString DiagText(SQLSMALLINT AType, SQLHANDLE AHandle)
{
    SQLWCHAR state[6] = {};
    SQLWCHAR msg[1024] = {};
    SQLINTEGER native = 0;
    SQLSMALLINT len = 0;
    if (!SQL_SUCCEEDED(SQLGetDiagRecW(AType, AHandle, 1, state, &native, msg, 1024, &len)))
        return QStringLiteral("unknown ODBC error");
    return QString::fromUtf16(reinterpret_cast<const char16_t*>(msg), len);
}

// A statement handle freed on every path.
struct Stmt
{
    SQLHSTMT h = SQL_NULL_HSTMT;
    explicit Stmt(SQLHDBC dbc)
    {
        // There is no statement handle to ask when the allocation fails: the diagnostic is on the
        // connection handle.
        if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_STMT, dbc, &h)))
            throw DacError(DiagText(SQL_HANDLE_DBC, dbc));
    }
    ~Stmt() { SQLFreeHandle(SQL_HANDLE_STMT, h); }
    // SQL_SUCCESS_WITH_INFO passes, SQL_NO_DATA does not, so a fetch loop must test for the end of
    // the rows before it calls this.
    void Check(SQLRETURN r) const
    {
        if (!SQL_SUCCEEDED(r))
            throw DacError(DiagText(SQL_HANDLE_STMT, h));
    }
};

// Keeps a missing argument apart from an empty one: nullopt gives a null pointer with length 0, an
// empty text a valid pointer with SQL_NTS. Ptr points into text, so the object must outlive the
// ODBC call.
struct WText
{
    std::u16string text;
    bool null = true;
    explicit WText(const std::optional<QString>& s)
    {
        if (s) {
            text = s->toStdU16String();
            null = false;
        }
    }
    SQLWCHAR* Ptr() { return null ? nullptr : reinterpret_cast<SQLWCHAR*>(text.data()); }
    SQLSMALLINT Len() const { return null ? 0 : SQL_NTS; }
};

} // namespace

QList<QVariantList> Catalog(void* AHdbc, const QString& AFunction, const std::optional<QString>& ASchema,
                            const QString& AName, const QString& ATableType)
{
    Stmt st(static_cast<SQLHDBC>(AHdbc));
    WText schema(ASchema);
    WText name(AName.isEmpty() ? std::nullopt : std::optional<QString>(AName));
    WText type(ATableType.isEmpty() ? std::nullopt : std::optional<QString>(ATableType));
    // A name other than the three tested here runs the primary key call.
    if (AFunction == u"tables")
        st.Check(SQLTablesW(st.h, nullptr, 0, schema.Ptr(), schema.Len(), name.Ptr(), name.Len(), type.Ptr(), type.Len()));
    else if (AFunction == u"columns")
        st.Check(SQLColumnsW(st.h, nullptr, 0, schema.Ptr(), schema.Len(), name.Ptr(), name.Len(), nullptr, 0));
    else if (AFunction == u"statistics")
        st.Check(SQLStatisticsW(st.h, nullptr, 0, schema.Ptr(), schema.Len(), name.Ptr(), name.Len(), SQL_INDEX_ALL,
                                SQL_QUICK));
    else
        st.Check(SQLPrimaryKeysW(st.h, nullptr, 0, schema.Ptr(), schema.Len(), name.Ptr(), name.Len()));
    SQLSMALLINT cols = 0;
    st.Check(SQLNumResultCols(st.h, &cols));
    QList<QVariantList> rows;
    for (;;) {
        const SQLRETURN r = SQLFetch(st.h);
        if (r == SQL_NO_DATA)
            break;
        st.Check(r);
        QVariantList row;
        // ODBC numbers columns from 1, and many drivers give them to SQLGetData in ascending order
        // only.
        for (SQLUSMALLINT c = 1; c <= static_cast<SQLUSMALLINT>(cols); ++c) {
            std::vector<SQLWCHAR> buf(1024);
            SQLLEN ind = 0;
            // The length is in bytes, here 1024 * 2 = 2048, whereas SQLGetDiagRecW above counts
            // characters.
            st.Check(SQLGetData(st.h, c, SQL_C_WCHAR, buf.data(), static_cast<SQLLEN>(buf.size() * sizeof(SQLWCHAR)), &ind));
            if (ind == SQL_NULL_DATA)
                row << QVariant();
            else
                row << QString::fromUtf16(reinterpret_cast<const char16_t*>(buf.data()));
        }
        rows << row;
    }
    return rows;
}

QString InfoString(void* AHdbc, int AInfoType)
{
    SQLWCHAR buf[512] = {};
    SQLSMALLINT len = 0;
    if (!SQL_SUCCEEDED(SQLGetInfoW(static_cast<SQLHDBC>(AHdbc), static_cast<SQLUSMALLINT>(AInfoType), buf, sizeof(buf), &len)))
        return {};
    return QString::fromUtf16(reinterpret_cast<const char16_t*>(buf));
}

// For 32-bit information types; the 16-bit ones belong to InfoUShort, as the driver writes the
// type's own width. A failed call leaves 0, which looks like a true zero.
quint32 InfoUInt(void* AHdbc, int AInfoType)
{
    SQLUINTEGER v = 0;
    SQLGetInfoW(static_cast<SQLHDBC>(AHdbc), static_cast<SQLUSMALLINT>(AInfoType), &v, sizeof(v), nullptr);
    return v;
}

quint16 InfoUShort(void* AHdbc, int AInfoType)
{
    SQLUSMALLINT v = 0;
    SQLGetInfoW(static_cast<SQLHDBC>(AHdbc), static_cast<SQLUSMALLINT>(AInfoType), &v, sizeof(v), nullptr);
    return v;
}

bool StatementState(void* AHstmt, QString& AState, int& ANative)
{
    SQLWCHAR state[6] = {};
    SQLINTEGER native = 0;
    SQLSMALLINT len = 0;
    // Without a message buffer the call may answer SQL_SUCCESS_WITH_INFO, which still counts as
    // success here.
    if (!AHstmt || !SQL_SUCCEEDED(SQLGetDiagRecW(SQL_HANDLE_STMT, AHstmt, 1, state, &native, nullptr, 0, &len)))
        return false;
    AState = QString::fromUtf16(reinterpret_cast<const char16_t*>(state), 5);
    ANative = int(native);
    return true;
}

void SetIsolation(void* AHdbc, quint32 ALevel)
{
    if (ALevel == 0)
        return;
    // An integer attribute travels in the pointer argument itself: level 8 is passed as a pointer
    // of value 8, not as the address of a variable.
    const SQLRETURN r = SQLSetConnectAttrW(static_cast<SQLHDBC>(AHdbc), SQL_ATTR_TXN_ISOLATION,
                                           reinterpret_cast<SQLPOINTER>(static_cast<quintptr>(ALevel)), 0);
    if (!SQL_SUCCEEDED(r))
        throw DacError(DiagText(SQL_HANDLE_DBC, static_cast<SQLHDBC>(AHdbc)));
}

} // namespace dacodbc
