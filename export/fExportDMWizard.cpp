// The export wizard: pages, validation, remembered choices and the run with its live log.
#include "application/kwLook.h"
#include "fExportDMWizard.h"

#include "application/kwWindowPlacement.h"
#include "fAddSubjectArea.h"

#include "TalvexObj.h"

#include "connections/kwADx.h"
#include "entities/kwDBObjSQLHelperRoutines.h"
#include "utils/kwDateTime.h"
#include "application/kwDialogUtils.h"
#include "utils/kwError.h"
#include "utils/kwStrUtils.h"
#include "logging/kwLogTree.h"
#include "stdcontrols/kwStdCtrFolder.h"

#include "automation/Automation.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QShortcut>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <optional>

namespace {

// Leads the user over five pages from the subject areas to the target, the building options and a
// run with a live log, keeping the choices in the program settings. btnExportClick drives it: by
// the page in view it stores input, fills the next page and moves on, with CheckPage2 judging the
// target page and RunExport doing the work. Export type and ERwin version together decide the
// target, the file extension and the automation tool. Each run gets a new TERPModelExport, whose
// message list the log tree displays, so the tree must let go of that list before the exporter is
// replaced or destroyed.
TERPModelExportTargetType TargetOf(TExportType AType, TErwinVersion AVersion)
{
    switch (AType) {
    case TExportType::expType_ERwin:
        if (AVersion == TErwinVersion::erwV40)
            return TERPModelExportTargetType::erp_modexp_targettype_ErwinAPI4;
        if (AVersion == TErwinVersion::erwV70)
            return TERPModelExportTargetType::erp_modexp_targettype_ErwinAPI7;
        // Versions 4.x and 7.x have returned above with their API targets, so only 3.5 may go on
        // to the ERX file.
        if (AVersion != TErwinVersion::erwV35)
            SchemabankError(QStringLiteral("CA ERwin version not supported. Export is aborted"));
        return TERPModelExportTargetType::erp_modexp_targettype_ErwinERX;
    // ER/Studio takes the same ERX target as ERwin 3.5, which is why it insists on that version;
    // ShowTypeFields checks the 3.5 button for it and CheckPage2 stores 3.5.
    case TExportType::expType_Embarcadero:
        if (AVersion != TErwinVersion::erwV35)
            SchemabankError(QStringLiteral("Embarcadero ER/Studio does only support ERX Files. Export is aborted"));
        return TERPModelExportTargetType::erp_modexp_targettype_ErwinERX;
    case TExportType::expType_Pellor:
    case TExportType::expType_CSVFile: return TERPModelExportTargetType::erp_modexp_targettype_CSV;
    case TExportType::expType_MTACompare: return TERPModelExportTargetType::erp_modexp_targettype_MTACompare;
    case TExportType::expType_ERDiagrammer: return TERPModelExportTargetType::erp_modexp_targettype_ERDiagrammer;
    case TExportType::expType_Pd: return TERPModelExportTargetType::erp_modexp_targettype_Pd;
    case TExportType::expType_ZerixCorundPF: return TERPModelExportTargetType::erp_modexp_targettype_KandorPF;
    case TExportType::expType_Zerix_NSW: return TERPModelExportTargetType::erp_modexp_targettype_Zerix_NSWDurano;
    case TExportType::expType_Zerix_NSN: return TERPModelExportTargetType::erp_modexp_targettype_Zerix_NSWNormal;
    // A type without a target ends in an exception. OfferedExportTypes relies on that to leave
    // such a type out of the choice.
    default: SchemabankError(QStringLiteral("Export type not supported!"));
    }
}

// The text keeps %1 as the place for the file name, which RunExport fills in. A text without %1 is
// shown as it is, and an empty one means that no box appears.
QString SuccessMessage(TExportType AType)
{
    switch (AType) {
    case TExportType::expType_ERwin: return QStringLiteral("CA ERwin export finished.\r\n\r\nFile: %1 created");
    case TExportType::expType_Pellor:
        return QStringLiteral("Pellor export finished.\r\n\r\nPellor Model Exchange File: %1 created");
    case TExportType::expType_Embarcadero: return QStringLiteral("Embarcadero ER/Studio export finished.\r\n\r\nFile: %1 created");
    case TExportType::expType_MTACompare:
        return QStringLiteral("Comparison File export finished.\r\n\r\nComparison File: %1 created");
    case TExportType::expType_CSVFile: return QStringLiteral("CSV export finished.\r\n\r\nCSV Model Exchange File: %1 created");
    case TExportType::expType_Pd: return QStringLiteral("PowerDesigner export finished.\r\n\r\nFile: %1 created");
    case TExportType::expType_ZerixCorundPF: return QStringLiteral("Zerix Corund PF export finished.");
    case TExportType::expType_Zerix_NSW:
    case TExportType::expType_Zerix_NSN: return ExportTypeAsDisplayName(AType) + QStringLiteral(" export finished.\r\n\r\nFile: %1 created");
    // The diagrammer shows its result itself.
    case TExportType::expType_ERDiagrammer:
    case TExportType::expType_Unknown: return {};
    }
    // Every type is listed above, so a new one cannot go without its message unnoticed.
    return {};
}

// Both data-architecture types write the same model file.
bool IsDataArchitectureType(TExportType AType)
{
    return AType == TExportType::expType_Zerix_NSW || AType == TExportType::expType_Zerix_NSN;
}

// The modelling tool a target drives through its automation server, if it drives one.
std::optional<TAutomationTool> AutomationToolOf(TExportType AType, TErwinVersion AVersion)
{
    // ERwin 3.5 is not listed because it gets an ERX file and no automation server is involved.
    if (AType == TExportType::expType_ERwin && (AVersion == TErwinVersion::erwV40 || AVersion == TErwinVersion::erwV70))
        return TAutomationTool::atErwin;
    if (AType == TExportType::expType_Pd)
        return TAutomationTool::atPowerDesigner;
    if (AType == TExportType::expType_ZerixCorundPF)
        return TAutomationTool::atSystemArchitecture;
    return std::nullopt;
}

// False for the diagrammer, for the target that takes a model and a diagram name instead, and when
// no type is chosen. The file field and the file checks of CheckPage2 both depend on this answer.
bool UsesFile(TExportType AType)
{
    return AType != TExportType::expType_ERDiagrammer && AType != TExportType::expType_ZerixCorundPF &&
           AType != TExportType::expType_Unknown;
}

// Every version other than 4.x and 7.x gets the ERX extension.
QString ErwinExt(TErwinVersion AVersion)
{
    return AVersion == TErwinVersion::erwV40 ? QStringLiteral(".er1")
           : AVersion == TErwinVersion::erwV70 ? QStringLiteral(".erwin")
                                               : QStringLiteral(".erx");
}

QString ReplaceExt(const QString& AName, const QString& AExt)
{
    const QFileInfo fi(AName);
    const QString base = fi.suffix().isEmpty() ? AName : AName.left(AName.size() - fi.suffix().size() - 1);
    return base + AExt;
}

QSpinBox* LevelEdit(const QString& AName, QWidget* AParent)
{
    auto* e = new QSpinBox(AParent);
    e->setObjectName(AName);
    e->setRange(0, 99);
    return e;
}

} // namespace

// Returns a reference to one function shared by all wizards, so assigning to it replaces the file
// dialog for the whole program. A replacement must return an empty string for a cancelled choice,
// as mnuExportLogTreeClick expects.
std::function<QString(QWidget*, const QString&, const QString&)>& TfrmExportDMWizard::SaveFileNameProvider()
{
    static std::function<QString(QWidget*, const QString&, const QString&)> provider =
        [](QWidget* AParent, const QString& ACaption, const QString& AFileName) {
            return QFileDialog::getSaveFileName(AParent, ACaption, AFileName, QStringLiteral("xml (*.xml)"));
        };
    return provider;
}

// Empty until the program installs a function; until then the menu entry that would call it is
// disabled.
std::function<void(QWidget*, int)>& TfrmExportDMWizard::ShowSubjectAreaHook()
{
    static std::function<void(QWidget*, int)> hook;
    return hook;
}

// While this is empty, the picker does not show its Open Subject Areas button.
std::function<void()>& TfrmExportDMWizard::OpenSubjectAreasHook()
{
    static std::function<void()> hook;
    return hook;
}

QList<TExportType> TfrmExportDMWizard::OfferedExportTypes()
{
    QList<TExportType> out;
    for (int i = 1; i < ExportTypeCount; ++i) {
        const auto type = TExportType(i);
        TErwinVersion version = TErwinVersion::erwV35;
        try {
            if (Skema2TargetExists(TargetOf(type, version)))
                out << type;
        } catch (const std::exception&) {
        }
    }
    return out;
}

// Builds all pages up front. Their order in the stack gives the page numbers 0 to 4 that
// btnExportClick and UpdateButtons test, so a page added or moved here changes both of them.
// Values are filled in later, when the user moves from page to page.
TfrmExportDMWizard::TfrmExportDMWizard(QWidget* AParent) : QDialog(AParent)
{
    setObjectName(QStringLiteral("frmExportDMWizard"));
    setWindowTitle(QStringLiteral("Export Data Model As..."));
    auto* lay = new QVBoxLayout(this);
    pgcExport = new QStackedWidget(this);
    pgcExport->setObjectName(QStringLiteral("pgcExport"));
    lay->addWidget(pgcExport, 1);

    // Page 0
    QWidget* p0 = CreatePage(QStringLiteral("Export Data Model Wizard"),
                             QStringLiteral("This wizard will guide you through the export of the selected\r\nsubject areas of your data model."));
    p0->layout()->addWidget(new QLabel(QStringLiteral("Please press the Next button to start the wizard."), p0));
    // The cast is valid because CreatePage gives every page a QVBoxLayout.
    static_cast<QVBoxLayout*>(p0->layout())->addStretch(1);

    // Page 1
    QWidget* p1 = CreatePage(QStringLiteral("Step 1: Define Subject Areas"),
                             QStringLiteral("Please add the subject areas to export by clicking the button \"Add Subject Areas\" "));
    auto* grp = new QGroupBox(QStringLiteral("Subject Area"), p1);
    auto* glay = new QHBoxLayout(grp);
    lvSubjectArea = new TSubjectAreaListView(grp);
    lvSubjectArea->setObjectName(QStringLiteral("lvSubjectArea"));
    lvSubjectArea->setContextMenuPolicy(Qt::CustomContextMenu);
    glay->addWidget(lvSubjectArea, 1);
    pnlSubjectAreaButtons = new QWidget(grp);
    pnlSubjectAreaButtons->setObjectName(QStringLiteral("pnlSubjectAreaButtons"));
    auto* side = new QVBoxLayout(pnlSubjectAreaButtons);
    side->setContentsMargins(0, 0, 0, 0);
    auto* btnAdd = new QPushButton(S_ThemeIcon(QStringLiteral("list-add")), QStringLiteral("Add Subject Areas"),
                                   pnlSubjectAreaButtons);
    btnAdd->setObjectName(QStringLiteral("btnAddSubjectAreas"));
    btnAdd->setToolTip(QStringLiteral("Add subject areas to the export selection"));
    auto* btnRemove = new QPushButton(S_ThemeIcon(QStringLiteral("list-remove")), QStringLiteral("Remove"), pnlSubjectAreaButtons);
    btnRemove->setObjectName(QStringLiteral("btnRemoveSubjectAreas"));
    btnRemove->setToolTip(QStringLiteral("Remove the selected subject areas from the export selection"));
    side->addWidget(btnAdd);
    side->addWidget(btnRemove);
    side->addStretch(1);
    glay->addWidget(pnlSubjectAreaButtons);
    p1->layout()->addWidget(grp);
    connect(btnAdd, &QPushButton::clicked, this, [this] { actAddSubjectAreaExecute(); });
    connect(btnRemove, &QPushButton::clicked, this, [this] { actRemoveSubAreasExecute(); });
    // On the list, Insert adds subject areas and Delete removes the selected ones.
    auto* insertKey = new QShortcut(QKeySequence(Qt::Key_Insert), lvSubjectArea, nullptr, nullptr, Qt::WidgetShortcut);
    // Both shortcuts act only while the list itself has the focus, so Delete pressed in another
    // control does not remove subject areas.
    connect(insertKey, &QShortcut::activated, this, [this] { actAddSubjectAreaExecute(); });
    auto* deleteKey = new QShortcut(QKeySequence(Qt::Key_Delete), lvSubjectArea, nullptr, nullptr, Qt::WidgetShortcut);
    connect(deleteKey, &QShortcut::activated, this, [this] { actRemoveSubAreasExecute(); });
    connect(lvSubjectArea, &QWidget::customContextMenuRequested, this, [this](const QPoint& APos) {
        QMenu menu(this);
        menu.addAction(S_ThemeIcon(QStringLiteral("list-add")), QStringLiteral("Add Subject Areas"), this,
                       [this] { actAddSubjectAreaExecute(); });
        QAction* rem = menu.addAction(S_ThemeIcon(QStringLiteral("list-remove")), QStringLiteral("Remove"), this,
                                      [this] { actRemoveSubAreasExecute(); });
        QAction* all = menu.addAction(QStringLiteral("Remove All"), this, [this] { actRemoveAllSubjectAreasExecute(); });
        menu.addSeparator();
        // Works on the current row, not on the whole selection: with three rows selected it shows
        // the one that has the focus.
        QAction* show = menu.addAction(QStringLiteral("Show All Tables and Views of the Selected Subject Area"), this, [this] {
            if (ShowSubjectAreaHook() && lvSubjectArea->currentItem())
                ShowSubjectAreaHook()(this, lvSubjectArea->currentItem()->text(1).toInt());
        });
        const bool sel = lvSubjectArea->topLevelItemCount() > 0 && !lvSubjectArea->selectedItems().isEmpty();
        rem->setEnabled(sel);
        all->setEnabled(lvSubjectArea->topLevelItemCount() > 0);
        show->setEnabled(sel && ShowSubjectAreaHook() != nullptr);
        menu.exec(lvSubjectArea->viewport()->mapToGlobal(APos));
    });
    // The picker may not be open, so its pointer is tested before its list is compared. The list
    // also accepts itself, which has no effect because dropEvent does not call DroppedFrom for its
    // own rows.
    lvSubjectArea->AcceptsFrom = [this](TSubjectAreaListView* ASource) {
        return ASource == lvSubjectArea || (oAddFrm && ASource == oAddFrm->lvSubModels);
    };
    lvSubjectArea->DroppedFrom = [this](TSubjectAreaListView* ASource) { MoveSelected(ASource, lvSubjectArea); };

    // Page 2
    QWidget* p2 = CreatePage(QStringLiteral("Step 2: Export Subject Areas To..."),
                             QStringLiteral("Please select where to export the subject areas and define the export settings"));
    auto* typeBox = new QGroupBox(QStringLiteral("Export To"), p2);
    typeBox->setObjectName(QStringLiteral("rgpExportType"));
    auto* tlay = new QVBoxLayout(typeBox);
    rgpExportType = new QButtonGroup(this);
    for (TExportType t : OfferedExportTypes()) {
        auto* rb = new QRadioButton(ExportTypeAsDisplayName(t), typeBox);
        // The button id is the number of the export type, which lets SelectedExportType cast it
        // straight back. Types that are not offered have no button, so looking one up by type can
        // give null.
        rgpExportType->addButton(rb, int(t));
        tlay->addWidget(rb);
    }
    auto* right = new QVBoxLayout;
    pnlFile = new QGroupBox(QStringLiteral("File Name and Location"), p2);
    auto* flay = new QFormLayout(pnlFile);
    lblFileName = new QLabel(QStringLiteral("File Name"), pnlFile);
    auto* fileRow = new QHBoxLayout;
    edtFileName = new QLineEdit(pnlFile);
    edtFileName->setObjectName(QStringLiteral("edtFileName"));
    edtFileName->setMinimumWidth(edtFileName->fontMetrics().horizontalAdvance(QLatin1Char('x')) * 40);
    auto* browse = new QToolButton(pnlFile);
    browse->setIcon(S_ThemeIcon(QStringLiteral("document-save")));
    browse->setToolTip(QStringLiteral("Choose the file"));
    connect(browse, &QToolButton::clicked, this, [this] {
        const QString f = QFileDialog::getSaveFileName(this, {}, edtFileName->text());
        if (!f.isEmpty())
            edtFileName->setText(f);
    });
    fileRow->addWidget(edtFileName, 1);
    fileRow->addWidget(browse);
    flay->addRow(lblFileName, fileRow);
    right->addWidget(pnlFile);
    pnlKandor = new QGroupBox(QStringLiteral("Model and Diagram Name"), p2);
    pnlKandor->setObjectName(QStringLiteral("pnlKandor"));
    auto* klay = new QFormLayout(pnlKandor);
    edtKandor_ModelName = new QLineEdit(pnlKandor);
    edtKandor_ModelName->setObjectName(QStringLiteral("edtKandor_ModelName"));
    edtKandor_DiagramName = new QLineEdit(pnlKandor);
    edtKandor_DiagramName->setObjectName(QStringLiteral("edtKandor_DiagramName"));
    klay->addRow(QStringLiteral("Model Name"), edtKandor_ModelName);
    klay->addRow(QStringLiteral("Diagram Name"), edtKandor_DiagramName);
    right->addWidget(pnlKandor);
    auto* verBox = new QGroupBox(QStringLiteral("ERwin Version"), p2);
    grpErwinVersion = verBox;
    auto* vlay = new QVBoxLayout(verBox);
    rbgERwinVer = new QButtonGroup(this);
    const std::pair<const char*, TErwinVersion> versions[] = {{"3.5 ERX", TErwinVersion::erwV35},
                                                              {"4.x ER1 via API", TErwinVersion::erwV40},
                                                              {"7.x / 8.x erwin via API", TErwinVersion::erwV70}};
    for (const auto& [text, v] : versions) {
        auto* rb = new QRadioButton(QString::fromLatin1(text), verBox);
        rbgERwinVer->addButton(rb, int(v));
        vlay->addWidget(rb);
        // A version whose target does not exist stays visible but cannot be chosen. TargetOf
        // accepts all three versions of the table, so this call raises nothing.
        rb->setEnabled(Skema2TargetExists(TargetOf(TExportType::expType_ERwin, v)));
    }
    right->addWidget(verBox);
    auto* notBox = new QGroupBox(QStringLiteral("ERwin Notation"), p2);
    grpErwinNotation = notBox;
    auto* nlay = new QVBoxLayout(notBox);
    rbgERwinNotation = new QButtonGroup(this);
    auto* idef = new QRadioButton(QStringLiteral("IDEF1x"), notBox);
    auto* ie = new QRadioButton(QStringLiteral("Information Engineering"), notBox);
    rbgERwinNotation->addButton(idef, int(TErwinNotationType::erw_notation_idef1x));
    rbgERwinNotation->addButton(ie, int(TErwinNotationType::erw_notation_infeng));
    nlay->addWidget(idef);
    nlay->addWidget(ie);
    right->addWidget(notBox);
    lblUnavailable = new QLabel(p2);
    lblUnavailable->setObjectName(QStringLiteral("lblUnavailable"));
    lblUnavailable->setWordWrap(true);
    lblUnavailable->setFrameShape(QFrame::StyledPanel);
    lblUnavailable->setMargin(8);
    lblUnavailable->hide();
    right->addWidget(lblUnavailable);
    right->addStretch(1);
    // The column keeps room for the widest fields any target shows (the longer file label of the comparison
    // file among them), so choosing a target never widens the wizard under the user's pointer.
    int widest = 0;
    // The short label comes last, so it is the one left in place after measuring, until
    // ShowTypeFields sets the label for the chosen type.
    for (const QString& label : {QStringLiteral("MTA File Name"), QStringLiteral("File Name")}) {
        lblFileName->setText(label);
        widest = std::max(widest, pnlFile->minimumSizeHint().width());
    }
    for (QWidget* fields : {pnlKandor, grpErwinVersion, grpErwinNotation})
        widest = std::max(widest, fields->minimumSizeHint().width());
    // Hidden boxes take no room in a layout, so this spacer of height 0 holds the measured width
    // for them.
    right->addSpacerItem(new QSpacerItem(widest, 0, QSizePolicy::MinimumExpanding, QSizePolicy::Minimum));
    auto* row = new QHBoxLayout;
    row->addWidget(typeBox);
    row->addLayout(right, 1);
    static_cast<QVBoxLayout*>(p2->layout())->addLayout(row, 1);
    // idClicked reports clicks of the user only, not setChecked. Code that selects a type
    // therefore goes through SelectExportType, which makes the same two calls itself.
    connect(rgpExportType, &QButtonGroup::idClicked, this, [this] {
        OfferTargetFileName();
        ShowTypeFields();
    });
    connect(rbgERwinVer, &QButtonGroup::idClicked, this, [this](int AId) {
        // Choosing 7.x turns model.erx into model.erwin. An empty field stays empty, since
        // otherwise it would hold a bare extension and pass for a file name.
        if (!edtFileName->text().isEmpty())
            edtFileName->setText(ReplaceExt(edtFileName->text(), ErwinExt(TErwinVersion(AId))));
        ShowTypeFields();
    });

    // Page 3
    QWidget* p3 = CreatePage(QStringLiteral("Step 3: Building Options"), QStringLiteral("Please select the options to build the export"));
    auto* par = new QGroupBox(QStringLiteral("Follow Parent Relationships"), p3);
    auto* play = new QFormLayout(par);
    play->setFieldGrowthPolicy(QFormLayout::FieldsStayAtSizeHint);
    edtLimitParentPKLevel = LevelEdit(QStringLiteral("edtLimitParentPKLevel"), par);
    edtLimitParentNonPKLevel = LevelEdit(QStringLiteral("edtLimitParentNonPKLevel"), par);
    play->addRow(QStringLiteral("Identifying Relationships up to level:"), edtLimitParentPKLevel);
    play->addRow(QStringLiteral("Non identifying Relationships up to level:"), edtLimitParentNonPKLevel);
    auto* chi = new QGroupBox(QStringLiteral("Follow Child Relationships"), p3);
    auto* clay = new QFormLayout(chi);
    clay->setFieldGrowthPolicy(QFormLayout::FieldsStayAtSizeHint);
    edtLimitChildLevel = LevelEdit(QStringLiteral("edtLimitChildLevel"), chi);
    cbLimitChildType = new QComboBox(chi);
    cbLimitChildType->setObjectName(QStringLiteral("cbLimitChildType"));
    // The index of the entry is cast to TExportChildRelatType and back, so the entries must stay
    // in the order of that enum.
    cbLimitChildType->addItems({QStringLiteral("identifying child relationships"), QStringLiteral("all child relationships")});
    clay->addRow(QStringLiteral("Down to level:"), edtLimitChildLevel);
    clay->addRow(QStringLiteral("Type:"), cbLimitChildType);
    auto* adv = new QGroupBox(QStringLiteral("Advanced Export Settings:"), p3);
    auto* alay = new QFormLayout(adv);
    alay->setFieldGrowthPolicy(QFormLayout::FieldsStayAtSizeHint);
    edtLimitNoOfEntities = LevelEdit(QStringLiteral("edtLimitNoOfEntities"), adv);
    // LevelEdit sets a range of 0 to 99, which suits levels but not a number of entities; 0
    // switches the limit off.
    edtLimitNoOfEntities->setRange(0, 999999);
    alay->addRow(QStringLiteral("Limit to No of entities (0=no limit):"), edtLimitNoOfEntities);
    cbLimitUsePhysTableNames = new QCheckBox(adv);
    cbLimitUsePhysTableNames->setObjectName(QStringLiteral("cbLimitUsePhysTableNames"));
    lblLimitUsePhysTableNames = new QLabel(QStringLiteral("export using Physical Table Names (not Table Names):"), adv);
    alay->addRow(lblLimitUsePhysTableNames, cbLimitUsePhysTableNames);
    const TTalvexRepoSetting* repo = ERPModelExportEnvironment().RepoSetting;
    // The choice of physical names is shown for this ERP type only. It is decided once, when the
    // wizard is built, and there may be no repository settings at all.
    const bool psoft = repo && repo->ERPType == TERPType::ERPTypePSoft;
    lblLimitUsePhysTableNames->setVisible(psoft);
    cbLimitUsePhysTableNames->setVisible(psoft);
    p3->layout()->addWidget(par);
    p3->layout()->addWidget(chi);
    p3->layout()->addWidget(adv);
    static_cast<QVBoxLayout*>(p3->layout())->addStretch(1);

    // Page 4
    QWidget* p4 = CreatePage(QStringLiteral("Export Status"), {});
    lblStatus = new QLabel(QStringLiteral("..."), p4);
    lblStatus->setObjectName(QStringLiteral("lblStatus"));
    lblStatus->setTextInteractionFlags(Qt::TextSelectableByMouse);
    p4->layout()->addWidget(lblStatus);
    auto* counters = new QHBoxLayout;
    // Adds a caption with its value label to the row and hands the label out through ALabel. The
    // minimum width has room for seven digits, so the row does not shift while the numbers grow.
    auto counter = [&](const QString& ACaption, QLabel*& ALabel) {
        counters->addWidget(new QLabel(ACaption, p4));
        ALabel = new QLabel(QStringLiteral("-"), p4);
        ALabel->setMinimumWidth(ALabel->fontMetrics().horizontalAdvance(QStringLiteral("0000000")));
        counters->addWidget(ALabel);
    };
    counter(QStringLiteral("Entities:"), lblEntities);
    counter(QStringLiteral("Attributes:"), lblAttributes);
    counter(QStringLiteral("Domains:"), lblDomains);
    counter(QStringLiteral("Rels:"), lblRels);
    counters->addStretch(1);
    static_cast<QVBoxLayout*>(p4->layout())->addLayout(counters);
    FLogTree = new TLogTreeKW(p4);
    FLogTree->setObjectName(QStringLiteral("FLogTree"));
    FLogTree->ExpandLevel = 2;
    FLogTree->ExpandAndCollapseLevel = 10;
    FLogTree->setContextMenuPolicy(Qt::CustomContextMenu);
    static_cast<QVBoxLayout*>(p4->layout())->addWidget(FLogTree, 1);
    connect(FLogTree, &QWidget::customContextMenuRequested, this, [this](const QPoint& APos) {
        QMenu menu(this);
        menu.addAction(S_ThemeIcon(QStringLiteral("document-save")), QStringLiteral("Export Log ..."), this,
                       [this] { mnuExportLogTreeClick(); });
        menu.exec(FLogTree->viewport()->mapToGlobal(APos));
    });
    // The exporter is looked up at every event instead of being passed once, because RunExport
    // replaces it for each run and there is none before the first.
    InstallModelExportLogTreeEvents(*FLogTree, *lblStatus, [this] { return FERPModelExport.get(); },
                                    [this] { SetCounters(false); });

    auto* buttons = new QHBoxLayout;
    btnSchemabankEditor = new QPushButton(QStringLiteral("Show Schemabank Browser"), this);
    btnSchemabankEditor->setToolTip(QStringLiteral("Show the Schemabank Browser"));
    // There is no model to browse yet; RunExport enables the button after a run that leaves a
    // valid one.
    btnSchemabankEditor->setEnabled(false);
    btnBack = new QPushButton(QStringLiteral("< Back"), this);
    btnExport = new QPushButton(QStringLiteral("Next >"), this);
    btnExport->setObjectName(QStringLiteral("btnExport"));
    btnExport->setDefault(true);
    btnCancel = new QPushButton(QStringLiteral("Cancel"), this);
    btnStopExport = new QPushButton(S_ThemeIcon(QStringLiteral("process-stop")), QStringLiteral("Stop Export"), this);
    btnStopExport->setToolTip(QStringLiteral("Stop the running export"));
    buttons->addWidget(btnSchemabankEditor);
    buttons->addStretch(1);
    buttons->addWidget(btnStopExport);
    buttons->addWidget(btnBack);
    buttons->addWidget(btnExport);
    buttons->addWidget(btnCancel);
    lay->addLayout(buttons);
    connect(btnBack, &QPushButton::clicked, this, [this] { btnBackClick(); });
    connect(btnExport, &QPushButton::clicked, this, [this] { btnExportClick(); });
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(btnStopExport, &QPushButton::clicked, this, [this] { btnStopExportClick(); });
    connect(btnSchemabankEditor, &QPushButton::clicked, this, [this] {
        if (FERPModelExport)
            S_ShowErrors([this] { FERPModelExport->ShowDesignerModal(); });
    });
    pgcExport->setCurrentIndex(0);
    UpdateButtons();
}

// The exporter is a member and is destroyed before the child widgets, which go only with the
// QWidget base class. Detaching the list here keeps the tree from holding messages that no longer
// exist.
TfrmExportDMWizard::~TfrmExportDMWizard()
{
    if (FLogTree)
        FLogTree->SetLogList(nullptr);
}

// Gives the settings of the program, or a set of the wizard's own where the environment has none.
// The own set is created on first use and then kept, so a value stored on one page is found again
// on the next. The const_cast is there because even const methods may be the first to ask.
TTalvexProgSetting& TfrmExportDMWizard::Prog() const
{
    if (TTalvexProgSetting* p = ERPModelExportEnvironment().ProgSetting)
        return *p;
    if (!FOwnProgSetting)
        const_cast<TfrmExportDMWizard*>(this)->FOwnProgSetting = std::make_unique<TTalvexProgSetting>();
    return *FOwnProgSetting;
}

// Adds a page with a bold heading, 1.3 times the normal size, and a text below it unless that is
// empty, as on the status page. The new page goes to the end of the stack, so the order of the
// calls decides the page numbers.
QWidget* TfrmExportDMWizard::CreatePage(const QString& ATitle, const QString& AIntro)
{
    auto* page = new QWidget(pgcExport);
    auto* lay = new QVBoxLayout(page);
    auto* title = new QLabel(ATitle, page);
    QFont f = title->font();
    f.setBold(true);
    f.setPointSizeF(f.pointSizeF() * 1.3);
    title->setFont(f);
    lay->addWidget(title);
    if (!AIntro.isEmpty()) {
        auto* intro = new QLabel(QString(AIntro).replace(QStringLiteral("\r\n"), QStringLiteral("\n")), page);
        intro->setWordWrap(true);
        lay->addWidget(intro);
    }
    pgcExport->addWidget(page);
    return page;
}

// Asks the database at each call and keeps no copy, so areas created while the wizard is open turn
// up the next time the picker is filled. The order by id is the order in which the picker first
// lists them.
QList<std::pair<int, QString>> TfrmExportDMWizard::RepositorySubjectAreas() const
{
    QList<std::pair<int, QString>> out;
    TDD_SubjectArea any;
    TADxQueryVarKW qry = TEntityObjSQLHelperKW::SQLCreateQuery(any);
    qry->SetSQLText(QStringLiteral("SELECT DD_SUBJECTAREA_ID, DD_SUBJECTAREANAME FROM DD_SUBJECTAREA ORDER BY DD_SUBJECTAREA_ID"));
    qry->Open();
    for (; !qry->Eof(); qry->Next())
        out << std::pair{qry->Fields()[0].AsInteger(), qry->Fields()[1].AsString()};
    return out;
}

// Moves the selected rows by adding copies to the end of the target list and deleting the
// originals. Drag and drop, the picker's Add and the wizard's Remove with an open picker all end
// here. With nothing selected no row changes.
void TfrmExportDMWizard::MoveSelected(TSubjectAreaListView* ASrcList, TSubjectAreaListView* ADstList)
{
    if (ASrcList == ADstList)
        return;
    QList<QTreeWidgetItem*> sel = ASrcList->selectedItems();
    // The selection does not promise the order of the rows. Sorted by position, rows 5, 2 and 9 of
    // which first 9 and then 5 were clicked arrive as 5, 9. This has to happen before the loop,
    // because deleting rows shifts the positions.
    std::sort(sel.begin(), sel.end(), [ASrcList](QTreeWidgetItem* a, QTreeWidgetItem* b) {
        return ASrcList->indexOfTopLevelItem(a) < ASrcList->indexOfTopLevelItem(b);
    });
    for (QTreeWidgetItem* item : sel) {
        // Name and id are read from the row, so it can only be deleted after this call. The delete
        // also takes it out of the source list.
        ADstList->AddArea(item->text(1).toInt(), item->text(0));
        delete item;
    }
    UpdateButtons();
}

// Prefers the diagrammer, then CSV, then whatever is offered first. Without any offered type the
// result is Unknown, which CheckPage2 turns away with a message.
TExportType TfrmExportDMWizard::FirstUseExportType() const
{
    for (TExportType t : {TExportType::expType_ERDiagrammer, TExportType::expType_CSVFile})
        if (rgpExportType->button(int(t)))
            return t;
    const QList<QAbstractButton*> offered = rgpExportType->buttons();
    return offered.isEmpty() ? TExportType::expType_Unknown : TExportType(rgpExportType->id(offered.first()));
}

// A type without a button leaves the present choice alone. File name and fields are refreshed in
// either case, because checking a button from code does not trigger the click handler.
void TfrmExportDMWizard::SelectExportType(TExportType AType)
{
    if (QAbstractButton* b = rgpExportType->button(int(AType)))
        b->setChecked(true);
    OfferTargetFileName();
    ShowTypeFields();
}

void TfrmExportDMWizard::OfferTargetFileName()
{
    // Each target offers the file it wrote last, never the one of the target chosen before it.
    const TTalvexProgSetting& prog = Prog();
    // ERwin and ER/Studio share one remembered file. The last branch takes in the CSV types and
    // also those without a file, whose name field ShowTypeFields hides; with no type chosen the
    // field is left as it is.
    const TExportType t = SelectedExportType();
    if (t == TExportType::expType_ERwin || t == TExportType::expType_Embarcadero)
        S_SetOfferedPath(*edtFileName, prog.ExpErwinFileName);
    else if (t == TExportType::expType_MTACompare)
        S_SetOfferedPath(*edtFileName, prog.ExpMTACompareFileName);
    else if (IsDataArchitectureType(t))
        S_SetOfferedPath(*edtFileName, prog.ExpZerix_NSWFileName);
    else if (t == TExportType::expType_Pd)
        S_SetOfferedPath(*edtFileName, prog.ExpPdFileName);
    else if (t != TExportType::expType_Unknown)
        S_SetOfferedPath(*edtFileName, prog.ExpCSVFlatFileName);
}

// The group reports a negative id while no button is checked, which becomes Unknown here.
TExportType TfrmExportDMWizard::SelectedExportType() const
{
    const int id = rgpExportType->checkedId();
    return id < 0 ? TExportType::expType_Unknown : TExportType(id);
}

// An empty result means that nothing stands in the way, either because the target needs no tool or
// because the factory gives no reason against it. With no version checked, 3.5 is assumed, as in
// CheckPage2, and that version needs no tool.
QString TfrmExportDMWizard::UnavailableReason() const
{
    const int version = rbgERwinVer->checkedId() < 0 ? int(TErwinVersion::erwV35) : rbgERwinVer->checkedId();
    const std::optional<TAutomationTool> tool = AutomationToolOf(SelectedExportType(), TErwinVersion(version));
    return tool ? AutomationFactory().UnavailableReason(*tool) : QString();
}

void TfrmExportDMWizard::ShowTypeFields()
{
    const TExportType t = SelectedExportType();
    // A tool that cannot run here asks for no file; the wizard says why instead.
    const QString reason = UnavailableReason();
    pnlFile->setVisible(UsesFile(t) && reason.isEmpty());
    // The names are the target's settings, kept whether or not its tool runs here.
    pnlKandor->setVisible(t == TExportType::expType_ZerixCorundPF);
    lblUnavailable->setText(reason);
    lblUnavailable->setVisible(!reason.isEmpty());
    const bool erwin = t == TExportType::expType_ERwin;
    grpErwinVersion->setVisible(erwin);
    // The notation can be chosen for version 7.x only, so this must run again whenever the version
    // changes, not just the type.
    grpErwinNotation->setVisible(erwin && rbgERwinVer->checkedId() == int(TErwinVersion::erwV70));
    lblFileName->setText(t == TExportType::expType_MTACompare ? QStringLiteral("MTA File Name") : QStringLiteral("File Name"));
    // Only this version passes TargetOf for ER/Studio. Checking the button from code does not
    // trigger the version handler, so there is no call back into this method.
    if (t == TExportType::expType_Embarcadero)
        rbgERwinVer->button(int(TErwinVersion::erwV35))->setChecked(true);
}

// Derives every caption and state from the page number and FRunning, so it has to be called after
// each change of either one. Pages 3 and 4 both say Start Export, since the status page can start
// the run again. During a run only Stop Export stays usable among the wizard's navigation buttons.
void TfrmExportDMWizard::UpdateButtons()
{
    const int page = pgcExport->currentIndex();
    btnExport->setText(page >= 3 ? QStringLiteral("Start Export") : QStringLiteral("Next >"));
    btnCancel->setText(page == 4 ? QStringLiteral("Close") : QStringLiteral("Cancel"));
    btnBack->setEnabled(!FRunning && page != 0);
    btnExport->setEnabled(!FRunning);
    btnCancel->setEnabled(!FRunning);
    btnStopExport->setEnabled(FRunning);
    btnStopExport->setVisible(page == 4);
}

// Goes back one page without checking or storing anything; what was entered on the page being left
// is saved only on the way forward.
void TfrmExportDMWizard::btnBackClick()
{
    if (pgcExport->currentIndex() > 0)
        pgcExport->setCurrentIndex(pgcExport->currentIndex() - 1);
    UpdateButtons();
}

// Checks the target page, stores its values and fills the options page. A false result keeps the
// user on the page, after a message or a declined replacement. A target setting is written only
// when its own checks have passed, and the export type last of all.
bool TfrmExportDMWizard::CheckPage2()
{
    const TExportType t = SelectedExportType();
    if (t == TExportType::expType_Unknown) {
        S_EBox(QStringLiteral("No valid Export Type found!"));
        return false;
    }
    TTalvexProgSetting& prog = Prog();
    // This version also decides the file extension further down, so an unchecked group has to
    // count as 3.5 here.
    const auto ver = TErwinVersion(rbgERwinVer->checkedId() < 0 ? int(TErwinVersion::erwV35) : rbgERwinVer->checkedId());
    if (t == TExportType::expType_ZerixCorundPF) {
        const QString model = edtKandor_ModelName->text().trimmed();
        const QString diagram = edtKandor_DiagramName->text().trimmed();
        if (model.isEmpty()) {
            S_WBox(QStringLiteral("Please define a model name!"));
            return false;
        }
        if (diagram.isEmpty()) {
            S_WBox(QStringLiteral("Please define a diagram name!"));
            return false;
        }
        // Both names are checked before either is stored, so a missing diagram name leaves the
        // remembered pair untouched.
        prog.ExpKandorModelName = model;
        prog.ExpKandorDiagramName = diagram;
        prog.WriteToReg_Options_ExpKandor();
    } else if (UsesFile(t) && UnavailableReason().isEmpty()) {
        QString name = edtFileName->text().trimmed();
        if (name.isEmpty()) {
            S_WBox(QStringLiteral("Please define a file name!"));
            return false;
        }
        // From here on the name gets the extension that its target requires, whatever the user
        // typed.
        if (t == TExportType::expType_ERwin || t == TExportType::expType_Embarcadero)
            name = ReplaceExt(name, ErwinExt(t == TExportType::expType_Embarcadero ? TErwinVersion::erwV35 : ver));
        else if (t == TExportType::expType_Pellor || t == TExportType::expType_CSVFile) {
            // These two types leave an extension of the user's alone: orders becomes orders.dat,
            // but orders.txt stays.
            if (QFileInfo(name).suffix().isEmpty())
                name += QStringLiteral(".dat");
        } else if (t == TExportType::expType_MTACompare)
            name = ReplaceExt(name, QStringLiteral(".mta"));
        else if (IsDataArchitectureType(t))
            name = ReplaceExt(name, QStringLiteral(".dbm"));
        else if (t == TExportType::expType_Pd)
            name = ReplaceExt(name, QStringLiteral(".pdm"));
        // RunExport reads the file name from this field, so the corrected name has to go back into
        // it.
        edtFileName->setText(name);
        const QFileInfo fi(name);
        // The folder is tested only for a name that contains a slash; orders.dat alone is taken
        // relative to the current directory.
        if (name.contains(u'/') && !fi.absoluteDir().exists()) {
            S_WBox(QStringLiteral("File path is not valid! Please define a valid file name"));
            return false;
        }
        // This question comes after the extension was settled, so it asks about the file that will
        // really be written. Every answer but Yes keeps the user on the page.
        if (fi.exists() &&
            S_DBoxYesNoDefNo(QStringLiteral("The file %1 already exists. Do you want to replace the existing file?")
                                 .arg(fi.fileName())) != mrYes)
            return false;
        if (t == TExportType::expType_ERwin || t == TExportType::expType_Embarcadero) {
            prog.ExpErwinFileName = name;
            // RunExport takes the version for both types from this setting, so ER/Studio must
            // store 3.5 here or TargetOf would refuse it.
            prog.ExpErwinVersion = t == TExportType::expType_Embarcadero ? TErwinVersion::erwV35 : ver;
            if (rbgERwinNotation->checkedId() >= 0)
                prog.ExpErwinNotationType = TErwinNotationType(rbgERwinNotation->checkedId());
            prog.WriteToReg_Options_ExpErwin();
        } else if (t == TExportType::expType_MTACompare) {
            prog.ExpMTACompareFileName = name;
            prog.WriteToReg_Options_ExpMTACompare();
        } else if (IsDataArchitectureType(t)) {
            prog.ExpZerix_NSWFileName = name;
            prog.WriteToReg_Options_ExpZerix_NSW();
        } else if (t == TExportType::expType_Pd) {
            prog.ExpPdFileName = name;
            prog.WriteToReg_Options_ExpPd();
        } else {
            prog.ExpCSVFlatFileName = name;
            prog.WriteToReg_Options_ExpCSV();
        }
    } else if (t == TExportType::expType_ERwin) {
        // The erwin version decides the target even where its tool cannot run.
        prog.ExpErwinVersion = ver;
        if (rbgERwinNotation->checkedId() >= 0)
            prog.ExpErwinNotationType = TErwinNotationType(rbgERwinNotation->checkedId());
        prog.WriteToReg_Options_ExpErwin();
    }
    prog.ExpType = t;
    prog.WriteToReg_Options_ExpType();
    // The options are read again just before they are shown, so the page starts from the saved
    // values and not from changes that were left unsaved on an earlier visit.
    prog.ReadFromReg_Options_ExpGeneric();
    edtLimitParentPKLevel->setValue(prog.ExpLimitParentPKLevel);
    edtLimitParentNonPKLevel->setValue(prog.ExpLimitParentNonPKLevel);
    edtLimitChildLevel->setValue(prog.ExpLimitChildLevel);
    cbLimitChildType->setCurrentIndex(int(prog.ExpLimitChildType));
    edtLimitNoOfEntities->setValue(prog.ExpLimitNoOfEntities);
    cbLimitUsePhysTableNames->setChecked(prog.ExpUsePhysTableNames);
    return true;
}

// Handles Next and Start Export for the page in view. A case that ends in break has changed the
// page and needs UpdateButtons below; a case that returns either keeps the user where he is or has
// seen to the buttons itself.
void TfrmExportDMWizard::btnExportClick()
{
    TTalvexProgSetting& prog = Prog();
    switch (pgcExport->currentIndex()) {
    case 0: {
        // The list is rebuilt from the saved selection each time the first page is left, so going
        // back that far drops changes that were not confirmed with Next.
        lvSubjectArea->clear();
        const QList<std::pair<int, QString>> all = RepositorySubjectAreas();
        const QStringList parts = prog.ExpSubjectAreas.split(u'|');
        // The setting holds id and name in turn: 3|Sales|7|Stock gives four parts, read as pairs
        // at 0 and 2. A last part without a partner is ignored, and an empty setting gives a
        // single part, so the loop does not run.
        for (int i = 0; i + 1 < parts.size(); i += 2) {
            bool ok = false;
            int id = parts[i].toInt(&ok);
            if (!ok)
                id = -1;
            // Id and name must both match the repository. An area that was deleted, renamed or
            // replaced by another under the same id is dropped from the selection, and a pair
            // stored twice is added once.
            for (const auto& [aid, aname] : all)
                if (aid == id && aname == parts[i + 1] && !lvSubjectArea->Ids().contains(id))
                    lvSubjectArea->AddArea(aid, aname);
        }
        pgcExport->setCurrentIndex(1);
        break;
    }
    case 1: {
        if (lvSubjectArea->topLevelItemCount() == 0) {
            S_IBox(QStringLiteral("Please select at least one subject area!"));
            return;
        }
        // Writes the pairs in the form that page 0 reads back, id first, in the order of the rows.
        QStringList parts;
        for (int i = 0; i < lvSubjectArea->topLevelItemCount(); ++i)
            parts << lvSubjectArea->topLevelItem(i)->text(1) << lvSubjectArea->topLevelItem(i)->text(0);
        prog.ExpSubjectAreas = parts.join(u'|');
        prog.WriteToReg_Options_ExpSubjectAreas();
        prog.ReadFromReg_Options_ExpType();
        if (QAbstractButton* b = rgpExportType->checkedButton()) {
            // An exclusive group does not let its checked button be cleared, so the rule is lifted
            // for a moment. Afterwards no type is chosen, and nothing from an earlier visit can
            // survive.
            rgpExportType->setExclusive(false);
            b->setChecked(false);
            rgpExportType->setExclusive(true);
        }
        // On first use nothing was chosen yet: the program's own diagrammer needs no other software.
        SelectExportType(rgpExportType->button(int(prog.ExpType)) ? prog.ExpType : FirstUseExportType());
        prog.ReadFromReg_Options_ExpErwin();
        prog.ReadFromReg_Options_ExpCSV();
        prog.ReadFromReg_Options_ExpMTACompare();
        prog.ReadFromReg_Options_ExpZerix_NSW();
        prog.ReadFromReg_Options_ExpPd();
        prog.ReadFromReg_Options_ExtKandor();
        edtKandor_ModelName->setText(prog.ExpKandorModelName);
        edtKandor_DiagramName->setText(prog.ExpKandorDiagramName);
        const TExportType t = SelectedExportType();
        // The saved version is restored only for the two types that share it. For the others the
        // group may stay unchecked, which the rest of the wizard reads as 3.5.
        if (t == TExportType::expType_ERwin || t == TExportType::expType_Embarcadero)
            if (QAbstractButton* b = rbgERwinVer->button(int(prog.ExpErwinVersion)))
                b->setChecked(true);
        // SelectExportType has already offered a name, but before the saved file names were read
        // above. Offering again puts the saved one into the field.
        OfferTargetFileName();
        rbgERwinNotation->button(int(prog.ExpErwinNotationType))->setChecked(true);
        // Must come after the version has been restored, because the notation box and the reason
        // for a missing tool depend on it.
        ShowTypeFields();
        pgcExport->setCurrentIndex(2);
        break;
    }
    case 2:
        if (!CheckPage2())
            return;
        pgcExport->setCurrentIndex(3);
        break;
    case 3:
        // Equal levels pass: 3 and 3 is accepted, 2 for identifying with 3 for non-identifying is
        // refused. Nothing has been stored at this point.
        if (edtLimitParentPKLevel->value() < edtLimitParentNonPKLevel->value()) {
            S_WBox(QStringLiteral("Level Limit for Indentifying Parent Relationships\r\nhas to be greater/equal the Limit \r\nfor "
                                  "the Non Identifying Parent Relationships"));
            return;
        }
        prog.ExpLimitParentPKLevel = edtLimitParentPKLevel->value();
        prog.ExpUsePhysTableNames = cbLimitUsePhysTableNames->isChecked();
        prog.ExpLimitParentNonPKLevel = edtLimitParentNonPKLevel->value();
        prog.ExpLimitChildLevel = edtLimitChildLevel->value();
        prog.ExpLimitChildType = TExportChildRelatType(cbLimitChildType->currentIndex());
        prog.ExpLimitNoOfEntities = edtLimitNoOfEntities->value();
        prog.WriteToReg_Options_ExpGeneric();
        pgcExport->setCurrentIndex(4);
        // RunExport comes back only when the run is over, so the status page is set up before it
        // starts.
        UpdateButtons();
        RunExport();
        return;
    // A further run from the status page takes the same choices and does not ask again.
    case 4: RunExport(); return;
    default: break;
    }
    UpdateButtons();
}

// A reset shows a dash in every counter, which tells a run that has not counted yet from one that
// exported 0. Without an exporter the numbers are 0.
void TfrmExportDMWizard::SetCounters(bool AReset)
{
    auto text = [&](int AValue) { return AReset ? QStringLiteral("-") : QLocale().toString(AValue); };
    const TERPModelExport* ex = FERPModelExport.get();
    lblEntities->setText(text(ex ? ex->NoOfEntitiesExported() : 0));
    lblAttributes->setText(text(ex ? ex->NoOfAttributesExported() : 0));
    lblDomains->setText(text(ex ? ex->NoOfDomainsExported() : 0));
    lblRels->setText(text(ex ? ex->NoOfRelationshipsExported() : 0));
}

// Runs the whole export inside this call. The window stays alive because the log events call
// processEvents, and that is why FRunning must be set and the buttons disabled first: a second
// click on Start Export could otherwise arrive in the middle of the run and replace the exporter
// at work.
void TfrmExportDMWizard::RunExport()
{
    FRunning = true;
    UpdateButtons();
    const TExportType type = SelectedExportType();
    bool closeAfter = false;
    try {
        // The tree still shows the messages of the previous exporter, which the next statement
        // destroys, so it has to let go of them first.
        FLogTree->SetLogList(nullptr);
        FERPModelExport = std::make_unique<TERPModelExport>();
        FLogTree->SetLogList(&FERPModelExport->LogTreeMessageList());
        lblStatus->setText(QStringLiteral("Starting export..."));
        btnSchemabankEditor->setEnabled(false);
        SetCounters(true);
        TTalvexProgSetting& prog = Prog();
        TERPModelExport& ex = *FERPModelExport;
        ex.LimitParentPKLevel = edtLimitParentPKLevel->value();
        const TTalvexRepoSetting* repo = ERPModelExportEnvironment().RepoSetting;
        // The type of the repository is tested again here, so a hidden check box cannot switch
        // physical names on.
        ex.LimitUsePhysTableNames = repo && repo->ERPType == TERPType::ERPTypePSoft && cbLimitUsePhysTableNames->isChecked();
        ex.LimitParentNonPKLevel = edtLimitParentNonPKLevel->value();
        ex.LimitChildLevel = edtLimitChildLevel->value();
        ex.LimitChildType = TExportChildRelatType(cbLimitChildType->currentIndex());
        ex.LimitNoOfEntities = edtLimitNoOfEntities->value();
        if (rbgERwinNotation->checkedId() >= 0)
            ex.ErwinNotationType = TErwinNotationType(rbgERwinNotation->checkedId());
        ex.TargetFileName = edtFileName->text();
        // Only the erwin types read a version; the others take 3.5 so that the version check passes.
        const bool erwin = type == TExportType::expType_ERwin || type == TExportType::expType_Embarcadero;
        const TERPModelExportTargetType target = TargetOf(type, erwin ? prog.ExpErwinVersion : TErwinVersion::erwV35);
        // The ids go out in the order of the rows. Log events arrive during this call and update
        // the status text and the counters.
        ex.BuildAndExportModel(lvSubjectArea->Ids(), target);
        SetCounters(false);
        // Brings a minimised main window back before one of the boxes below is shown.
        if (QWidget* main = parentWidget() ? parentWidget()->window() : nullptr; main && main->isMinimized())
            main->showNormal();
        // One outcome is reported, in this order: a stop by the user hides errors, and errors hide
        // the success text.
        if (ex.IsTerminated())
            S_IBox(QStringLiteral("Export terminated by the user"));
        else if (ex.HasErrorsInLog())
            S_IBox(QStringLiteral("Export raised errors. Please consult the log messages"));
        else if (const QString done = SuccessMessage(type); !done.isEmpty())
            S_IBox(done.contains(QLatin1String("%1")) ? done.arg(edtFileName->text()) : done);
        lblStatus->setText(ex.IsTerminated() ? QStringLiteral("Export terminated by the user") : QStringLiteral("Export finished"));
        // The browser depends on the model, not on the outcome: it is offered even after errors,
        // provided the model is valid.
        btnSchemabankEditor->setEnabled(ex.IsMetaValid());
        // Only the diagrammer closes the wizard, and only with no errors in the log; otherwise the
        // status page stays open so that the log can be read.
        closeAfter = type == TExportType::expType_ERDiagrammer && !ex.HasErrorsInLog();
    } catch (const std::exception& e) {
        btnSchemabankEditor->setEnabled(false);
        // Finds refusals such as "Export type not supported!" by their wording, so a change to
        // those texts in TargetOf decides whether this box appears.
        if (QString::fromUtf8(e.what()).contains(QLatin1String("not supported")))
            S_EBox(QString::fromUtf8(e.what()));
    }
    // Placed after the handler, so that the buttons come back after a failed run as well as after
    // a good one.
    FRunning = false;
    UpdateButtons();
    if (closeAfter)
        accept();
}

// Only asks the exporter to stop. The click comes in while a log event is processing events, and
// the request is noticed when a later event calls CheckTerminated.
void TfrmExportDMWizard::btnStopExportClick()
{
    if (FERPModelExport)
        FERPModelExport->Terminate();
}

void TfrmExportDMWizard::actAddSubjectAreaExecute()
{
    // An open picker is used again and only topped up by Init. It is placed beside the wizard only
    // when new, so a position the user gave it is kept.
    const bool opening = !oAddFrm;
    if (opening)
        oAddFrm = new TfrmAddSubjectArea(this);
    oAddFrm->Init(*lvSubjectArea);
    if (opening)
        // Placed with its content in place (the buttons it shows decide how narrow it may be): beside the
        // wizard, so the list where the chosen areas go stays in sight. Where the screen has no room beside
        // the wizard, it keeps the list's rows and the Add and Remove buttons in sight.
        S_PlaceBeside(*oAddFrm, *this, SubjectAreaListInSight());
    oAddFrm->show();
    oAddFrm->raise();
    oAddFrm->activateWindow();
}

QRect TfrmExportDMWizard::SubjectAreaListInSight() const
{
    // The list's header and its rows with room for a few more, and the buttons beside them; below them
    // the list is empty and may be covered.
    const int rowHeight = std::max(lvSubjectArea->sizeHintForRow(0), lvSubjectArea->fontMetrics().height() + 4);
    // Two rows to spare and never fewer than four in all: an empty list counts as 4 rows, five
    // areas as 7. In an empty list there is no row to measure, and the font height plus 4 takes
    // over.
    const int rows = std::max(lvSubjectArea->topLevelItemCount() + 2, 4);
    const QPoint listTop = lvSubjectArea->mapToGlobal(QPoint(0, 0));
    // The corners of a QRect are inclusive, hence the 1: a list at 100 with a height of 200 ends
    // at 299.
    const int listBottom = listTop.y() + lvSubjectArea->height() - 1;
    const int rowsBottom =
        lvSubjectArea->viewport()->mapToGlobal(QPoint(0, 0)).y() + rowHeight * rows + lvSubjectArea->frameWidth();
    // Takes the smaller bottom, so a list with more rows than fit ends at its own edge and not
    // somewhere below the wizard.
    QRect list(listTop, QPoint(listTop.x() + lvSubjectArea->width() - 1, std::min(listBottom, rowsBottom)));
    // The panel is as tall as the list, but its buttons sit at the top. The height of the size
    // hint covers just these, which leaves the empty part below free for the picker.
    const QRect buttons(pnlSubjectAreaButtons->mapToGlobal(QPoint(0, 0)),
                        QSize(pnlSubjectAreaButtons->width(), pnlSubjectAreaButtons->sizeHint().height()));
    return list.united(buttons);
}

void TfrmExportDMWizard::actRemoveSubAreasExecute()
{
    // With the picker open the rows go back to it and can be added again; without it they are
    // simply deleted, which leaves the repository as it was.
    if (oAddFrm)
        MoveSelected(lvSubjectArea, oAddFrm->lvSubModels);
    else
        qDeleteAll(lvSubjectArea->selectedItems());
    // MoveSelected does not refresh the picker, so Init does: it updates the text for an empty
    // list and the Add button, and appends areas that neither list holds.
    if (oAddFrm)
        oAddFrm->Init(*lvSubjectArea);
}

void TfrmExportDMWizard::actRemoveAllSubjectAreasExecute()
{
    // Here the rows are not moved one by one. Init sees an empty selection and lists every area of
    // the repository that the picker does not show yet.
    lvSubjectArea->clear();
    if (oAddFrm)
        oAddFrm->Init(*lvSubjectArea);
}

// Saves the messages of the latest run as XML. Before the first run there is no exporter and the
// command does nothing.
void TfrmExportDMWizard::mnuExportLogTreeClick()
{
    if (!FERPModelExport)
        return;
    TTalvexProgSetting& prog = Prog();
    QString repoName = ERPModelExportEnvironment().RepoSetting ? ERPModelExportEnvironment().RepoSetting->Name : QString();
    const QString safe = S_TextToFileName(repoName);
    const QString folder = prog.LastRepoExportLogPath.isEmpty() ? QDir::homePath() : prog.LastRepoExportLogPath;
    // The time down to the second is part of the proposed name, so logs of one repository saved
    // one after the other get different names. The repository name goes through S_TextToFileName
    // first because it becomes part of a path.
    const QString name = folder + QStringLiteral("/Talvex_Export_") + safe + u'_' +
                         QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddhhmmss")) + QStringLiteral(".xml");
    const QString chosen = SaveFileNameProvider()(this, QStringLiteral("Save Export Log as XML"), name);
    if (chosen.isEmpty())
        return;
    FERPModelExport->LogTreeMessageList().WriteToXMLFile(chosen);
    // The folder is remembered after the file was written, so a choice that failed with an
    // exception does not become the next proposal.
    prog.LastRepoExportLogPath = QFileInfo(chosen).absolutePath();
    prog.WriteToReg_Options_Pref_LastRepoExportLogPath();
    S_IBox(QStringLiteral("XML ") + u'\'' + chosen + QStringLiteral("' written"));
}

// Connects a log tree with a status label and a running export. The handlers keep a reference to
// the label, so it must live as long as the tree can raise events, whereas both functions are
// copied. ARunningExport may return null when nothing runs, but neither function may itself be
// empty, since they are called without a test.
void InstallModelExportLogTreeEvents(TLogTreeKW& ALogTree, QLabel& AStatus,
                                     std::function<TERPModelExport*()> ARunningExport,
                                     std::function<void()> AUpdateCounters)
{
    ALogTree.OnGetLogTreeNodeText = [](TLogTreeMessageKW* AMsg, QString& AText) {
        // A node reads like "Load tables 14:05:09", with " !Msg!" after it when the entry carries
        // a message, so that such entries stand out in a collapsed tree.
        AText = AMsg->LogTitle() + u' ' + S_DateTimeToQDateTime(AMsg->StartDate()).toString(QStringLiteral("hh:mm:ss"));
        if (!AMsg->LogMessage().isEmpty())
            AText += QStringLiteral(" !Msg!");
    };
    S_SetRunningTextLook(AStatus);
    ALogTree.OnUpdateStatusText = [&AStatus, ARunningExport](const QString& AText) {
        // The check comes before the label is touched, so a request to stop is seen at the next
        // status text.
        if (TERPModelExport* e = ARunningExport())
            e->CheckTerminated();
        AStatus.setText(AText);
        // Lets the window repaint and a click on Stop Export come through while the export
        // occupies the same thread.
        QCoreApplication::processEvents();
    };
    ALogTree.OnChangeLogs = [ARunningExport, AUpdateCounters](TLogTreeMessageKW*) {
        if (TERPModelExport* e = ARunningExport())
            e->CheckTerminated();
        // Runs for each change in the log, which keeps the counters moving during the run.
        AUpdateCounters();
        QCoreApplication::processEvents();
    };
}
