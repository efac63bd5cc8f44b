#pragma once
// One user of a meta base with security: password checks and rules, wrong-password counting and
// lock-out, expiry, rights per security area from the user's groups, and the user event log.
//
// The built-in user INTERNAL has no row in the user table, all rights, never expires and is never
// locked. It has no built-in password: it can log in only with the password whose hash an administrator
// has stored in the security settings file. Its events are logged like everyone else's.
#include "kwSecObj.h"
#include "kwSecTypes.h"

#include "entities/kwDBObjPool.h"
#include "schemabank/kwSchBank.h"

#include <QDateTime>
#include <exception>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class DacConnection;
class TSecuritySchemabankKW;

// One row of a user's aggregated rights: the area and its eight flags.
struct TProdUserGroupRightKW
{
    QString ProdSecID;
    TSecRightSetKW Rights;
};

struct TProdUserGroupMemberKW
{
    QString ProdUserGroupID;
    bool MainGroup = false;
    bool GroupAdmin = false;
};

class TProdUsersKW
{
public:
    explicit TProdUsersKW(TSecuritySchemabankKW* ASchemabank);
    virtual ~TProdUsersKW();

    TSecuritySchemabankKW* Schemabank() const { return FSchemabank; }

    // The row's values.
    QString ProdUserID;
    QString Lastname;
    QString Firstname;
    QString ProdUserPassword; // the stored hash once hashed; the typed password before
    QString PWCanExpire = QStringLiteral("N");
    qint64 PWExpireInterval = 0;
    QDateTime PWExpireDate; // null: not set
    QString SysAdmin = QStringLiteral("N");

    std::function<void(const QString& AOldID, const QString& ANewID)> OnRenameProdUserID;

    void Assign(const TProdUsersKW& ASource);

    // Rows by key; false when there is none.
    bool DBReadByKey();
    void DBInsert();
    void DBUpdate();

    // Passwords and identity.
    void HashPassWord(); // ProdUserPassword becomes the hash of its current text (current form)
    // Whether APassword matches the stored hash (either form).
    bool PasswordMatches(const QString& APassword) const;
    virtual bool IsInternalID_PW(const QString& AUserID, const QString& APassword);
    bool IsValidUserID(const QString& AUserID, const QString& APassword, bool AShowError);
    bool IsValidUserPW(const QString& AUserID, const QString& APassword, bool ALogPassWrongPassWord, bool AShowError);
    // IsValidUserPW for a login (the login dialog's OK), wrong passwords logged: a right password's login row
    // (RecordLogin) is written with its verdict as a wrong one's row is, at a limit of wrong passwords inside the
    // claim's transaction, so that right and wrong need the same room, the same tries and the same time before
    // their box. A login row that cannot be written refuses the login with the words of a wrong password whose row
    // cannot be written, and ends it (LoginEnded).
    bool IsValidLoginPW(const QString& AUserID, const QString& APassword, bool AShowError);
    bool IsNewPasswordValid(const QString& ANewPW, const QString& AConfirmedPW);
    bool InternalIsNewPasswordValid(const QString& ANewPW, const QString& AConfirmedPW, bool AComplexPasswords,
                                    int AMinPasswordLength);
    static bool IsComplexPassword(const QString& ANewPW, bool AShowMessage);
    bool InternalConnection() const { return SecIsInternalID(ProdUserID); }
    // Sets a new password: hashes it, moves the expiry by the interval from the log's clock (or clears it)
    // and, unless INTERNAL, writes the password and the expiry date to the row.
    void ChangePassword(const QString& ANewPW);
    // ChangePassword and its "Password/PIN changed" row in one transaction: a change that cannot be recorded
    // is taken back (the object reads the row again) and raises, naming the log's error.
    void ChangePasswordRecorded(const QString& ANewPW);

    // State of the account. The expiry goes by the log's clock (SecLogClock), not the client's.
    bool IsPWExpired() const;
    bool IsProdUserLocked() const;
    // Writes the lock (and only the lock's columns) to the user's row, then logs it; raises when the row
    // cannot be written (the object then keeps its values).
    void LockProdUser();
    void ReReadMetaProdUser();
    // Wrong passwords since the last login (all of them when the user never logged in), in the order the
    // rows were written, whatever the clocks of the clients that wrote them said.
    int WrongPasswordCount();

    // Groups and rights.
    const std::vector<TProdUserGroupMemberKW>& ProdUserGroupMembersList();
    void FillProdUserGroupMembersList();
    const std::vector<TProdUserGroupRightKW>& ProdUserGroupRightList();
    void FillProdUserGroupRightList();
    TSecRightSetKW SecAreaRights(const TSecAreaTypeClassKW* ASecArea);
    TSecRightSetKW SecAreaRightsByID(const QString& AProdSecID);
    QString MainGroupID();
    bool IsGroupAdmin();
    bool IsMemberOfGroup(const QString& AProdUserGroupID);
    QString ProdUsersGroupsAsStringList();
    QString GroupsWithAdminFlagAsString();
    QString ProdUserIDResolve() const;

    // Renames the user (the new id upper-cased) with its memberships, settings, certificates and log, in
    // one transaction; into an existing user's row when there is one. Nothing for the same id.
    void RenameProdUserID(const QString& ANewProdUserID);

    // The user event log.
    // False when the row could not be written (AError, when given, then tells why).
    bool AddLogEvent(TProdUserEventTypeKW AEvent, QString* AError = nullptr);
    // The wrong password's row, then the meta base's event; false when the row could not be written.
    bool AddLogEventWrongPassWord(QString* AError = nullptr);
    bool AddLogEventPasswordChanged(const QString& AUserID, QString* AError = nullptr);
    void AddLogEventUserAdded(const QString& AUserID);
    void AddLogEventUserDeleted(const QString& AUserID);
    void AddLogEventLogDeleted();
    // False when the rows could not be written (after the retries); AError, when given, then holds the last error.
    bool AddLogEventText(TProdUserEventTypeKW AEvent, const QString& AText, QString* AError = nullptr);
    // The context of log texts: program (database user, computer, operating-system user).
    QString LogContext();

    // Whether a wrong password ended the login (the limit was reached, or it could not be recorded): the
    // program has been told to end, and a login dialog closes.
    bool LoginEnded() const { return FLoginEnded; }
    // Ends the login as a wrong password that cannot be recorded does: the program is told to end.
    void EndLogin();
    // Writes the login row of the user (once for an id, however often it is asked; nothing for the id whose login
    // stands, SetStandingLogin); false when it cannot be written (AError, when given, then tells why).
    bool RecordLogin(QString* AError = nullptr);
    // Whether this object has written the login row of its current user.
    bool LoginRecorded() const { return !FLoginRecordedFor.isEmpty() && FLoginRecordedFor == ProdUserID; }
    // The id of a user who is logged in already (a change of user): a login as that id again logs nothing.
    void SetStandingLogin(const QString& AUserID) { FStandingLogin = AUserID; }
    // Ends the login whose row this object wrote, where that login does not happen after all (its password change
    // was cancelled, its dialog closed): a logout row, so that the log holds no login that did not end.
    void EndRecordedLogin();

private:
    void RequireSecurityBank() const;
    // The answer to a wrong password: the log row, then the box (with the remaining tries) and the limit.
    void WrongPassword(bool ALogPassWrongPassWord, bool AShowError);
    // The limit's box (after the lock's error, when it could not be written), and the login ends.
    void ShowLimitAndEnd(const std::exception_ptr& ALockError);
    // Ends what a failed claim left of its transaction; false when that needed the connection opened anew,
    // after which no further claim is made.
    bool EndFailedClaim(DacConnection& AConnection);
    // A try at a limit of wrong passwords (ARight: the password matched; ARehash: the current form of it
    // when it was stored in an old one), judged while the user's row is held in a transaction: the tries
    // of other clients wait for this one, so each sees the wrong passwords and the lock of those before
    // it, and no more tries are judged than the limit leaves, however many clients guess at once.
    bool JudgeClaimedTry(bool ARight, const QString& ARehash, bool AShowError);
    // Stores AHash (when set) as the password of a login whose password has not expired.
    void StoreRehash(const QString& AHash);
    // A right password's verdict that cannot be written beside its login row (IsValidLoginPW): the box of a wrong
    // password whose row cannot be written, and the login ends; false. True where the row is written.
    bool RecordRightTry();
    bool LoginRowDue() const;
    // LockProdUser's two steps: the lock's columns (raising as it does), and its row in the log.
    void WriteLock();
    void LogLock();
    // WriteLock in a savepoint that is then taken back: the row and the object stay as they were.
    void WriteLockTakenBack();
    bool IsStandingLogin() const { return !FStandingLogin.isEmpty() && FStandingLogin == ProdUserID; }
    bool FLoginEnded = false;
    bool FRecordLoginWithTry = false; // while IsValidLoginPW runs
    QString FLoginRecordedFor;
    QString FStandingLogin;
    // Through the entity object, which binds every value; AActivate (when set) makes active the columns to
    // write, and no other is written.
    void WriteRow(TEntityObjDBWriteMode AMode, const std::function<void(TProdUsersKWBase&)>& AActivate);
    void WriteColumns(const std::function<void(TProdUsersKWBase&)>& AActivate);
    std::optional<std::vector<TProdUserGroupMemberKW>> FMembers;
    std::optional<std::vector<TProdUserGroupRightKW>> FRights;
    TSecuritySchemabankKW* FSchemabank;
};

// The clock of the user event log: the database's clock (DacConnection::ClockUtc), so that the rows of all
// clients are dated by one clock whatever theirs say. Rows are stored without a zone.
QDateTime SecLogClock(TSecuritySchemabankKW& ASchemabank);
// The answer of the login dialogs to a locked account.
QString SecLockedMessage();
// The answer to a login whose try cannot be recorded in the user event log, or whose user's row cannot be held,
// right or wrong alike: the login is refused; AReason (the database's error) follows below.
// Where the log has no room (SecIsNoRoomError), it says that no login of any user can be recorded until space
// is freed.
QString SecUnrecordedLoginMessage(const QString& AReason);
// Whether a database error tells of a write that found no room (a full disk, database or table space).
bool SecIsNoRoomError(const QString& AError);

// The security pool link of the meta base; raises when no object pool with the security classes is
// registered with it.
class TObjectPoolLink_kwSec_SEC& SecRequireLink(TSecuritySchemabankKW& ASchemabank);
// The membership rows of a user, ordered by group.
std::unique_ptr<class TProdUserGroupMembersListKWBase> SecReadMemberships(TSecuritySchemabankKW& ASchemabank,
                                                                          const QString& AProdUserID);

// The membership rule: exactly one membership row of a user is the main group. Run on the row of
// AProdUserGroupID: none marked makes the user's first group (by id) the main one; several marked keep
// only this row's group.
void SecValidateMainGroup(TSecuritySchemabankKW& ASchemabank, const QString& AProdUserID,
                          const QString& AProdUserGroupID);

// One stored setting of a user of a meta base with security (a grid layout, query values, user data),
// found by user id and setting id. The security pool link makes objects of this class.
class TProdUserSettingsKW : public TProdUserSettingsKWBase
{
public:
    // The id of the user logged in to the meta base the object belongs to.
    QString GetCurrUserID() const { return CurrUserIDOf(Schemabank()); }
    // The same for ASchemabank: raises when it is no security meta base or has no user.
    static QString CurrUserIDOf(TSchemabankKW* ASchemabank);
};

class TProdUserSettingsListKW : public TProdUserSettingsListKWBase
{
};
