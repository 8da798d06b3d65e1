// Users files keep their format across versions of the key derivation: entries
// written by hand from published PBKDF2-HMAC-SHA256 results (RFC 7914, section 11;
// the stored hash is the first 32 bytes of each) and entries written by an earlier
// host still log in with their password, and only with it.
#include "Quinteluser.h"
#include "Uad.h"

#include <QTemporaryDir>
#include <QtTest>

// Each row writes one users.ini entry into a fresh folder and expects login to accept exactly the
// password the entry was made from, and nothing else.
class StoredPasswordsTest : public QObject
{
    Q_OBJECT

private slots:
    void storedUserLogsIn_data();
    void storedUserLogsIn();
};

void StoredPasswordsTest::storedUserLogsIn_data()
{
    QTest::addColumn<QByteArray>("entry");
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("password");
    QTest::addColumn<bool>("accepted");

    // The rfc entries list their keys as autologin, salt, iterations, hash, while the stored
    // entries below are sorted alphabetically and carry permission keys too. Login must find its
    // keys in either order.
    const QByteArray rfcOne = "[rfc]\n"
                              "autologin=false\n"
                              "salt=\"c2FsdA==\"\n"
                              "iterations=1\n"
                              "hash=\"VawEblbjCJ/sFpHCJUS2BflBhSFt3gRl5oudV8INrLw=\"\n";
    const QByteArray rfcTwo = "[rfc]\n"
                              "autologin=false\n"
                              "salt=\"TmFDbA==\"\n"
                              "iterations=80000\n"
                              "hash=\"TdzY9guYviGDDO5e8icB+WQaRBjQTAQUrv8Ih2s0q1Y=\"\n";
    // A supervisor entry as stored with 120000 iterations, along with both monitor permission
    // keys.
    const QByteArray demoSupervisor = "[supervisor]\n"
                                      "autologin=false\n"
                                      "hash=\"zITule11IGfqNqyJ4ONoxeJWqyefSIQzLHLkmTkl8fo=\"\n"
                                      "iterations=120000\n"
                                      "monitor_may_calibrate_probe=1\n"
                                      "monitor_may_change_probe=1\n"
                                      "salt=\"9xmj4u6jWsQR4rEFYEVkug==\"\n";
    // Its password contains ü, so this row checks that the text is turned into bytes the same way
    // it was when the entry was made.
    const QByteArray nonAscii = "[inspector]\n"
                                "autologin=false\n"
                                "hash=\"UjYhISWu4/9fa94j1Uzupwf0nyb5JSePaQwOdFcGYZ4=\"\n"
                                "iterations=120000\n"
                                "monitor_may_calibrate_probe=1\n"
                                "monitor_may_change_probe=0\n"
                                "salt=\"7bVFKK+aYgu2z4ZsyvhiAw==\"\n";

    QTest::newRow("RFC 7914, 1 iteration") << rfcOne << "rfc"
                                           << "passwd" << true;
    // Each wrong password differs from the right one only in letter case, so any case folding
    // would let it in.
    QTest::newRow("RFC 7914, 1 iteration, wrong password") << rfcOne << "rfc"
                                                           << "Passwd" << false;
    QTest::newRow("RFC 7914, 80000 iterations") << rfcTwo << "rfc"
                                                << "Password" << true;
    QTest::newRow("RFC 7914, 80000 iterations, wrong password") << rfcTwo << "rfc"
                                                                << "password" << false;
    QTest::newRow("stored demo supervisor") << demoSupervisor << "supervisor"
                                            << "supervisor" << true;
    QTest::newRow("stored demo supervisor, wrong password") << demoSupervisor << "supervisor"
                                                            << "operator" << false;
    QTest::newRow("stored user with a non-ASCII password") << nonAscii << "inspector"
                                                           << "pr\u00fcfer 1" << true;
    QTest::newRow("stored user, password in another case") << nonAscii << "inspector"
                                                           << "PR\u00dcFER 1" << false;
}

void StoredPasswordsTest::storedUserLogsIn()
{
    QFETCH(QByteArray, entry);
    QFETCH(QString, user);
    QFETCH(QString, password);
    QFETCH(bool, accepted);

    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    QFile users(folder.filePath(QStringLiteral("users.ini")));
    QVERIFY(users.open(QIODevice::WriteOnly));
    // The whole entry must be written, so that a row cannot fail on a cut-short file instead of on
    // the login.
    QCOMPARE(users.write(entry), entry.size());
    users.close();
    // Leaves the file readable and writable by its owner only, matching the permissions writeUser
    // gives the files it writes.
    QVERIFY(users.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner));
    quintel::user::setUserFolder(folder.path());

    // Logs out first so that currentUser reflects only this row's attempt.
    quintel::uad::logout();
    QString error;
    QCOMPARE(quintel::uad::login(user, password, &error), accepted);
    QCOMPARE(error.isEmpty(), accepted);
    // A refused login leaves no current user, not the previous row's one.
    QCOMPARE(quintel::uad::currentUser(), accepted ? user : QString());
}

QTEST_MAIN(StoredPasswordsTest)
#include "tst_storedpasswords.moc"
