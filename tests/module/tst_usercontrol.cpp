/*
 * Tests the UserControl singleton, whose permissions come from the host facts set through
 * quintel::uad::setFacts (logged in, calibrate right, change right) and are read again by
 * refresh(). The granted helper names the granted permissions in enum order, and the data-driven
 * test compares them with expected strings. The other tests record permissionChanged,
 * permissionGranted and permissionRevoked to show that refresh and setPermission signal only
 * permissions whose value changes. The singleton persists across slots, so each test sets the
 * facts and refreshes before it looks.
 */
#include "Uad.h"
#include "UserControl.h"

#include <QtTest>

class UserControlTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void permissionsFollowTheHostFacts_data();
    void permissionsFollowTheHostFacts();
    void refreshSignalsOnlyChanges();
    void setPermissionSignalsOnlyChanges();

private:
    static QStringList granted();
};

void UserControlTest::initTestCase()
{
    // Nothing granted when the control is created, so nothing has been signalled yet.
    quintel::uad::setFacts(false, 0, 0);
    QCOMPARE(granted(), QStringList());
}

QStringList UserControlTest::granted()
{
    const QMetaEnum permissions = QMetaEnum::fromType<UserControl::Permission>();
    QStringList names;
    // Assumes the Permission values run from 0 to PermissionCount - 1; valueToKey gives each
    // enumerator's name, so the list follows enum order, as the expected strings do.
    for (int p = 0; p < UserControl::PermissionCount; ++p) {
        if (UserControl::instance().isGranted(static_cast<UserControl::Permission>(p)))
            names.append(QString::fromLatin1(permissions.valueToKey(p)));
    }
    return names;
}

void UserControlTest::permissionsFollowTheHostFacts_data()
{
    QTest::addColumn<bool>("loggedIn");
    QTest::addColumn<int>("calibrate");
    QTest::addColumn<int>("change");
    QTest::addColumn<QString>("expected");

    QTest::newRow("nobody") << false << 0 << 0 << "";
    QTest::newRow("logged in, no rights") << true << 0 << 0 << "UseFixtureManager LoggedIn ChangeFixtureStatus";
    QTest::newRow("calibrate right only") << true << 1 << 0
                                          << "UseFixtureManager CalibrateFixture LoggedIn AddFixture DeleteFixture "
                                             "ChangeFixtureStatus AddGroup DeleteGroup EditGroup";
    // The value 7 yields the same change-derived permissions as 1 does in the both-rights row.
    QTest::newRow("change right only") << true << 0 << 7
                                       << "UseFixtureManager LoadFixture UnloadFixture LoggedIn ChangeFixtureImage "
                                          "ChangeFixtureStatus";
    QTest::newRow("both rights")
        << true << 1 << 1
        << "UseFixtureManager CalibrateFixture LoadFixture UnloadFixture LoggedIn AddFixture "
           "DeleteFixture ChangeFixtureImage ChangeFixtureStatus AddGroup DeleteGroup EditGroup";
    // The host reports the rights as it keeps them; the login only gates its own three.
    QTest::newRow("rights without login") << false << 1 << 1
                                          << "CalibrateFixture LoadFixture UnloadFixture AddFixture DeleteFixture "
                                             "ChangeFixtureImage AddGroup DeleteGroup EditGroup";
}

void UserControlTest::permissionsFollowTheHostFacts()
{
    QFETCH(bool, loggedIn);
    QFETCH(int, calibrate);
    QFETCH(int, change);
    QFETCH(QString, expected);

    quintel::uad::setFacts(loggedIn, calibrate, change);
    // The singleton lives across rows, so it reads the facts just set before the granted set is
    // compared.
    UserControl::instance().refresh();
    QCOMPARE(granted().join(QLatin1Char(' ')), expected);
}

void UserControlTest::refreshSignalsOnlyChanges()
{
    // The baseline of nothing granted is set before the lambdas connect, so this refresh adds
    // nothing to signalled.
    quintel::uad::setFacts(false, 0, 0);
    UserControl::instance().refresh();

    QStringList signalled;
    UserControl& control = UserControl::instance();
    const QMetaEnum names = QMetaEnum::fromType<UserControl::Permission>();
    auto name = [&](UserControl::Permission p) { return QString::fromLatin1(names.valueToKey(p)); };
    // Per permission, in enum order, the entries show permissionChanged first, then
    // permissionGranted or permissionRevoked.
    connect(&control, &UserControl::permissionChanged, this,
            [&](UserControl::Permission p, bool value) { signalled << name(p) + (value ? "=1" : "=0"); });
    connect(&control, &UserControl::permissionGranted, this,
            [&](UserControl::Permission p) { signalled << "+" + name(p); });
    connect(&control, &UserControl::permissionRevoked, this,
            [&](UserControl::Permission p) { signalled << "-" + name(p); });

    quintel::uad::setFacts(true, 0, 1);
    control.refresh();
    QCOMPARE(signalled.join(QLatin1Char(' ')),
             QStringLiteral("UseFixtureManager=1 +UseFixtureManager LoadFixture=1 +LoadFixture UnloadFixture=1 "
                            "+UnloadFixture LoggedIn=1 +LoggedIn ChangeFixtureImage=1 +ChangeFixtureImage "
                            "ChangeFixtureStatus=1 +ChangeFixtureStatus"));

    signalled.clear();
    control.refresh();
    QCOMPARE(signalled, QStringList());

    quintel::uad::setFacts(false, 0, 0);
    control.refresh();
    // The six permissions granted above are each revoked, with two entries each: 6 × 2 = 12.
    QCOMPARE(signalled.size(), 12);
    QCOMPARE(signalled.constFirst(), QStringLiteral("UseFixtureManager=0"));
    QCOMPARE(signalled.at(1), QStringLiteral("-UseFixtureManager"));
    // The singleton outlives this test, while the lambdas capture locals that end at return.
    disconnect(&control, nullptr, this, nullptr);
}

void UserControlTest::setPermissionSignalsOnlyChanges()
{
    UserControl& control = UserControl::instance();
    quintel::uad::setFacts(true, 1, 1);
    control.refresh();
    QSignalSpy changed(&control, &UserControl::permissionChanged);
    QSignalSpy revoked(&control, &UserControl::permissionRevoked);

    // With both rights and a login, EditGroup is granted, so clearing it is one change and one
    // revocation.
    control.setPermission(UserControl::EditGroup, false);
    QCOMPARE(changed.count(), 1);
    QCOMPARE(revoked.count(), 1);
    QCOMPARE(revoked.constFirst().constFirst().value<UserControl::Permission>(), UserControl::EditGroup);
    QVERIFY(!control.isGranted(UserControl::EditGroup));

    // EditGroup is already cleared, so both counts stay at one.
    control.setPermission(UserControl::EditGroup, false);
    QCOMPARE(changed.count(), 1);
    QCOMPARE(revoked.count(), 1);
}

QTEST_MAIN(UserControlTest)
#include "tst_usercontrol.moc"
