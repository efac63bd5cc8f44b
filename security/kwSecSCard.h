#pragma once
// The smart-card reader of the security: the login by smart card and the parameter button of the
// database access dialog work through it. An application supplies a concrete reader through the meta
// base's OnGetSCardReaderClass; this system supplies none, so a reader of this base class knows no card:
// it never logs anyone in and every other operation does nothing.
#include <QByteArray>
#include <QString>

#include <functional>

class QIODevice;
class TSecuritySchemabankKW;

class TSecuritySCardBaseKW
{
public:
    TSecuritySCardBaseKW() = default;
    virtual ~TSecuritySCardBaseKW() = default;

    virtual bool Logged() const { return false; }
    virtual bool Active() const { return false; }
    std::function<void(TSecuritySCardBaseKW*)> OnSCardInserted;
    std::function<void(TSecuritySCardBaseKW*)> OnSCardRemoved;

    // The id of the card owner's user row after card and certificate were verified; empty: failed.
    virtual void LoginAndVerifyAll(QString& AProdUserID) { AProdUserID.clear(); }
    virtual void StoreCertificateFromSCardToDB(const QString& /*AUserID*/) {}
    virtual void StoreCertificateFromFileToDB(const QString& /*ACertFileName*/, const QString& /*AUserID*/) {}
    virtual void SetSchemabank(TSecuritySchemabankKW* /*ASchemabank*/) {}
    // Edits the parameter file (empty: the reader's default file beside the executable).
    virtual void ShowParamfileDialog(const QString& /*AParamFilename*/, bool /*AReadOnly*/) {}
    virtual void ShowCertificate(QIODevice& /*AStream*/) {}
    virtual QString GetCertificateHash(const QByteArray& /*ACertificate*/) { return {}; }
    virtual QString GetCertificateHashByStream(QIODevice& /*ACertificateStream*/) { return {}; }
};
