#include "Quinteluser.h"
#include "Uad.h"

#include <QTemporaryDir>
#include <QtTest>

// What the host throws as a failure.
using ThrownText = const char*;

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

private:
    QTemporaryDir folder_;
};

void HostUserTest::initTestCase()
{
    QVERIFY(folder_.isValid());
    quintel::user::setUserFolder(folder_.path());
    QVERIFY(quintel::uad::writeUser({ QStringLiteral("supervisor"), QStringLiteral("s3cr\u00e9t"), false, 1, 1 }));
    QVERIFY(quintel::uad::writeUser({ QStringLiteral("operator"), QString(), true, 0, 1 }));
}

void HostUserTest::absolutePaths_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("extension");
    QTest::addColumn<QString>("expected");
    QTest::newRow("calibration script") << 4 << "scripts/FIXTURE calibrate"
                                        << ".qsp"
                                        << "/scripts/FIXTURE calibrate.qsp";
    QTest::newRow("help folder") << 4 << "help"
                                 << ""
                                 << "/help";
    QTest::newRow("relative image") << 9 << "plates/pl\u00e4te 1.png"
                                    << ""
                                    << "/images/plates/pl\u00e4te 1.png";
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
    if (!expected.startsWith(QLatin1String("/srv")))
        expected.prepend(folder_.path());
    QCOMPARE(QString::fromLocal8Bit(
                 Quinteluser_GetAbsolutPath(kind, name.toLocal8Bit().constData(), extension.toLocal8Bit().constData())),
             expected);
}

void HostUserTest::unknownPathKindThrows()
{
    QVERIFY_EXCEPTION_THROWN(Quinteluser_GetAbsolutPath(7, "x", ""), ThrownText);
    QVERIFY_EXCEPTION_THROWN(Quinteluser_GetAbsolutPath(4, nullptr, ""), ThrownText);
}

void HostUserTest::passwordsAreStoredHashed()
{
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
    QTest::newRow("right password") << "supervisor"
                                    << "s3cr\u00e9t" << true << 1 << 0;
    QTest::newRow("wrong password") << "supervisor"
                                    << "secret" << false << 0 << 0;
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
    quintel::uad::logout();
    QString error;
    QCOMPARE(quintel::uad::login(user, password.isNull() ? std::nullopt : std::optional<QString>(password), &error),
             accepted);
    QCOMPARE(error.isEmpty(), accepted);
    QCOMPARE(UAD_CheckLogin(0), accepted ? 1 : 0);
    QCOMPARE(UAD_GetInt("monitor_may_calibrate_probe", 0), calibrate);
    QCOMPARE(UAD_GetInt("something else", 42), 42);
    QCOMPARE(UAD_IsAutologinUser(), autologin);
}

void HostUserTest::passwordConfirmation_data()
{
    QTest::addColumn<QString>("answer");
    QTest::addColumn<int>("confirmed");
    QTest::newRow("right") << "s3cr\u00e9t" << 1;
    QTest::newRow("wrong") << "S3CR\u00c9T" << 0;
    QTest::newRow("cancelled") << QString() << 0;
}

void HostUserTest::passwordConfirmation()
{
    QFETCH(QString, answer);
    QFETCH(int, confirmed);
    QVERIFY(quintel::uad::login(QStringLiteral("supervisor"), QStringLiteral("s3cr\u00e9t")));
    quintel::uad::setPasswordPrompt(
        [&](QWidget*) { return answer.isNull() ? std::nullopt : std::optional<QString>(answer); });
    QCOMPARE(UAD_VerifyPasswordDlg(0), confirmed);
    quintel::uad::setPasswordPrompt({});
}

QTEST_MAIN(HostUserTest)
#include "tst_hostuser.moc"
