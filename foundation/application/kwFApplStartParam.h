#pragma once
// The start-parameter help: the project, the start parameters and, when there are any, the INI-file
// description on a second page. A click on the info picture shows the application's about box.
#include <QDialog>

class QLabel;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;

class TfrmApplStartParamKW : public QDialog
{
public:
    explicit TfrmApplStartParamKW(QWidget* parent = nullptr);

    void Init(const QStringList& AStartParams, const QStringList& AIniFileDescr);
    // What the dialog shows, as plain text: the project line, the parameters and the INI-file lines.
    QString Text() const;

    QLabel* lblProject;
    QLabel* imgInfo;
    QTabWidget* pgcMain;
    QWidget* tsParameters;
    QWidget* tsIniFile;
    QPlainTextEdit* mmoParameters;
    QPlainTextEdit* mmoIniFile;
    QPushButton* btnOk;

private:
    void ImgInfoClick();
    void FitText();
};

// Creates the dialog, fills it and shows it modally.
void S_ShowApplStartParam(const QStringList& AStartParams, const QStringList& AIniFileDescr);
