#pragma once
// How the data-aware labels and fields mark required fields. The application component owns one
// TMarkRequiredFieldsKW; the controls read it each time they paint.
#include "Colors.h"

#include <QFont>

enum class TMarkRequiredFieldStyleKW { mrfNone, mrfLabel, mrfField, mrfBoth };

class TMarkLabelKW
{
public:
    QFont Font;
    TColor BackColor = clBtnFace;
};

class TMarkFieldKW
{
public:
    TColor BackColor = clWindow;
};

class TMarkRequiredFieldsKW
{
public:
    TMarkRequiredFieldStyleKW Activate = TMarkRequiredFieldStyleKW::mrfNone;
    TMarkFieldKW MarkField;
    TMarkLabelKW MarkLabel;

    // Whether the field or label settings take part in the stored settings: only when Activate uses them.
    bool IsMarkFieldStored() const;
    bool IsMarkLabelStored() const;
};
