#pragma once
// The standard function modules whose interface is built into the program: describing a function module,
// describing a structure, and describing the partner system.
#include "kwVarnokStdObj.h"

class TVarnokGetFunctionInterfaceUSKW : public TVarnokFunctionKW
{
public:
    TVarnokGetFunctionInterfaceUSKW();
};

class TVarnokGetUnicodeStructureKW : public TVarnokFunctionKW
{
public:
    // AConnection decides the layout of EXID: 4 bytes for a partner of two or four bytes per character.
    explicit TVarnokGetUnicodeStructureKW(TVarnokCustomConnectionKW* AConnection);
};

// The RFCSI structure of RFC_SYSTEM_INFO, defined once per load of the library.
class TVarnokSIStrKW : public TVarnokParameterKW
{
public:
    TVarnokSIStrKW();
    static void DefineRFCSI();
};

class TVarnokSystemInfoKW : public TVarnokFunctionKW
{
public:
    TVarnokSystemInfoKW();
};
