/*
 * Searches a meta model for a text and lists the hits in a dialog that can jump to the matching
 * node of the viewer's tree. TMetaSearchKW walks entities and domains and collects one found
 * object per matching field. The dialog's start handler runs it, then turns each found object into
 * a row holding its meta object, which a double click looks up in the tree. The start handler sets
 * FIsSearching, Stop clears it while SetStatus processes events, and reject and the row loop obey
 * it. Init has to come before a search, since the model is taken from the tree it receives.
 */
#include "metawindows/kwfSchemabankTreeSearch.h"

#include "application/kwDialogUtils.h"
#include "application/kwLook.h"
#include "utils/kwError.h"
#include "utils/kwWinAPI.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QStyle>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <optional>

// ---- TMetaSearchKW ----

bool TMetaSearchKW::TextMatches(const QString& AFindText, const QString& AText) const
{
    // Both sides are folded in the same way. Searching "cust" without case sensitivity compares
    // "CUST" with "CUSTOMER_NO" for the field "Customer_No": that is a hit as a part, but no hit
    // with whole words only, because the two texts are not equal.
    const QString find = FCaseSensitive ? AFindText : MetaNameUpper(AFindText);
    const QString text = FCaseSensitive ? AText : MetaNameUpper(AText);
    return FWholeWordsOnly ? text == find : text.contains(find);
}

void TMetaSearchKW::AddFoundObject(const QString& AFoundText, const QString& ALocation,
                                   const TSkemaTreeMetaObjKW& AMetaObject)
{
    FlxFoundObjects.Add(std::make_unique<TMetaFoundObjectKW>(AFoundText, ALocation, AMetaObject));
}

void TMetaSearchKW::Check(const QString& AFindText, const QString& AText, const char* ALocation,
                          const TSkemaTreeMetaObjKW& AMetaObject)
{
    // The field's text is stored as it stands in the model, not in the folded form used for the
    // comparison.
    if (TextMatches(AFindText, AText))
        AddFoundObject(AText, QString::fromLatin1(ALocation), AMetaObject);
}

void TMetaSearchKW::Find(const TMetaKW* AMeta, const QString& AFindText, bool ACaseSensitive, bool AWholeWordsOnly)
{
    // Raised before the options are stored, so a call without a model leaves the object as it was.
    // The dialog gets here when it has no tree or the tree has no model.
    if (!AMeta)
        SchemabankError(QStringLiteral("Meta must not be nil!"));
    FCaseSensitive = ACaseSensitive;
    FWholeWordsOnly = AWholeWordsOnly;
    // The options are already set at this point, because TextMatches reads them from the members.
    // The pointer passed as AObj becomes the variant alternative of its type, which later decides
    // the caption and icon of the row.
    const auto check = [&](const QString& AText, const char* ALocation, const TSkemaTreeMetaObjKW& AObj) {
        Check(AFindText, AText, ALocation, AObj);
    };
    for (TEntityKW* entity : AMeta->EntitiesEnum()) {
        check(entity->Name(), "Name", entity);
        check(entity->Lbl(), "Long Label", entity);
        for (TAttributeLinkKW* link : entity->AttributeLinksEnum()) {
            check(link->Name(), "Name", link);
            check(link->Lbl(), "Long Label", link);
            check(link->LblShort(), "Short Label", link);
            check(link->UnitLbl(), "Unit Label", link);
            check(link->Hint(), "Hint", link);
        }
        for (TRelatKW* relat : entity->RelatToChildEnum())
            check(relat->Name(), "Name", relat);
        for (TRelatKW* relat : entity->RelatFromParentEnum())
            check(relat->Name(), "Name", relat);
        for (TIndexKW* index : entity->IndexesEnum())
            check(index->Name(), "Name", index);
    }
    for (TDomainKW* domain : AMeta->DomainsEnum()) {
        check(domain->Name(), "Name", domain);
        check(domain->Lbl(), "Long Label", domain);
        check(domain->LblShort(), "Short Label", domain);
        check(domain->UnitLbl(), "Unit Label", domain);
        check(domain->Hint(), "Hint", domain);
        check(domain->Picture(), "Picture", domain);
        check(domain->EditFormat(), "Edit Format", domain);
        check(domain->DisplayFormat(), "Display Format", domain);
    }
}

// ---- TfrmSchemabankTreeSearchKW ----

namespace {

// Image is an index into the tree's small images, and -1 means that the row gets no icon.
struct RowLook
{
    QString Caption;
    int Image;
};

RowLook LookOf(const TSkemaTreeMetaObjKW& AObj)
{
    // Builds a caption such as "CUSTOMER.NAME". Without an entity the part before the dot stays
    // empty, giving ".NAME".
    const auto dotted = [](const TEntityKW* AEntity, const QString& AName) {
        return (AEntity ? AEntity->Name() : QString()) + u'.' + AName;
    };
    // std::visit needs a handler for each alternative of the variant, so a new kind of meta object
    // does not compile until it gets a row look here. The image numbers must agree with the order
    // of the tree's small images.
    return std::visit(TMetaObjVisitorKW{[](std::monostate) {
                                            return RowLook{{}, -1};
                                        },
                                        [](TEntityKW* AEntity) {
                                            return RowLook{AEntity->Name(), 0};
                                        },
                                        [](TDomainKW* ADomain) {
                                            return RowLook{ADomain->Name(), 1};
                                        },
                                        [&](TAttributeLinkKW* ALink) {
                                            return RowLook{dotted(ALink->Entity(), ALink->Name()), 4};
                                        },
                                        [&](TRelatKW* ARelat) {
                                            // The parent entity names the relationship in either
                                            // case, so the two hits of one relationship, found
                                            // under its parent and under its child, carry the same
                                            // caption.
                                            return RowLook{dotted(ARelat->Entity_Parent(), ARelat->Name()), 5};
                                        },
                                        [&](TIndexKW* AIndex) {
                                            return RowLook{dotted(AIndex->Entity(), AIndex->Name()), 6};
                                        }},
                      AObj);
}

QPushButton* Button(QWidget* AParent, const char* AName, const char* AText)
{
    auto* b = new QPushButton(QString::fromLatin1(AText), AParent);
    b->setObjectName(QLatin1String(AName));
    // Qt makes push buttons in a dialog auto-default, so Enter would press whichever one has the
    // focus. With this off, Enter goes to the one button set as default, which is btnStart.
    b->setAutoDefault(false);
    return b;
}

} // namespace

// A result row keeps the meta object of its hit.
class TfrmSchemabankTreeSearchKW::ResultItem : public QTreeWidgetItem
{
public:
    explicit ResultItem(const TSkemaTreeMetaObjKW& AObj) : MetaObject(AObj) {}
    // The variant holds plain pointers into the model, and the row owns none of what they point
    // to.
    TSkemaTreeMetaObjKW MetaObject;
};

// Builds the dialog in its idle state: Stop is disabled, the busy bar hidden and the result area
// out of sight. The widgets belong to their Qt parents, so nothing is deleted by hand.
TfrmSchemabankTreeSearchKW::TfrmSchemabankTreeSearchKW(QWidget* AParent) : QDialog(AParent)
{
    setObjectName(QStringLiteral("frmSchemabankTreeSearchKW"));
    setWindowTitle(QStringLiteral("Schemabank Search"));

    auto* pnlTop = new QWidget(this);
    pnlTop->setObjectName(QStringLiteral("pnlTop"));
    edSearchText = new QLineEdit(pnlTop);
    edSearchText->setObjectName(QStringLiteral("edSearchText"));
    auto* lblText = new QLabel(QStringLiteral("Text to find:"), pnlTop);
    lblText->setBuddy(edSearchText);
    cbCaseSensitive = new QCheckBox(QStringLiteral("Case sensitive"), pnlTop);
    cbCaseSensitive->setObjectName(QStringLiteral("cbCaseSensitive"));
    cbWholeWordsOnly = new QCheckBox(QStringLiteral("Whole words only"), pnlTop);
    cbWholeWordsOnly->setObjectName(QStringLiteral("cbWholeWordsOnly"));
    btnStart = Button(pnlTop, "btnStart", "&Find Now");
    btnStart->setDefault(true);
    btnStop = Button(pnlTop, "btnStop", "&Stop");
    btnStop->setEnabled(false);
    btnClose = Button(pnlTop, "btnClose", "Close");
    // The system's find animation: a busy bar that shows while searching.
    Animate = new QProgressBar(pnlTop);
    Animate->setObjectName(QStringLiteral("Animate"));
    Animate->setTextVisible(false);
    // A range of 0 to 1 keeps the bar still. The start handler switches to 0 to 0, which Qt draws
    // as a busy bar without a percentage.
    Animate->setRange(0, 1);
    Animate->setMaximumHeight(12);
    Animate->hide();

    auto* form = new QFormLayout;
    form->addRow(lblText, edSearchText);
    form->addRow(QString(), cbCaseSensitive);
    form->addRow(QString(), cbWholeWordsOnly);
    form->addRow(QString(), Animate);
    auto* buttons = new QVBoxLayout;
    for (QPushButton* b : {btnStart, btnStop, btnClose})
        buttons->addWidget(b);
    buttons->addStretch();
    auto* row = new QHBoxLayout(pnlTop);
    row->setContentsMargins(0, 0, 0, 0);
    row->addLayout(form, 1);
    row->addLayout(buttons);

    pnlResultTitle = new QWidget(this);
    pnlResultTitle->setObjectName(QStringLiteral("pnlResultTitle"));
    auto* lblFound = new QLabel(QStringLiteral("Found Items:"), pnlResultTitle);
    lblNoOfItems = new QLabel(pnlResultTitle);
    lblNoOfItems->setObjectName(QStringLiteral("lblNoOfItems"));
    auto* titleRow = new QHBoxLayout(pnlResultTitle);
    titleRow->setContentsMargins(0, 0, 0, 0);
    titleRow->addWidget(lblFound);
    titleRow->addWidget(lblNoOfItems, 1);

    lvResult = new QTreeWidget(this);
    lvResult->setObjectName(QStringLiteral("lvResult"));
    lvResult->setColumnCount(3);
    lvResult->setHeaderLabels({QStringLiteral("Item"), QStringLiteral("Text"), QStringLiteral("Location")});
    lvResult->setRootIsDecorated(false);
    lvResult->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lvResult->header()->setSectionsClickable(false);
    lvResult->header()->setSectionResizeMode(QHeaderView::ResizeToContents);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(pnlTop);
    layout->addWidget(pnlResultTitle);
    layout->addWidget(lvResult, 1);

    // The search runs inside S_ShowErrors because it can raise errors, for example when there is
    // no model. By the time such an error gets here, SearchEnd has already put the buttons back.
    connect(btnStart, &QPushButton::clicked, this, [this] { S_ShowErrors([this] { btnStartClick(); }); });
    connect(btnStop, &QPushButton::clicked, this, [this] { btnStopClick(); });
    connect(btnClose, &QPushButton::clicked, this, &QDialog::reject);
    connect(lvResult, &QTreeWidget::itemDoubleClicked, this,
            [this](QTreeWidgetItem* AItem) { lvResultDblClick(AItem); });

    // At first only the search area shows; the result list appears with the first search.
    pnlResultTitle->hide();
    lvResult->hide();
    // Takes the larger of both values for width and height: a size hint of 300 by 150 gives a
    // dialog of 460 by 150.
    resize(QSize(460, 0).expandedTo(sizeHint()));
}

TfrmSchemabankTreeSearchKW::~TfrmSchemabankTreeSearchKW() = default;

// Keeps the pointer without taking ownership, so the tree has to outlive its use by the dialog.
// The other methods accept a null tree: rows then have no icon and a double click does nothing.
void TfrmSchemabankTreeSearchKW::Init(TSchemabankTreeKW* ASchemabankTree)
{
    FSchemabankTree = ASchemabankTree;
    lvResult->setIconSize(QSize(16, 16));
}

void TfrmSchemabankTreeSearchKW::reject()
{
    // Escape and the window's own close button also end in reject, and both can arrive while
    // SetStatus processes events. Closing then would pull the dialog away under a search that is
    // still running.
    if (!FIsSearching)
        QDialog::reject();
}

// Any pending user event can be handled inside this call, so a caller must have its state and
// buttons in order first. The start handler therefore sets FIsSearching and disables btnStart
// before its first status text; otherwise a second search could start inside the first.
void TfrmSchemabankTreeSearchKW::SetStatus(const QString& AText)
{
    lblNoOfItems->setText(AText);
    // Lets the Stop button be pressed while the search runs.
    QCoreApplication::processEvents();
}

void TfrmSchemabankTreeSearchKW::AddResultRow(const TMetaFoundObjectKW& AFound)
{
    const RowLook look = LookOf(AFound.MetaObject());
    auto* row = new ResultItem(AFound.MetaObject());
    row->setText(0, look.Caption);
    row->setText(1, AFound.FoundText());
    row->setText(2, AFound.Location());
    if (FSchemabankTree && look.Image >= 0)
        row->setIcon(0, FSchemabankTree->ImagesSmall().value(look.Image));
    // From here the tree widget owns the row and frees it on clear.
    lvResult->addTopLevelItem(row);
}

void TfrmSchemabankTreeSearchKW::btnStartClick()
{
    // Read once, so that typing into the field while events are processed does not change the
    // running search or its message.
    const QString text = edSearchText->text();
    if (text.isEmpty()) {
        S_EBox(QStringLiteral("The search string cannot be blank."));
        return;
    }
    FIsSearching = true;
    Animate->setRange(0, 0);
    Animate->show();
    btnStart->setEnabled(false);
    btnStop->setEnabled(true);
    btnClose->setEnabled(false);
    // Ends the search however it ends.
    struct SearchEnd
    {
        // Tied to the scope of the start handler, so the same clean-up runs after a full search, a
        // stopped one, an early return or an exception.
        TfrmSchemabankTreeSearchKW& F;
        std::optional<TNoRepaintKW> NoRepaint;
        ~SearchEnd()
        {
            // Released by hand before the widgets change; as a member it would otherwise last
            // until after this body.
            NoRepaint.reset();
            F.FIsSearching = false;
            F.btnStart->setEnabled(true);
            F.btnClose->setEnabled(true);
            F.btnStop->setEnabled(false);
            F.Animate->setRange(0, 1);
            F.Animate->hide();
        }
    } end{*this, std::nullopt};

    SetStatus(QStringLiteral("clearing old result list..."));
    // Taken only now, after the first status text, which is why the member is optional and starts
    // empty.
    end.NoRepaint.emplace(*lvResult);
    lvResult->clear();
    SetStatus(QString());
    // True for the first search only. The dialog then grows to a height of at least 300: 150
    // becomes 300, while 420 stays.
    if (lvResult->isHidden()) {
        pnlResultTitle->show();
        lvResult->show();
        resize(width(), std::max(height(), 300));
    }

    TMetaSearchKW search;
    SetStatus(QStringLiteral("searching meta model..."));
    // Find processes no events, so a click on Stop during it waits until the first row has been
    // added and SetStatus runs. One row then stays in the list. A Stop handled before Find lets
    // Find run, but adds no rows.
    search.Find(FSchemabankTree ? FSchemabankTree->Meta() : nullptr, text, cbCaseSensitive->isChecked(),
                cbWholeWordsOnly->isChecked());
    const int total = search.FoundObjectsCount();
    if (total == 0) {
        S_IBox(u'"' + text + QStringLiteral("\" not found!"));
        return;
    }
    for (int i = 0; i < total && FIsSearching; ++i) {
        AddResultRow(*search.GetFoundObject(i));
        SetStatus(QStringLiteral("adding to resultlist %1 of %2").arg(i + 1).arg(total));
    }
    // After a stop the last message, such as "adding to resultlist 3 of 40", stays and shows that
    // the list is incomplete. The bare total appears only for a full list.
    if (FIsSearching)
        SetStatus(QString::number(total));
    // Wide enough for the whole rows, up to a part of the screen.
    lvResult->header()->resizeSections(QHeaderView::ResizeToContents);
    // Adds up the frame on both sides, room for a vertical scroll bar and the columns as just
    // resized.
    int rowWidth = 2 * lvResult->frameWidth() + style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    for (int c = 0; c < lvResult->columnCount(); ++c)
        rowWidth += lvResult->columnWidth(c);
    // The dialog's width less the list's width is what lies around the list. With a dialog of 460,
    // a list of 440 and rows of 600, the target is 460 - 440 + 600 = 620.
    S_WidenWindowTo(*this, width() - lvResult->width() + rowWidth);
}

void TfrmSchemabankTreeSearchKW::lvResultDblClick(QTreeWidgetItem* AItem)
{
    if (!AItem || !FSchemabankTree)
        return;
    // The cast holds because AddResultRow, which fills the list, creates nothing but ResultItem
    // rows. Code that adds a plain item to lvResult would break it.
    QTreeWidgetItem* node = FSchemabankTree->GetNodeByMetaObj(static_cast<ResultItem*>(AItem)->MetaObject);
    if (!node)
        return;
    FSchemabankTree->setCurrentItem(node);
    FSchemabankTree->scrollToItem(node);
}
