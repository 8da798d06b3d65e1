#pragma once

#include <QMainWindow>

class CommandModule;
class QAction;
class QLabel;
class QTreeWidget;

// The host's main window: the command list, log-in and log-out, and running a command.
class HostWindow : public QMainWindow
{
    Q_OBJECT

public:
    explicit HostWindow(CommandModule& module, QWidget* parent = nullptr);

    void runCommand();
    // Asks for the password unless the user logs in automatically; false when refused.
    bool logIn(const QString& user);

private:
    void logInInteractively();
    void logOut();
    void updateUser();

    CommandModule& module_;
    QTreeWidget* commands_;
    QLabel* userLabel_;
    QAction* logOutAction_;
};
