#pragma once
// The logo windows of the editions: each holds one picture, imgLogo, that the start logo of the main
// window and the about box copy. The pictures are drawn from the program's own icon and the edition's
// product name.
#include "settings/TalvexProgSettings.h"

#include <QWidget>
#include <memory>

class QLabel;

class TfrmLogoBaseKW : public QWidget
{
public:
    QLabel* imgLogo;

protected:
    TfrmLogoBaseKW(const QString& AFormName, TTalvexOEMVersion AEdition);
};

class TfrmLogoTalvex : public TfrmLogoBaseKW
{
public:
    TfrmLogoTalvex() : TfrmLogoBaseKW(QStringLiteral("frmLogoTalvex"), TTalvexOEMVersion::oemNone) {}
};

class TfrmLogoPellor : public TfrmLogoBaseKW
{
public:
    TfrmLogoPellor() : TfrmLogoBaseKW(QStringLiteral("frmLogoPellor"), TTalvexOEMVersion::oemPellor) {}
};

class TfrmLogoZerixCorundPF : public TfrmLogoBaseKW
{
public:
    TfrmLogoZerixCorundPF()
        : TfrmLogoBaseKW(QStringLiteral("frmLogoZerixCorundPF"), TTalvexOEMVersion::oemZerixCorundPF)
    {
    }
};

class TfrmLogoZerixDurano : public TfrmLogoBaseKW
{
public:
    TfrmLogoZerixDurano() : TfrmLogoBaseKW(QStringLiteral("frmLogoZerixDurano"), TTalvexOEMVersion::oemZerixDurano) {}
};

// The logo window of an edition (TfrmLogoTalvex for oemNone and any other value).
std::unique_ptr<TfrmLogoBaseKW> CreateLogoFormOfEdition(TTalvexOEMVersion AEdition);
