#pragma once
// The logon parameters of one SAP connection and the RFC client connection that logs on with them and
// detects how the partner lays out characters, integers and floats.
#include "kwVarnokStdObj.h"

#include <QStringList>

enum class TVarnokSapTypeKW { stNoneKW, stLoadBalancing_BKW, stExplicitAppServer_AKW, stExternalRFCProgram_EKW,
                              stRegisteredRFCServer_RKW, stR2_2KW, stR3_3KW };
enum class TVarnokUseSapGUIKW { usgOffKW, usgOnKW, usgInvisibleKW };

class TVarnokAliasKW
{
public:
    explicit TVarnokAliasKW(TVarnokObjectKW* AFormatOwner) : FDataFormat(AFormatOwner) {}

    void Clear();
    void OverrideBy(const TVarnokAliasKW* AOther);
    // The library's connection string, keys in their fixed order.
    QString ConnectionString() const;
    // The connection string with the password replaced, for anything shown or logged.
    QString MaskedConnectionString() const;

    QString Value(const QString& AKey) const;
    void SetValue(const QString& AKey, const QString& AValue);
    const QStringList& Lines() const { return FList; }
    TVarnokDataFormatKW& DataFormat() { return FDataFormat; }

    void SetSAPTYPE(TVarnokSapTypeKW AType);
    void SetDEST(const QString& v) { SetValue(QStringLiteral("DEST"), v); }
    void SetCLIENT(const QString& v) { SetValue(QStringLiteral("CLIENT"), v); }
    void SetUSER(const QString& v) { SetValue(QStringLiteral("USER"), v); }
    void SetPASSWD(const QString& v) { SetValue(QStringLiteral("PASSWD"), v); }
    void SetLANG(const QString& v) { SetValue(QStringLiteral("LANG"), v); }
    void SetASHOST(const QString& v) { SetValue(QStringLiteral("ASHOST"), v); }
    void SetSYSNR(const QString& v) { SetValue(QStringLiteral("SYSNR"), v); }
    void SetUSE_SAPGUI(TVarnokUseSapGUIKW AValue) { SetValue(QStringLiteral("USE_SAPGUI"), QString::number(int(AValue))); }

    std::function<void()> OnChanging;

private:
    QString BuildConnectionString(bool AMask) const;
    QStringList FList;
    TVarnokDataFormatKW FDataFormat;
};

class TVarnokClientConnectionKW : public TVarnokCustomConnectionKW
{
public:
    TVarnokClientConnectionKW();
    ~TVarnokClientConnectionKW() override;
    QString ClassName() const override { return QStringLiteral("TVarnokClientConnectionKW"); }

    TVarnokDataFormatKW* DataFormat() const override;
    TVarnokAliasKW& Params() { return *FParams; }
    const TVarnokAliasKW& ResultAlias() const { return *FResultAlias; }
    bool LoginPrompt() const { return FLoginPrompt; }
    void SetLoginPrompt(bool AValue) { FLoginPrompt = AValue; }

    void DetectDataFormat() override;
    void Open() override;

private:
    std::unique_ptr<TVarnokAliasKW> FParams;
    bool FLoginPrompt = true;
    std::unique_ptr<TVarnokAliasKW> FResultAlias;
};
