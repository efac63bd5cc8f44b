#pragma once
// The modal dialog that asks for the exchange file of a subject-area import or export, checks it and
// remembers its folder in the program settings.
#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

enum class TImportExportMode { tie_Import, tie_Export };

class TfrmImpExpSubAreaMembers : public QDialog
{
public:
    explicit TfrmImpExpSubAreaMembers(QWidget* AParent = nullptr);

    void Init(TImportExportMode AMoveKind);
    QString GetFileName() const;
    // The checks of Start in their order; closes with OK when all pass.
    void btnStartClick();

    QLineEdit* edtHeader;
    QLineEdit* edtFileName;
    QToolButton* btnFile;
    QPushButton* btnStart;

private:
    void ChooseFile();
    TImportExportMode FMode = TImportExportMode::tie_Import;
};
