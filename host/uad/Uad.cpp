#include "Uad.h"

#include "QuintelQt.h"
#include "Quinteluser.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QInputDialog>
#include <QLocale>
#include <QMessageBox>
#include <QMutex>
#include <QPasswordDigestor>
#include <QRandomGenerator>
#include <QSettings>

#include <cerrno>
#include <cstring>
#include <memory>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace quintel::uad {

namespace {

class Texts
{
    Q_DECLARE_TR_FUNCTIONS(UserAdministration)
};

constexpr int kIterations = 120000;
const char* const kCalibrateRight = "monitor_may_calibrate_probe";
const char* const kChangeRight = "monitor_may_change_probe";
// Far beyond any list of users; a bigger file is not one.
constexpr qint64 kMaxUsersFileSize = 1024 * 1024;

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

void setError(QString* error, const QString& message)
{
    if (error)
        *error = message;
}

// Every line a group, a key with its value, a comment or blank. QSettings says as much
// only the first time it reads a file, and keeps what it made of it.
bool isSettingsText(const QByteArray& content)
{
    for (const QByteArray& raw : content.split('\n')) {
        const QByteArray line = raw.trimmed();
        if (line.isEmpty() || line.startsWith(';') || line.startsWith('#'))
            continue;
        if (line.startsWith('[') ? !line.endsWith(']') : !line.contains('='))
            return false;
    }
    return true;
}

// Why the users file may not be used at the place of `info`, or nothing when it may.
QString refusal(const QFileInfo& info)
{
    if (info.isSymLink())
        return Texts::tr("it is a symbolic link");
    if (info.exists() && !info.isFile())
        return Texts::tr("it is not a regular file");
    return QString();
}

// The users file opened for reading, only as a regular file of at most
// kMaxUsersFileSize bytes and never through a symbolic link: a FIFO would stall the
// host, a device feed it without end, and a link take the users and their hashes to
// wherever it points. A FIFO is not waited for. With `create`, a missing file is made
// first; either way the file is left readable and writable by its owner only, which
// narrows one that an earlier host left readable by all. Nothing when it cannot be
// opened, with the cause (empty when it is missing).
std::unique_ptr<QFile> openUsersFile(bool create, QString* cause)
{
    const QString path = usersFile();
    auto file = std::make_unique<QFile>(path);
#ifdef Q_OS_UNIX
    const int fd = ::open(QFile::encodeName(path).constData(),
                          O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | (create ? O_CREAT : 0), 0600);
    if (fd < 0) {
        const int code = errno;
        *cause = refusal(QFileInfo(path));
        if (cause->isEmpty() && !(code == ENOENT && !create))
            *cause = QString::fromLocal8Bit(std::strerror(code));
        return nullptr;
    }
    struct ::stat status;
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode))
        *cause = Texts::tr("it is not a regular file");
    if (!cause->isEmpty() || !file->open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        if (cause->isEmpty())
            *cause = file->errorString();
        return nullptr;
    }
#else
    *cause = refusal(QFileInfo(path));
    if (!cause->isEmpty())
        return nullptr;
    if (!create && !file->exists())
        return nullptr;
    if (!file->open(create ? QIODevice::ReadWrite : QIODevice::ReadOnly)) {
        *cause = file->errorString();
        return nullptr;
    }
#endif
    if (file->size() > kMaxUsersFileSize) {
        *cause = Texts::tr("it is larger than %1").arg(QLocale().formattedDataSize(kMaxUsersFileSize, 0));
        return nullptr;
    }
    if (create && !file->setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner)) {
        *cause = file->errorString();
        return nullptr;
    }
    return file;
}

// The users file, read only when it is there, readable and a settings file, so that
// a fault of the file is reported as such and not as a missing user.
std::unique_ptr<QSettings> openUsers(QString* error)
{
    const QString path = usersFile();
    QString cause;
    const std::unique_ptr<QFile> file = openUsersFile(false, &cause);
    if (!file) {
        setError(error,
                 cause.isEmpty() ? Texts::tr("The users file %1 is missing.").arg(path)
                                 : Texts::tr("The users file %1 cannot be read: %2.").arg(path, cause));
        return nullptr;
    }
    auto settings = std::make_unique<QSettings>(path, QSettings::IniFormat);
    if (!isSettingsText(file->readAll()) || settings->status() != QSettings::NoError) {
        setError(error, Texts::tr("The users file %1 is broken: it is not a settings file.").arg(path));
        return nullptr;
    }
    return settings;
}

struct StoredUser
{
    bool autologin = false;
    int mayCalibrate = 0;
    int mayChange = 0;
    QByteArray salt;
    QByteArray hash;
    int iterations = 0;
};

bool readUser(const QString& name, StoredUser* user, QString* error)
{
    const std::unique_ptr<QSettings> settings = openUsers(error);
    if (!settings)
        return false;
    if (!settings->childGroups().contains(name)) {
        setError(error, Texts::tr("Unknown user \"%1\": the users file %2 has no such user.").arg(name, usersFile()));
        return false;
    }
    settings->beginGroup(name);
    user->autologin = settings->value(QStringLiteral("autologin")).toBool();
    user->mayCalibrate = settings->value(QLatin1String(kCalibrateRight)).toInt();
    user->mayChange = settings->value(QLatin1String(kChangeRight)).toInt();
    user->salt = QByteArray::fromBase64(settings->value(QStringLiteral("salt")).toString().toLatin1());
    user->hash = QByteArray::fromBase64(settings->value(QStringLiteral("hash")).toString().toLatin1());
    user->iterations = settings->value(QStringLiteral("iterations")).toInt();
    if (user->salt.isEmpty() || user->hash.isEmpty() || user->iterations <= 0) {
        setError(error,
                 Texts::tr("The entry of \"%1\" in the users file %2 is broken: its password hash, salt or iteration "
                           "count is missing.")
                     .arg(name, usersFile()));
        return false;
    }
    return true;
}

bool verify(const QString& password)
{
    QMutexLocker locker(&session().mutex);
    if (!session().loggedIn || session().iterations <= 0)
        return false;
    return sameBytes(pbkdf2(password.toUtf8(), session().salt, session().iterations), session().hash);
}

// Files of earlier hosts stored automatic-login users with an empty password.
bool hasPassword()
{
    return !verify(QString());
}

std::optional<QString> askPassword(QWidget* parent)
{
    QInputDialog prompt(parent);
    prompt.setWindowTitle(Texts::tr("Confirm password"));
    prompt.setLabelText(Texts::tr("Password of %1:").arg(currentUser()));
    prompt.setTextEchoMode(QLineEdit::Password);
    // The prompt's own layout sets its least width without a thought for the title:
    // it opens wide enough for it.
    prompt.resize(prompt.sizeHint().expandedTo(QSize(quintel::qt::titleBarWidth(&prompt), 0)));
    if (prompt.exec() != QDialog::Accepted)
        return std::nullopt;
    return prompt.textValue();
}

} // namespace

QString usersFile()
{
    return QDir(quintel::user::userFolder()).filePath(QStringLiteral("users.ini"));
}

bool writeUser(const UserEntry& user, QString* error)
{
    if (user.name.trimmed().isEmpty() || user.name.contains(QLatin1Char('/'))) {
        setError(error, Texts::tr("Invalid user name \"%1\".").arg(user.name));
        return false;
    }
    if (user.password.isEmpty()) {
        setError(error, Texts::tr("The user \"%1\" needs a password.").arg(user.name));
        return false;
    }
    QString cause;
    if (!openUsersFile(true, &cause)) {
        setError(error, Texts::tr("Could not write the users file %1: %2.").arg(usersFile(), cause));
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
        setError(error, Texts::tr("Could not write the users file %1.").arg(usersFile()));
        return false;
    }
    return true;
}

bool userNames(QStringList* names, QString* error)
{
    const std::unique_ptr<QSettings> settings = openUsers(error);
    if (!settings)
        return false;
    *names = settings->childGroups();
    return true;
}

bool findUser(const QString& name, bool* autologin, QString* error)
{
    StoredUser user;
    if (!readUser(name, &user, error))
        return false;
    *autologin = user.autologin;
    return true;
}

bool login(const QString& name, const std::optional<QString>& password, QString* error)
{
    StoredUser user;
    if (!readUser(name, &user, error))
        return false;
    if (!user.autologin
        && (!password || !sameBytes(pbkdf2(password->toUtf8(), user.salt, user.iterations), user.hash))) {
        setError(error, Texts::tr("Wrong password for \"%1\".").arg(name));
        return false;
    }
    QMutexLocker locker(&session().mutex);
    session().loggedIn = true;
    session().user = name;
    session().autologin = user.autologin;
    session().mayCalibrate = user.mayCalibrate;
    session().mayChange = user.mayChange;
    session().salt = user.salt;
    session().hash = user.hash;
    session().iterations = user.iterations;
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
    if (UAD_IsAutologinUser() == 1 && !quintel::uad::hasPassword()) {
        QMessageBox::warning(parent, quintel::uad::Texts::tr("Confirm password"),
                             quintel::uad::Texts::tr("\"%1\" logs in automatically and has no password yet, so the "
                                                     "change cannot be confirmed. Give the user a password: "
                                                     "quintel-host --add-user %1 --autologin, with the password on "
                                                     "standard input.")
                                 .arg(quintel::uad::currentUser()));
        return 0;
    }
    // As at the host's login, a wrong password is called wrong; here the user may then
    // try again until it is right, or cancel.
    for (;;) {
        const std::optional<QString> password = prompt ? prompt(parent) : quintel::uad::askPassword(parent);
        if (!password)
            return 0;
        if (quintel::uad::verify(*password))
            return 1;
        QMessageBox::warning(parent, quintel::uad::Texts::tr("Confirm password"),
                             quintel::uad::Texts::tr("Wrong password for \"%1\".").arg(quintel::uad::currentUser()));
    }
}
