#pragma once

#include <QMainWindow>

#include <optional>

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
    // Logs the user in with the given password, else asks for it unless the user logs
    // in automatically; false with the reason when refused (empty when cancelled).
    bool logIn(const QString& user, const std::optional<QString>& password, QString* error);

private:
    void logInInteractively();
    void logOut();
    void updateUser();

    CommandModule& module_;
    QTreeWidget* commands_;
    QLabel* userLabel_;
    QAction* logOutAction_;
};
