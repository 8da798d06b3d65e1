#pragma once

#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

// Host user administration: who is logged in and what the user may do.
// UAD_GetInt answers the rights of the session (none after a log-out) and the
// default for any other key.
int UAD_CheckLogin(int reserved);
int UAD_GetInt(const char* key, int defaultValue);
int UAD_IsAutologinUser();
// Asks the logged-in user for the password, parented to the given native window;
// 1 when it was confirmed, 0 when the user cancelled. A wrong password is said to be
// wrong in a message box, and the user is asked again.
int UAD_VerifyPasswordDlg(WId window);

namespace quintel::uad {

// Users are kept in users.ini in the user folder, one group per user with the
// integer rights ("monitor_may_calibrate_probe", "monitor_may_change_probe"),
// an "autologin" flag and the password as a salted PBKDF2-HMAC-SHA256 hash;
// the password itself is never stored, and the file is readable by its owner only.
// It is read and written only as a regular file of at most 1 MiB and never through a
// symbolic link, not even one to a regular file: a link would take the users and their
// hashes wherever it points, and a FIFO or a device would stall the host at start.
// Every user has a password: an automatic-login user needs none to log in, but
// confirms changes with it.
struct UserEntry
{
    QString name;
    QString password;
    bool autologin = false;
    int mayCalibrate = 0;
    int mayChange = 0;
};

// Adds or replaces a user in the users file; false with a message on failure.
bool writeUser(const UserEntry& user, QString* error = nullptr);

// users.ini in the current user folder.
QString usersFile();

// The users in the users file; false with the file and the cause when the file
// is missing, unreadable or broken.
bool userNames(QStringList* names, QString* error = nullptr);

// Looks the user up before anybody is asked for a password: whether the user
// logs in automatically; false with the file and the cause when the users file
// is missing, unreadable or broken, or does not hold the user whole.
bool findUser(const QString& name, bool* autologin, QString* error = nullptr);

// Logs a user in: an automatic-login user needs no password, any other user the
// right one. False with a message when refused.
bool login(const QString& name, const std::optional<QString>& password, QString* error = nullptr);
void logout();
QString currentUser();

// Facts set directly, for tests: logged in or not, the two rights, automatic
// login, and the password that UAD_VerifyPasswordDlg accepts.
void setFacts(bool loggedIn, int mayCalibrate, int mayChange, bool autologin = false,
              const QString& password = QString());

// Replaces the password question of UAD_VerifyPasswordDlg (tests answer it):
// returns the entered password, or nothing when the user cancelled. It is asked
// again after each wrong password, once the message box saying so is answered, so a
// test that answers wrong answers that box and ends with the right password or nothing.
using PasswordPrompt = std::function<std::optional<QString>(QWidget* parent)>;
void setPasswordPrompt(PasswordPrompt prompt);

} // namespace quintel::uad
