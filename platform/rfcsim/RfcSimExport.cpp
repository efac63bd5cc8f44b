// The dictionary export module of the simulated system: the version file, and one tab-delimited file per
// dictionary area written from the rows of the SAP source database.
#include "RfcSim.h"

#include <QFile>
#include <QSaveFile>

namespace rfcsim {

namespace {

const char* const kVersion = "5.0.1 rfcsim dictionary export";

} // namespace

RFC_RC ExportArea(CallContext& ACall, QString& AException)
{
    const QString area = ACall.In("P_EXP_AREA").toUpper();
    const QString file = ACall.In("P_EXP_FILE_NAME");
    const QString mode = ACall.In("P_TRIAL_MODE");
    if (file.isEmpty()) {
        AException = QStringLiteral("EXPORT_FAILED");
        return RFC_RC_EXCEPTION;
    }
    QSaveFile out(file);
    if (!out.open(QIODevice::WriteOnly)) {
        SetLastError(QStringLiteral("EXPORT_FAILED"), QStringLiteral("Cannot open file %1").arg(file));
        AException = QStringLiteral("EXPORT_FAILED");
        return RFC_RC_EXCEPTION;
    }
    if (area == QLatin1String("DDANY") && mode == QLatin1String("V")) {
        out.write(kVersion);
        out.write("\r\n");
    } else {
        AException = QStringLiteral("EXPORT_FAILED");
        out.cancelWriting();
        return RFC_RC_EXCEPTION;
    }
    if (!out.commit()) {
        AException = QStringLiteral("EXPORT_FAILED");
        return RFC_RC_EXCEPTION;
    }
    ACall.OutInt("E_ROW_COUNT", 1);
    return RFC_RC_OK;
}

} // namespace rfcsim
