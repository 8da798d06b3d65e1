/*
 * Checks the host's user handling against a users.ini file in a temporary folder: path resolution
 * through Quinteluser_GetAbsolutPath, hashed password storage, login with the exported UAD_
 * queries, the password confirmation dialog, and the messages given for a faulty users file.
 * initTestCase writes two users into the shared folder_: "supervisor" with a password, and
 * "operator" with automatic login. Most tests read those two entries back. A test that needs a
 * different file makes its own temporary folder, points setUserFolder at it, and points it back to
 * folder_ at the end. Password prompts are answered from a list by answeringPasswords. Message
 * boxes are clicked away by a WindowHandler, whose seen() list is compared with entries such as
 * "Confirm password | Wrong password for ...".
 */
#include "PasswordAnswers.h"
#include "Quinteluser.h"
#include "Uad.h"
#include "WindowHandler.h"

#include <QTemporaryDir>
#include <QtTest>

// What the host throws as a failure.
using ThrownText = const char*;

// QtTest runs these slots in declaration order, so the login state and password prompt one slot
// leaves behind reach the next. Each slot that depends on them logs out or logs in first.
class HostUserTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void absolutePaths_data();
    void absolutePaths();
    void unknownPathKindThrows();
    void passwordsAreStoredHashed();
    void login_data();
    void login();
    void passwordConfirmation_data();
    void passwordConfirmation();
    void usersFileFaultsAreNamed_data();
    void usersFileFaultsAreNamed();
    void usersFileIsTheOwnersOnly();
    void usersAreNeverWrittenThroughALink_data();
    void usersAreNeverWrittenThroughALink();
    void everyUserNeedsAPassword();
    void automaticUserConfirmsWithItsPassword_data();
    void automaticUserConfirmsWithItsPassword();

private:
    // Holds the users.ini shared by the whole run; it is removed when the test object is
    // destroyed.
    QTemporaryDir folder_;
};

void HostUserTest::initTestCase()
{
    QVERIFY(folder_.isValid());
    quintel::user::setUserFolder(folder_.path());
    // The password contains é, so its encoding goes into the hash. The fourth field is what login
    // later reads back as monitor_may_calibrate_probe: 1 here, 0 for operator.
    QVERIFY(quintel::uad::writeUser({ QStringLiteral("supervisor"), QStringLiteral("s3cr\u00e9t"), false, 1, 1 }));
    // Operator gets a password even though it logs in automatically; everyUserNeedsAPassword shows
    // that a write without one is refused.
    QVERIFY(quintel::uad::writeUser({ QStringLiteral("operator"), QStringLiteral("0perator"), true, 0, 1 }));
}

void HostUserTest::absolutePaths_data()
{
    // Rows of kind 4 expect the name directly under the user folder. Rows of kind 9 expect it
    // under its images subfolder, unless the name is already absolute.
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("extension");
    QTest::addColumn<QString>("expected");
    // The extension is appended exactly as given, dot included; an empty one leaves the name
    // unchanged.
    QTest::newRow("calibration script") << 4 << "scripts/FIXTURE calibrate"
                                        << ".qsp"
                                        << "/scripts/FIXTURE calibrate.qsp";
    QTest::newRow("help folder") << 4 << "help"
                                 << ""
                                 << "/help";
    QTest::newRow("relative image") << 9 << "plates/pl\u00e4te 1.png"
                                    << ""
                                    << "/images/plates/pl\u00e4te 1.png";
    // This is the only expected value starting with /srv, which absolutePaths uses to leave it
    // unprefixed.
    QTest::newRow("absolute image stays") << 9 << "/srv/pictures/a.png"
                                          << ""
                                          << "/srv/pictures/a.png";
}

void HostUserTest::absolutePaths()
{
    QFETCH(int, kind);
    QFETCH(QString, name);
    QFETCH(QString, extension);
    QFETCH(QString, expected);
    // Expectations are written relative to the user folder, so "/help" becomes folder_.path() +
    // "/help"; only the absolute /srv row is compared as is.
    if (!expected.startsWith(QLatin1String("/srv")))
        expected.prepend(folder_.path());
    // Name, extension and result cross the C interface as local 8-bit bytes, so the ä in the image
    // row must survive the local encoding both ways.
    QCOMPARE(QString::fromLocal8Bit(
                 Quinteluser_GetAbsolutPath(kind, name.toLocal8Bit().constData(), extension.toLocal8Bit().constData())),
             expected);
}

void HostUserTest::unknownPathKindThrows()
{
    // Kind 7 is not a kind the host resolves, and a null name is refused rather than read. Both
    // must throw a const char*, which is the type ThrownText names.
    QVERIFY_EXCEPTION_THROWN(Quinteluser_GetAbsolutPath(7, "x", ""), ThrownText);
    QVERIFY_EXCEPTION_THROWN(Quinteluser_GetAbsolutPath(4, nullptr, ""), ThrownText);
}

void HostUserTest::passwordsAreStoredHashed()
{
    // Reads the file initTestCase wrote. The section must be there, but neither the ASCII start of
    // the password nor its full UTF-8 form may appear, so a plain-text password in either form
    // fails the test.
    QFile users(folder_.filePath(QStringLiteral("users.ini")));
    QVERIFY(users.open(QIODevice::ReadOnly));
    const QByteArray content = users.readAll();
    QVERIFY(content.contains("[supervisor]"));
    QVERIFY(!content.contains("s3cr"));
    QVERIFY(!content.contains(QString::fromUtf8("s3cr\u00e9t").toUtf8()));
}

void HostUserTest::login_data()
{
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("password");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<int>("calibrate");
    QTest::addColumn<int>("autologin");
    // After each attempt, calibrate is the expected monitor_may_calibrate_probe value and
    // autologin the expected UAD_IsAutologinUser result; a refused login must leave both at 0.
    QTest::newRow("right password") << "supervisor"
                                    << "s3cr\u00e9t" << true << 1 << 0;
    QTest::newRow("wrong password") << "supervisor"
                                    << "secret" << false << 0 << 0;
    // A null QString is passed as std::nullopt, that is no password at all. Supervisor is refused
    // without one, while operator is accepted because it logs in automatically.
    QTest::newRow("no password") << "supervisor" << QString() << false << 0 << 0;
    QTest::newRow("automatic login") << "operator" << QString() << true << 0 << 1;
    QTest::newRow("unknown user") << "nobody"
                                  << "x" << false << 0 << 0;
}

void HostUserTest::login()
{
    QFETCH(QString, user);
    QFETCH(QString, password);
    QFETCH(bool, accepted);
    QFETCH(int, calibrate);
    QFETCH(int, autologin);
    // Logging out first means each row starts with no user, so a refused attempt cannot report the
    // previous row's user.
    quintel::uad::logout();
    QString error;
    QCOMPARE(quintel::uad::login(user, password.isNull() ? std::nullopt : std::optional<QString>(password), &error),
             accepted);
    // An error text is filled exactly when login is refused.
    QCOMPARE(error.isEmpty(), accepted);
    QCOMPARE(UAD_CheckLogin(0), accepted ? 1 : 0);
    QCOMPARE(UAD_GetInt("monitor_may_calibrate_probe", 0), calibrate);
    // A key the user entry does not have yields the default passed in, here 42.
    QCOMPARE(UAD_GetInt("something else", 42), 42);
    QCOMPARE(UAD_IsAutologinUser(), autologin);
}

void HostUserTest::passwordConfirmation_data()
{
    QTest::addColumn<QStringList>("answers");
    QTest::addColumn<int>("confirmed");
    QTest::addColumn<QStringList>("boxes");
    // The message box a single wrong answer produces, recorded by the handler as box title, " | ",
    // and text.
    const QStringList wrong { "Confirm password | Wrong password for \"supervisor\"." };
    QTest::newRow("right") << QStringList { "s3cr\u00e9t" } << 1 << QStringList();
    // A null answer cancels the prompt, while an empty one counts as a wrong password (third row).
    // The upper-case answers are refused because the comparison keeps letter case.
    QTest::newRow("wrong, then cancelled") << QStringList { "S3CR\u00c9T", QString() } << 0 << wrong;
    QTest::newRow("wrong twice, then right") << QStringList { "S3CR\u00c9T", "", "s3cr\u00e9t" } << 1 << wrong + wrong;
    QTest::newRow("cancelled") << QStringList { QString() } << 0 << QStringList();
}

// A wrong password is said to be wrong, and the user is asked again.
void HostUserTest::passwordConfirmation()
{
    QFETCH(QStringList, answers);
    QFETCH(int, confirmed);
    QFETCH(QStringList, boxes);
    // Supervisor must be logged in, so that the dialog checks the answers against that user's
    // stored password.
    QVERIFY(quintel::uad::login(QStringLiteral("supervisor"), QStringLiteral("s3cr\u00e9t")));
    int asked = 0;
    // Answers are handed out in order and each prompt increments asked. The check below proves
    // that every answer was used and no further prompt was made.
    quintel::uad::setPasswordPrompt(answeringPasswords(answers, &asked));
    WindowHandler handler(WindowHandler::clicking(QStringLiteral("OK")));
    QCOMPARE(UAD_VerifyPasswordDlg(0), confirmed);
    QCOMPARE(asked, answers.size());
    QCOMPARE(handler.seen(), boxes);
    // Clears the prompt so that a later test cannot draw answers from this row's list.
    quintel::uad::setPasswordPrompt({});
}

void HostUserTest::usersFileFaultsAreNamed_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("cause");
    // A complete supervisor entry. The last row keeps only the text before "iterations", i.e. the
    // header, autologin and salt, dropping the iteration count and hash.
    const QByteArray supervisor = "[supervisor]\nautologin=false\nsalt=\"c2FsdA==\"\niterations=1\n"
                                  "hash=\"VawEblbjCJ/sFpHCJUS2BflBhSFt3gRl5oudV8INrLw=\"\n";
    QTest::newRow("missing") << QByteArray() << "supervisor"
                             << "is missing";
    // "/" is a marker, not content: the test makes users.ini a folder instead of a file.
    QTest::newRow("a folder") << QByteArray("/") << "supervisor"
                              << "cannot be read";
    // An unclosed section header followed by binary bytes, so the file cannot be read as settings.
    QTest::newRow("not a settings file") << QByteArray("[supervisor\n\x89PNG\r\n") << "supervisor"
                                         << "is broken";
    QTest::newRow("unknown user") << supervisor << "nobody"
                                  << "has no such user";
    QTest::newRow("entry cut short") << supervisor.left(supervisor.indexOf("iterations")) << "supervisor"
                                     << "is broken: its password hash, salt or iteration count is missing";
}

void HostUserTest::usersFileFaultsAreNamed()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, user);
    QFETCH(QString, cause);
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString file = folder.filePath(QStringLiteral("users.ini"));
    // An empty content writes nothing, which leaves users.ini missing for the first row.
    if (content == "/") {
        QVERIFY(QDir().mkpath(file));
    } else if (!content.isEmpty()) {
        QFile users(file);
        QVERIFY(users.open(QIODevice::WriteOnly));
        users.write(content);
    }
    quintel::user::setUserFolder(folder.path());
    quintel::uad::logout();
    bool autologin = false;
    QString error;
    // The lookup must fail with a message naming both the file's full path and the row's cause.
    QVERIFY(!quintel::uad::findUser(user, &autologin, &error));
    QVERIFY2(error.contains(file) && error.contains(cause), qPrintable(error));
    QString loginError;
    QVERIFY(!quintel::uad::login(user, QStringLiteral("passwd"), &loginError));
    // Login must report word for word the same message as findUser, and leave nobody logged in.
    QCOMPARE(loginError, error);
    QCOMPARE(UAD_CheckLogin(0), 0);
    quintel::user::setUserFolder(folder_.path());
}

void HostUserTest::usersFileIsTheOwnersOnly()
{
    const QFileDevice::Permissions others = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup
        | QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    quintel::user::setUserFolder(folder.path());
    const QString file = folder.filePath(QStringLiteral("users.ini"));
    QVERIFY(quintel::uad::writeUser({ QStringLiteral("first"), QStringLiteral("one"), false, 0, 0 }));
    // Masking with the group, other and owner read/write bits must leave exactly owner read and
    // write, so no one but the owner may read the file.
    QCOMPARE(QFile::permissions(file) & (others | QFileDevice::ReadOwner | QFileDevice::WriteOwner),
             QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    // A file an earlier host left readable by all is narrowed when it is written again.
    QVERIFY(QFile::setPermissions(file, QFile::permissions(file) | QFileDevice::ReadGroup | QFileDevice::ReadOther));
    // The group and other read bits added just above must be removed again by this second write.
    QVERIFY(quintel::uad::writeUser({ QStringLiteral("second"), QStringLiteral("two"), true, 0, 0 }));
    QCOMPARE(QFile::permissions(file) & (others | QFileDevice::ReadOwner | QFileDevice::WriteOwner),
             QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    QStringList names;
    QVERIFY(quintel::uad::userNames(&names));
    // Both writes went into the same file, with the users listed in the order they were added.
    QCOMPARE(names, (QStringList { "first", "second" }));
    quintel::user::setUserFolder(folder_.path());
}

void HostUserTest::usersAreNeverWrittenThroughALink_data()
{
    QTest::addColumn<QByteArray>("target");
    QTest::newRow("dangling link") << QByteArray();
    QTest::newRow("link to a users file") << QByteArray("[first]\nautologin=false\n");
}

void HostUserTest::usersAreNeverWrittenThroughALink()
{
    QFETCH(QByteArray, target);
    QTemporaryDir folder;
    QTemporaryDir elsewhere;
    QVERIFY(folder.isValid() && elsewhere.isValid());
    const QString targetFile = elsewhere.filePath(QStringLiteral("users.ini"));
    // Includes group and other read bits, so the check at the end shows that the refused write
    // left the target's mode as it was.
    const QFileDevice::Permissions readableByAll = QFileDevice::ReadOwner | QFileDevice::WriteOwner
        | QFileDevice::ReadUser | QFileDevice::WriteUser | QFileDevice::ReadGroup | QFileDevice::ReadOther;
    if (!target.isEmpty()) {
        QFile users(targetFile);
        QVERIFY(users.open(QIODevice::WriteOnly));
        users.write(target);
        users.close();
        QVERIFY(users.setPermissions(readableByAll));
    }
    const QString file = folder.filePath(QStringLiteral("users.ini"));
    // For the first row the target does not exist, so this is a dangling link.
    QVERIFY(QFile::link(targetFile, file));
    quintel::user::setUserFolder(folder.path());

    QString error;
    QVERIFY(!quintel::uad::writeUser({ QStringLiteral("second"), QStringLiteral("two"), false, 0, 0 }, &error));
    // The write is refused on seeing the link, and the message names the link's own path.
    QCOMPARE(error, QStringLiteral("Could not write the users file %1: it is a symbolic link.").arg(file));
    QVERIFY(QFileInfo(file).isSymLink());
    // A dangling link's target must still not exist, i.e. nothing was created through the link.
    QCOMPARE(QFile::exists(targetFile), !target.isEmpty());
    if (!target.isEmpty()) {
        QFile users(targetFile);
        QVERIFY(users.open(QIODevice::ReadOnly));
        QCOMPARE(users.readAll(), target);
        QCOMPARE(users.permissions(), readableByAll);
    }
    quintel::user::setUserFolder(folder_.path());
}

void HostUserTest::everyUserNeedsAPassword()
{
    QString error;
    // An automatic-login user with a null password is refused, with a message naming the user.
    QVERIFY(!quintel::uad::writeUser({ QStringLiteral("kiosk"), QString(), true, 0, 1 }, &error));
    QCOMPARE(error, QStringLiteral("The user \"kiosk\" needs a password."));
    QStringList names;
    QVERIFY(quintel::uad::userNames(&names));
    // The refused user must not have been added to the file.
    QVERIFY(!names.contains(QStringLiteral("kiosk")));
}

void HostUserTest::automaticUserConfirmsWithItsPassword_data()
{
    QTest::addColumn<QByteArray>("entry");
    QTest::addColumn<QStringList>("answers");
    QTest::addColumn<int>("confirmed");
    QTest::addColumn<QStringList>("boxes");
    // Written by an earlier host, which gave automatic-login users the empty password.
    const QByteArray earlier = "[operator]\nautologin=true\nmonitor_may_change_probe=1\n"
                               "salt=\"2nZmNjMGvMFVbZyJbBAW0A==\"\niterations=120000\n"
                               "hash=\"OiuW3p7nQ79hFjHbp1jgZVU9GBa86WpZJrPrs4qtqBs=\"\n";
    // Empty entry: the shared folder_ is kept, where operator has the password written in
    // initTestCase.
    QTest::newRow("own password") << QByteArray() << QStringList { "0perator" } << 1 << QStringList();
    QTest::newRow("empty password, then cancelled")
        << QByteArray() << QStringList { "", QString() } << 0
        << QStringList { "Confirm password | Wrong password for \"operator\"." };
    // With the earlier entry no password is asked for at all. The one box explains how to give the
    // user a password, and the dialog returns 0.
    QTest::newRow("earlier file, nothing asked")
        << earlier << QStringList() << 0
        << QStringList { "Confirm password | \"operator\" logs in automatically and has no password yet, so the "
                         "change cannot be confirmed. Give the user a password: quintel-host --add-user operator "
                         "--autologin, with the password on standard input." };
}

void HostUserTest::automaticUserConfirmsWithItsPassword()
{
    QFETCH(QByteArray, entry);
    QFETCH(QStringList, answers);
    QFETCH(int, confirmed);
    QFETCH(QStringList, boxes);
    QTemporaryDir earlier;
    QVERIFY(earlier.isValid());
    // Only a row with an entry switches to the temporary folder; the others keep folder_.
    if (!entry.isEmpty()) {
        QFile users(earlier.filePath(QStringLiteral("users.ini")));
        QVERIFY(users.open(QIODevice::WriteOnly));
        users.write(entry);
        users.close();
        quintel::user::setUserFolder(earlier.path());
    }
    // Operator logs in without any password, as an automatic-login user.
    QVERIFY(quintel::uad::login(QStringLiteral("operator"), std::nullopt));
    QCOMPARE(UAD_IsAutologinUser(), 1);
    int asked = 0;
    quintel::uad::setPasswordPrompt(answeringPasswords(answers, &asked));
    WindowHandler handler(WindowHandler::clicking(QStringLiteral("OK")));
    QCOMPARE(UAD_VerifyPasswordDlg(0), confirmed);
    QCOMPARE(asked, answers.size());
    QCOMPARE(handler.seen(), boxes);
    quintel::uad::setPasswordPrompt({});
    // Restores folder_ for rows that switched away; for the others it is a no-op.
    quintel::user::setUserFolder(folder_.path());
}

QTEST_MAIN(HostUserTest)
#include "tst_hostuser.moc"
