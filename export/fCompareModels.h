#pragma once
// "Compare Subject Areas": compares two comparison files (meta files written by the comparison-file
// export) and shows the differences, new model against reference and then what the new one lacks.
#include <QDialog>
#include <QStringList>

class QCheckBox;
class QLineEdit;
class QPlainTextEdit;

// The report of a comparison, as the dialog shows it; raises the meta-file errors of either file.
QStringList CompareModelFiles(const QString& ARefFile, const QString& ANewFile, bool ACompareOnlyExisting);

class TfrmCompareSubmodels : public QDialog
{
public:
    explicit TfrmCompareSubmodels(QWidget* AParent = nullptr);

    QLineEdit* edRefModel = nullptr;
    QLineEdit* edNewModel = nullptr;
    QCheckBox* cbCompareOnlyExisting = nullptr;
    QPlainTextEdit* mmoResult = nullptr;

    void btnCompareClick();
    void btnCopyClipboardClick();
};
