#pragma once
// The CSV model exchange file and the comparison file: two targets that write the finished export model
// to a file. The ER diagrammer reads the exchange file back; the comparison dialog reads comparison files.
#include "ERPModelExport.h"

#include <QStringList>

class TSkema2CSV : public TSkema2Base
{
public:
    using TSkema2Base::TSkema2Base;
    // The whole file's lines (without line ends) of a model; exposed for the exchange-file readers' tests.
    static QStringList BuildLines(const TModelsmithERP& AMeta, TSQLServerTypeKW ASourceServerType,
                                  bool ASAPPCByteOrder);
    // A name as the file writes it: commas become blanks, surrounding blanks go.
    static QString CleanName(const QString& AName);

protected:
    void DoSkemaExport() override;

private:
    QStringList FCSVFile;
};

class TSkema2MTACompare : public TSkema2Base
{
public:
    using TSkema2Base::TSkema2Base;

protected:
    void DoSkemaExport() override;
};
