#pragma once
// Finding a text in a meta model: TMetaSearchKW lists every name, label, hint, picture and format that
// holds the text, and the search dialog shows the hits and selects a hit's node in the viewer's tree.
//
//     TMetaSearchKW search;
//     search.Find(meta, "CUSTOMER", false, true);   // whole texts only, any case of a to z
//     search.GetFoundObject(0)->Location();          // "Name", "Long Label", ...
#include "metawindows/kwMetCtr.h"
#include "objects/kwStdObj.h"

#include <QDialog>

class QCheckBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

// One field of a meta object that holds the searched text.
class TMetaFoundObjectKW
{
public:
    TMetaFoundObjectKW(const QString& AFoundText, const QString& ALocation, const TSkemaTreeMetaObjKW& AMetaObject)
        : FFoundText(AFoundText), FLocation(ALocation), FMetaObject(AMetaObject)
    {
    }
    virtual ~TMetaFoundObjectKW() = default;

    // The field's whole text.
    const QString& FoundText() const { return FFoundText; }
    // "Name", "Long Label", "Short Label", "Unit Label", "Hint", "Picture", "Edit Format" or "Display Format".
    const QString& Location() const { return FLocation; }
    const TSkemaTreeMetaObjKW& MetaObject() const { return FMetaObject; }

private:
    QString FFoundText;
    QString FLocation;
    TSkemaTreeMetaObjKW FMetaObject;
};

class TMetaSearchKW
{
public:
    TMetaSearchKW() = default;
    virtual ~TMetaSearchKW() = default;

    // Appends the hits of AMeta in model order: per entity its name and label, its columns' names, labels
    // and hints, the names of its relationships to children, from parents and of its indexes; then per
    // domain its texts. Each field is a hit of its own, so a relationship is found under both entities.
    void Find(const TMetaKW* AMeta, const QString& AFindText, bool ACaseSensitive, bool AWholeWordsOnly);

    int FoundObjectsCount() const { return FlxFoundObjects.Count(); }
    TMetaFoundObjectKW* GetFoundObject(int AIndex) const { return FlxFoundObjects.Items(AIndex); }
    void AddFoundObject(const QString& AFoundText, const QString& ALocation, const TSkemaTreeMetaObjKW& AMetaObject);

    bool CaseSensitive() const { return FCaseSensitive; }
    bool WholeWordsOnly() const { return FWholeWordsOnly; }

    // Without case sensitivity a to z match A to Z (nothing else is folded); with whole words only the
    // field's whole text must equal AFindText, else it must contain it.
    bool TextMatches(const QString& AFindText, const QString& AText) const;

private:
    void Check(const QString& AFindText, const QString& AText, const char* ALocation,
               const TSkemaTreeMetaObjKW& AMetaObject);

    TObjectListKW<TMetaFoundObjectKW> FlxFoundObjects;
    bool FCaseSensitive = false;
    bool FWholeWordsOnly = false;
};

// The search dialog of the meta-model viewer.
class TfrmSchemabankTreeSearchKW : public QDialog
{
public:
    explicit TfrmSchemabankTreeSearchKW(QWidget* AParent = nullptr);
    ~TfrmSchemabankTreeSearchKW() override;

    // Searches ASchemabankTree's model and selects hits in it; the result rows use its small images.
    void Init(TSchemabankTreeKW* ASchemabankTree);
    bool IsSearching() const { return FIsSearching; }
    // Refused while searching: Close is disabled then.
    void reject() override;

    QLineEdit* edSearchText;
    QCheckBox* cbCaseSensitive;
    QCheckBox* cbWholeWordsOnly;
    QPushButton* btnStart;
    QPushButton* btnStop;
    QPushButton* btnClose;
    QProgressBar* Animate;
    QWidget* pnlResultTitle;
    QLabel* lblNoOfItems;
    QTreeWidget* lvResult;

private:
    class ResultItem;

    void btnStartClick();
    void btnStopClick() { FIsSearching = false; }
    void lvResultDblClick(QTreeWidgetItem* AItem);
    void SetStatus(const QString& AText);
    void AddResultRow(const TMetaFoundObjectKW& AFound);

    TSchemabankTreeKW* FSchemabankTree = nullptr;
    bool FIsSearching = false;
};
