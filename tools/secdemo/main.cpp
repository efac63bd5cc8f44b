// talvex_secdemo: a small program on a meta base with security, to try the security layer by hand.
//
//   talvex_secdemo /SetDBAccess            the database access dialog (write the settings file first)
//   talvex_secdemo --create-tables         creates the security tables in the configured database
//   talvex_secdemo --add-user <ID>         adds a user (password read from standard input, never from the
//                                          command line) in group USERS with the Info right on ORDERS
//   talvex_secdemo [/MLog] [/SyncSecAreas] logs in and shows a window whose menu follows the user's rights
//
// Its settings file is /etc/talvex/talvex_secdemo.INI when that folder exists (a shared installation), else
// talvex_secdemo.INI beside the executable (or /IniFile=...); its database is whatever the file names, e.g.
// the connection string "Provider=SQLite;Data Source=/tmp/secdemo.sqlite".
#include "kwSecLogin.h"
#include "kwSecMenu.h"
#include "kwSecObj.h"
#include "kwSecPassword.h"
#include "kwSecSchemabank.h"
#include "kwSecUsers.h"

#include "application/kwDialogUtils.h"
#include "connections/kwADx.h"
#include "generator/kwMetObjGen.h"
#include "metaobjects/kwMetObj.h"

#include "Abort.h"
#include "dac/DacStatement.h"

#include <QApplication>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QTextStream>

#include <cstdio>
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
    void DoAfterRegisterOwner() override
    {
        TObjectPoolKW::DoAfterRegisterOwner();
        if (Meta())
            SecAddClassInfos(*this);
    }
};

struct OrdersArea : TSecAreaTypeKW {};
struct StockArea : TSecAreaTypeKW {};

class DemoPool : public TSecurityPoolKW
{
public:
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

void Exec(DacConnection& AConnection, const QString& ASQL, const QVariantList& AValues)
{
    DacStatement s(&AConnection);
    s.SetSQL(ASQL);
    for (int i = 0; i < AValues.size(); ++i)
        s.Params().Item(i).Value = AValues[i];
    s.ExecSQL();
}

int AddUser(TSecuritySchemabankKW& ABank, const QString& AID)
{
    std::cerr << "Password for " << AID.toStdString() << ": " << std::flush;
    QTextStream in(stdin);
    const QString password = in.readLine();
    TProdUsersKW user(&ABank);
    user.ProdUserID = AID;
    user.Lastname = AID;
    user.ProdUserPassword = password;
    if (!user.InternalIsNewPasswordValid(password, password, ABank.ComplexPasswords(), ABank.MinPasswordLength()))
        return 1;
    user.HashPassWord();
    user.DBInsert();
    DacConnection& c = ABank.Connection();
    Exec(c, QStringLiteral("INSERT INTO PRODUSERGROUPMEMBERS (PRODUSERID, PRODUSERGROUPID, MAINGROUP, GROUPADMIN) "
                           "VALUES (:U, :G, :M, :A)"),
         {AID, QStringLiteral("USERS"), QStringLiteral("Y"), QStringLiteral("N")});
    DacStatement s(&c);
    s.SetSQL(QStringLiteral("SELECT COUNT(*) FROM PRODUSERGROUPRIGHTS WHERE PRODUSERGROUPID = :G"));
    s.ParamByName(QStringLiteral("G")).Value = QStringLiteral("USERS");
    s.Open();
    if (s.Value(0).toInt() == 0)
        Exec(c, QStringLiteral("INSERT INTO PRODUSERGROUPRIGHTS (PRODUSERGROUPID, PRODSECID, INFO, EDIT, DEL, PRNT, SPEC1, "
                               "SPEC2, SPEC3, SUPERVISORY) VALUES (:G, :A, 'Y', 'N', 'N', 'N', 'N', 'N', 'N', 'N')"),
             {QStringLiteral("USERS"), QStringLiteral("ORDERS")});
    user.AddLogEventUserAdded(AID);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    TADxConnectionKW connection(QStringLiteral("dbSecDemo"));
    connection.SetConnectionName(QStringLiteral("SECDEMO"));
    TSecuritySchemabankKW bank;
    DemoPool pool;
    bank.SetSecurityPool(&pool);
    TSecurityLoginFormKW login;
    login.FormCaption = QStringLiteral("Talvex security demo");
    const bool admin = args.contains(QStringLiteral("--create-tables")) || args.contains(QStringLiteral("--add-user"));
    if (!admin)
        bank.SetSecurityLoginForm(&login);
    bank.OnTerminateApplication = [] {};
    // The object pool joins as soon as the model is loaded, before the login needs the security classes.
    bank.OnSkemaAfterOpen = [](TSchemabankKW& ABank) {
        if (!static_cast<TSecuritySchemabankKW&>(ABank).ObjectPool())
            TSchemabankOwnedPoolKW::CreateFor<DemoObjectPool>(ABank);
    };
    int rc = 0;
    const bool opened = S_ShowErrors([&] {
        try {
            bank.MetaAssign(DemoMeta());
        } catch (const EAbort&) {
            rc = 1;
        }
    });
    if (!opened || rc != 0 || !connection.Connected())
        return 1;
    if (args.contains(QStringLiteral("--create-tables")))
        return S_ShowErrors([&] { SecCreateSecurityTables(bank.Connection()); }) ? 0 : 1;
    if (const qsizetype i = args.indexOf(QStringLiteral("--add-user")); i >= 0) {
        if (i + 1 >= args.size())
            return 2;
        bool ok = false;
        S_ShowErrors([&] { ok = AddUser(bank, args.at(i + 1).toUpper()) == 0; });
        return ok ? 0 : 1;
    }

    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Talvex security demo - ") + bank.ProdUser()->ProdUserIDResolve());
    auto* menu = new TSecurityMenuKW(&window);
    QMenu* work = menu->addMenu(QStringLiteral("&Work"));
    QAction* orders = work->addAction(QStringLiteral("&Orders"));
    QAction* stock = work->addAction(QStringLiteral("&Stock"));
    QMenu* user = menu->addMenu(QStringLiteral("&User"));
    QAction* change = user->addAction(QStringLiteral("&Change user..."));
    window.setMenuBar(menu);
    menu->RebuildSecurityItems();
    for (const auto& [action, area] : {std::pair{orders, "ORDERS"}, std::pair{stock, "STOCK"}}) {
        TSecurityItemKW* item = menu->GetSecItemByMenuItem(action);
        item->FSecurityArea = QString::fromLatin1(area);
        item->Schemabank = &bank;
    }
    menu->Loaded();
    QObject::connect(change, &QAction::triggered, &window, [&] {
        S_ShowErrors([&] {
            if (bank.ChangeProdUser(menu))
                window.setWindowTitle(QStringLiteral("Talvex security demo - ") + bank.ProdUser()->ProdUserIDResolve());
        });
    });
    auto* label = new QLabel(QStringLiteral("The menu shows what the logged-in user may see."), &window);
    label->setMargin(24);
    window.setCentralWidget(label);
    window.show();
    rc = app.exec();
    bank.AddLogoutEvent();
    return rc;
}
