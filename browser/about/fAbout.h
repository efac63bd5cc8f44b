#pragma once
// The about box: the edition's product name and logo, the file version, the maker's ownership notice and
// the contact details of the maker and, by edition, of the partner firm the edition was made for. The
// internet and e-mail entries open through the desktop when clicked.
#include "settings/TalvexProgSettings.h"

#include <QDialog>
#include <QLabel>
#include <functional>

class QDialogButtonBox;
class QPushButton;
class QSpacerItem;

// A label that runs OnClick when it is clicked with the left button.
class TClickLabelKW : public QLabel
{
public:
    using QLabel::QLabel;
    std::function<void()> OnClick;

protected:
    void mouseReleaseEvent(QMouseEvent* e) override;
};

class TfrmAboutTalvex : public QDialog
{
public:
    // The area the logo is fitted into.
    static constexpr int LogoAreaWidth = 360;
    static constexpr int LogoAreaHeight = 128;

    explicit TfrmAboutTalvex(QWidget* AParent = nullptr);

    // Fills the box for the edition of the build.
    void Init();
    void InitForEdition(TTalvexOEMVersion AEdition);

    // The size a picture of APicture takes in AArea without distortion: the factor that fits its width
    // when the area is relatively narrower, else its height; rounded to whole pixels.
    static QSize LogoScaledSize(QSize AArea, QSize APicture);

    // The maker's ownership notice for the current year.
    static QString OwnershipNotice();

    QWidget* pnlLogo;
    QLabel* imgLogo;
    QLabel* lblTalvexVersion;
    QLabel* lblNotice;
    QLabel* lblProdHeader;
    QLabel* lblProdAddress;
    QLabel* lblProdInternetHeader;
    TClickLabelKW* lblProdInternetText;
    QLabel* lblProdEmailHeader;
    TClickLabelKW* lblProdEmailText;
    QLabel* lblOemHeader;
    QLabel* lblOEMAddress;
    QLabel* lblOEMInternetHeader;
    TClickLabelKW* lblOEMInternetText;
    QLabel* lblOEMEmailHeader;
    TClickLabelKW* lblOEMEmailText;
    QDialogButtonBox* pnlButtons;
    QPushButton* btnOk;

    void lblProdInternetTextClick() { OpenText(lblProdInternetText, false); }
    void lblProdEmailTextClick() { OpenText(lblProdEmailText, true); }
    void lblOEMInternetTextClick() { OpenText(lblOEMInternetText, false); }
    void lblOEMEmailTextClick() { OpenText(lblOEMEmailText, true); }

private:
    void OpenText(const QLabel* ALabel, bool AMail);

    QSpacerItem* FProdInternetGap;
    QSpacerItem* FProdEmailGap;
};
