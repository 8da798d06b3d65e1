// The fixture list repaints what changed where it is in sight, and nothing else.

#include "FixtureListView.h"

#include <QAbstractItemModelTester>
#include <QPaintEvent>
#include <QStringListModel>
#include <QtTest>

namespace {

// A list model that announces a range of changed rows, as a batch of arriving
// records does.
class RangeModel : public QStringListModel
{
public:
    using QStringListModel::QStringListModel;

    void announce(int first, int last) { emit dataChanged(index(first), index(last)); }
};

// Collects the regions painted on a widget.
class PaintRecorder : public QObject
{
public:
    QRegion painted;
    int paints = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint) {
            painted += static_cast<QPaintEvent*>(event)->region();
            ++paints;
        }
        return QObject::eventFilter(watched, event);
    }
};

} // namespace

class FixtureListViewTest : public QObject
{
    Q_OBJECT

private slots:
    void changedRowsRepaintOnlyInSight_data();
    void changedRowsRepaintOnlyInSight();
};

void FixtureListViewTest::changedRowsRepaintOnlyInSight_data()
{
    QTest::addColumn<int>("first");
    QTest::addColumn<int>("last");
    QTest::addColumn<bool>("inSight");

    QTest::newRow("range out of sight") << 500 << 600 << false;
    QTest::newRow("one row out of sight") << 700 << 700 << false;
    QTest::newRow("range in sight") << 2 << 4 << true;
    QTest::newRow("one row in sight") << 3 << 3 << true;
    QTest::newRow("range from sight onwards") << 5 << 900 << true;
}

void FixtureListViewTest::changedRowsRepaintOnlyInSight()
{
    QFETCH(int, first);
    QFETCH(int, last);
    QFETCH(bool, inSight);

    QStringList names;
    for (int row = 0; row < 1000; ++row)
        names << QStringLiteral("Fixture %1").arg(row);
    RangeModel model(names);
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    FixtureListView view;
    view.setModel(&model);
    view.resize(300, 200);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    PaintRecorder recorder;
    view.viewport()->installEventFilter(&recorder);

    // A marked pixel of its own is painted with whatever the change asks for,
    // so that the paint to wait for comes for certain.
    const QRect viewport = view.viewport()->rect();
    const QRect marker(viewport.bottomRight(), QSize(1, 1));
    model.announce(first, last);
    view.viewport()->update(marker);
    QTRY_VERIFY(recorder.paints > 0);

    QRegion expected(marker);
    if (inSight)
        expected += (view.visualRect(model.index(first)) | view.visualRect(model.index(last))) & viewport;
    QCOMPARE(recorder.painted, expected);
}

QTEST_MAIN(FixtureListViewTest)
#include "tst_fixturelistview.moc"
