#pragma once
// The dialog that asks for the name of a new connection definition.
#include <QDialog>

class QLineEdit;

class TfrmEditConnectionDef : public QDialog
{
public:
    explicit TfrmEditConnectionDef(QWidget* AParent = nullptr);

    QLineEdit* edtConnectionDefName;
};
