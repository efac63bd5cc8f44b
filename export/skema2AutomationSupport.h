#pragma once
// What the bridges that drive a modelling tool through its automation server share: the values in the
// widths the tools expect, the repository's source server type, descriptions as one text, and a guard
// that runs a release step however a scope is left.
#include "ERPModelExport.h"

#include <QVariant>

#include <functional>

namespace skema2auto {

inline QVariant U8(int AValue) { return QVariant::fromValue(quint8(AValue)); }
inline QVariant I32(int AValue) { return QVariant(qint32(AValue)); }
inline QVariant U32(quint32 AValue) { return QVariant::fromValue(AValue); }

// The open repository's source server type; without repository settings, the model's own.
TSQLServerTypeKW SourceServerType(const TModelsmithERP& AMeta);

// Description lines as one text, joined by CR LF.
inline QString Joined(const QStringList& ALines) { return ALines.join(QStringLiteral("\r\n")); }
template <typename T> QString DescriptionOf(const T& AObject)
{
    QStringList lines;
    AObject.FillDescription(lines);
    return Joined(lines);
}

// Runs its step when the scope is left, by a return or an exception; a failure of the step itself is
// dropped while an exception is already on its way, and raised otherwise.
class TFinally
{
public:
    explicit TFinally(std::function<void()> AStep) : FStep(std::move(AStep)), FExceptions(std::uncaught_exceptions()) {}
    ~TFinally() noexcept(false)
    {
        if (std::uncaught_exceptions() > FExceptions) {
            try {
                FStep();
            } catch (const std::exception&) {
            }
        } else
            FStep();
    }
    TFinally(const TFinally&) = delete;
    TFinally& operator=(const TFinally&) = delete;

private:
    std::function<void()> FStep;
    int FExceptions;
};

} // namespace skema2auto

namespace skema2auto {

inline QString ErrText(const std::exception& AError)
{
    if (auto* e = dynamic_cast<const Exception*>(&AError))
        return e->Message();
    return QString::fromUtf8(AError.what());
}

// Whether an entity is drawn in a subject area.
inline bool InSubjectArea(const TEntityGenERP& AEnt, const TSubjectAreaGenERP& AArea)
{
    return AEnt.SubjectAreaList.GetSubjectAreasByID(AArea.DD_SubjectArea_ID) != nullptr;
}

} // namespace skema2auto
