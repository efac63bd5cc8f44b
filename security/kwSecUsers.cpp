#include "kwSecUsers.h"
#include "kwSecObj.h"

#include "kwSecPassword.h"
#include "kwSecSchemabank.h"

#include "application/kwApplUtils.h"
#include "application/kwDialogUtils.h"
#include "entities/kwDBObjSQLHelperRoutines.h"
#include "utils/kwDateTime.h"
#include "utils/kwError.h"

#include "dac/DacLockWait.h"
#include "dac/DacSavepoint.h"
#include "dac/DacStatement.h"

#include <QCoreApplication>
#include <QCursor>
#include <QDeadlineTimer>
#include <QGuiApplication>
#include <QFileInfo>
#include <QScopeGuard>
#include <QThread>

#include <algorithm>
#include <exception>


namespace {

const QString Y = QStringLiteral("Y");
const QString N = QStringLiteral("N");

bool IsY(const QVariant& AValue)
{
    return AValue.toString().trimmed() == Y;
}

QString EventLetter(TProdUserEventTypeKW AEvent)
{
    return TProdUserEventTypeKW_Enum::TypeToString(AEvent);
}

// The hourglass while a rename runs, where there is a screen.
class WaitCursor
{
public:
    WaitCursor() : FOn(qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr)
    {
        if (FOn)
            QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
    }
    ~WaitCursor()
    {
        if (FOn)
            QGuiApplication::restoreOverrideCursor();
    }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;

private:
    bool FOn;
};

// How far after the log's clock the rows of one entry may be dated (its continuation rows, a second apart).
constexpr int SecLogRowsAhead = 60;

// How often a try at a limit is claimed before the login ends unjudged, and the longest pause between
// claims: each claim that fails has waited for another client's to end.
constexpr int SecClaimAttempts = 20;
constexpr int SecClaimDelayMs = 50;

// What a try at a limit and a password change write: on Firebird the bound of their waits reserves them (see
// DacLockWaitBound), so that another client's reservation of either holds them no longer than a row lock does.
QStringList ClaimedTables()
{
    return {QStringLiteral("PRODUSERS"), QStringLiteral("PRODUSERLOG")};
}

QString NotCorrectText() { return QStringLiteral("Password is not correct!"); }

QString RowNotHeldText(const QString& AReason)
{
    return QStringLiteral("The user's row could not be held: ") + AReason;
}

const QString ComplexMessage = QStringLiteral(
    "Password must contain three types of the following characters: \r\n\r\n- Letters lowercase: a, b, c, ...z\r\n- "
    "Letters uppercase: A, B, C, ...Z\r\n- Numerals: 0,1,2,3,4,5,6,7,8,9\r\n- Symbols: (all characters not defined as "
    "letters or numerals)");

} // namespace

TProdUsersKW::TProdUsersKW(TSecuritySchemabankKW* ASchemabank) : FSchemabank(ASchemabank) {}

TProdUsersKW::~TProdUsersKW() = default;

void TProdUsersKW::RequireSecurityBank() const
{
    if (!FSchemabank)
        SchemabankError(QStringLiteral("Schemabank should be of type TSecuritySchemabankKW"));
}

void TProdUsersKW::Assign(const TProdUsersKW& ASource)
{
    ProdUserID = ASource.ProdUserID;
    Lastname = ASource.Lastname;
    Firstname = ASource.Firstname;
    ProdUserPassword = ASource.ProdUserPassword;
    PWCanExpire = ASource.PWCanExpire;
    PWExpireInterval = ASource.PWExpireInterval;
    PWExpireDate = ASource.PWExpireDate;
    SysAdmin = ASource.SysAdmin;
    FMembers.reset();
    FRights.reset();
}

// ---- Rows -----------------------------------------------------------------------------------------

bool TProdUsersKW::DBReadByKey()
{
    RequireSecurityBank();
    const auto row = SecRequireLink(*FSchemabank).ProdUsersKWCreate();
    // An id longer than the column has no row (and cannot even be set as a key).
    const TDomainKW* idDomain = row->ProdUserID_Obj()->Domain();
    if (idDomain && idDomain->Len() > 0 && ProdUserID.size() > idDomain->Len())
        return false;
    row->SetProdUserID(ProdUserID);
    TEntityObjSQLHelperKW::DBRead(*row);
    if (!row->Found())
        return false;
    ProdUserID = row->ProdUserID().trimmed();
    Lastname = row->Lastname().trimmed();
    Firstname = row->Firstname().trimmed();
    ProdUserPassword = row->ProdUserPassword().trimmed();
    // The flags keep the letters stored: the enumeration reads a blank as Yes, which must not make anyone
    // an administrator.
    PWCanExpire = row->PWCanExpire_Obj()->AsString().trimmed();
    PWExpireInterval = row->PWExpireInterval_Obj()->IsNull() ? 0 : row->PWExpireInterval();
    PWExpireDate = row->PWExpireDate_Obj()->IsNull() ? QDateTime() : S_DateTimeToQDateTime(row->PWExpireDate());
    SysAdmin = row->SysAdmin_Obj()->AsString().trimmed();
    return true;
}

void TProdUsersKW::DBInsert()
{
    WriteRow(TEntityObjDBWriteMode::objdbInsert, {});
}

void TProdUsersKW::DBUpdate()
{
    WriteRow(TEntityObjDBWriteMode::objdbUpdate, {});
}

void TProdUsersKW::WriteColumns(const std::function<void(TProdUsersKWBase&)>& AActivate)
{
    WriteRow(TEntityObjDBWriteMode::objdbUpdate, AActivate);
}

void TProdUsersKW::WriteRow(TEntityObjDBWriteMode AMode, const std::function<void(TProdUsersKWBase&)>& AActivate)
{
    RequireSecurityBank();
    const auto row = SecRequireLink(*FSchemabank).ProdUsersKWCreate();
    if (AActivate) {
        // Only these columns are compared with the row and written: what another client wrote into the others
        // since this object read the row (a lock, a new hash) stays.
        row->SetOnlyPKAttrActive();
        AActivate(*row);
    }
    const auto set = [](TAttributeLinkObjKW* AAttr, const std::function<void()>& ASet) {
        if (AAttr->Active())
            ASet();
    };
    row->SetProdUserID(ProdUserID);
    set(row->Lastname_Obj(), [&] { row->SetLastname(Lastname); });
    set(row->Firstname_Obj(), [&] { row->SetFirstname(Firstname); });
    set(row->ProdUserPassword_Obj(), [&] { row->SetProdUserPassword(ProdUserPassword); });
    set(row->PWCanExpire_Obj(), [&] { row->PWCanExpire_Obj()->SetAsString(PWCanExpire); });
    set(row->PWExpireInterval_Obj(), [&] { row->SetPWExpireInterval(PWExpireInterval); });
    if (PWExpireDate.isValid())
        set(row->PWExpireDate_Obj(), [&] { row->SetPWExpireDate(S_QDateTimeToDateTime(PWExpireDate)); });
    set(row->SysAdmin_Obj(), [&] { row->SysAdmin_Obj()->SetAsString(SysAdmin); });
    TEntityObjSQLHelperKW::DBWrite(*row, AMode);
}

// ---- Passwords --------------------------------------------------------------------------------------

void TProdUsersKW::HashPassWord()
{
    RequireSecurityBank();
    ProdUserPassword = SecPasswordHash(ProdUserPassword);
}

bool TProdUsersKW::PasswordMatches(const QString& APassword) const
{
    RequireSecurityBank();
    return SecPasswordVerify(ProdUserPassword, APassword, ProdUserID, FSchemabank->GetCryptoHashClass());
}

bool TProdUsersKW::IsInternalID_PW(const QString& AUserID, const QString& APassword)
{
    RequireSecurityBank();
    return FSchemabank->InternalUserEnabled() && SecIsInternalID(AUserID) &&
           SecPasswordVerify(FSchemabank->InternalUserPasswordHash(), APassword, AUserID,
                             FSchemabank->GetCryptoHashClass());
}

bool TProdUsersKW::IsValidUserID(const QString& AUserID, const QString& APassword, bool AShowError)
{
    RequireSecurityBank();
    ProdUserID = AUserID;
    FMembers.reset();
    FRights.reset();
    if (SecIsInternalID(AUserID) && FSchemabank->InternalUserEnabled()) {
        if (FSchemabank->InternalUserPasswordHash().trimmed().isEmpty()) {
            if (AShowError)
                S_EBox(QStringLiteral("The user INTERNAL has no password yet!\r\nAn administrator must set it first "
                                      "(start the application with parameter /SetDBAccess)."));
            ProdUserPassword.clear();
            return false;
        }
        if (IsInternalID_PW(AUserID, APassword)) {
            ProdUserPassword = FSchemabank->InternalUserPasswordHash();
            return true;
        }
    }
    ProdUserPassword.clear();
    if (AUserID.isEmpty())
        return false;
    if (SecIsInternalID(AUserID)) {
        // INTERNAL has no row: a wrong password (or a disabled INTERNAL) ends here.
        if (AShowError)
            S_EBox(FSchemabank->InternalUserEnabled() ? QStringLiteral("Password is not correct!")
                                                       : QStringLiteral("User ID is not correct!"));
        return false;
    }
    const bool found = DBReadByKey();
    if (!found && AShowError)
        S_EBox(QStringLiteral("User ID is not correct!"));
    return found;
}

bool TProdUsersKW::IsValidUserPW(const QString& AUserID, const QString& APassword, bool ALogPassWrongPassWord,
                                 bool AShowError)
{
    RequireSecurityBank();
    if (SecIsInternalID(AUserID)) {
        // Without a password, or disabled, INTERNAL has nothing to guess: the boxes of the id check.
        if (!FSchemabank->InternalUserEnabled() || FSchemabank->InternalUserPasswordHash().trimmed().isEmpty())
            return IsValidUserID(AUserID, APassword, AShowError);
        if (IsValidUserID(AUserID, APassword, false))
            return RecordRightTry();
        // Counted and logged under one spelling of the id, however it was typed.
        ProdUserID = SecInternalUserID();
        WrongPassword(ALogPassWrongPassWord, AShowError);
        return false;
    }
    if (!IsValidUserID(AUserID, APassword, AShowError))
        return false;
    // A locked account gets the same answer whatever was typed: its password is not even compared, so
    // guessing after the lock learns nothing, and nothing of the account changes.
    if (IsProdUserLocked()) {
        if (AShowError)
            S_EBox(SecLockedMessage());
        return false;
    }
    // The costly comparison runs before the try is claimed, so that the tries of other clients wait as
    // briefly as they can; its result counts only once the try is claimed.
    bool outdated = false;
    const bool right =
        SecPasswordVerify(ProdUserPassword, APassword, AUserID, FSchemabank->GetCryptoHashClass(), &outdated);
    // The old form is accepted once: this login stores the current one.
    const QString rehash = right && outdated ? SecPasswordHash(APassword) : QString();
    if (ALogPassWrongPassWord && FSchemabank->MaxWrongPasswordTries() > 0)
        return JudgeClaimedTry(right, rehash, AShowError);
    if (right) {
        StoreRehash(rehash);
        return RecordRightTry();
    }
    WrongPassword(ALogPassWrongPassWord, AShowError);
    return false;
}

bool TProdUsersKW::IsValidLoginPW(const QString& AUserID, const QString& APassword, bool AShowError)
{
    FRecordLoginWithTry = true;
    const auto reset = qScopeGuard([this] { FRecordLoginWithTry = false; });
    return IsValidUserPW(AUserID, APassword, true, AShowError);
}

bool TProdUsersKW::LoginRowDue() const
{
    return FRecordLoginWithTry && !LoginRecorded() && !IsStandingLogin();
}

bool TProdUsersKW::RecordRightTry()
{
    if (!LoginRowDue())
        return true;
    // Outside a claim the row gets the tries a wrong password's row gets outside one.
    QString error;
    if (RecordLogin(&error))
        return true;
    S_EBox(SecUnrecordedLoginMessage(error));
    EndLogin();
    return false;
}

void TProdUsersKW::StoreRehash(const QString& AHash)
{
    // An expired password is replaced by the change that the login asks for instead.
    if (AHash.isEmpty() || IsPWExpired())
        return;
    ProdUserPassword = AHash;
    WriteColumns([](TProdUsersKWBase& ARow) { ARow.ProdUserPassword_Obj()->SetActive(true); });
}

bool TProdUsersKW::JudgeClaimedTry(bool ARight, const QString& ARehash, bool AShowError)
{
    enum class Verdict { Unclaimed, Gone, Locked, Right, RightUnrecorded, Wrong, WrongUnrecorded };
    const int max = FSchemabank->MaxWrongPasswordTries();
    DacConnection& c = FSchemabank->Connection();
    Verdict verdict = Verdict::Unclaimed;
    int before = 0;
    bool reached = false;
    std::exception_ptr lockError;
    QString claimError; // why the last claim failed
    QString logError;   // why the try could not be recorded
    bool loginWritten = false; // the login row went with the claim's transaction
    bool waitedOut = false;
    // Inside a transaction of someone else's the claim holds the row until that one ends.
    const bool own = !c.InTransaction();
    // Every wait for the row, over all claims, ends here: another client holding it longer holds the account.
    const QDeadlineTimer deadline(qMax(0, FSchemabank->ClaimWaitMs));
    // A claim that waited for another client's may find the row changed under it (a Firebird update
    // conflict) or wait longer than the database lets it (SQLite's busy time): it is made again.
    for (int attempt = 0; attempt < SecClaimAttempts && verdict == Verdict::Unclaimed; ++attempt) {
        if (attempt > 0 && deadline.hasExpired())
            break;
        if (attempt > 0 && FSchemabank->LogRetryDelayMs > 0)
            QThread::msleep(static_cast<unsigned long>(
                qMin<qint64>(qMin(FSchemabank->LogRetryDelayMs, SecClaimDelayMs), deadline.remainingTime())));
        try {
            const DacLockWaitBound bound(c, deadline, ClaimedTables());
            if (own)
                c.StartTransaction();
            // Claimed: the row is held until this transaction ends, and the next claim of it waits.
            DacStatement claim(&c);
            claim.SetSQL(QStringLiteral("UPDATE PRODUSERS SET PWEXPIREINTERVAL = PWEXPIREINTERVAL WHERE PRODUSERID = :ID"));
            claim.ParamByName(QStringLiteral("ID")).Value = ProdUserID;
            if (claim.ExecSQL() == 0) {
                verdict = Verdict::Gone;
            } else {
                DacStatement state(&c);
                state.SetSQL(QStringLiteral("SELECT PWEXPIREINTERVAL FROM PRODUSERS WHERE PRODUSERID = :ID"));
                state.ParamByName(QStringLiteral("ID")).Value = ProdUserID;
                state.Open();
                if (!state.Eof() && !state.Value(0).isNull() && state.Value(0).toLongLong() == -1) {
                    verdict = Verdict::Locked;
                } else if (ARight) {
                    StoreRehash(ARehash);
                    // The login's row is written in the claim's transaction, as a wrong password's is: both need
                    // the same room and get the same single try, so neither the time nor a full disk tells them
                    // apart.
                    verdict = Verdict::Right;
                    if (LoginRowDue()) {
                        // At the last try a wrong password writes the lock beside its row: the right one writes it
                        // as well and takes it back, so that it needs no less room (on SQLite, the page of the
                        // user's row in the journal) and no other statements than a wrong one.
                        const bool last = !InternalConnection() && WrongPasswordCount() + 1 >= max;
                        loginWritten = AddLogEvent(TProdUserEventTypeKW::sec_EventType_Login, &logError);
                        if (!loginWritten)
                            verdict = Verdict::RightUnrecorded;
                        else if (last)
                            WriteLockTakenBack();
                    }
                } else {
                    before = WrongPasswordCount();
                    if (!AddLogEventText(TProdUserEventTypeKW::sec_EventType_WrongPassword,
                                         QStringLiteral("Wrong PW! ") + LogContext(), &logError)) {
                        verdict = Verdict::WrongUnrecorded;
                    } else {
                        verdict = Verdict::Wrong;
                        reached = WrongPasswordCount() >= max;
                        // A lock that cannot be written still ends the login (below), with its error shown. Its
                        // row is logged once the lock holds, after the claim: in the claim's transaction it would
                        // make a wrong password need more room than a right one, whose login row is written there.
                        if (reached && !InternalConnection()) {
                            try {
                                WriteLock();
                            } catch (const std::exception&) {
                                lockError = std::current_exception();
                            }
                        }
                    }
                }
            }
            if (own) {
                if (verdict == Verdict::WrongUnrecorded || verdict == Verdict::RightUnrecorded)
                    c.Rollback();
                else
                    c.Commit();
            }
        } catch (const std::exception& e) {
            claimError = QString::fromUtf8(e.what());
            // Only the wait's own end tells of another client: a refusal of another kind is named as it is, even
            // when it comes after the deadline.
            waitedOut = DacLockWaitBound::IsEndOfWait(c, claimError);
            // What this try wrote went with the transaction; a wrong password then counts for nothing.
            verdict = Verdict::Unclaimed;
            reached = false;
            loginWritten = false;
            lockError = nullptr;
            if (!own || !EndFailedClaim(c))
                break;
        }
    }
    switch (verdict) {
    case Verdict::Right:
        if (loginWritten)
            FLoginRecordedFor = ProdUserID;
        return true;
    case Verdict::RightUnrecorded:
        // Refused with the words and the single try of a wrong password whose row cannot be written.
        S_EBox(SecUnrecordedLoginMessage(logError));
        EndLogin();
        return false;
    case Verdict::Gone:
        ProdUserPassword.clear();
        if (AShowError)
            S_EBox(QStringLiteral("User ID is not correct!"));
        return false;
    case Verdict::Locked:
        // Locked by another client since the row was read: answered as every locked account is.
        PWExpireInterval = -1;
        if (AShowError)
            S_EBox(SecLockedMessage());
        return false;
    case Verdict::Unclaimed:
        // Nothing was judged: the login ends, as it does for a try that cannot be recorded.
        S_EBox(SecUnrecordedLoginMessage(
            RowNotHeldText(waitedOut ? QStringLiteral("another client holds the account.") : claimError)));
        EndLogin();
        return false;
    case Verdict::WrongUnrecorded:
        // No verdict without its record: refused as a right password is whose login cannot be recorded.
        FSchemabank->AddLogMessageWrngUsrPswd();
        S_EBox(SecUnrecordedLoginMessage(logError));
        EndLogin();
        return false;
    case Verdict::Wrong:
        break;
    }
    if (reached && !lockError && !InternalConnection())
        LogLock();
    // The answer to the wrong password, as the claim saw the count before it.
    const int remaining = max - before - 1;
    if (AShowError && remaining > 0)
        S_EBox(NotCorrectText() + QStringLiteral("\r\n\r\nRemaining tries %1").arg(remaining));
    FSchemabank->AddLogMessageWrngUsrPswd();
    if (!reached)
        return false;
    ShowLimitAndEnd(lockError);
    return false;
}

bool TProdUsersKW::EndFailedClaim(DacConnection& AConnection)
{
    try {
        if (AConnection.InTransaction())
            AConnection.Rollback();
        if (!AConnection.DatabaseInTransaction())
            return true;
    } catch (const std::exception&) {
    }
    // A rollback that fails may leave the transaction open in the database or its driver (the SQLite ODBC
    // driver then refuses every later one): the connection is opened anew, which ends whatever it held, and
    // no further claim is made.
    try {
        FSchemabank->ForceReconnectOfConnection();
    } catch (const std::exception&) {
    }
    try {
        if (AConnection.InTransaction())
            AConnection.Rollback();
    } catch (const std::exception&) {
    }
    return false;
}

void TProdUsersKW::ShowLimitAndEnd(const std::exception_ptr& ALockError)
{
    const int max = FSchemabank->MaxWrongPasswordTries();
    const QString limit = QStringLiteral("Maximum allowed wrong password tries reached. (%1)").arg(max);
    if (ALockError)
        S_ShowErrors([&] { std::rethrow_exception(ALockError); });
    // INTERNAL is never locked (it is the way back in), but its guessing ends with the program too.
    if (ALockError || InternalConnection())
        S_EBox(limit);
    else
        S_EBox(limit + QStringLiteral("\r\n\r\nYour account is locked!\r\nPlease contact the system administrator."));
    EndLogin();
}

void TProdUsersKW::WrongPassword(bool ALogPassWrongPassWord, bool AShowError)
{
    const int max = FSchemabank->MaxWrongPasswordTries();
    if (!ALogPassWrongPassWord) {
        if (!AShowError)
            return;
        const int remaining = max == 0 ? 1 : max - WrongPasswordCount() - 1;
        if (max == 0)
            S_EBox(NotCorrectText());
        else if (remaining > 0)
            S_EBox(NotCorrectText() + QStringLiteral("\r\n\r\nRemaining tries %1").arg(remaining));
        return;
    }
    // No verdict before the try is recorded: one that cannot be is refused as a right password is whose
    // login cannot be recorded, rather than let guessing go on uncounted.
    QString error;
    if (!AddLogEventWrongPassWord(&error)) {
        S_EBox(SecUnrecordedLoginMessage(error));
        EndLogin();
        return;
    }
    if (max <= 0) {
        if (AShowError)
            S_EBox(NotCorrectText());
        return;
    }
    // From here on an error ends the login as the limit does: a count that cannot be read, or a lock that
    // cannot be written (another transaction holding the user's row, say), must not leave the dialog open
    // for further guesses. The error is shown, and the limit's box says no more than what holds.
    int count = max;
    S_ShowErrors([&] { count = WrongPasswordCount(); });
    if (count < max) {
        if (AShowError)
            S_EBox(NotCorrectText() + QStringLiteral("\r\n\r\nRemaining tries %1").arg(max - count));
        return;
    }
    std::exception_ptr lockError;
    if (!InternalConnection()) {
        try {
            LockProdUser();
        } catch (const std::exception&) {
            lockError = std::current_exception();
        }
    }
    ShowLimitAndEnd(lockError);
}

bool TProdUsersKW::IsNewPasswordValid(const QString& ANewPW, const QString& AConfirmedPW)
{
    RequireSecurityBank();
    return InternalIsNewPasswordValid(ANewPW, AConfirmedPW, FSchemabank->ComplexPasswords(),
                                      FSchemabank->MinPasswordLength());
}

bool TProdUsersKW::InternalIsNewPasswordValid(const QString& ANewPW, const QString& AConfirmedPW,
                                              bool AComplexPasswords, int AMinPasswordLength)
{
    if (ANewPW != AConfirmedPW) {
        S_EBox(QStringLiteral("New and confirmed password are not equal."));
        return false;
    }
    const auto hashClass = FSchemabank ? FSchemabank->GetCryptoHashClass() : TCryptoHashClassKW{};
    if (!ANewPW.isEmpty() && hashClass && SecPasswordVerify(ProdUserPassword, ANewPW, ProdUserID, hashClass)) {
        S_EBox(QStringLiteral("New and old passwords are equal!\r\nPlease enter a different password."));
        return false;
    }
    if (ANewPW.isEmpty()) {
        S_EBox(QStringLiteral("Empty passwords are not allowed!"));
        return false;
    }
    if (ANewPW.size() < AMinPasswordLength) {
        S_EBox(QStringLiteral("Password must be at least %1 characters long.").arg(AMinPasswordLength));
        return false;
    }
    if (AComplexPasswords && !IsComplexPassword(ANewPW, false)) {
        S_EBox(ComplexMessage);
        return false;
    }
    return true;
}

bool TProdUsersKW::IsComplexPassword(const QString& ANewPW, bool AShowMessage)
{
    bool lower = false, upper = false, digit = false, symbol = false;
    for (const QChar c : ANewPW) {
        const char16_t u = c.unicode();
        if (u >= u'a' && u <= u'z')
            lower = true;
        else if (u >= u'A' && u <= u'Z')
            upper = true;
        else if (u >= u'0' && u <= u'9')
            digit = true;
        else
            symbol = true;
    }
    const bool complex = int(lower) + int(upper) + int(digit) + int(symbol) >= 3;
    if (!complex && AShowMessage)
        S_EBox(ComplexMessage);
    return complex;
}

void TProdUsersKW::ChangePassword(const QString& ANewPW)
{
    ProdUserPassword = ANewPW;
    if (PWExpireInterval > 0)
        PWExpireDate = WallClock(SecLogClock(*FSchemabank).date().addDays(PWExpireInterval));
    else
        PWExpireDate = QDateTime();
    HashPassWord();
    if (!InternalConnection()) {
        WriteColumns([](TProdUsersKWBase& ARow) {
            ARow.ProdUserPassword_Obj()->SetActive(true);
            ARow.PWExpireDate_Obj()->SetActive(true);
        });
        DBReadByKey();
    }
}

void TProdUsersKW::ChangePasswordRecorded(const QString& ANewPW)
{
    RequireSecurityBank();
    DacConnection& c = FSchemabank->Connection();
    const bool own = !c.InTransaction();
    QString refusal;
    {
        try {
            // The user's row waits for another client's hold no longer than a claim of it does.
            const DacLockWaitBound bound(c, QDeadlineTimer(qMax(0, FSchemabank->ClaimWaitMs)), ClaimedTables());
            if (own)
                c.StartTransaction();
            ChangePassword(ANewPW);
            QString error;
            if (!AddLogEventPasswordChanged(QString(), &error))
                SchemabankError(QStringLiteral("The password change could not be recorded in the user event log!\r\n\r\n"
                                               "The password is not changed. Please try again later or contact the "
                                               "system administrator.\r\n\r\n") +
                                error);
            if (own)
                c.Commit();
            return;
        } catch (const std::exception& e) {
            refusal = QString::fromUtf8(e.what());
            if (DacLockWaitBound::IsEndOfWait(c, refusal))
                refusal = QStringLiteral("The password is not changed: another client holds the account. Please try "
                                         "again later.\r\n\r\n") +
                          refusal;
        }
    }
    // What the change wrote goes with its transaction, also one the database ended itself (a rollback that then
    // fails opens the connection anew, as after a failed claim), so that nothing is written outside it and the
    // next try finds the connection as it was.
    if (own)
        EndFailedClaim(c);
    if (!InternalConnection()) {
        try {
            DBReadByKey();
        } catch (const std::exception&) {
        }
    }
    SchemabankError(refusal);
}

// ---- Account state ----------------------------------------------------------------------------------

bool TProdUsersKW::IsPWExpired() const
{
    if (InternalConnection())
        return false;
    // A password expires at the start of its expiry day, by the log's clock: the one clock of all clients.
    if (PWExpireDate.date().isValid()) {
        RequireSecurityBank();
        if (WallClock(PWExpireDate.date()) < SecLogClock(*FSchemabank))
            return true;
    }
    return IsProdUserLocked();
}

bool TProdUsersKW::IsProdUserLocked() const
{
    return !InternalConnection() && PWExpireInterval == -1;
}

void TProdUsersKW::LockProdUser()
{
    if (InternalConnection())
        return;
    WriteLock();
    LogLock();
}

void TProdUsersKW::WriteLockTakenBack()
{
    const QString canExpire = PWCanExpire;
    const qint64 interval = PWExpireInterval;
    const QDateTime expire = PWExpireDate;
    {
        DacSavepoint back(FSchemabank->Connection());
        WriteLock();
    }
    PWCanExpire = canExpire;
    PWExpireInterval = interval;
    PWExpireDate = expire;
}

void TProdUsersKW::LogLock()
{
    // Only a lock that holds is logged.
    AddLogEventText(TProdUserEventTypeKW::sec_EventType_Warning, QStringLiteral("Account is locked"));
}

void TProdUsersKW::WriteLock()
{
    const QString canExpire = PWCanExpire;
    const qint64 interval = PWExpireInterval;
    const QDateTime expire = PWExpireDate;
    PWCanExpire = Y;
    PWExpireInterval = -1;
    PWExpireDate = WallClock(SecLogClock(*FSchemabank).date().addMonths(-36));
    try {
        WriteColumns([](TProdUsersKWBase& ARow) {
            ARow.PWCanExpire_Obj()->SetActive(true);
            ARow.PWExpireInterval_Obj()->SetActive(true);
            ARow.PWExpireDate_Obj()->SetActive(true);
        });
    } catch (...) {
        PWCanExpire = canExpire;
        PWExpireInterval = interval;
        PWExpireDate = expire;
        throw;
    }
}

void TProdUsersKW::ReReadMetaProdUser()
{
    ProdUserPassword.clear();
    FMembers.reset();
    FRights.reset();
    if (!InternalConnection())
        DBReadByKey();
}

int TProdUsersKW::WrongPasswordCount()
{
    RequireSecurityBank();
    // A user who never logged in counts every wrong password, so a new account is locked after the limit too.
    //
    // The count runs in the order the rows were written, never by a client's clock: a client whose clock is
    // set back (or ahead) would otherwise date its wrong passwords before the last login and hide them. A
    // SQLite file has only the clocks of the clients that write it, so its row ids, given in the order of
    // writing, decide. A server dates every row by its own clock (SecLogClock), so its dates decide; a row
    // dated in the same second as the login counts (which of the two came first cannot be told), and a
    // login dated later than the server's clock (written by an older client by its own clock) does not start
    // the count, which then starts at the login before it: such rows make a wrong password count more,
    // never less.
    DacConnection& c = FSchemabank->Connection();
    DacStatement s(&c);
    const QString wrong =
        QStringLiteral("SELECT COUNT(*) FROM PRODUSERLOG WHERE PRODUSERID = :ID AND PRODUSEREVENT = :P "
                       "AND PRODUSEREVENTTEXT LIKE :WRONG ");
    if (c.IsSQLite()) {
        s.SetSQL(wrong + QStringLiteral("AND ROWID > COALESCE((SELECT MAX(L.ROWID) FROM PRODUSERLOG L WHERE "
                                        "L.PRODUSERID = :ID AND L.PRODUSEREVENT = :I), 0)"));
    } else {
        s.SetSQL(wrong +
                 QStringLiteral("AND (PRODUSEREVENTDATE >= (SELECT MAX(L.PRODUSEREVENTDATE) FROM PRODUSERLOG L WHERE "
                                "L.PRODUSERID = :ID AND L.PRODUSEREVENT = :I AND L.PRODUSEREVENTDATE <= :LATEST) "
                                "OR NOT EXISTS (SELECT 1 FROM PRODUSERLOG L2 WHERE L2.PRODUSERID = :ID AND "
                                "L2.PRODUSEREVENT = :I AND L2.PRODUSEREVENTDATE <= :LATEST))"));
        // The rows of one entry are dated a second apart from a second after the clock on.
        s.ParamByName(QStringLiteral("LATEST")).Value =
            S_DateTimeToQDateTime(S_QDateTimeToDateTime(SecLogClock(*FSchemabank).addSecs(SecLogRowsAhead)));
    }
    s.ParamByName(QStringLiteral("ID")).Value = ProdUserID;
    s.ParamByName(QStringLiteral("P")).Value = EventLetter(TProdUserEventTypeKW::sec_EventType_WrongPassword);
    s.ParamByName(QStringLiteral("I")).Value = EventLetter(TProdUserEventTypeKW::sec_EventType_Login);
    s.ParamByName(QStringLiteral("WRONG")).Value = QStringLiteral("Wrong PW!%");
    s.Open();
    return s.Eof() ? 0 : s.Value(0).toInt();
}

// ---- Groups and rights ------------------------------------------------------------------------------

const std::vector<TProdUserGroupMemberKW>& TProdUsersKW::ProdUserGroupMembersList()
{
    if (!FMembers)
        FillProdUserGroupMembersList();
    return *FMembers;
}

void TProdUsersKW::FillProdUserGroupMembersList()
{
    RequireSecurityBank();
    FMembers.emplace();
    // Flags count as set only when they hold the Yes letter: the enumeration reads a blank as Yes.
    const auto rows = SecReadMemberships(*FSchemabank, ProdUserID);
    for (const TProdUserGroupMembersKWBase* m : *rows)
        FMembers->push_back({m->ProdUserGroupID().trimmed(), IsY(m->MainGroup_Obj()->AsString()),
                             IsY(m->GroupAdmin_Obj()->AsString())});
}

const std::vector<TProdUserGroupRightKW>& TProdUsersKW::ProdUserGroupRightList()
{
    if (!FRights)
        FillProdUserGroupRightList();
    return *FRights;
}

void TProdUsersKW::FillProdUserGroupRightList()
{
    RequireSecurityBank();
    FRights.emplace();
    // A Yes in any group wins: the aggregate that picks the Yes letter over the No letter.
    const QString agg = Y > N ? QStringLiteral("MAX") : QStringLiteral("MIN");
    QString sql = QStringLiteral("SELECT R.PRODSECID");
    for (const auto& c : SecRightColumns)
        sql += QStringLiteral(", %1(R.%2) AS %2").arg(agg, QString::fromLatin1(c.Column));
    sql += QStringLiteral(" FROM PRODUSERGROUPRIGHTS R WHERE R.PRODUSERGROUPID IN (SELECT M.PRODUSERGROUPID FROM "
                          "PRODUSERGROUPMEMBERS M WHERE M.PRODUSERID = :ID) AND R.PRODSECID IN (SELECT A.PRODSECID "
                          "FROM PRODSECURITYAREAS A WHERE A.SECAREAACTIVE = :Y) GROUP BY R.PRODSECID");
    DacStatement s(&FSchemabank->Connection());
    s.SetSQL(sql);
    s.ParamByName(QStringLiteral("ID")).Value = ProdUserID;
    s.ParamByName(QStringLiteral("Y")).Value = Y;
    s.Open();
    for (; !s.Eof(); s.Next()) {
        TProdUserGroupRightKW row;
        row.ProdSecID = s.Value(0).toString().trimmed();
        int i = 1;
        for (const auto& c : SecRightColumns)
            if (s.Value(i++).toString().trimmed() == Y)
                row.Rights.Include(c.Right);
        FRights->push_back(row);
    }
}

TSecRightSetKW TProdUsersKW::SecAreaRights(const TSecAreaTypeClassKW* ASecArea)
{
    if (InternalConnection())
        return SecAllRights();
    TSecRightSetKW rights;
    if (!ASecArea)
        return rights;
    for (const auto& row : ProdUserGroupRightList())
        if (FSchemabank->StrToSecArea(row.ProdSecID) == ASecArea)
            rights = rights | row.Rights;
    return rights;
}

TSecRightSetKW TProdUsersKW::SecAreaRightsByID(const QString& AProdSecID)
{
    if (InternalConnection())
        return SecAllRights();
    TSecRightSetKW rights;
    for (const auto& row : ProdUserGroupRightList())
        if (row.ProdSecID == AProdSecID.trimmed())
            rights = rights | row.Rights;
    return rights;
}

QString TProdUsersKW::MainGroupID()
{
    QString id;
    for (const auto& m : ProdUserGroupMembersList())
        if (m.MainGroup)
            id = m.ProdUserGroupID;
    return id;
}

bool TProdUsersKW::IsGroupAdmin()
{
    if (InternalConnection() || SysAdmin.trimmed() == Y)
        return true;
    const QString main = MainGroupID();
    for (const auto& m : ProdUserGroupMembersList())
        if (m.ProdUserGroupID == main && m.MainGroup && m.GroupAdmin)
            return true;
    return false;
}

bool TProdUsersKW::IsMemberOfGroup(const QString& AProdUserGroupID)
{
    for (const auto& m : ProdUserGroupMembersList())
        if (m.ProdUserGroupID == AProdUserGroupID)
            return true;
    return false;
}

QString TProdUsersKW::ProdUsersGroupsAsStringList()
{
    FillProdUserGroupMembersList();
    QStringList ids;
    for (const auto& m : *FMembers)
        ids << u'\'' + m.ProdUserGroupID + u'\'';
    return ids.join(u',');
}

QString TProdUsersKW::GroupsWithAdminFlagAsString()
{
    QStringList ids;
    for (const auto& m : ProdUserGroupMembersList())
        if (m.GroupAdmin)
            ids << u'\'' + m.ProdUserGroupID + u'\'';
    return ids.join(u',');
}

QString TProdUsersKW::ProdUserIDResolve() const
{
    QString s = ProdUserID + u' ';
    if (!Firstname.isEmpty())
        s += Firstname.left(1) + QStringLiteral(". ");
    return s + Lastname;
}

// ---- Event log --------------------------------------------------------------------------------------

QString TProdUsersKW::LogContext()
{
    QString s = QFileInfo(FSchemabank ? FSchemabank->ExeFileName() : QCoreApplication::applicationFilePath())
                    .completeBaseName() +
                QStringLiteral(" (");
    if (FSchemabank && !FSchemabank->ManualDBLogin())
        s += FSchemabank->GetDBUserName() + QStringLiteral(", ");
    return s + S_GetComputerName() + QStringLiteral(", ") + S_GetWindowsUserName() + u')';
}

bool TProdUsersKW::AddLogEvent(TProdUserEventTypeKW AEvent, QString* AError)
{
    QString text;
    switch (AEvent) {
    case TProdUserEventTypeKW::sec_EventType_Login: text = QStringLiteral("Login"); break;
    case TProdUserEventTypeKW::sec_EventType_Logout: text = QStringLiteral("Logout"); break;
    default: text = QStringLiteral("unknown"); break;
    }
    return AddLogEventText(AEvent, text + u' ' + LogContext(), AError);
}

bool TProdUsersKW::AddLogEventWrongPassWord(QString* AError)
{
    const bool recorded = AddLogEventText(TProdUserEventTypeKW::sec_EventType_WrongPassword,
                                          QStringLiteral("Wrong PW! ") + LogContext(), AError);
    FSchemabank->AddLogMessageWrngUsrPswd();
    return recorded;
}

bool TProdUsersKW::RecordLogin(QString* AError)
{
    if (LoginRecorded() || IsStandingLogin())
        return true;
    if (!AddLogEvent(TProdUserEventTypeKW::sec_EventType_Login, AError))
        return false;
    FLoginRecordedFor = ProdUserID;
    return true;
}

void TProdUsersKW::EndRecordedLogin()
{
    if (!LoginRecorded())
        return;
    FLoginRecordedFor.clear();
    AddLogEvent(TProdUserEventTypeKW::sec_EventType_Logout);
}

void TProdUsersKW::EndLogin()
{
    FLoginEnded = true;
    if (FSchemabank->OnTerminateApplication)
        FSchemabank->OnTerminateApplication();
}

bool TProdUsersKW::AddLogEventPasswordChanged(const QString& AUserID, QString* AError)
{
    return AddLogEventText(TProdUserEventTypeKW::sec_EventType_Information,
                           QStringLiteral("Password/PIN changed: ") + (AUserID.isEmpty() ? ProdUserID : AUserID),
                           AError);
}

void TProdUsersKW::AddLogEventUserAdded(const QString& AUserID)
{
    AddLogEventText(TProdUserEventTypeKW::sec_EventType_Information, QStringLiteral("User added: ") + AUserID);
}

void TProdUsersKW::AddLogEventUserDeleted(const QString& AUserID)
{
    AddLogEventText(TProdUserEventTypeKW::sec_EventType_Information, QStringLiteral("User deleted: ") + AUserID);
}

void TProdUsersKW::AddLogEventLogDeleted()
{
    AddLogEventText(TProdUserEventTypeKW::sec_EventType_ClearLog, QStringLiteral("Log deleted"));
}

QString SecUnrecordedLoginMessage(const QString& AReason)
{
    QString text = QStringLiteral("The login could not be recorded in the user event log!\r\n\r\nThe login is "
                                  "refused. Please try again later or contact the system administrator.");
    if (AReason.isEmpty())
        return text;
    // A log without room refuses everyone's login, not only this one's: waiting does not help.
    if (SecIsNoRoomError(AReason))
        text += QStringLiteral("\r\n\r\nThe user event log has no room left: no login of any user can be recorded "
                               "until its space is freed.");
    return text + QStringLiteral("\r\n\r\n") + AReason;
}

bool SecIsNoRoomError(const QString& AError)
{
    // The databases' own words for a write that finds no room: SQLite's full database or disk, a full disk as
    // the system tells it (Firebird passes it on), a table or file group that cannot grow (Oracle, MS SQL).
    static const QStringList words{QStringLiteral("database or disk is full"), QStringLiteral("No space left on device"),
                                   QStringLiteral("disk full"), QStringLiteral("filegroup is full"),
                                   QStringLiteral("unable to extend")};
    return std::any_of(words.begin(), words.end(),
                       [&](const QString& AWord) { return AError.contains(AWord, Qt::CaseInsensitive); });
}

QString SecLockedMessage()
{
    return QStringLiteral("Your account is locked! Please contact your System administrator for further information.");
}

QDateTime SecLogClock(TSecuritySchemabankKW& ASchemabank)
{
    return ASchemabank.Connection().ClockUtc();
}

bool TProdUsersKW::AddLogEventText(TProdUserEventTypeKW AEvent, const QString& AText, QString* AError)
{
    RequireSecurityBank();
    const int len = qMax(4, FSchemabank->UserEventTextLength);
    // Inside the transaction of its caller the row is tried once: after an error that ended that transaction (which
    // not every driver tells) a retry would write the row in a transaction of its own, lasting whatever the caller's
    // work then does.
    DacConnection& c = FSchemabank->Connection();
    const bool inTransaction = c.InTransaction();
    const int attempts = inTransaction ? qMin(1, FSchemabank->LogWriteAttempts) : FSchemabank->LogWriteAttempts;
    // Firebird waits without end for another client's reservation of the log: a row of its own (inside a transaction
    // the caller bounds the wait) waits, over all its tries, no longer than a claim of the user's row.
    const QDeadlineTimer deadline(qMax(0, FSchemabank->ClaimWaitMs));
    for (int attempt = 0; attempt < attempts; ++attempt) {
        if (attempt > 0 && FSchemabank->LogRetryDelayMs > 0)
            QThread::msleep(static_cast<unsigned long>(FSchemabank->LogRetryDelayMs));
        try {
            std::optional<DacLockWaitBound> bound;
            if (!inTransaction && c.IsFirebird())
                bound.emplace(c, deadline, QStringList{QStringLiteral("PRODUSERLOG")});
            // The rows go through the log's entity objects, which bind every value.
            TObjectPoolLink_kwSec_SEC& link = SecRequireLink(*FSchemabank);
            QDateTime date = SecLogClock(*FSchemabank);
            QString rest = AText;
            do {
                date = date.addSecs(1);
                QString part;
                if (rest.size() > len) {
                    part = rest.left(len - 3) + QStringLiteral("...");
                    rest = rest.mid(len - 3);
                } else {
                    part = rest;
                    rest.clear();
                }
                const std::unique_ptr<TProdUserLogKWBase> row = link.ProdUserLogKWCreate();
                row->SetProdUserID(ProdUserID);
                row->SetProdUserEventDate(S_QDateTimeToDateTime(date));
                row->SetProdUserEvent(AEvent);
                row->SetProdUserEventText(part);
                TEntityObjSQLHelperKW::DBWrite(*row, TEntityObjDBWriteMode::objdbInsert);
            } while (!rest.isEmpty());
            return true;
        } catch (const std::exception& e) {
            // Logging never stops the user's work: try again, then give up (the caller decides what a
            // missing row means).
            if (AError)
                *AError = QString::fromUtf8(e.what());
        }
    }
    return false;
}

// ---- Renaming ---------------------------------------------------------------------------------------

void TProdUsersKW::RenameProdUserID(const QString& ANewProdUserID)
{
    RequireSecurityBank();
    const QString oldID = ProdUserID;
    if (oldID.compare(ANewProdUserID, Qt::CaseInsensitive) == 0)
        return;
    const QString newID = ANewProdUserID.toUpper();
    DacConnection& c = FSchemabank->Connection();
    const WaitCursor cursor;
    auto exec = [&](const QString& ASQL) {
        DacStatement s(&c);
        s.SetSQL(ASQL);
        s.ParamByName(QStringLiteral("O")).Value = oldID;
        s.ParamByName(QStringLiteral("N")).Value = newID;
        s.ExecSQL();
    };
    c.StartTransaction();
    try {
        if (OnRenameProdUserID)
            OnRenameProdUserID(oldID, ANewProdUserID);
        DacStatement s(&c);
        s.SetSQL(QStringLiteral("SELECT COUNT(*) FROM PRODUSERS WHERE PRODUSERID = :N"));
        s.ParamByName(QStringLiteral("N")).Value = newID;
        s.Open();
        const bool merge = s.Value(0).toInt() > 0;
        // Rows the new id already has win over the old id's (a merge); the rest move over.
        exec(QStringLiteral("DELETE FROM PRODUSERGROUPMEMBERS WHERE PRODUSERID = :O AND PRODUSERGROUPID IN (SELECT "
                            "M.PRODUSERGROUPID FROM PRODUSERGROUPMEMBERS M WHERE M.PRODUSERID = :N)"));
        exec(QStringLiteral("UPDATE PRODUSERGROUPMEMBERS SET PRODUSERID = :N WHERE PRODUSERID = :O"));
        exec(QStringLiteral("DELETE FROM PRODUSERSETTINGS WHERE PRODUSERID = :O AND SETTINGID IN (SELECT S.SETTINGID "
                            "FROM PRODUSERSETTINGS S WHERE S.PRODUSERID = :N)"));
        exec(QStringLiteral("UPDATE PRODUSERSETTINGS SET PRODUSERID = :N WHERE PRODUSERID = :O"));
        exec(QStringLiteral("UPDATE PRODUSERCERTIFICATES SET PRODUSERID = :N WHERE PRODUSERID = :O"));
        exec(QStringLiteral("UPDATE PRODUSERLOG SET PRODUSERID = :N WHERE PRODUSERID = :O"));
        if (merge)
            exec(QStringLiteral("DELETE FROM PRODUSERS WHERE PRODUSERID = :O AND PRODUSERID <> :N"));
        else
            exec(QStringLiteral("UPDATE PRODUSERS SET PRODUSERID = :N WHERE PRODUSERID = :O"));
        ProdUserID = newID;
        TProdUsersKW* current = FSchemabank->ProdUser();
        if (current && current != this && current->ProdUserID == oldID)
            current->ProdUserID = newID;
        if (current)
            current->AddLogEventText(TProdUserEventTypeKW::sec_EventType_Information,
                                     QStringLiteral("User renamed from: ") + oldID + QStringLiteral(" -> ") +
                                         ANewProdUserID);
        c.Commit();
    } catch (...) {
        c.Rollback();
        ProdUserID = oldID;
        throw;
    }
}

// ---- Main group -------------------------------------------------------------------------------------

TObjectPoolLink_kwSec_SEC& SecRequireLink(TSecuritySchemabankKW& ASchemabank)
{
    TObjectPoolLink_kwSec_SEC* link = ASchemabank.SecObjectPoolLink();
    if (!link)
        SchemabankError(QStringLiteral("TSecuritySchemabankKW: no object pool with the security classes is registered "
                                       "with the meta base"));
    return *link;
}

std::unique_ptr<TProdUserGroupMembersListKWBase> SecReadMemberships(TSecuritySchemabankKW& ASchemabank,
                                                                    const QString& AProdUserID)
{
    TObjectPoolLink_kwSec_SEC& link = SecRequireLink(ASchemabank);
    auto list = link.ProdUserGroupMembersListKWCreate();
    const auto example = link.ProdUserGroupMembersKWCreate();
    example->SetProdUserID(AProdUserID);
    TEntityObjListSQLHelperKW::DBReadWhereFlds(*list, *example, QStringLiteral("PRODUSERGROUPID"));
    return list;
}

void SecValidateMainGroup(TSecuritySchemabankKW& ASchemabank, const QString& AProdUserID,
                          const QString& AProdUserGroupID)
{
    const auto rows = SecReadMemberships(ASchemabank, AProdUserID);
    int mains = 0;
    for (const TProdUserGroupMembersKWBase* m : *rows)
        if (IsY(m->MainGroup_Obj()->AsString()))
            ++mains;
    if (mains == 1 || rows->Count() == 0)
        return;
    const QString main = mains == 0 ? rows->ProdUserGroupMembers(0)->ProdUserGroupID().trimmed() : AProdUserGroupID;
    for (TProdUserGroupMembersKWBase* m : *rows) {
        m->SetMainGroup(m->ProdUserGroupID().trimmed() == main ? TProdYesNoTypeKW::sec_YesNoType_Yes
                                                               : TProdYesNoTypeKW::sec_YesNoType_No);
        TEntityObjSQLHelperKW::DBWrite(*m, TEntityObjDBWriteMode::objdbUpdate);
    }
}

// ---- Per-user settings ------------------------------------------------------------------------------

QString TProdUserSettingsKW::CurrUserIDOf(TSchemabankKW* ASchemabank)
{
    auto* bank = dynamic_cast<TSecuritySchemabankKW*>(ASchemabank);
    if (!bank)
        SchemabankError(QStringLiteral("TProdUserSettingsKW: no SecuritySchemabank connected!"));
    if (!bank->ProdUser())
        SchemabankError(QStringLiteral("TProdUserSettingsKW: no User logged in!"));
    return bank->ProdUser()->ProdUserID;
}
