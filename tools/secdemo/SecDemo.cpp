/*
 * Runs a small program on a database with security tables, from the building of its model in code
 * to a window whose menu depends on the logged-in user. The constructor only connects the parts
 * and installs the callbacks; Open then assigns the model, which sets off the loading of the
 * object pool and the login. CreateTables, AddUser and Window work on the bank that Open has
 * prepared, so Open has to succeed first. The area names ORDERS and STOCK tie the model, the area
 * classes, the group's rights and the menu items together and must be spelled alike in each place.
 */
#include "SecDemo.h"

#include "kwSecMenu.h"
#include "kwSecObj.h"
#include "kwSecPassword.h"
#include "kwSecUsers.h"

#include "application/kwDialogUtils.h"
#include "generator/kwMetObjGen.h"
#include "metaobjects/kwMetObj.h"

#include "Abort.h"
#include "dac/DacStatement.h"

#include <QCoreApplication>
#include <QLabel>
#include <QMenu>

#include <iostream>

namespace {

// The demo's meta model: the security tables and two security areas.
std::unique_ptr<TModelsmithKW> DemoMeta()
{
    auto meta = std::make_unique<TModelsmithKW>();
    TMetaProjectDefKW def(QStringLiteral("SECDEMO"));
    def.SetDefaultConnectionDefName(QStringLiteral("SECDEMO"));
    meta->ModelCreationPrepare(def);
    SecAddSecurityModel(*meta);
    // The sort number follows the order of the list: ORDERS gets 1 and STOCK 2.
    int sort = 1;
    for (const auto& [id, descr] : {std::pair{"ORDERS", "Orders"}, std::pair{"STOCK", "Stock"}}) {
        TSecurityAreaGenKW* a = meta->AddSecurityAreaGen();
        a->SetSecID(QString::fromLatin1(id));
        a->SetSecDescr(QString::fromLatin1(descr));
        a->SetSortID(quint16(sort++));
    }
    meta->CompleteModel();
    return meta;
}

// The demo's object pool: the security classes for the security entities of its model.
class DemoObjectPool : public TObjectPoolKW
{
protected:
    // Runs the base class's part first and adds the security classes only if there is a model to
    // add them to.
    void DoAfterRegisterOwner() override
    {
        TObjectPoolKW::DoAfterRegisterOwner();
        if (Meta())
            SecAddClassInfos(*this);
    }
};

// Empty on purpose: the type itself is the identity of the area, and DemoPool compares the class
// pointers made from it.
struct OrdersArea : TSecAreaTypeKW
{
};
struct StockArea : TSecAreaTypeKW
{
};

class DemoPool : public TSecurityPoolKW
{
public:
    // The match is exact, including case, and an unknown name gives null. SecAreaToStr is the
    // reverse, with an empty string for an unknown class, so a new area needs a branch in both.
    const TSecAreaTypeClassKW* StrToSecArea(const QString& AArea) const override
    {
        if (AArea == QLatin1String("ORDERS"))
            return SecAreaTypeClassOf<OrdersArea>();
        if (AArea == QLatin1String("STOCK"))
            return SecAreaTypeClassOf<StockArea>();
        return nullptr;
    }
    QString SecAreaToStr(const TSecAreaTypeClassKW* AArea) const override
    {
        if (AArea == SecAreaTypeClassOf<OrdersArea>())
            return QStringLiteral("ORDERS");
        if (AArea == SecAreaTypeClassOf<StockArea>())
            return QStringLiteral("STOCK");
        return {};
    }
};

// Values are bound by position, so AValues must follow the order of the statement's parameters and
// hold no more values than there are parameters.
void Exec(DacConnection& AConnection, const QString& ASQL, const QVariantList& AValues)
{
    DacStatement s(&AConnection);
    s.SetSQL(ASQL);
    for (int i = 0; i < AValues.size(); ++i)
        s.Params().Item(i).Value = AValues[i];
    s.ExecSQL();
}

} // namespace

SecDemo::SecDemo(bool AAdmin) : FConnection(QStringLiteral("dbSecDemo")), FPool(std::make_unique<DemoPool>())
{
    FConnection.SetConnectionName(QStringLiteral("SECDEMO"));
    FBank.SetSecurityPool(FPool.get());
    FLogin.FormCaption = QStringLiteral("Talvex security demo");
    // In administration mode the bank gets no login form, so tables and a first user can be made
    // before anyone is able to log in.
    if (!AAdmin)
        FBank.SetSecurityLoginForm(&FLogin);
    // The program ends as the main program does: a quit for the running message loop, and a flag for the
    // entry before it runs. A login ended at the wrong-password limit (INTERNAL's too, which is never
    // locked) must not leave "Change user..." open for more guesses.
    FBank.OnTerminateApplication = [this] {
        FTerminateRequested = true;
        // Queued, so the quit is carried out by the message loop and not in the middle of the
        // login that asked for it.
        QMetaObject::invokeMethod(QCoreApplication::instance(), &QCoreApplication::quit, Qt::QueuedConnection);
    };
    // The object pool joins as soon as the model is loaded, before the login needs the security classes.
    FBank.OnSkemaAfterOpen = [](TSchemabankKW& ABank) {
        // The check keeps a pool that already exists if the model is opened again. The cast holds
        // because this callback is set only on FBank, which is a security bank.
        if (!static_cast<TSecuritySchemabankKW&>(ABank).ObjectPool())
            TSchemabankOwnedPoolKW::CreateFor<DemoObjectPool>(ABank);
    };
}

// Members are destroyed in reverse order of declaration, so the window, whose menu items point to
// FBank, goes before the bank.
SecDemo::~SecDemo() = default;

bool SecDemo::Open()
{
    bool aborted = false;
    const bool opened = S_ShowErrors([&] {
        // An abort is caught inside S_ShowErrors, so it ends the start without an error message.
        // As nothing then reaches S_ShowErrors, the flag is what carries the abort to the result.
        try {
            FBank.MetaAssign(DemoMeta());
        } catch (const EAbort&) {
            aborted = true;
        }
    });
    return opened && !aborted && FConnection.Connected();
}

bool SecDemo::CreateTables()
{
    return S_ShowErrors([&] { SecCreateSecurityTables(FBank.Connection()); });
}

bool SecDemo::AddUser(const QString& AID, QTextStream& AInput)
{
    // Becomes true only in the last step, so a rejected password or an exception at any point
    // before it gives false.
    bool ok = false;
    S_ShowErrors([&] {
        std::cerr << "Password for " << AID.toStdString() << ": " << std::flush;
        // At the end of the input this yields an empty string, which then goes through the same
        // password check.
        const QString password = AInput.readLine();
        TProdUsersKW user(&FBank);
        user.ProdUserID = AID;
        user.Lastname = AID;
        user.ProdUserPassword = password;
        // Passed as both the password and its confirmation, since it is read only once.
        if (!user.InternalIsNewPasswordValid(password, password, FBank.ComplexPasswords(), FBank.MinPasswordLength()))
            return;
        // Has to come before DBInsert, so that the row is written from the hashed password.
        user.HashPassWord();
        user.DBInsert();
        DacConnection& c = FBank.Connection();
        Exec(c,
             QStringLiteral("INSERT INTO PRODUSERGROUPMEMBERS (PRODUSERID, PRODUSERGROUPID, MAINGROUP, GROUPADMIN) "
                            "VALUES (:U, :G, :M, :A)"),
             {AID, QStringLiteral("USERS"), QStringLiteral("Y"), QStringLiteral("N")});
        DacStatement s(&c);
        s.SetSQL(QStringLiteral("SELECT COUNT(*) FROM PRODUSERGROUPRIGHTS WHERE PRODUSERGROUPID = :G"));
        s.ParamByName(QStringLiteral("G")).Value = QStringLiteral("USERS");
        s.Open();
        // Only a group without any rights gets the Info right. The first user finds a count of 0
        // and adds the row; the second finds 1 and leaves the group's rights as they are,
        // including changes made in between.
        if (s.Value(0).toInt() == 0)
            Exec(c,
                 QStringLiteral("INSERT INTO PRODUSERGROUPRIGHTS (PRODUSERGROUPID, PRODSECID, INFO, EDIT, DEL, PRNT, "
                                "SPEC1, SPEC2, SPEC3, SUPERVISORY) VALUES (:G, :A, 'Y', 'N', 'N', 'N', 'N', 'N', 'N', "
                                "'N')"),
                 {QStringLiteral("USERS"), QStringLiteral("ORDERS")});
        user.AddLogEventUserAdded(AID);
        ok = true;
    });
    return ok;
}

QMainWindow& SecDemo::Window()
{
    if (FWindow)
        return *FWindow;
    FWindow = std::make_unique<QMainWindow>();
    FMenu = new TSecurityMenuKW(FWindow.get());
    QMenu* work = FMenu->addMenu(QStringLiteral("&Work"));
    QAction* orders = work->addAction(QStringLiteral("&Orders"));
    QAction* stock = work->addAction(QStringLiteral("&Stock"));
    QMenu* user = FMenu->addMenu(QStringLiteral("&User"));
    QAction* change = user->addAction(QStringLiteral("&Change user..."));
    change->setObjectName(QStringLiteral("actChangeUser"));
    FWindow->setMenuBar(FMenu);
    // Must follow the creation of the actions and precede the loop, which looks up each action's
    // security item and uses it at once.
    FMenu->RebuildSecurityItems();
    for (const auto& [action, area] : {std::pair{orders, "ORDERS"}, std::pair{stock, "STOCK"}}) {
        TSecurityItemKW* item = FMenu->GetSecItemByMenuItem(action);
        item->FSecurityArea = QString::fromLatin1(area);
        item->Schemabank = &FBank;
    }
    // Called once the items have their area and bank.
    FMenu->Loaded();
    // The window is the context object, so the connection ends with it.
    QObject::connect(change, &QAction::triggered, FWindow.get(), [this] {
        S_ShowErrors([this] {
            if (FBank.ChangeProdUser(FMenu))
                Retitle();
        });
    });
    auto* label = new QLabel(QStringLiteral("The menu shows what the logged-in user may see."), FWindow.get());
    label->setMargin(24);
    FWindow->setCentralWidget(label);
    Retitle();
    return *FWindow;
}

void SecDemo::Retitle()
{
    // Without a logged-in user the title ends after the dash. FWindow must exist, so Window calls
    // this only after creating it.
    FWindow->setWindowTitle(QStringLiteral("Talvex security demo - ") +
                            (FBank.ProdUser() ? FBank.ProdUser()->ProdUserIDResolve() : QString()));
}
