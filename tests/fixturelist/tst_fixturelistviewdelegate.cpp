/*
 * Checks how the fixture list's delegate draws a row through an item widget: the background colour
 * chosen from hover and selection, the widget greyed with an undefined status while only names are
 * known, and one size hint for every row. Each test gets a fresh fake service holding a, b and c
 * with three different statuses, and a model over it checked by a model tester; once loaded, rows
 * 1 to 3 show those fixtures. paintRow renders one row into an image with known palette colours,
 * so tests can read the result pixel by pixel and the widget's child state after painting.
 */
#include "FixtureListTestSupport.h"
#include "FixtureListViewDelegate.h"
#include "FixtureViewModel.h"

#include <QAbstractItemModelTester>
#include <QLabel>
#include <QPainter>
#include <QStackedWidget>
#include <QThreadPool>
#include <QtTest>

#include <memory>

namespace {

// Only the full form has a factory ID label, as rowsAreGreyedWhileUndefined checks.
enum class Form { Full, Minimal };

ModelDelegateWidgetBase* makeItemWidget(Form form, QAbstractItemModel* model)
{
    if (form == Form::Full)
        return new FixtureListViewDelegateWidget(model);
    return new FixtureListViewDelegateWidgetMinimal(model);
}

// A default record with only its status replaced, so its factory ID stays "F-" followed by the
// name.
Fixture withStatus(const QString& name, int status)
{
    Fixture fixture = FakeFixtureService::defaultRecord(name);
    fixture.status = status;
    return fixture;
}

// Three colours that differ from one another, so a pixel tells whether the highlight, the midlight
// or nothing was painted there; untouched is also the image's fill.
const QColor highlight(200, 0, 0);
const QColor midlight(0, 200, 0);
const QColor untouched(Qt::transparent);

} // namespace

// Needed so Form can be a column type in the data-driven tests.
Q_DECLARE_METATYPE(Form)

class FixtureListViewDelegateTest : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void backgroundFollowsHoverAndSelection_data();
    void backgroundFollowsHoverAndSelection();
    void rowsAreGreyedWhileUndefined_data();
    void rowsAreGreyedWhileUndefined();
    void everyRowHasTheWidgetsSizeHint_data();
    void everyRowHasTheWidgetsSizeHint();

private:
    // Paints the row into an image, the item placed at (5, 7).
    QImage paintRow(const FixtureListViewDelegate& delegate, int row, QStyle::State state) const;

    std::shared_ptr<FakeFixtureService> service_;
    std::unique_ptr<FixtureViewModel> model_;
    std::unique_ptr<QAbstractItemModelTester> tester_;
};

void FixtureListViewDelegateTest::init()
{
    service_ = std::make_shared<FakeFixtureService>();
    service_->setNames({ "a", "b", "c" });
    service_->setRecord(withStatus(QStringLiteral("a"), FixtureStatus::Active));
    service_->setRecord(withStatus(QStringLiteral("b"), FixtureStatus::Inactive));
    service_->setRecord(withStatus(QStringLiteral("c"), FixtureStatus::Broken));
    model_ = std::make_unique<FixtureViewModel>(service_);
    tester_ = std::make_unique<QAbstractItemModelTester>(model_.get(),
                                                         QAbstractItemModelTester::FailureReportingMode::QtTest);
}

void FixtureListViewDelegateTest::cleanup()
{
    // The gate is opened first so a request still held there returns and waitForDone can end; the
    // tester goes before the model it watches, and the model before the service.
    service_->openGate();
    QThreadPool::globalInstance()->waitForDone();
    tester_.reset();
    model_.reset();
    service_.reset();
}

QImage FixtureListViewDelegateTest::paintRow(const FixtureListViewDelegate& delegate, int row,
                                             QStyle::State state) const
{
    QStyleOptionViewItem option;
    // State_Enabled is always added, so a greyed widget comes from the row's data and not from the
    // option.
    option.state = state | QStyle::State_Enabled;
    option.palette.setColor(QPalette::Highlight, highlight);
    option.palette.setColor(QPalette::Midlight, midlight);
    const QModelIndex index = model_->index(row, 0);
    // The item takes the delegate's own size hint, so its size follows whatever row the widget
    // showed last.
    option.rect = QRect(QPoint(5, 7), delegate.sizeHint(option, index));

    // The image leaves 5 pixels left and right and 7 above and below the item, so paint outside it
    // shows up; a 100 by 40 item gives a 110 by 54 image.
    QImage image(option.rect.size() + QSize(10, 14), QImage::Format_ARGB32_Premultiplied);
    image.fill(untouched);
    QPainter painter(&image);
    delegate.paint(&painter, option, index);
    return image;
}

void FixtureListViewDelegateTest::backgroundFollowsHoverAndSelection_data()
{
    QTest::addColumn<int>("state");
    QTest::addColumn<QColor>("background");
    // Selection wins over hover: both together still give the highlight.
    QTest::newRow("plain") << int(QStyle::State_None) << untouched;
    QTest::newRow("hovered") << int(QStyle::State_MouseOver) << midlight;
    QTest::newRow("selected") << int(QStyle::State_Selected) << highlight;
    QTest::newRow("selected and hovered") << int(QStyle::State_Selected | QStyle::State_MouseOver) << highlight;
}

void FixtureListViewDelegateTest::backgroundFollowsHoverAndSelection()
{
    QFETCH(int, state);
    QFETCH(QColor, background);
    model_->reload();
    // Row 3's status being Broken means the record of c, the last name, has arrived.
    QTRY_COMPARE(model_->index(3, FixtureViewModel::StatusColumn).data().toInt(), int(FixtureStatus::Broken));
    const FixtureListViewDelegate delegate(new FixtureListViewDelegateWidget(model_.get()));

    // The widget's size hint follows the row it showed last.
    const QSize item = delegate.sizeHint(QStyleOptionViewItem(), model_->index(1, 0));
    const QImage image = paintRow(delegate, 1, QStyle::State(state));

    // Inside the item's margin, where no child draws.
    QCOMPARE(image.pixelColor(5 + 1, 7 + 1), background);
    // The bottom row of the item, one column short of its right edge.
    QCOMPARE(image.pixelColor(5 + item.width() - 2, 7 + item.height() - 1), background);
    // The background is one pixel narrower than the item and stays inside it.
    QCOMPARE(image.pixelColor(5 + item.width() - 1, 7 + 1), untouched);
    QCOMPARE(image.pixelColor(4, 7 + 1), untouched);
    QCOMPARE(image.pixelColor(5 + 1, 6), untouched);
    QCOMPARE(image.pixelColor(5 + 1, 7 + item.height()), untouched);
}

void FixtureListViewDelegateTest::rowsAreGreyedWhileUndefined_data()
{
    QTest::addColumn<Form>("form");
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("status");
    QTest::newRow("full, active") << Form::Full << 1 << int(FixtureStatus::Active);
    QTest::newRow("full, inactive") << Form::Full << 2 << int(FixtureStatus::Inactive);
    QTest::newRow("full, broken") << Form::Full << 3 << int(FixtureStatus::Broken);
    QTest::newRow("minimal, active") << Form::Minimal << 1 << int(FixtureStatus::Active);
    QTest::newRow("minimal, broken") << Form::Minimal << 3 << int(FixtureStatus::Broken);
}

void FixtureListViewDelegateTest::rowsAreGreyedWhileUndefined()
{
    QFETCH(Form, form);
    QFETCH(int, row);
    QFETCH(int, status);
    ModelDelegateWidgetBase* widget = makeItemWidget(form, model_.get());
    const FixtureListViewDelegate delegate(widget);
    // Children are looked up by object name; labelFactoryId exists only in the full form.
    auto* name = widget->findChild<QLabel*>(QStringLiteral("labelName"));
    auto* factoryId = widget->findChild<QLabel*>(QStringLiteral("labelFactoryId"));
    auto* stati = widget->findChild<QStackedWidget*>(QStringLiteral("stackedWidgetStati"));
    QVERIFY(name && stati);
    QCOMPARE(factoryId != nullptr, form == Form::Full);
    // Before any row is painted the widget shows a dash and the broken page.
    QCOMPARE(name->text(), QStringLiteral("-"));
    QCOMPARE(stati->currentIndex(), int(FixtureStatus::Broken));

    // Only the names have arrived.
    service_->closeGate();
    model_->reload();
    // Only the list request is let through, so the rows exist while every getFixtureInfo call
    // waits at the gate.
    service_->pass(QStringLiteral("listFixtures"));
    QTRY_COMPARE(model_->rowCount(), 4);
    paintRow(delegate, row, QStyle::State_None);
    QCOMPARE(name->text(), model_->index(row, 0).data().toString());
    QCOMPARE(stati->currentIndex(), int(FixtureStatus::Undefined));
    // With no record yet the row is undefined, and the whole widget, its name label too, is
    // disabled.
    QVERIFY(!widget->isEnabled());
    QVERIFY(!name->isEnabled());

    // Opening the gate lets every held detail request return.
    service_->openGate();
    QTRY_COMPARE(model_->index(3, FixtureViewModel::StatusColumn).data().toInt(), int(FixtureStatus::Broken));
    paintRow(delegate, row, QStyle::State_None);
    QCOMPARE(stati->currentIndex(), status);
    QVERIFY(widget->isEnabled());
    // The factory ID comes from the default record the service gives.
    if (factoryId)
        QCOMPARE(factoryId->text(), QStringLiteral("F-") + name->text());
}

void FixtureListViewDelegateTest::everyRowHasTheWidgetsSizeHint_data()
{
    QTest::addColumn<Form>("form");
    QTest::newRow("full") << Form::Full;
    QTest::newRow("minimal") << Form::Minimal;
}

void FixtureListViewDelegateTest::everyRowHasTheWidgetsSizeHint()
{
    QFETCH(Form, form);
    // Eighty wide characters, which would need a wider widget if the hint followed the text.
    const QString longName(80, QLatin1Char('W'));
    service_->setNames({ "a", longName });
    model_->reload();
    QTRY_COMPARE(model_->index(2, 0).data().toString(), longName);
    ModelDelegateWidgetBase* widget = makeItemWidget(form, model_.get());
    const FixtureListViewDelegate delegate(widget);
    // Painting row 1 fills the widget with that row before its size hint is read.
    paintRow(delegate, 1, QStyle::State_None);

    const QSize expected = widget->sizeHint();
    QVERIFY(!expected.isEmpty());
    // Row 2, with the long name, must give the same hint as every other row.
    for (int row = 0; row < model_->rowCount(); ++row)
        QCOMPARE(delegate.sizeHint(QStyleOptionViewItem(), model_->index(row, 0)), expected);
}

QTEST_MAIN(FixtureListViewDelegateTest)
#include "tst_fixturelistviewdelegate.moc"
