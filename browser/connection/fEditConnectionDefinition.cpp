/*
 * Builds a small modal-style form in code: a hint, one labelled name edit and an Ok/Cancel box
 * whose signals close the dialog as accepted or rejected.
 */
#include "fEditConnectionDefinition.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TfrmEditConnectionDef::TfrmEditConnectionDef(QWidget* AParent) : QDialog(AParent)
{
    setObjectName(QStringLiteral("frmEditConnectionDef"));
    setWindowTitle(QStringLiteral("Edit Connection Definition"));
    auto* root = new QVBoxLayout(this);
    auto* hint = new QLabel(QStringLiteral("Please enter your Connection Definition Name"), this);
    hint->setObjectName(QStringLiteral("lblHint"));
    root->addWidget(hint);
    // Created without a parent; addLayout below hands it to the root layout, which then owns it.
    auto* form = new QFormLayout;
    edtConnectionDefName = new QLineEdit(this);
    edtConnectionDefName->setObjectName(QStringLiteral("edtConnectionDefName"));
    // Room for about 32 average characters in the edit's current font, so the minimum follows the
    // font size instead of a fixed pixel count.
    edtConnectionDefName->setMinimumWidth(edtConnectionDefName->fontMetrics().averageCharWidth() * 32);
    form->addRow(QStringLiteral("Connection Definiton Name:"), edtConnectionDefName);
    root->addLayout(form);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("Ok"));
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Cancel"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    root->addWidget(buttons);
}
