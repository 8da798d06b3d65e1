/*
 * Shows the single loaded module as one row of a two-column list. It runs the module's execGUI
 * when the row is activated or Run is pressed. The status-bar label and the Log out action track
 * who is logged in, and updateUser refreshes them after every log-in or log-out. logIn is used
 * both by main at start and by the interactive log-in dialog.
 */
#include "HostWindow.h"

#include "CommandModule.h"
#include "QuintelQt.h"
#include "Uad.h"

#include <QHeaderView>
#include <QInputDialog>
#include <QLabel>
#include <QMessageBox>
#include <QStatusBar>
#include <QToolBar>
#include <QTreeWidget>

HostWindow::HostWindow(CommandModule& module, QWidget* parent)
    : QMainWindow(parent)
    , module_(module)
    , commands_(new QTreeWidget(this))
    , userLabel_(new QLabel(this))
{
    setWindowTitle(tr("Quintel host"));
    resize(640, 360);

    commands_->setColumnCount(2);
    commands_->setHeaderLabels({ tr("Command"), tr("Group") });
    commands_->setRootIsDecorated(false);
    commands_->setIconSize(QSize(32, 32));
    commands_->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    // The one row comes from the module's identify answers, so the module must already be loaded.
    auto* item = new QTreeWidgetItem(commands_, { module_.name(), QString::number(module_.group()) });
    if (const QIcon* icon = module_.icon())
        item->setIcon(0, *icon);
    commands_->setCurrentItem(item);
    setCentralWidget(commands_);
    // itemActivated passes the item and column, but the connection drops them because runCommand
    // takes no arguments.
    connect(commands_, &QTreeWidget::itemActivated, this, &HostWindow::runCommand);

    QToolBar* toolBar = addToolBar(tr("Commands"));
    toolBar->setObjectName(QStringLiteral("commandsToolBar"));
    toolBar->addAction(tr("Run"), this, &HostWindow::runCommand);
    toolBar->addSeparator();
    toolBar->addAction(tr("Log in..."), this, &HostWindow::logInInteractively);
    // logOutAction_ must be set before the updateUser call below, which enables or disables it.
    logOutAction_ = toolBar->addAction(tr("Log out"), this, &HostWindow::logOut);
    statusBar()->addPermanentWidget(userLabel_);
    updateUser();

    quintel::qt::setMainWindow(this);
}

void HostWindow::runCommand()
{
    // execGUI(0) returns null on success. Anything else is an error text in local 8-bit, shown in
    // a warning titled with the module name.
    if (const char* error = module_.execGUI(0))
        QMessageBox::warning(this, module_.name(), QString::fromLocal8Bit(error));
}

bool HostWindow::logIn(const QString& user, const std::optional<QString>& password, QString* error)
{
    // The user is looked up first: nobody is asked for the password of a user who is not there.
    bool autologin = false;
    // findUser also reports whether the user logs in automatically.
    if (!quintel::uad::findUser(user, &autologin, error))
        return false;
    std::optional<QString> given = password;
    // The password dialog appears only for a user who does not log in automatically and has no
    // given password. Otherwise the given value, possibly none, goes straight to login.
    if (!autologin && !given) {
        bool ok = false;
        given = QInputDialog::getText(this, tr("Log in"), tr("Password of %1:").arg(user), QLineEdit::Password,
                                      QString(), &ok);
        if (!ok) {
            // On cancel the reason is cleared, so callers can tell it from a refusal.
            // logInInteractively then shows nothing, and main uses its own message.
            error->clear();
            return false;
        }
    }
    if (!quintel::uad::login(user, given, error))
        return false;
    updateUser();
    return true;
}

void HostWindow::logInInteractively()
{
    QStringList names;
    QString error;
    if (!quintel::uad::userNames(&names, &error)) {
        QMessageBox::warning(this, tr("Log in"), error);
        return;
    }
    if (names.isEmpty()) {
        QMessageBox::information(this, tr("Log in"), tr("There are no users in %1.").arg(quintel::uad::usersFile()));
        return;
    }
    bool ok = false;
    const QString user = QInputDialog::getItem(this, tr("Log in"), tr("User:"), names, 0, false, &ok);
    // A cancelled password prompt leaves error empty, so no warning is shown.
    if (ok && !logIn(user, std::nullopt, &error) && !error.isEmpty())
        QMessageBox::warning(this, tr("Log in"), error);
}

void HostWindow::logOut()
{
    quintel::uad::logout();
    updateUser();
}

void HostWindow::updateUser()
{
    const QString user = quintel::uad::currentUser();
    userLabel_->setText(user.isEmpty() ? tr("Nobody is logged in") : tr("Logged in: %1").arg(user));
    // Log out is disabled while nobody is logged in.
    logOutAction_->setEnabled(!user.isEmpty());
}
