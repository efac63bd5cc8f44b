/*
 * A modal dialog that walks through six stacked pages and fills in one repository definition: its
 * name, its own database, the type of the source system and the connection to it. Init lends it a
 * setting and loads the controls; from then on the controls hold the working state, and
 * CopyControlsTo writes it back when done accepts. Choices on earlier pages decide what later
 * pages show, so the PreparePage methods must run before their page appears. Test and create
 * buttons build temporary settings from the controls, so trying something leaves the definition as
 * it was. Handlers raise their errors, and the signal connections wrap them in S_ShowErrors.
 */
#include "fRepositoryWizard.h"

#include "actions/dmTalvexActions.h"
#include "application/kwDialogUtils.h"
#include "application/kwLook.h"
#include "connections/kwADx.h"
#include "database/kwDBRepositoryMgr.h"
#include "dmTalvex.h"
#include "settings/TalvexProgSettings.h"
#include "settings/TalvexRepoSettings.h"
#include "stdcontrols/kwStdCtrFolder.h"
#include "stdcontrols/kwStdCtrFrames.h"
#include "utils/kwError.h"

#include "Abort.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

// Both hooks may stay empty. Without ExtractorInfo, PreparePage4 falls back to three source
// database types and hides the grant button; without ShowGrantSQL, the grant script appears in a
// plain read-only window built in btnGrantSQLClick.
TRepositoryWizardHooksKW TfrmRepositoryWizard::Hooks;

namespace {

const QString CrLf = QStringLiteral("\r\n");
// These two captions fill rgSourceConnectionType in this order. ChosenViaRFC goes by position 1
// and not by the text, so the wording can change freely but the order cannot.
const QString DirectDBConnect = QStringLiteral("Direct DB Connect");
const QString SAPRFCConnect = QStringLiteral("SAP RFC Connect");

// The message of a caught exception as a QString. The program's own Exception type carries its
// message as text already; the what() of another exception is read as UTF-8.
QString MessageOf(const std::exception& e)
{
    if (const auto* own = dynamic_cast<const Exception*>(&e))
        return own->Message();
    return QString::fromUtf8(e.what());
}

// The integer of a field, or the conversion message the page checks quote.
std::optional<int> IntOf(const QString& AText, QString& AMessage)
{
    // The flag is needed because toInt also gives 0 for a text it cannot convert, and 0 is a valid
    // entry. Blanks around the number are accepted: " 30 " gives 30.
    bool ok = false;
    const int v = AText.trimmed().toInt(&ok);
    if (ok)
        return v;
    // The text is quoted as typed, blanks included. AMessage is set on this path alone, so a
    // caller may read it when the result is empty and not otherwise.
    AMessage = QStringLiteral("'") + AText + QStringLiteral("' is not a valid integer value");
    return std::nullopt;
}

// A failed check: the field gets the focus and the message is raised for the default handler.
[[noreturn]] void Refuse(QWidget* AField, const QString& AMessage)
{
    // The focus has to be set first, since the next call leaves the function by raising. A null
    // field is allowed and raises without moving the focus.
    if (AField)
        AField->setFocus();
    SchemabankError(AMessage);
}

// A non-empty field must hold an integer; empty gives -1.
int TimeoutOf(QLineEdit* AField)
{
    // "30" gives 30, a blank field gives -1, and "3x" is refused with the conversion message. The
    // -1 is what the settings hold for a timeout that was not set; TimeoutText turns it back into
    // an empty field.
    if (AField->text().trimmed().isEmpty())
        return -1;
    QString msg;
    const auto v = IntOf(AField->text(), msg);
    if (!v)
        Refuse(AField, QStringLiteral("Connection Timeout is not valid!") + CrLf + QStringLiteral("Details: ") + msg);
    return *v;
}

// The counterpart of TimeoutOf: -1 becomes an empty field, while 0 is a real value and shows as
// "0". Loading and storing an untouched timeout therefore gives the same number.
QString TimeoutText(int AValue)
{
    return AValue == -1 ? QString() : QString::number(AValue);
}

// A text the group does not hold falls back to the first button, so a group with items ends up
// with a choice. An empty group gets -1.
void SelectRadioByText(TRadioGroupKW* AGroup, const QString& AText)
{
    const int i = AGroup->Items().indexOf(AText);
    AGroup->SetItemIndex(i >= 0 ? i : (AGroup->Items().isEmpty() ? -1 : 0));
}

// The item with that text, else no item.
void SelectComboByText(QComboBox* ACombo, const QString& AText)
{
    // The two flags together ask for a whole-string comparison that respects case. findText gives
    // -1 when nothing matches, so an unknown stored name leaves the combo without a selection
    // instead of showing a wrong one.
    ACombo->setCurrentIndex(AText.isEmpty() ? -1
                                            : ACombo->findText(AText, Qt::MatchFixedString | Qt::MatchCaseSensitive));
}

// Gives an empty text when nothing is selected. It reads the chosen item and not the edit text, so
// it suits the combos that are not editable; the Siebel and SAP language combos accept typed text
// and are read through currentText.
QString SelectedText(const QComboBox* ACombo)
{
    return ACombo->currentIndex() >= 0 ? ACombo->itemText(ACombo->currentIndex()) : QString();
}

// The label's own font is copied and made bold, so its family and size stay as they were.
QLabel* Heading(const QString& AText)
{
    auto* l = new QLabel(AText);
    QFont f = l->font();
    f.setBold(true);
    l->setFont(f);
    return l;
}

// Adding the edit to the layout makes it a child of the returned widget. A form row then holds
// that wrapper and not the edit, which is why the timeout rows keep a pointer to the wrapper to
// hide or show themselves.
QWidget* WithUnit(QLineEdit* AEdit, const QString& AUnit)
{
    auto* w = new QWidget;
    auto* h = new QHBoxLayout(w);
    h->setContentsMargins(0, 0, 0, 0);
    h->addWidget(AEdit);
    h->addWidget(new QLabel(AUnit));
    h->addStretch(1);
    return w;
}

// The combo takes the spare width and the two buttons keep their natural size. The wrapper has no
// parent yet; the form it is added to becomes its owner.
QWidget* ComboWithButtons(QComboBox* ACombo, QPushButton* ANew, QPushButton* AEdit)
{
    auto* w = new QWidget;
    auto* h = new QHBoxLayout(w);
    h->setContentsMargins(0, 0, 0, 0);
    h->addWidget(ACombo, 1);
    h->addWidget(ANew);
    h->addWidget(AEdit);
    return w;
}

// Makes a push button under a fixed object name. The icon is optional; AIcon names a theme icon
// and may be null, as for the Back, Next, Ok and Cancel buttons.
QPushButton* Button(const QString& AName, const QString& ACaption, const char* AIcon = nullptr)
{
    auto* b = new QPushButton(ACaption);
    b->setObjectName(AName);
    if (AIcon)
        b->setIcon(S_ThemeIcon(QString::fromLatin1(AIcon)));
    // Push buttons in a dialog are auto-default unless told otherwise, so Return on a focused one
    // would press it. Switching this off leaves Return to the default button; the constructor
    // gives that role to btnNext.
    b->setAutoDefault(false);
    return b;
}

// Returns the widget under its own type, so it can be created, named and assigned to a member in
// one expression.
template <class T> T* Named(T* AWidget, const char* AName)
{
    AWidget->setObjectName(QString::fromLatin1(AName));
    return AWidget;
}

// ANameRule, when given, is the rule a typed or chosen file name keeps: applied to a typed name before the dialog
// offers it (so dialog and field agree) and to the chosen one.
QWidget* FolderEdit(QLineEdit* AEdit, const QString& ATitle, bool AFolder, const QStringList& AFilters = {},
                    const std::function<QString(const QString&)>& ANameRule = {})
{
    auto* w = new QWidget;
    auto* h = new QHBoxLayout(w);
    h->setContentsMargins(0, 0, 0, 0);
    h->addWidget(AEdit, 1);
    auto* b = new QToolButton;
    // The button's name is derived from the edit's, so the edit must have its object name before
    // it is passed in. For edJDEXMLDirectory the button is named edJDEXMLDirectoryButton.
    b->setObjectName(AEdit->objectName() + QStringLiteral("Button"));
    b->setIcon(S_ThemeIcon(QStringLiteral("document-open")));
    b->setToolTip(ATitle);
    h->addWidget(b);
    // The edit is the context object of the connection, so the connection ends with the edit and
    // the captured pointer is not used after that. The title, the filters and the name rule are
    // captured by value because the click comes long after this function has returned.
    QObject::connect(b, &QToolButton::clicked, AEdit, [AEdit, ATitle, AFolder, AFilters, ANameRule] {
        // isModified is true when the user typed since the last setText. A stored name is thus
        // offered unchanged, while a typed one is brought into its final form before the dialog
        // shows it.
        if (ANameRule && AEdit->isModified())
            AEdit->setText(ANameRule(AEdit->text()));
        TFileDialogRequestKW r;
        // A save dialog also accepts a name that does not exist yet, which is needed to name a
        // database file that is still to be created.
        r.Kind = AFolder ? TFileDialogKindKW::fdkFolder : TFileDialogKindKW::fdkSave;
        r.Title = ATitle;
        r.NameFilters = AFilters;
        const QFileInfo fi(AEdit->text());
        // The dialog opens where the field points. With "/data/demo.sdb" it gets the folder
        // "/data" and the file name "demo.sdb"; for a folder field the text itself is the folder
        // and no file name is passed. An empty field passes no folder.
        r.Directory = AEdit->text().isEmpty() ? QString() : (AFolder ? AEdit->text() : fi.absolutePath());
        r.FileName = AFolder ? QString() : fi.fileName();
        if (!AFolder)
            r.DefaultExt = QStringLiteral("sdb");
        // An empty result leaves the field as it is. setText also clears the modified flag, so the
        // chosen name, which already went through the rule here, is not treated as typed text
        // later.
        if (const auto chosen = S_RunFileDialog(r))
            AEdit->setText(ANameRule ? ANameRule(*chosen) : *chosen);
    });
    return w;
}

// The button of a radio group that takes the focus: the checked one, else the first (arrow keys move from there).
QWidget* FocusOf(TRadioGroupKW* AGroup)
{
    // A group without items has no button to give, so the group itself takes the focus. Otherwise
    // an ItemIndex of -1 is raised to 0, which picks the first button.
    if (AGroup->Items().isEmpty())
        return AGroup;
    return AGroup->Button(std::max(AGroup->ItemIndex(), 0));
}

// A repository file name ends in ".sdb" (in any case): another extension of the file name itself is replaced, never
// a dot in a folder name; a name ending in a dot gets the extension after it.
QString WithSdbExtension(const QString& AName)
{
    // An empty name stays empty; otherwise a blank field would turn into a file called ".sdb".
    if (AName.isEmpty())
        return AName;
    // QFileInfo looks for the suffix in the last path component. For "/data.old/demo" the suffix
    // is empty, so the dot in the folder name is left alone and the result is
    // "/data.old/demo.sdb".
    const QFileInfo fi(AName);
    const QString suffix = fi.suffix();
    if (suffix.compare(QStringLiteral("sdb"), Qt::CaseInsensitive) == 0)
        return AName;
    // "demo." has an empty suffix too, but adding ".sdb" would give "demo..sdb". The dot that is
    // already there is used, which gives "demo.sdb".
    if (AName.endsWith(u'.'))
        return AName + QStringLiteral("sdb");
    // For "demo.sqlite" the last 6 + 1 characters are cut, leaving "demo" and then "demo.sdb". A
    // name such as ".demo" consists of its suffix alone, so cutting would leave nothing of it; it
    // is kept whole and becomes ".demo.sdb". Of several extensions the last one is replaced:
    // "a.tar.gz" gives "a.tar.sdb".
    const QString base = suffix.isEmpty() || fi.fileName() == QStringLiteral(".") + suffix
                             ? AName
                             : AName.left(AName.size() - suffix.size() - 1);
    return base + QStringLiteral(".sdb");
}

// Shows or hides a form row with its caption, so no caption stands beside an empty place.
void SetRowVisible(QWidget* AField, bool AVisible)
{
    // The form can hide a row only for a field it holds directly. A field without a parent, or one
    // placed in a nested layout, fails the test and is shown or hidden by itself.
    if (auto* form = AField->parentWidget() ? qobject_cast<QFormLayout*>(AField->parentWidget()->layout()) : nullptr;
        form && form->indexOf(AField) >= 0)
        form->setRowVisible(AField, AVisible);
    else
        AField->setVisible(AVisible);
}

} // namespace

// Builds the controls, connects the signals and then lets FormCreate fill the lists. The order in
// which pages are added to pcWizard is their number, and GoToPage, FocusFirstField, btnNextClick
// and the prepare methods rely on these numbers, so a page inserted in between means changing them
// all. The window is not ready to be shown until Init has been called.
TfrmRepositoryWizard::TfrmRepositoryWizard(QWidget* AParent) : QDialog(AParent)
{
    setObjectName(QStringLiteral("frmRepositoryWizard"));
    setWindowTitle(QStringLiteral("Repository Wizard"));
    setWindowIcon(S_ApplicationIcon());
    // Widgets are created without a parent throughout. Adding them to a layout that belongs to
    // this dialog makes them its children, so they are destroyed with it and the member pointers
    // own nothing.
    auto* root = new QVBoxLayout(this);

    lblHeader = Named(Heading(QStringLiteral("Repository Wizard")), "lblHeader");
    lblHeaderText = Named(new QLabel, "lblHeaderText");
    root->addWidget(lblHeader);
    root->addWidget(lblHeaderText);

    pcWizard = Named(new QStackedWidget, "pcWizard");
    root->addWidget(pcWizard, 1);

    // Page 0: welcome.
    {
        auto* p = new QWidget;
        auto* v = new QVBoxLayout(p);
        lblWelcome = Named(new QLabel, "lblWelcome");
        lblWelcome->setWordWrap(true);
        v->addWidget(lblWelcome);
        v->addWidget(new QLabel(QStringLiteral("Please press the Next button to start the wizard.")));
        v->addStretch(1);
        pcWizard->addWidget(p);
    }
    // Page 1: name and description.
    {
        auto* p = new QWidget;
        auto* v = new QVBoxLayout(p);
        auto* gb = Named(new TGroupBoxKW, "gbDefinition");
        gb->SetCaption(QStringLiteral("Definition"));
        auto* f = new QFormLayout(gb);
        edRepoName = Named(new QLineEdit, "edRepoName");
        mmoRepoDescription = Named(new QPlainTextEdit, "mmoRepoDescription");
        f->addRow(QStringLiteral("Repository Name:"), edRepoName);
        f->addRow(QStringLiteral("Repository Description:"), mmoRepoDescription);
        v->addWidget(gb, 1);
        pcWizard->addWidget(p);
    }
    // Page 2: repository database.
    {
        auto* p = new QWidget;
        auto* v = new QVBoxLayout(p);
        rgRepoDBType = Named(new TRadioGroupKW, "rgRepoDBType");
        rgRepoDBType->SetCaption(QStringLiteral("Database Type"));
        rgRepoDBType->SetColumns(3);
        v->addWidget(rgRepoDBType);
        // Two sub-pages stand below the type choice: 0 for the server databases and 1 for SQLite.
        // PreparePage2 and FocusFirstField go by these numbers.
        pcRepoDB = Named(new QStackedWidget, "pcRepoDB");
        {
            auto* gb = Named(new TGroupBoxKW, "gbRepoDBConnection");
            gb->SetCaption(QStringLiteral("Database Connection"));
            auto* f = new QFormLayout(gb);
            cbRepoDBConnectionDefName = Named(new QComboBox, "cbRepoDBConnectionDefName");
            btnRepoDBNewConnectionDef = Button("btnRepoDBNewConnectionDef", QStringLiteral("New"), "document-new");
            btnRepoDBEditConnectionDef = Button("btnRepoDBEditConnectionDef", QStringLiteral("Edit"), "document-edit");
            f->addRow(
                QStringLiteral("Connection Name:"),
                ComboWithButtons(cbRepoDBConnectionDefName, btnRepoDBNewConnectionDef, btnRepoDBEditConnectionDef));
            edRepoDBUserName = Named(new QLineEdit, "edRepoDBUserName");
            edRepoDBPassword = Named(new QLineEdit, "edRepoDBPassword");
            edRepoDBPassword->setEchoMode(QLineEdit::Password);
            cbRepoDBCharEncoding = Named(new QComboBox, "cbRepoDBCharEncoding");
            f->addRow(QStringLiteral("Database Username:"), edRepoDBUserName);
            f->addRow(QStringLiteral("Database Password:"), edRepoDBPassword);
            f->addRow(QStringLiteral("Character Encoding"), cbRepoDBCharEncoding);
            edRepoDBCmdTimeout = Named(new QLineEdit, "edRepoDBCmdTimeout");
            pnlRepoDBCmdTimeout = Named(WithUnit(edRepoDBCmdTimeout, QStringLiteral("[sec]")), "pnlRepoDBCmdTimeout");
            f->addRow(QStringLiteral("Command Timeout:"), pnlRepoDBCmdTimeout);
            btnRepoDBConnectTest = Button("btnRepoDBConnectTest", QStringLiteral("Test Connection"), "network-connect");
            butRepoDBServerCreateDB = Button("butRepoDBServerCreateDB", QStringLiteral("Create Database"), "document-new");
            auto* buttons = new QHBoxLayout;
            buttons->addWidget(butRepoDBServerCreateDB);
            buttons->addWidget(btnRepoDBConnectTest);
            buttons->addStretch(1);
            f->addRow(QString(), buttons);
            pcRepoDB->addWidget(gb);
        }
        {
            auto* gb = Named(new TGroupBoxKW, "gbRepoDBConnectionSQLite");
            gb->SetCaption(QStringLiteral("Database Connection SQLite"));
            auto* f = new QFormLayout(gb);
            edRepoDBSQLiteDBFileName = Named(new QLineEdit, "edRepoDBSQLiteDBFileName");
            QWidget* fileEdit = FolderEdit(edRepoDBSQLiteDBFileName, QStringLiteral("DataBase File Name:"), false,
                                           S_FileDialogNameFilters(QStringLiteral("Text Documents (*.sdb)|*.sdb")),
                                           WithSdbExtension);
            // FolderEdit returns the wrapper, and the wrapper holds a single tool button, so the
            // search by type finds the right one.
            btnRepoDBSQLiteDBFileName = fileEdit->findChild<QToolButton*>();
            f->addRow(QStringLiteral("DataBase File Name:"), fileEdit);
            edRepoDBSQLiteCacheSize = Named(new QLineEdit, "edRepoDBSQLiteCacheSize");
            f->addRow(QStringLiteral("Cache Size DB Engine:"),
                      WithUnit(edRepoDBSQLiteCacheSize, QStringLiteral("[MB]")));
            butRepoDBSQLiteCreateDB =
                Button("butRepoDBSQLiteCreateDB", QStringLiteral("Create Database"), "document-new");
            btnRepoDBSQLiteConnectTest =
                Button("btnRepoDBSQLiteConnectTest", QStringLiteral("Test Connection"), "network-connect");
            auto* buttons = new QHBoxLayout;
            buttons->addWidget(butRepoDBSQLiteCreateDB);
            buttons->addWidget(btnRepoDBSQLiteConnectTest);
            buttons->addStretch(1);
            f->addRow(QString(), buttons);
            pcRepoDB->addWidget(gb);
        }
        v->addWidget(pcRepoDB);
        v->addStretch(1);
        pcWizard->addWidget(p);
    }
    // Page 3: ERP type.
    {
        auto* p = new QWidget;
        auto* v = new QVBoxLayout(p);
        rgERPType = Named(new TRadioGroupKW, "rgERPType");
        rgERPType->SetCaption(QStringLiteral("Type"));
        v->addWidget(rgERPType);
        v->addStretch(1);
        pcWizard->addWidget(p);
    }
    // Page 4: source database type and connection kind.
    {
        auto* p = new QWidget;
        auto* v = new QVBoxLayout(p);
        rgSourceDBType = Named(new TRadioGroupKW, "rgSourceDBType");
        rgSourceDBType->SetCaption(QStringLiteral("Database Type"));
        rgSourceDBType->SetColumns(2);
        v->addWidget(rgSourceDBType);
        // The connection type and the byte order box share one panel, so PreparePage4 can hide
        // both at once for a source that is not SAP.
        pnlSourceConnectionType = Named(new QWidget, "pnlSourceConnectionType");
        auto* pv = new QVBoxLayout(pnlSourceConnectionType);
        pv->setContentsMargins(0, 0, 0, 0);
        rgSourceConnectionType = Named(new TRadioGroupKW, "rgSourceConnectionType");
        rgSourceConnectionType->SetCaption(QStringLiteral("Connection Type"));
        pv->addWidget(rgSourceConnectionType);
        cbSourcePCByteOrder = Named(
            new QCheckBox(QStringLiteral("PC-Like Byte Order / Application Server on PC and not on a Workstation")),
            "cbSourcePCByteOrder");
        cbSourcePCByteOrder->setToolTip(QStringLiteral("SAP DB uses PC byte ordering (Little Endian)"));
        pv->addWidget(cbSourcePCByteOrder);
        v->addWidget(pnlSourceConnectionType);
        v->addStretch(1);
        pcWizard->addWidget(p);
    }
    // Page 5: source connection (database or RFC).
    {
        // This stack is page 5 itself, with no widget around it: sub-page 0 is the database
        // connection and sub-page 1 the RFC connection. PreparePage5 picks one by ChosenViaRFC.
        pcSource = Named(new QStackedWidget, "pcSource");
        {
            auto* sub = new QWidget;
            auto* v = new QVBoxLayout(sub);
            v->setContentsMargins(0, 0, 0, 0);
            auto* gb = Named(new TGroupBoxKW, "gbSourceDBConnection");
            gb->SetCaption(QStringLiteral("Database Connection"));
            auto* f = new QFormLayout(gb);
            cbSourceConnectionDefName = Named(new QComboBox, "cbSourceConnectionDefName");
            btnNewConnectionDefSource = Button("btnNewConnectionDefSource", QStringLiteral("New"), "document-new");
            btnEditConnectionDefSource = Button("btnEditConnectionDefSource", QStringLiteral("Edit"), "document-edit");
            f->addRow(
                QStringLiteral("Connection Name:"),
                ComboWithButtons(cbSourceConnectionDefName, btnNewConnectionDefSource, btnEditConnectionDefSource));
            edSourceUserName = Named(new QLineEdit, "edSourceUserName");
            edSourcePassword = Named(new QLineEdit, "edSourcePassword");
            edSourcePassword->setEchoMode(QLineEdit::Password);
            edSourceTableOwner = Named(new QLineEdit, "edSourceTableOwner");
            f->addRow(QStringLiteral("Database Username:"), edSourceUserName);
            f->addRow(QStringLiteral("Database Password:"), edSourcePassword);
            f->addRow(QStringLiteral("Table Owner:"), edSourceTableOwner);
            edSourceCmdTimeout = Named(new QLineEdit, "edSourceCmdTimeout");
            pnlSourceCmdTimeout = Named(WithUnit(edSourceCmdTimeout, QStringLiteral("[sec]")), "pnlSourceCmdTimeout");
            f->addRow(QStringLiteral("Command Timeout:"), pnlSourceCmdTimeout);
            btnGrantSQL = Button("btnGrantSQL", QStringLiteral("Grant SQL"), "text-x-sql");
            f->addRow(QString(), btnGrantSQL);
            v->addWidget(gb);
            // This group and the Siebel group below apply to certain source system types.
            // PreparePage5 shows or hides them according to the type chosen on page 3.
            gbJDEXMLPath = Named(new TGroupBoxKW, "gbJDEXMLPath");
            gbJDEXMLPath->SetCaption(QStringLiteral("JD Edwards EnterpriseOne XML Path"));
            auto* fj = new QFormLayout(gbJDEXMLPath);
            edJDEXMLDirectory = Named(new QLineEdit, "edJDEXMLDirectory");
            fj->addRow(QStringLiteral("XML Directory:"),
                       FolderEdit(edJDEXMLDirectory, QStringLiteral("XML Directory:"), true));
            v->addWidget(gbJDEXMLPath);
            gbSiebelRepository = Named(new TGroupBoxKW, "gbSiebelRepository");
            gbSiebelRepository->SetCaption(QStringLiteral("Siebel Repository Settings"));
            auto* fs = new QFormLayout(gbSiebelRepository);
            cbSiebelRepositoryName = Named(new QComboBox, "cbSiebelRepositoryName");
            // Editable, so the name can be entered without reading the list, which needs a working
            // connection to the source database.
            cbSiebelRepositoryName->setEditable(true);
            auto* siebelRow = new QHBoxLayout;
            siebelRow->addWidget(cbSiebelRepositoryName, 1);
            // The list is read on request through this button, because reading it connects to the
            // source. The handler puts back a name that was typed before.
            auto* siebelRead = new QToolButton;
            siebelRead->setObjectName(QStringLiteral("btnSiebelRepositoryNameDropDown"));
            siebelRead->setIcon(S_ThemeIcon(QStringLiteral("view-refresh")));
            siebelRow->addWidget(siebelRead);
            fs->addRow(QStringLiteral("Repository Name"), siebelRow);
            connect(siebelRead, &QToolButton::clicked, this,
                    [this] { S_ShowErrors([this] { cbSiebelRepositoryNameDropDown(); }); });
            v->addWidget(gbSiebelRepository);
            btnTestSourceDBConnection =
                Button("btnTestSourceDBConnection", QStringLiteral("Test Connection"), "network-connect");
            auto* row = new QHBoxLayout;
            row->addWidget(btnTestSourceDBConnection);
            row->addStretch(1);
            v->addLayout(row);
            v->addStretch(1);
            pcSource->addWidget(sub);
        }
        {
            auto* sub = new QWidget;
            auto* v = new QVBoxLayout(sub);
            v->setContentsMargins(0, 0, 0, 0);
            auto* gb = Named(new TGroupBoxKW, "gbRFCConnection");
            gb->SetCaption(QStringLiteral("RFC Connection"));
            auto* f = new QFormLayout(gb);
            edSAPRFCApplServer = Named(new QLineEdit, "edSAPRFCApplServer");
            edSAPRFCClientNo = Named(new QLineEdit, "edSAPRFCClientNo");
            edSAPRFCClientNo->setToolTip(QStringLiteral("Client number MANDT eg. 800"));
            edSAPRFCSystemNo = Named(new QLineEdit, "edSAPRFCSystemNo");
            edSAPRFCUserName = Named(new QLineEdit, "edSAPRFCUserName");
            edSAPRFCUserName->setToolTip(QStringLiteral("SAP Username"));
            edSAPRFCIniDest = Named(new QLineEdit, "edSAPRFCIniDest");
            edSAPRFCPassword = Named(new QLineEdit, "edSAPRFCPassword");
            edSAPRFCPassword->setEchoMode(QLineEdit::Password);
            cbSAPRFCGUIVersion = Named(new QComboBox, "cbSAPRFCGUIVersion");
            cbSAPRFCLanguage = Named(new QComboBox, "cbSAPRFCLanguage");
            cbSAPRFCLanguage->setEditable(true);
            edSAPRFCFuncName = Named(new QLineEdit, "edSAPRFCFuncName");
            edSAPRFCFuncName->setMaxLength(100);
            edSAPRFCExtractPath = Named(new QLineEdit, "edSAPRFCExtractPath");
            f->addRow(QStringLiteral("Application Server:"), edSAPRFCApplServer);
            f->addRow(QStringLiteral("SAP Client No.:"), edSAPRFCClientNo);
            f->addRow(QStringLiteral("System Number:"), edSAPRFCSystemNo);
            f->addRow(QStringLiteral("SAP Username:"), edSAPRFCUserName);
            auto* dest = new QWidget;
            auto* dh = new QHBoxLayout(dest);
            dh->setContentsMargins(0, 0, 0, 0);
            dh->addWidget(edSAPRFCIniDest, 1);
            dh->addWidget(new QLabel(QStringLiteral("(optional)")));
            f->addRow(QStringLiteral("SAPRFC.ini DEST:"), dest);
            f->addRow(QStringLiteral("SAP Password:"), edSAPRFCPassword);
            f->addRow(QStringLiteral("SAP GUI Version:"), cbSAPRFCGUIVersion);
            f->addRow(QStringLiteral("SAP Language:"), cbSAPRFCLanguage);
            f->addRow(QStringLiteral("RFC Function Name:"), edSAPRFCFuncName);
            f->addRow(QStringLiteral("RFC Extract Path:"),
                      FolderEdit(edSAPRFCExtractPath, QStringLiteral("RFC Extract Path:"), true));
            btnTestSourceRFCConnection =
                Button("btnTestSourceRFCConnection", QStringLiteral("Test Connection"), "network-connect");
            f->addRow(QString(), btnTestSourceRFCConnection);
            v->addWidget(gb);
            v->addStretch(1);
            pcSource->addWidget(sub);
        }
        pcWizard->addWidget(pcSource);
    }

    // Back and Next move through the pages on the left; Ok and Cancel end the wizard on the right.
    auto* buttons = new QHBoxLayout;
    auto* box = Named(new QDialogButtonBox, "pnlButtons");
    btnBack = Button("btnBack", QStringLiteral("< Back"));
    btnNext = Button("btnNext", QStringLiteral("Next >"));
    btnNext->setDefault(true);
    btnNext->setAutoDefault(true);
    btnCancel = Button("btnCancel", QStringLiteral("Cancel"));
    btnOk = Button("btnOk", QStringLiteral("Ok"));
    // Ok is not tied to the last page. A user may press it before Next has run the page checks,
    // which is why done tests the name again and CopyControlsTo checks the numbers again.
    box->addButton(btnOk, QDialogButtonBox::AcceptRole);
    box->addButton(btnCancel, QDialogButtonBox::RejectRole);
    buttons->addWidget(btnBack);
    buttons->addWidget(btnNext);
    buttons->addStretch(1);
    buttons->addWidget(box);
    root->addLayout(buttons);

    // Turns a member function into a slot that runs inside S_ShowErrors. The handlers report a
    // refused entry by raising, and an exception must not travel out of a slot into Qt's event
    // handling; a handler connected without this wrapper would do that.
    const auto guarded = [this](void (TfrmRepositoryWizard::*AHandler)()) {
        return [this, AHandler] { S_ShowErrors([this, AHandler] { (this->*AHandler)(); }); };
    };
    connect(btnNext, &QPushButton::clicked, this, guarded(&TfrmRepositoryWizard::btnNextClick));
    connect(btnBack, &QPushButton::clicked, this, guarded(&TfrmRepositoryWizard::btnBackClick));
    // accept ends in the virtual done, so the checks and the copying back to the setting happen
    // there, not in a handler of the button.
    connect(btnOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    // Both test buttons share one handler, which looks at the chosen database type to decide which
    // fields to read.
    connect(btnRepoDBConnectTest, &QPushButton::clicked, this,
            guarded(&TfrmRepositoryWizard::btnRepoDBConnectTestClick));
    connect(btnRepoDBSQLiteConnectTest, &QPushButton::clicked, this,
            guarded(&TfrmRepositoryWizard::btnRepoDBConnectTestClick));
    connect(butRepoDBSQLiteCreateDB, &QPushButton::clicked, this,
            guarded(&TfrmRepositoryWizard::butRepoDBSQLiteCreateDBClick));
    connect(butRepoDBServerCreateDB, &QPushButton::clicked, this,
            guarded(&TfrmRepositoryWizard::butRepoDBServerCreateDBClick));
    connect(btnRepoDBNewConnectionDef, &QPushButton::clicked, this,
            guarded(&TfrmRepositoryWizard::btnRepoDBNewConnectionDefClick));
    connect(btnRepoDBEditConnectionDef, &QPushButton::clicked, this,
            guarded(&TfrmRepositoryWizard::btnRepoDBEditConnectionDefClick));
    connect(btnNewConnectionDefSource, &QPushButton::clicked, this,
            guarded(&TfrmRepositoryWizard::btnNewConnectionDefSourceClick));
    connect(btnEditConnectionDefSource, &QPushButton::clicked, this,
            guarded(&TfrmRepositoryWizard::btnEditConnectionDefSourceClick));
    connect(btnTestSourceDBConnection, &QPushButton::clicked, this,
            guarded(&TfrmRepositoryWizard::btnTestSourceDBConnectionClick));
    connect(btnTestSourceRFCConnection, &QPushButton::clicked, this,
            guarded(&TfrmRepositoryWizard::btnTestSourceRFCConnectionClick));
    connect(btnGrantSQL, &QPushButton::clicked, this, guarded(&TfrmRepositoryWizard::btnGrantSQLClick));
    // The extension rule waits until the name is complete: run on every keystroke it would rewrite the name
    // while it is being typed.
    connect(edRepoDBSQLiteDBFileName, &QLineEdit::editingFinished, this, [this] { edRepoDBSQLiteDBFileNameChange(); });
    // This also fires while the combo is filled or set by code. The handler then finds no offered
    // source types as long as PreparePage4 has not run, and returns without effect.
    connect(cbSourceConnectionDefName, &QComboBox::currentIndexChanged, this,
            guarded(&TfrmRepositoryWizard::cbSourceConnectionDefNameChange));

    // Comes last because it fills controls made above and sets the state of Back and Next.
    FormCreate();
}

TfrmRepositoryWizard::~TfrmRepositoryWizard()
{
    // The field loses the focus while the window goes; its handler must not run on a half-destroyed window.
    edRepoDBSQLiteDBFileName->disconnect(this);
}

// Loads the known connection names into both connection combos, the repository's and the source's,
// sorted and with nothing selected.
void TfrmRepositoryWizard::FillConnectionDefNames()
{
    QStringList names;
    // A failure to read the names is shown here and not passed on, so the wizard still opens; the
    // combos then hold whatever names were read, possibly none.
    S_ShowErrors([&names] { ADxConnectionPool().GetUDLConnectionDefNameStringList(names); });
    names.sort();
    for (QComboBox* c : {cbRepoDBConnectionDefName, cbSourceConnectionDefName}) {
        c->clear();
        c->addItems(names);
        // Qt selects the first item when items are added to an empty combo. Taking the selection
        // back keeps a connection nobody chose from being stored as the user's choice.
        c->setCurrentIndex(-1);
    }
}

void TfrmRepositoryWizard::FormCreate()
{
    pcWizard->setCurrentIndex(0);
    FillConnectionDefNames();
    // The position in this list is the item index of the radio group, and ChosenRepoServerType
    // maps one to the other. The captions are therefore built from the list in the same order.
    FRepoServerTypes = {TSQLServerTypeKW::SQLServerOracle, TSQLServerTypeKW::SQLServerSQLAnyWhere,
                        TSQLServerTypeKW::SQLServerMSSQL, TSQLServerTypeKW::SQLServerDB2,
                        TSQLServerTypeKW::SQLServerSQLite, TSQLServerTypeKW::SQLServerInterBase};
    QStringList names;
    for (TSQLServerTypeKW t : FRepoServerTypes)
        names << S_SQLServerTypeName(t);
    rgRepoDBType->SetItems(names);
    rgRepoDBType->SetItemIndex(0);
    // The sub-page and rows below the group depend on the type, so they follow a click at once
    // instead of waiting for Next.
    rgRepoDBType->OnClick = [this](TRadioGroupKW&) { rgRepoDBTypeClick(); };

    FERPTypes.clear();
    names.clear();
    // The loop steps through the numeric values, so it relies on the enumerators between these two
    // being consecutive. FERPTypes and the captions grow together, which keeps item index and list
    // position equal for ChosenERPType.
    for (int i = int(TERPType::ERPTypeSAP); i <= int(TERPType::ERPTypeOther3); ++i) {
        FERPTypes << TERPType(i);
        names << ERPTypeAsDispStringLong(TERPType(i));
    }
    rgERPType->SetItems(names);
    rgERPType->SetItemIndex(0);

    rgSourceConnectionType->SetItems({DirectDBConnect, SAPRFCConnect});
    rgSourceConnectionType->SetItemIndex(0);
    // Init selects the stored version by the exact text SAPGUIVersionToStr gives, and the chosen
    // text goes back through SAPGUIVersionFromStr. An item spelled differently from that text
    // would not be found and would leave the combo empty.
    cbSAPRFCGUIVersion->addItems({QStringLiteral("GUI_4_x"), QStringLiteral("GUI_6_x"), QStringLiteral("GUI_7_x")});
    cbSAPRFCGUIVersion->setCurrentIndex(0);
    // The same rule holds for the encodings: these texts have to match DBServerCharEncodingToStr,
    // including case, for a stored encoding to be selected again.
    cbRepoDBCharEncoding->addItems({QStringLiteral("ANSI"), QStringLiteral("UTF-8"), QStringLiteral("UTF-16")});
    cbRepoDBCharEncoding->setCurrentIndex(0);
    cbSAPRFCLanguage->addItems(
        {QStringLiteral("E"), QStringLiteral("D"), QStringLiteral("I"), QStringLiteral("F"), QStringLiteral("S")});
    UpdateButtons();
}

// Loads the setting into the controls and opens the right first page. The caller keeps ownership
// and must keep the setting alive until the window has closed, because done writes through the
// stored pointer. Values are set before the pages are prepared, since the prepare methods read the
// chosen types from the controls.
void TfrmRepositoryWizard::Init(TTalvexRepoSetting& ARepoSetting, TRepositoryWizardMode AWizardMode)
{
    FWizardRepoSetting = &ARepoSetting;
    FWizardMode = AWizardMode;
    const QString exe = TTalvexProgSetting::OemVersionExecuteName();
    if (AWizardMode == TRepositoryWizardMode::repoWiz_New) {
        lblHeader->setText(QStringLiteral("New Repository"));
        lblWelcome->setText(QStringLiteral("This wizard will guide you through the creation of a new Repository for ") +
                            exe + QStringLiteral("."));
    } else {
        lblHeader->setText(QStringLiteral("Modify Repository"));
        lblWelcome->setText(
            QStringLiteral("This wizard will guide you through the modification of the selected Repository for ") +
            exe + QStringLiteral("."));
    }
    lblHeaderText->setText(QStringLiteral("Repository Wizard"));

    // Read access is enough here: the setting keeps its old values until Ok is accepted, so Cancel
    // has nothing to undo.
    const TTalvexRepoSetting& s = ARepoSetting;
    edRepoName->setText(s.Name);
    mmoRepoDescription->setPlainText(s.Description);
    SelectRadioByText(rgRepoDBType, S_SQLServerTypeName(s.RepoServerType));
    SelectComboByText(cbRepoDBConnectionDefName, s.RepoDBConnectionDefName);
    edRepoDBUserName->setText(s.RepoUserName);
    edRepoDBPassword->setText(s.RepoPassword);
    SelectComboByText(cbRepoDBCharEncoding, DBServerCharEncodingToStr(s.RepoServerCharEncoding));
    edRepoDBCmdTimeout->setText(TimeoutText(s.RepoCmdTimeout));
    S_SetOfferedPath(*edRepoDBSQLiteDBFileName, s.RepoSQLiteDBFileName);
    edRepoDBSQLiteCacheSize->setText(QString::number(s.RepoSQLiteCacheSize));
    SelectRadioByText(rgERPType, ERPTypeAsDispStringLong(s.ERPType));
    // Set before PreparePage4 runs, which puts it back to the direct connection when the source
    // system is not SAP.
    rgSourceConnectionType->SetItemIndex(s.SourceSAPViaRFC ? 1 : 0);
    cbSourcePCByteOrder->setChecked(s.SourceServerSAPPCByteOrder);
    SelectComboByText(cbSourceConnectionDefName, s.SourceDBConnectionDefName);
    edSourceUserName->setText(s.SourceUserName);
    edSourcePassword->setText(s.SourcePassword);
    edSourceTableOwner->setText(s.SourceTableOwner);
    edSourceCmdTimeout->setText(TimeoutText(s.SourceCmdTimeout));
    S_SetOfferedPath(*edJDEXMLDirectory, s.SourceJDEXMLDirectory);
    cbSiebelRepositoryName->setEditText(s.SourceSiebelRepositoryName);
    edSAPRFCApplServer->setText(s.SourceSAPRFCApplServer);
    edSAPRFCSystemNo->setText(s.SourceSAPRFCSystemNo);
    edSAPRFCIniDest->setText(s.SourceSAPRFC_SAPRFC_Ini_DestName);
    SelectComboByText(cbSAPRFCGUIVersion, SAPGUIVersionToStr(s.SourceSAPRFCGUIVersion));
    edSAPRFCClientNo->setText(s.SourceSAPRFCClientNo);
    edSAPRFCUserName->setText(s.SourceSAPRFCUserName);
    edSAPRFCPassword->setText(s.SourceSAPRFCPassword);
    {
        const int i = cbSAPRFCLanguage->findText(s.SourceSAPRFCLanguage);
        cbSAPRFCLanguage->setCurrentIndex(i >= 0 ? i : 0);
    }
    edSAPRFCFuncName->setText(s.SourceSAPRFCFuncName);
    S_SetOfferedPath(*edSAPRFCExtractPath, s.SourceSAPRFCExtractPath);

    // A new repository starts on the database that needs no server.
    if (AWizardMode == TRepositoryWizardMode::repoWiz_New)
        SelectRadioByText(rgRepoDBType, S_SQLServerTypeName(TSQLServerTypeKW::SQLServerSQLite));

    // Must come before the prepare calls: it shows the optional parts for measuring and leaves the
    // source type group empty. The calls after it hide what does not apply and fill the group
    // again.
    ReserveRoomForEveryPage();
    PreparePage2();
    PreparePage4();
    // The source server type of the setting is chosen once its list exists.
    SelectRadioByText(rgSourceDBType, S_SQLServerTypeName(s.SourceServerType));
    // Needs the source server type selected just above, because the timeout row depends on it.
    // Preparing the pages here matters most for the mode that starts on page 4, where Next does
    // not pass the pages that would otherwise prepare them.
    PreparePage5();
    // Changing the source alone starts at page 4, and Back does not go below it. The other two
    // modes start at the welcome page.
    GoToPage(AWizardMode == TRepositoryWizardMode::repoWiz_ModifySource ? 4 : 0);
}

void TfrmRepositoryWizard::ReserveRoomForEveryPage()
{
    // The window keeps one size from page to page (its buttons stay under the mouse): it asks at once for
    // the room of its largest page, with every part shown that some choice shows there, and for the width
    // of the widest heading.
    for (QWidget* w : {pnlRepoDBCmdTimeout, pnlSourceCmdTimeout})
        SetRowVisible(w, true);
    for (QWidget* w : std::initializer_list<QWidget*>{butRepoDBServerCreateDB, btnGrantSQL, pnlSourceConnectionType,
                                                      gbJDEXMLPath, gbSiebelRepository})
        w->setVisible(true);
    // The real list of source types depends on the source system and can change later. For
    // measuring, the group is filled with the names of the repository database types.
    QStringList sourceTypes;
    for (TSQLServerTypeKW t : FRepoServerTypes)
        sourceTypes << S_SQLServerTypeName(t);
    rgSourceDBType->SetItems(sourceTypes);
    // A stacked widget asks for the room of its largest page, not just the visible one. The larger
    // of the two hints is taken, so no page is squeezed below its minimum.
    pcWizard->setMinimumSize(pcWizard->sizeHint().expandedTo(pcWizard->minimumSizeHint()));
    // The measuring entries must not stay selectable; PreparePage4 enters the real ones. The
    // minimum size set above remains in force.
    rgSourceDBType->SetItems({});

    // These texts repeat the long ones GoToPage builds. A heading that is made longer there has to
    // be changed here too, or the window may grow when that page opens.
    QStringList headings{QStringLiteral("Step 2:   Database Configuration"),
                         QStringLiteral("Please define the database type  and the connection information of the repository."),
                         QStringLiteral("Please define and test the database connection of the source system."),
                         QStringLiteral("Please define and test the RFC Connection of the source system."),
                         QStringLiteral("Step 5:   SAP RFC Connection")};
    for (TERPType erp : FERPTypes)
        headings << QStringLiteral("Step 4:   Database for ") + ERPTypeAsDispStringLong(erp)
                 << QStringLiteral("Step 5:   ") + ERPTypeAsDispStringLong(erp) + QStringLiteral(" Database Connection");
    const QFontMetrics fm(lblHeaderText->font());
    int widest = 0;
    for (const QString& h : headings)
        widest = std::max(widest, fm.horizontalAdvance(h));
    // Two lines of height, because from page 1 on the heading is a title and a sentence below it,
    // joined by a line break.
    lblHeaderText->setMinimumSize(widest, 2 * fm.lineSpacing());
}

int TfrmRepositoryWizard::PageIndex() const
{
    return pcWizard->currentIndex();
}

// Shows a page and brings heading, buttons and focus in line with it. It does not check or prepare
// anything: the caller must have run the prepare method of the page first, as Init and
// btnNextClick do.
void TfrmRepositoryWizard::GoToPage(int APage)
{
    // A number outside the pages is brought to the nearest one, so -1 shows page 0.
    pcWizard->setCurrentIndex(std::clamp(APage, 0, PageCount - 1));
    // One row for each page, found by page number. The table supplies both lines for pages 1 to 3,
    // the title for page 0 and the second line for page 4; the remaining text depends on the
    // chosen source system and is put together below.
    static const char* const headings[][2] = {
        {"Repository Wizard", ""},
        {"Step 1:   General Information", "Please define a name and a description for the Repository."},
        {"Step 2:   Database Configuration",
         "Please define the database type  and the connection information of the repository."},
        {"Step 3:   Source System Type", "Please select the source system to use with the repository."},
        {"Step 4:   Source System Database", "Please define the type of the source database."},
        {"Step 5:   Source System Connection", ""},
    };
    const int p = PageIndex();
    if (p == 0) {
        lblHeaderText->setText(QString::fromLatin1(headings[0][0]));
    } else if (p == 4) {
        const TERPType erp = ChosenERPType();
        lblHeaderText->setText(QStringLiteral("Step 4:   ") +
                               (erp == TERPType::ERPTypeUnknown
                                    ? QStringLiteral("Database for ERP")
                                    : QStringLiteral("Database for ") + ERPTypeAsDispStringLong(erp)) +
                               u'\n' + QString::fromLatin1(headings[4][1]));
    } else if (p == 5) {
        // The heading names RFC or the source system, so it has to be worked out on entering the
        // page, from the choices made on pages 3 and 4.
        const bool rfc = ChosenViaRFC();
        const TERPType erp = ChosenERPType();
        const QString title = rfc ? QStringLiteral("SAP RFC Connection")
                                  : (erp == TERPType::ERPTypeUnknown
                                         ? QStringLiteral("Database for ERP")
                                         : ERPTypeAsDispStringLong(erp) + QStringLiteral(" Database Connection"));
        lblHeaderText->setText(
            QStringLiteral("Step 5:   ") + title + u'\n' +
            (rfc ? QStringLiteral("Please define and test the RFC Connection of the source system.")
                 : QStringLiteral("Please define and test the database connection of the source system.")));
    } else {
        lblHeaderText->setText(QString::fromLatin1(headings[p][0]) + u'\n' + QString::fromLatin1(headings[p][1]));
    }
    // Runs after the page has changed, because it reads the current page number.
    UpdateButtons();
    // The heading of the new page may need a wider window; grow it now, not only on the next layout pass.
    if (layout())
        layout()->activate();
    FocusFirstField();
}

void TfrmRepositoryWizard::FocusFirstField()
{
    // Typed keys go to the page's first field, not to the button that was pressed to get there.
    QWidget* first = nullptr;
    switch (PageIndex()) {
    case 1:
        first = edRepoName;
        break;
    case 2:
        // The type has its choice already; the field to fill in is the database's.
        first = pcRepoDB->currentIndex() == 1 ? static_cast<QWidget*>(edRepoDBSQLiteDBFileName)
                                              : cbRepoDBConnectionDefName;
        break;
    case 3:
        first = FocusOf(rgERPType);
        break;
    case 4:
        first = FocusOf(rgSourceDBType);
        break;
    case 5:
        first = ChosenViaRFC() ? static_cast<QWidget*>(edSAPRFCApplServer) : cbSourceConnectionDefName;
        break;
    // The welcome page has nothing to fill in, so Next takes the focus and the keyboard can move
    // on from there.
    default:
        first = btnNext;
        break;
    }
    // As a tab into it does: a prefilled value ("SV???", a stored name) is selected, so typing replaces it.
    first->setFocus(Qt::TabFocusReason);
}

// Back stops at the first page of the mode. On page 4 it is enabled for a new or fully edited
// repository but disabled when only the source is changed; Next is disabled on the last page.
void TfrmRepositoryWizard::UpdateButtons()
{
    const int p = PageIndex();
    const int first = FWizardMode == TRepositoryWizardMode::repoWiz_ModifySource ? 4 : 0;
    btnBack->setEnabled(p > first);
    btnNext->setEnabled(p < PageCount - 1);
}

// Maps the chosen button to its type. No choice (-1) or an index beyond the list gives
// SQLServerUnknown, so callers need no range check of their own.
TSQLServerTypeKW TfrmRepositoryWizard::ChosenRepoServerType() const
{
    const int i = rgRepoDBType->ItemIndex();
    return i >= 0 && i < FRepoServerTypes.size() ? FRepoServerTypes.at(i) : TSQLServerTypeKW::SQLServerUnknown;
}

// The list behind this group changes with the source system and is empty until PreparePage4 has
// run, so SQLServerUnknown is a normal answer here. CopyControlsTo and PreparePage4 allow for it.
TSQLServerTypeKW TfrmRepositoryWizard::ChosenSourceServerType() const
{
    const int i = rgSourceDBType->ItemIndex();
    return i >= 0 && i < FSourceServerTypes.size() ? FSourceServerTypes.at(i) : TSQLServerTypeKW::SQLServerUnknown;
}

TERPType TfrmRepositoryWizard::ChosenERPType() const
{
    const int i = rgERPType->ItemIndex();
    return i >= 0 && i < FERPTypes.size() ? FERPTypes.at(i) : TERPType::ERPTypeUnknown;
}

// Looks at the connection type alone, not at the source system. That is enough because
// PreparePage4 sets the direct connection for sources that are not SAP.
bool TfrmRepositoryWizard::ChosenViaRFC() const
{
    return rgSourceConnectionType->ItemIndex() == 1;
}

// Empty when no hook is installed or no source system is chosen. Callers have to handle that case;
// they use default server types or an empty table list.
std::optional<TRepositoryWizardExtractorInfoKW> TfrmRepositoryWizard::ExtractorInfoOf(TERPType AERPType) const
{
    if (!Hooks.ExtractorInfo || AERPType == TERPType::ERPTypeUnknown)
        return std::nullopt;
    return Hooks.ExtractorInfo(AERPType);
}

void TfrmRepositoryWizard::PreparePage2()
{
    // An otherwise empty setting is asked whether the chosen type has a timeout, so that rule
    // stays with the settings class and is not repeated here.
    TTalvexRepoSetting probe;
    probe.RepoServerType = ChosenRepoServerType();
    SetRowVisible(pnlRepoDBCmdTimeout, probe.RepoDatabaseTypeHasConnectionTimeout());
    pcRepoDB->setCurrentIndex(probe.RepoServerType == TSQLServerTypeKW::SQLServerSQLite ? 1 : 0);
    // A server database is created here only where the program can create one itself.
    butRepoDBServerCreateDB->setVisible(probe.RepoServerType == TSQLServerTypeKW::SQLServerInterBase);
}

// Rebuilds the source database types for the chosen source system and keeps the earlier choice
// where the new list still offers it. It runs from Init and again whenever Next leaves page 3.
void TfrmRepositoryWizard::PreparePage4()
{
    const TERPType erp = ChosenERPType();
    // This must be read before the list is replaced below, because ChosenSourceServerType looks up
    // the button index in that list. On the first run the list is still empty, so the type stored
    // in the setting counts instead.
    const TSQLServerTypeKW previous = FSourceServerTypes.isEmpty() && FWizardRepoSetting
                                          ? FWizardRepoSetting->SourceServerType
                                          : ChosenSourceServerType();
    std::optional<TRepositoryWizardExtractorInfoKW> info;
    if (erp != TERPType::ERPTypeUnknown)
        info = ExtractorInfoOf(erp);
    if (info) {
        // A grant script can be made only from a list of tables, so the button is shown where the
        // source system supplies one.
        btnGrantSQL->setVisible(info->SourceGrantTables.has_value());
        FSourceServerTypes = info->SourceServerTypes;
    } else {
        btnGrantSQL->setVisible(false);
        // Without information about the source system these three types are offered, so page 4
        // still has something to choose.
        FSourceServerTypes = {TSQLServerTypeKW::SQLServerOracle, TSQLServerTypeKW::SQLServerMSSQL,
                              TSQLServerTypeKW::SQLServerDB2};
    }
    // Sorting by enumeration value gives the buttons a fixed order, whatever order the information
    // came in. It has to happen before the captions are made, or button and type would no longer
    // match.
    std::sort(FSourceServerTypes.begin(), FSourceServerTypes.end());
    QStringList names;
    for (TSQLServerTypeKW t : FSourceServerTypes)
        names << S_SQLServerTypeName(t);
    rgSourceDBType->SetItems(names);
    // If the earlier type is still offered it stays selected, wherever it now stands. If not, the
    // first type is taken, and with an empty list nothing is selected.
    const int at = FSourceServerTypes.indexOf(previous);
    rgSourceDBType->SetItemIndex(at >= 0 ? at : (names.isEmpty() ? -1 : 0));
    const bool sap = erp == TERPType::ERPTypeSAP || erp == TERPType::ERPTypeSAPBW;
    pnlSourceConnectionType->setVisible(sap);
    // A user may choose SAP with RFC, go back and pick another source system. The hidden RFC
    // choice would then still bring up the RFC sub-page on page 5, so it is reset.
    if (!sap)
        rgSourceConnectionType->SetItemIndex(0);
}

// Picks the database or RFC sub-page and shows the parts that fit the chosen source system and
// server type. It must run after pages 3 and 4 have their choices.
void TfrmRepositoryWizard::PreparePage5()
{
    const TERPType erp = ChosenERPType();
    if (ChosenViaRFC()) {
        pcSource->setCurrentIndex(1);
        const QString f = edSAPRFCFuncName->text().trimmed();
        // The default function name is entered only where there is no real name yet, that is an
        // empty field or "?". A name the user typed or stored is kept.
        if (f.isEmpty() || f == QStringLiteral("?"))
            edSAPRFCFuncName->setText(TTalvexRepoSetting::SourceSAPRFCFuncNameDefaultByERPType(erp));
        // The rest concerns the database sub-page, which is not visible with RFC.
        return;
    }
    pcSource->setCurrentIndex(0);
    gbJDEXMLPath->setVisible(erp == TERPType::ERPTypeJDED);
    gbSiebelRepository->setVisible(erp == TERPType::ERPTypeSiebel || erp == TERPType::ERPTypeSiebelALY);
    TTalvexRepoSetting probe;
    probe.SourceServerType = ChosenSourceServerType();
    SetRowVisible(pnlSourceCmdTimeout, probe.SrcDatabaseTypeHasConnectionTimeout());
}

// Checks the page being left, prepares the following page where it depends on an entry, and then
// moves on. A refused check raises, so the move at the end is not reached and the user stays on
// the page with the focus in the wrong field.
void TfrmRepositoryWizard::btnNextClick()
{
    switch (PageIndex()) {
    case 1:
        if (edRepoName->text().trimmed().isEmpty())
            Refuse(edRepoName, QStringLiteral("Please define a name for the Repository."));
        PreparePage2();
        break;
    case 2:
        if (ChosenRepoServerType() == TSQLServerTypeKW::SQLServerSQLite) {
            // A typed file name gets its extension before the page is left. Running this twice
            // does no harm: after the first run the field no longer counts as modified.
            edRepoDBSQLiteDBFileNameChange();
            const QString text = edRepoDBSQLiteCacheSize->text();
            // An empty cache size is accepted; CopyControlsTo then keeps the value the setting
            // already had.
            if (!text.trimmed().isEmpty()) {
                QString msg;
                const auto v = IntOf(text, msg);
                if (!v)
                    Refuse(edRepoDBSQLiteCacheSize,
                           QStringLiteral("Cache Size is not valid!") + CrLf + QStringLiteral("Details: ") + msg);
                if (*v < 20)
                    Refuse(edRepoDBSQLiteCacheSize, QStringLiteral("Cache Size has to be larger than 20 MB"));
            }
        } else {
            // The call is made for its check, and the number is not needed yet. CopyControlsTo
            // reads the field again when the wizard is accepted.
            TimeoutOf(edRepoDBCmdTimeout);
        }
        break;
    case 3:
        // The source system has just been fixed, so the database types it allows can be worked out
        // now.
        PreparePage4();
        break;
    case 4:
        PreparePage5();
        break;
    case 5:
        TimeoutOf(edSourceCmdTimeout);
        break;
    default:
        break;
    }
    GoToPage(PageIndex() + 1);
}

// Going back checks nothing, so a half-filled page can be left this way and keeps its entries. In
// the mode that changes the source, page 4 gives max(4, 3) = 4 and the page stays.
void TfrmRepositoryWizard::btnBackClick()
{
    const int first = FWizardMode == TRepositoryWizardMode::repoWiz_ModifySource ? 4 : 0;
    GoToPage(std::max(first, PageIndex() - 1));
}

void TfrmRepositoryWizard::rgRepoDBTypeClick()
{
    PreparePage2();
}

void TfrmRepositoryWizard::edRepoDBSQLiteDBFileNameChange()
{
    // Only a name the user typed: a stored one (the shipped Demo's ".sqlite" files) names an existing database.
    if (!edRepoDBSQLiteDBFileName->isModified())
        return;
    const QString ruled = WithSdbExtension(edRepoDBSQLiteDBFileName->text());
    // setText clears the modified flag by itself; a name that already fits needs it cleared by
    // hand. Either way the next call returns at once until the user types again. A typed "demo.db"
    // becomes "demo.sdb", while the same name loaded from the setting is left alone.
    if (ruled != edRepoDBSQLiteDBFileName->text())
        edRepoDBSQLiteDBFileName->setText(ruled);
    else
        edRepoDBSQLiteDBFileName->setModified(false);
}

// Tests the repository connection with what stands in the controls now, before anything is stored.
// Only the fields of the chosen kind are copied: file and cache size for SQLite, connection name,
// user, password and encoding for the others.
void TfrmRepositoryWizard::btnRepoDBConnectTestClick()
{
    TTalvexRepoSetting temp;
    temp.RepoServerType = ChosenRepoServerType();
    if (temp.RepoServerType == TSQLServerTypeKW::SQLServerSQLite) {
        edRepoDBSQLiteDBFileNameChange();
        temp.RepoSQLiteDBFileName = edRepoDBSQLiteDBFileName->text();
        temp.RepoSQLiteCacheSize = edRepoDBSQLiteCacheSize->text().toInt();
    } else {
        temp.RepoDBConnectionDefName = SelectedText(cbRepoDBConnectionDefName);
        temp.RepoUserName = edRepoDBUserName->text();
        temp.RepoPassword = edRepoDBPassword->text();
        temp.RepoServerCharEncoding = DBServerCharEncodingFromStr(SelectedText(cbRepoDBCharEncoding));
    }
    QString reason;
    bool ok = false;
    // The check can fail in two ways, by returning false with a reason or by raising. Both end
    // with ok false and a reason, so one message below covers them.
    try {
        ok = temp.RepoDBConnectCheck(reason);
    } catch (const std::exception& e) {
        reason = MessageOf(e);
    }
    if (ok)
        S_IBox(QStringLiteral("Connection successful"));
    else
        S_WBox(QStringLiteral("Connection failed.") + CrLf + CrLf + QStringLiteral("Reason: ") + reason);
}

// Creates the database through ACreateDatabase, then connects to it and builds the repository
// inside. False means the database could not be created and the user was told; a failure in a
// later step is raised to the caller instead. By then the new database exists, since nothing here
// removes it.
bool TfrmRepositoryWizard::CreateRepositoryInNewDatabase(const TTalvexRepoSetting& temp,
                                                         const std::function<bool(QString&)>& ACreateDatabase)
{
    QString reason;
    bool ok = false;
    try {
        // Exceptions are caught around this step alone, because its failure has its own message
        // and lets the caller go on normally.
        ok = ACreateDatabase(reason);
    } catch (const std::exception& e) {
        reason = MessageOf(e);
    }
    if (!ok) {
        S_WBox(QStringLiteral("Database creation failed!") + CrLf + QStringLiteral("Reason: ") + reason);
        return false;
    }
    std::unique_ptr<TADxConnectionKW> con = temp.RepoDBCreateTempConnection(true);
    if (!con)
        SchemabankError(QStringLiteral("Database creation failed!") + CrLf + QStringLiteral("Reason: ") +
                        QStringLiteral("the new database cannot be opened"));
    if (!dmFrmTalvex)
        SchemabankError(QStringLiteral("The main data module is not created."));
    std::unique_ptr<TDBRepositoryMgrKW> mgr = dmFrmTalvex->CreateAndInitRepMgr(temp.RepoServerType, nullptr);
    // The manager gets a bare pointer to the connection, which stays owned here. The connection
    // must therefore live until the manager is gone.
    mgr->Init(con.get(), nullptr);
    mgr->ExecuteCreateSQL();
    // The manager is released before the connection it works on. Both go before the message box,
    // so the new database is not held open while the box waits for the user.
    mgr.reset();
    con.reset();
    S_IBox(QStringLiteral("Database and ") + TTalvexProgSetting::OemVersionExecuteName() +
           QStringLiteral(" Repository successfully created"));
    return true;
}

void TfrmRepositoryWizard::butRepoDBSQLiteCreateDBClick()
{
    CreateSQLiteRepository();
}

// Shared by the button on page 2 and by SQLiteDatabaseAtHand, which offers to create a missing
// file when the wizard is accepted. The result tells the latter whether it may go on.
bool TfrmRepositoryWizard::CreateSQLiteRepository()
{
    // The extension rule comes first, so the file is created under the same name that
    // CopyControlsTo stores later.
    edRepoDBSQLiteDBFileNameChange();
    TTalvexRepoSetting temp;
    temp.RepoServerType = ChosenRepoServerType();
    temp.RepoSQLiteDBFileName = edRepoDBSQLiteDBFileName->text();
    temp.RepoSQLiteCacheSize = edRepoDBSQLiteCacheSize->text().toInt();
    // The new file is UTF-8 as every embedded repository.
    temp.RepoServerCharEncoding = TDBServerCharEncoding::dbsvr_Encoding_UTF8;
    // The lambda refers to the local setting by reference. That is sound because it is called
    // before CreateRepositoryInNewDatabase returns and is not kept.
    return CreateRepositoryInNewDatabase(temp, [&temp](QString& AReason) {
        return temp.RepoDBConnectCheckSQLite(AReason, true);
    });
}

void TfrmRepositoryWizard::butRepoDBServerCreateDBClick()
{
    TTalvexRepoSetting temp;
    temp.RepoServerType = ChosenRepoServerType();
    temp.RepoDBConnectionDefName = SelectedText(cbRepoDBConnectionDefName);
    temp.RepoUserName = edRepoDBUserName->text();
    temp.RepoPassword = edRepoDBPassword->text();
    temp.RepoServerCharEncoding = DBServerCharEncodingFromStr(SelectedText(cbRepoDBCharEncoding));
    // The result can be ignored: success and failure are both told to the user inside, and nothing
    // here depends on the outcome.
    CreateRepositoryInNewDatabase(temp, [&temp](QString& AReason) { return temp.RepoDBCreateServerDatabase(AReason); });
}

void TfrmRepositoryWizard::btnRepoDBNewConnectionDefClick()
{
    // Without dmFrmTalvexActions the click has no effect. The combo itself is handed over, not
    // just its text.
    if (dmFrmTalvexActions)
        dmFrmTalvexActions->SetNewConnectionDef(cbRepoDBConnectionDefName);
}

void TfrmRepositoryWizard::btnRepoDBEditConnectionDefClick()
{
    ADxConnectionPool().EditUDLForAConnectionDefName(cbRepoDBConnectionDefName->currentText());
}

void TfrmRepositoryWizard::btnNewConnectionDefSourceClick()
{
    if (dmFrmTalvexActions)
        dmFrmTalvexActions->SetNewConnectionDef(cbSourceConnectionDefName);
}

void TfrmRepositoryWizard::btnEditConnectionDefSourceClick()
{
    ADxConnectionPool().EditUDLForAConnectionDefName(cbSourceConnectionDefName->currentText());
}

// Tests the source in up to three steps: the connection, then whether the database holds the
// chosen source system, then the XML directory for ERPTypeJDED. A later step runs only if the
// earlier ones passed, so the reason shown belongs to the first failure.
void TfrmRepositoryWizard::btnTestSourceDBConnectionClick()
{
    TTalvexRepoSetting temp;
    temp.ERPType = ChosenERPType();
    temp.SourceServerType = ChosenSourceServerType();
    temp.SourceDBConnectionDefName = SelectedText(cbSourceConnectionDefName);
    temp.SourceUserName = edSourceUserName->text();
    temp.SourcePassword = edSourcePassword->text();
    temp.SourceTableOwner = edSourceTableOwner->text();
    QString reason;
    bool ok = false;
    try {
        ok = temp.SourceDBConnectCheck(reason);
        // A source of another ERP type connects as well and fails only when the extraction reads it.
        if (ok && !temp.SourceERPDictionaryCheck(reason)) {
            // The connection itself worked, so the reason is shown alone and not under "Connection
            // failed."
            S_WBox(reason);
            return;
        }
        if (ok && temp.ERPType == TERPType::ERPTypeJDED) {
            temp.SourceJDEXMLDirectory = edJDEXMLDirectory->text();
            ok = temp.SourceJDEXMLDirectoryCheck(reason);
        }
    } catch (const std::exception& e) {
        // Unlike in the repository test, ok may already be true here when a later check raises.
        // Without the reset the success message would appear.
        ok = false;
        reason = MessageOf(e);
    }
    if (ok)
        S_IBox(QStringLiteral("Connection successfully established"));
    else
        S_WBox(QStringLiteral("Connection failed.") + CrLf + CrLf + QStringLiteral("Reason: ") + reason);
}

// Moves the database type of page 4 to the type the chosen connection has, so the two do not
// contradict each other. A type the source system does not offer gives -1 and changes nothing, as
// does one that is already selected.
void TfrmRepositoryWizard::cbSourceConnectionDefNameChange()
{
    const int at = FSourceServerTypes.indexOf(
        TTalvexRepoSetting::ServerTypeOfConnectionDef(SelectedText(cbSourceConnectionDefName)));
    if (at < 0 || at == rgSourceDBType->ItemIndex())
        return;
    rgSourceDBType->SetItemIndex(at);
    // The rows of the source page that depend on the kind.
    if (PageIndex() == 5)
        PreparePage5();
}

void TfrmRepositoryWizard::btnTestSourceRFCConnectionClick()
{
    TTalvexRepoSetting temp;
    temp.ERPType = ChosenERPType();
    temp.SourceSAPRFCApplServer = edSAPRFCApplServer->text();
    temp.SourceSAPRFCSystemNo = edSAPRFCSystemNo->text();
    temp.SourceSAPRFC_SAPRFC_Ini_DestName = edSAPRFCIniDest->text();
    temp.SourceSAPRFCGUIVersion = SAPGUIVersionFromStr(SelectedText(cbSAPRFCGUIVersion));
    temp.SourceSAPRFCClientNo = edSAPRFCClientNo->text();
    temp.SourceSAPRFCUserName = edSAPRFCUserName->text();
    temp.SourceSAPRFCPassword = edSAPRFCPassword->text();
    temp.SourceSAPRFCLanguage = cbSAPRFCLanguage->currentText();
    temp.SourceSAPRFCFuncName = edSAPRFCFuncName->text();
    temp.SourceSAPRFCExtractPath = edSAPRFCExtractPath->text();
    QString reason;
    bool ok = false;
    try {
        // The extract path is checked first, and the connection is tried only if the path passes.
        // The reason therefore comes from the step that failed.
        ok = temp.SourceSAPRFCExtractPathCheck(reason) && temp.SAPSourceSAPConnectCheck(reason);
    } catch (const std::exception& e) {
        ok = false;
        reason = MessageOf(e);
    }
    if (ok)
        S_IBox(QStringLiteral("Connection successfully established"));
    else
        S_WBox(QStringLiteral("Connection failed!") + CrLf + CrLf + QStringLiteral("Reason: ") + reason);
}

// Makes one line for each table. With owner "OWN" and user "USR", "T1" becomes "GRANT SELECT ON
// OWN.T1 TO USR;". An entry that begins with "-" is taken over unchanged, which lets the table
// list carry SQL comment lines.
QStringList TfrmRepositoryWizard::GrantSQLLines(const QStringList& ATables, const QString& AOwner, const QString& AUser)
{
    QStringList lines;
    for (const QString& t : ATables)
        lines << (t.startsWith(u'-')
                      ? t
                      : QStringLiteral("GRANT SELECT ON ") + AOwner + u'.' + t + QStringLiteral(" TO ") + AUser + u';');
    return lines;
}

void TfrmRepositoryWizard::btnGrantSQLClick()
{
    const QString user = edSourceUserName->text().trimmed();
    const QString owner = edSourceTableOwner->text().trimmed();
    // Both names go into each generated statement, so a missing one is refused before anything is
    // built.
    if (user.isEmpty())
        Refuse(edSourceUserName, QStringLiteral("You have to specify a database User name"));
    if (owner.isEmpty())
        Refuse(edSourceTableOwner, QStringLiteral("You have to specify a Table Owner"));
    const auto info = ExtractorInfoOf(ChosenERPType());
    // Without information or without a table list the script is empty, and the window still opens.
    const QStringList lines =
        GrantSQLLines(info && info->SourceGrantTables ? *info->SourceGrantTables : QStringList(), owner, user);
    if (Hooks.ShowGrantSQL) {
        Hooks.ShowGrantSQL(lines);
        return;
    }
    // The window lives on the stack and is shown modally, so the function waits until it closes.
    // Its children go with it.
    QDialog w(this);
    w.setObjectName(QStringLiteral("frmSQLScript"));
    w.setWindowTitle(QStringLiteral("Create SQL Scripts for Table and Views"));
    auto* v = new QVBoxLayout(&w);
    auto* text = new QPlainTextEdit(lines.join(u'\n'));
    text->setObjectName(QStringLiteral("mmoSQL"));
    text->setReadOnly(true);
    text->setLineWrapMode(QPlainTextEdit::NoWrap);
    v->addWidget(text);
    auto* box = new QDialogButtonBox(QDialogButtonBox::Close);
    // The standard Close button has the reject role, so it is this signal, not accepted, that
    // closes the window.
    connect(box, &QDialogButtonBox::rejected, &w, &QDialog::reject);
    v->addWidget(box);
    S_ShowModal(w);
}

// Reads the repository names from the source database into the drop-down list. The list is
// replaced even when reading fails, so no names of an earlier connection remain.
void TfrmRepositoryWizard::cbSiebelRepositoryNameDropDown()
{
    TTalvexRepoSetting temp;
    temp.ERPType = ChosenERPType();
    temp.SourceServerType = ChosenSourceServerType();
    temp.SourceDBConnectionDefName = SelectedText(cbSourceConnectionDefName);
    temp.SourceUserName = edSourceUserName->text();
    temp.SourcePassword = edSourcePassword->text();
    temp.SourceTableOwner = edSourceTableOwner->text();
    QString error;
    QStringList list;
    try {
        list = temp.SourceSiebelGetRepositoryList(error);
    } catch (const std::exception& e) {
        error = MessageOf(e);
    }
    // Clearing an editable combo also clears its text, and adding items selects the first one. The
    // typed name is saved here and put back afterwards, so reading the list does not change the
    // entry.
    const QString typed = cbSiebelRepositoryName->currentText();
    cbSiebelRepositoryName->clear();
    cbSiebelRepositoryName->addItems(list);
    cbSiebelRepositoryName->setEditText(typed);
    // An error is reported first; "no repositories" is said only when reading worked and found
    // none.
    if (!error.isEmpty())
        S_WBox(QStringLiteral("Siebel Repository reading failed.") + CrLf + CrLf + QStringLiteral("Reason: ") + error);
    else if (list.isEmpty())
        S_WBox(QStringLiteral("no Siebel Repositories were found"));
}

// The counterpart of Init: a control added to one needs its line in the other, or its value is
// lost on the way. Hidden fields are copied as well, so switching from a server database to SQLite
// keeps the connection entries.
void TfrmRepositoryWizard::CopyControlsTo(TTalvexRepoSetting& s) const
{
    // Numbers first: a value that cannot be converted leaves the setting untouched.
    const int repoTimeout = TimeoutOf(edRepoDBCmdTimeout);
    const int sourceTimeout = TimeoutOf(edSourceCmdTimeout);
    QString msg;
    // Starts from the stored value, so an empty field means "leave it" and not 0.
    int cache = s.RepoSQLiteCacheSize;
    if (!edRepoDBSQLiteCacheSize->text().trimmed().isEmpty()) {
        const auto v = IntOf(edRepoDBSQLiteCacheSize->text(), msg);
        if (!v)
            Refuse(edRepoDBSQLiteCacheSize,
                   QStringLiteral("Cache Size is not valid!") + CrLf + QStringLiteral("Details: ") + msg);
        cache = *v;
    }
    s.Name = edRepoName->text().trimmed();
    s.Description = mmoRepoDescription->toPlainText();
    s.RepoServerType = ChosenRepoServerType();
    s.RepoCmdTimeout = repoTimeout;
    s.RepoSQLiteCacheSize = cache;
    s.RepoUserName = edRepoDBUserName->text();
    s.RepoSQLiteDBFileName = edRepoDBSQLiteDBFileName->text();
    s.RepoPassword = edRepoDBPassword->text();
    s.RepoDBConnectionDefName = SelectedText(cbRepoDBConnectionDefName);
    s.RepoServerCharEncoding = DBServerCharEncodingFromStr(SelectedText(cbRepoDBCharEncoding));
    s.ERPType = ChosenERPType();
    s.SourceSAPViaRFC = ChosenViaRFC();
    s.SourceServerSAPPCByteOrder = cbSourcePCByteOrder->isChecked();
    // With no type selected the stored one is kept, instead of being overwritten by
    // SQLServerUnknown.
    if (ChosenSourceServerType() != TSQLServerTypeKW::SQLServerUnknown)
        s.SourceServerType = ChosenSourceServerType();
    s.SourceCmdTimeout = sourceTimeout;
    s.SourceUserName = edSourceUserName->text();
    s.SourcePassword = edSourcePassword->text();
    s.SourceTableOwner = edSourceTableOwner->text();
    s.SourceDBConnectionDefName = SelectedText(cbSourceConnectionDefName);
    s.SourceJDEXMLDirectory = edJDEXMLDirectory->text();
    s.SourceSiebelRepositoryName = cbSiebelRepositoryName->currentText();
    s.SourceSAPRFCApplServer = edSAPRFCApplServer->text();
    s.SourceSAPRFCSystemNo = edSAPRFCSystemNo->text();
    s.SourceSAPRFC_SAPRFC_Ini_DestName = edSAPRFCIniDest->text();
    s.SourceSAPRFCGUIVersion = SAPGUIVersionFromStr(SelectedText(cbSAPRFCGUIVersion));
    s.SourceSAPRFCClientNo = edSAPRFCClientNo->text();
    s.SourceSAPRFCUserName = edSAPRFCUserName->text();
    s.SourceSAPRFCPassword = edSAPRFCPassword->text();
    s.SourceSAPRFCLanguage = cbSAPRFCLanguage->currentText().trimmed();
    s.SourceSAPRFCFuncName = edSAPRFCFuncName->text();
    s.SourceSAPRFCExtractPath = edSAPRFCExtractPath->text();
}

// Ok, Cancel and closing the window arrive here. A rejected close goes straight through and leaves
// the setting alone; an accepted one has to pass the checks first.
void TfrmRepositoryWizard::done(int r)
{
    if (r == QDialog::Accepted && FWizardRepoSetting) {
        // S_ShowErrors gives false when the steps inside raised. done then returns without calling
        // the base class, so the window stays open with its entries. The copying comes last, so a
        // refusal in an earlier step leaves the setting untouched.
        const bool taken = S_ShowErrors([this] {
            // A definition without a name cannot be listed or told apart from the others.
            if (edRepoName->text().trimmed().isEmpty()) {
                // The name field is on page 1, which is opened so the user can see what is
                // missing. The mode that changes the source does not lead to that page, so there
                // the message alone is shown.
                if (FWizardMode != TRepositoryWizardMode::repoWiz_ModifySource)
                    GoToPage(1);
                Refuse(edRepoName, QStringLiteral("Please define a name for the Repository."));
            }
            // The typed name must have its final form before the next step looks for the file;
            // otherwise "demo" would be looked for while "demo.sdb" is stored.
            edRepoDBSQLiteDBFileNameChange();
            if (!SQLiteDatabaseAtHand())
                Abort(); // the window stays open; the boxes said why
            CopyControlsTo(*FWizardRepoSetting);
        });
        if (!taken)
            return;
    }
    QDialog::done(r);
}

// True lets the wizard close, false keeps it open. False comes from a creation the user asked for
// that failed; declining the creation gives true, and the definition is kept without a database.
bool TfrmRepositoryWizard::SQLiteDatabaseAtHand()
{
    // The repository page belongs to the other modes; the source change leaves the open repository alone.
    if (FWizardMode == TRepositoryWizardMode::repoWiz_ModifySource ||
        ChosenRepoServerType() != TSQLServerTypeKW::SQLServerSQLite)
        return true;
    TTalvexRepoSetting probe;
    probe.RepoServerType = TSQLServerTypeKW::SQLServerSQLite;
    probe.RepoSQLiteDBFileName = edRepoDBSQLiteDBFileName->text();
    // No name: opening the repository says so.
    const QString file = probe.RepoSQLiteDBFilePath();
    // The test uses the path the setting works out, not the text of the field, so it looks at the
    // file the repository will use.
    if (file.trimmed().isEmpty() || QFileInfo::exists(file))
        return true;
    if (S_DBoxYesNo(QStringLiteral("The database file ") + QuotedStr(file) + QStringLiteral(" does not exist.") +
                    CrLf + CrLf + QStringLiteral("Do you want to create the database and the repository now?")) ==
        mrYes)
        return CreateSQLiteRepository();
    // The user declined, so closing goes on, but with a note on how to create the database later;
    // without it the missing file would first be noticed on opening.
    S_IBox(QStringLiteral("The repository definition is kept without its database.") + CrLf +
           QStringLiteral("The database must be created before the repository can be opened: Edit the repository "
                          "and choose \"Create Database\" on step 2."));
    return true;
}

namespace {

// Runs one wizard from start to end. True means the user accepted and ARepoSetting holds the
// entered values; on false it is unchanged. Nothing here writes the definition to a file, so that
// is left to the caller.
bool ShowWizard(TTalvexRepoSetting& ARepoSetting, TRepositoryWizardMode AMode)
{
    TfrmRepositoryWizard w(QApplication::activeWindow());
    w.Init(ARepoSetting, AMode);
    return S_ShowModal(w) == QDialog::Accepted;
}

} // namespace

// ARepoSetting supplies the starting values of the controls, except the database type, which
// begins at SQLite whatever the setting holds.
bool ShowRepositoryWizardNew(TTalvexRepoSetting& ARepoSetting)
{
    return ShowWizard(ARepoSetting, TRepositoryWizardMode::repoWiz_New);
}

// Offers the same pages as a new repository but starts with the stored database type.
bool ShowRepositoryWizardModifyAll(TTalvexRepoSetting& ARepoSetting)
{
    return ShowWizard(ARepoSetting, TRepositoryWizardMode::repoWiz_ModifyAll);
}

// Shows pages 4 and 5 only and skips the question about a missing SQLite file. CopyControlsTo
// still writes the fields of the other pages, with what Init loaded into them.
bool ShowRepositoryWizardModifySource(TTalvexRepoSetting& ARepoSetting)
{
    return ShowWizard(ARepoSetting, TRepositoryWizardMode::repoWiz_ModifySource);
}
