#pragma once
// The contract between a field control (kwDBFields) and the one editor it hosts (kwDBCtr). The field
// control never reaches an editor's class: it creates the editor from the style table and drives it only
// through IDBFieldEditorKW. The typed operations after the first four stand in for the properties the host
// forwards to its editor (data source, field, read-only state, text, colour); an editor without one of
// them keeps its own behaviour.
#include "Colors.h"
#include "dataaware/kwMetTyp.h"

#include <QIcon>
#include <QString>
#include <QStyle>
#include <functional>

class QWidget;
class TFieldMetaLinkKW;
namespace db {
class DataSource;
class Field;
} // namespace db

// The look's icon of that freedesktop name; for a name the program bundles no picture of, the style's
// standard pixmap AFallback, so no button of the kit is left blank.
QIcon S_KitIcon(const char* AName, QStyle::StandardPixmap AFallback);

// Which editor a field control hosts; the meta model's domain style chooses it.
enum class TFieldStyleKW {
    fsNormalKW,
    fsAssistKW,
    fsCheckBoxKW,
    fsLookup_DomainValueListKW,
    fsLookup_FKeyRelatKW,
    fsIntegerKW,
    fsFloatKW,
    fsDateKW,
    fsDateTimeKW,
    fsTimeKW,
    fsMemoKW,
    fsImageKW,
    fsUser1KW,
    fsUser2KW,
    fsUser3KW,
    fsUser4KW,
    fsUser5KW,
    fsRTFKW
};

class IDBFieldEditorKW
{
public:
    virtual ~IDBFieldEditorKW() = default;

    // The editor adapts itself to the attribute link the meta link names (ON) or drops its meta settings.
    virtual void MetaSync(TMetaSyncTypeKW ASync, TFieldMetaLinkKW* AMetaLink, bool AIsQBEMode) = 0;
    // The editor places itself inside its host (or inside a grid cell).
    virtual void SetFieldEditorBounds(bool AIsInGrid, int ALeft, int ATop, int AWidth, int AHeight) = 0;
    // The editor may replace the text read from it.
    virtual void GetFieldEditorText(QString& AText) = 0;
    virtual void SetFieldEditorText(const QString& AText) = 0;

    // The class name of the editor as the style table names it.
    virtual const char* EditorClassName() const = 0;
    virtual QWidget* EditorWidget() = 0;
    virtual void SetDataSource(db::DataSource* ADataSource) = 0;
    virtual void SetDataField(const QString& AName) = 0;
    virtual db::Field* Field() const = 0;
    virtual bool ReadOnly() const = 0;
    virtual void SetReadOnly(bool AValue) = 0;
    virtual QString Text() const = 0;
    virtual void SetText(const QString& AText) = 0;
    // The host's background colour for the editor (the read-only colour comes from the host).
    virtual void SetEditorColor(TColor AColor) = 0;
    // After every change the user makes.
    std::function<void()> OnChange;
};
