#include "Uad.h"

#include "Quinteluser.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QInputDialog>
#include <QMutex>
#include <QPasswordDigestor>
#include <QRandomGenerator>
#include <QSettings>

namespace quintel::uad {

namespace {

class Texts
{
    Q_DECLARE_TR_FUNCTIONS(UserAdministration)
};

constexpr int kIterations = 120000;
const char* const kCalibrateRight = "monitor_may_calibrate_probe";
const char* const kChangeRight = "monitor_may_change_probe";

struct Session
{
    QMutex mutex;
    bool loggedIn = false;
    QString user;
    int mayCalibrate = 0;
    int mayChange = 0;
    bool autologin = false;
    QByteArray salt;
    QByteArray hash;
    int iterations = 0;
    PasswordPrompt prompt;
};

Session& session()
{
    static Session instance;
    return instance;
}

QString usersFile()
{
    return QDir(quintel::user::userFolder()).filePath(QStringLiteral("users.ini"));
}

QByteArray pbkdf2(const QByteArray& password, const QByteArray& salt, int iterations)
{
    // PBKDF2-HMAC-SHA256 cut to the 32 bytes of one SHA-256 block, as users.ini keeps them.
    return QPasswordDigestor::deriveKeyPbkdf2(QCryptographicHash::Sha256, password, salt, iterations, 32);
}

bool sameBytes(const QByteArray& a, const QByteArray& b)
{
    if (a.size() != b.size())
        return false;
    unsigned char difference = 0;
    for (int i = 0; i < a.size(); ++i)
        difference |= static_cast<unsigned char>(a[i] ^ b[i]);
    return difference == 0;
}

bool verify(const QString& password)
{
    QMutexLocker locker(&session().mutex);
    if (!session().loggedIn || session().iterations <= 0)
        return false;
    return sameBytes(pbkdf2(password.toUtf8(), session().salt, session().iterations), session().hash);
}

std::optional<QString> askPassword(QWidget* parent)
{
    bool ok = false;
    const QString password =
        QInputDialog::getText(parent, Texts::tr("Confirm password"), Texts::tr("Password of %1:").arg(currentUser()),
                              QLineEdit::Password, QString(), &ok);
    if (!ok)
        return std::nullopt;
    return password;
}

} // namespace

bool writeUser(const UserEntry& user, QString* error)
{
    if (user.name.trimmed().isEmpty() || user.name.contains(QLatin1Char('/'))) {
        if (error)
            *error = Texts::tr("Invalid user name \"%1\".").arg(user.name);
        return false;
    }
    QByteArray salt(16, '\0');
    QRandomGenerator::system()->generate(salt.begin(), salt.end());
    QSettings settings(usersFile(), QSettings::IniFormat);
    settings.beginGroup(user.name);
    settings.setValue(QStringLiteral("autologin"), user.autologin);
    settings.setValue(QLatin1String(kCalibrateRight), user.mayCalibrate);
    settings.setValue(QLatin1String(kChangeRight), user.mayChange);
    settings.setValue(QStringLiteral("salt"), QString::fromLatin1(salt.toBase64()));
    settings.setValue(QStringLiteral("iterations"), kIterations);
    settings.setValue(QStringLiteral("hash"),
                      QString::fromLatin1(pbkdf2(user.password.toUtf8(), salt, kIterations).toBase64()));
    settings.endGroup();
    settings.sync();
    if (settings.status() != QSettings::NoError) {
        if (error)
            *error = Texts::tr("Could not write the users file %1.").arg(usersFile());
        return false;
    }
    return true;
}

bool login(const QString& name, const std::optional<QString>& password, QString* error)
{
    QSettings settings(usersFile(), QSettings::IniFormat);
    if (!settings.childGroups().contains(name)) {
        if (error)
            *error = Texts::tr("Unknown user \"%1\".").arg(name);
        return false;
    }
    settings.beginGroup(name);
    const bool autologin = settings.value(QStringLiteral("autologin")).toBool();
    const QByteArray salt = QByteArray::fromBase64(settings.value(QStringLiteral("salt")).toString().toLatin1());
    const QByteArray hash = QByteArray::fromBase64(settings.value(QStringLiteral("hash")).toString().toLatin1());
    const int iterations = settings.value(QStringLiteral("iterations")).toInt();
    if (!autologin) {
        if (!password || iterations <= 0 || !sameBytes(pbkdf2(password->toUtf8(), salt, iterations), hash)) {
            if (error)
                *error = Texts::tr("Wrong password for \"%1\".").arg(name);
            return false;
        }
    }
    QMutexLocker locker(&session().mutex);
    session().loggedIn = true;
    session().user = name;
    session().autologin = autologin;
    session().mayCalibrate = settings.value(QLatin1String(kCalibrateRight)).toInt();
    session().mayChange = settings.value(QLatin1String(kChangeRight)).toInt();
    session().salt = salt;
    session().hash = hash;
    session().iterations = iterations;
    return true;
}

void logout()
{
    QMutexLocker locker(&session().mutex);
    session().loggedIn = false;
    session().user.clear();
    session().mayCalibrate = 0;
    session().mayChange = 0;
    session().autologin = false;
    session().salt.clear();
    session().hash.clear();
    session().iterations = 0;
}

QString currentUser()
{
    QMutexLocker locker(&session().mutex);
    return session().user;
}

void setFacts(bool loggedIn, int mayCalibrate, int mayChange, bool autologin, const QString& password)
{
    QMutexLocker locker(&session().mutex);
    session().loggedIn = loggedIn;
    session().user = loggedIn ? QStringLiteral("test") : QString();
    session().mayCalibrate = mayCalibrate;
    session().mayChange = mayChange;
    session().autologin = autologin;
    session().salt = QByteArrayLiteral("test salt");
    session().iterations = 1;
    session().hash = pbkdf2(password.toUtf8(), session().salt, session().iterations);
}

void setPasswordPrompt(PasswordPrompt prompt)
{
    QMutexLocker locker(&session().mutex);
    session().prompt = std::move(prompt);
}

} // namespace quintel::uad

using quintel::uad::session;

int UAD_CheckLogin(int)
{
    QMutexLocker locker(&session().mutex);
    return session().loggedIn ? 1 : 0;
}

int UAD_GetInt(const char* key, int defaultValue)
{
    QMutexLocker locker(&session().mutex);
    if (!key)
        return defaultValue;
    if (qstrcmp(key, quintel::uad::kCalibrateRight) == 0)
        return session().mayCalibrate;
    if (qstrcmp(key, quintel::uad::kChangeRight) == 0)
        return session().mayChange;
    return defaultValue;
}

int UAD_IsAutologinUser()
{
    QMutexLocker locker(&session().mutex);
    return session().loggedIn && session().autologin ? 1 : 0;
}

int UAD_VerifyPasswordDlg(WId window)
{
    QWidget* parent = window ? QWidget::find(window) : nullptr;
    quintel::uad::PasswordPrompt prompt;
    {
        QMutexLocker locker(&session().mutex);
        if (!session().loggedIn)
            return 0;
        prompt = session().prompt;
    }
    const std::optional<QString> password = prompt ? prompt(parent) : quintel::uad::askPassword(parent);
    return password && quintel::uad::verify(*password) ? 1 : 0;
}
