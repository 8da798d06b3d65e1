/*
 * Tests of AddFilterDialog that drive its widgets by object name and check the filter it returns,
 * the state of its controls, its preview list and labels, and the message boxes it raises. A
 * single TestDatabase is made and committed in initTestCase, before any test, and every test reads
 * it. The helpers in the anonymous namespace turn widget state into short strings, so each check
 * is one string comparison. Query tests set a time limit through limitQueryTime and let
 * ModalAnswerer record any box. QtTest runs the slots in the order they are declared, and
 * queryErrorsAreTranslated expects German text only because textsAreTranslatedInTheirContext runs
 * before it and loads the translations.
 */
#include "AddFilterDialog.h"
#include "InspectionTestSupport.h"
#include "ModalAnswerer.h"
#include "Quinteluser.h"
#include "Translations.h"

#include <QCompleter>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStringListModel>
#include <QThreadPool>
#include <QtTest>

#include <memory>

namespace {

// The template the dialog puts in the query field of a new filter. Run as a preview, it lists the
// names of the six fixtures made in initTestCase.
const QString defaultQuery = QStringLiteral("$qdoc//mdb:Element[mdb:type='fixture' /*and additional criteria.txt*/]");
const QString malformedQuery = QStringLiteral("$qdoc//mdb:Element[mdb:type='fixture'\n  and mdb:name = ]");
// Runs until the time limit stops it.
const QString endlessQuery = QStringLiteral("$qdoc//mdb:Element[sum(for $i in 1 to 2000000000 return $i) = 0]");

// Finds a widget of the dialog by object name. qFatal stops the whole run and prints the name, so
// a renamed widget shows up at once instead of as a null pointer crash in some later test.
template<typename Widget>
Widget* child(const AddFilterDialog& dialog, const char* name)
{
    auto* widget = dialog.findChild<Widget*>(QLatin1String(name));
    if (!widget)
        qFatal("The filter dialog has no widget \"%s\"", name);
    return widget;
}

// Which kind is selected, whether the query kind is shown, which fields can be
// edited, and their texts.
QString controls(const AddFilterDialog& dialog)
{
    // Each kind is also the suffix of its radio button's object name. If no button is checked,
    // "none" is reported.
    const QStringList kinds = { "Identno", "Name", "Query" };
    QString selected = QStringLiteral("none");
    QStringList editable;
    for (const QString& kind : kinds) {
        // The buffer from qPrintable lives until the end of this full expression, which is long
        // enough for the lookup in child.
        if (child<QRadioButton>(dialog, qPrintable("radioButton_" + kind))->isChecked())
            selected = kind;
    }
    if (child<QLineEdit>(dialog, "lineEdit_Identno")->isEnabled())
        editable << "Identno";
    if (child<QLineEdit>(dialog, "lineEdit_Name")->isEnabled())
        editable << "Name";
    if (child<QPlainTextEdit>(dialog, "textEdit_Query")->isEnabled())
        editable << "Query";
    // isHidden reports only an explicit hide, not whether the window is on screen. That matters
    // because most tests never show the dialog, so isVisible would be false for every widget.
    const bool shown = !child<QRadioButton>(dialog, "radioButton_Query")->isHidden()
        && !child<QPlainTextEdit>(dialog, "textEdit_Query")->isHidden();
    // For a new filter this gives "Identno selected; query kind shown (options expanded); editable
    // Identno; texts [] [] [" followed by the template and "]". The "; " separators are why
    // section(';', 2, 2) yields " editable Name" with a leading blank.
    return QStringLiteral("%1 selected; query kind %2 (options %3); editable %4; texts [%5] [%6] [%7]")
        .arg(selected, shown ? "shown" : "hidden",
             child<QPushButton>(dialog, "pushButton_ExtraOptions")->isChecked() ? "expanded" : "collapsed",
             editable.join(','), child<QLineEdit>(dialog, "lineEdit_Identno")->text(),
             child<QLineEdit>(dialog, "lineEdit_Name")->text(),
             child<QPlainTextEdit>(dialog, "textEdit_Query")->toPlainText());
}

// Key and value joined by '|'. For example {"identno", "ID-7"} gives "identno|ID-7", and an empty
// value gives "identno|".
QString filterText(const CXmlDB::Member& filter)
{
    return QString::fromStdString(filter.first) + QLatin1Char('|') + QString::fromStdString(filter.second);
}

// Shown while a query runs.
QLabel* working(const AddFilterDialog& dialog)
{
    return child<QLabel>(dialog, "labelPreviewWorking");
}

// Shown when a query ran and selected nothing.
QLabel* noMatch(const AddFilterDialog& dialog)
{
    return child<QLabel>(dialog, "labelPreviewEmpty");
}

QLabel* previewError(const AddFilterDialog& dialog)
{
    return child<QLabel>(dialog, "labelPreviewError");
}

// What the preview shows: "working", "error", "no match" or the names.
QString shownPreview(const AddFilterDialog& dialog)
{
    // The labels come in a fixed order (working, error, no match) and then the list items, so one
    // string covers every case. An empty result means the preview shows nothing at all.
    QStringList shown;
    if (!working(dialog)->isHidden())
        shown << "working";
    if (!previewError(dialog)->isHidden())
        shown << "error";
    if (!noMatch(dialog)->isHidden())
        shown << "no match";
    const auto* list = child<QListWidget>(dialog, "listWidget_FilterPreview");
    for (int row = 0; row < list->count(); ++row)
        shown << list->item(row)->text();
    return shown.join(QStringLiteral(", "));
}

// Only the list items, without the state labels, for tests that check the names alone.
QStringList listed(const AddFilterDialog& dialog)
{
    QStringList names;
    const auto* list = child<QListWidget>(dialog, "listWidget_FilterPreview");
    for (int row = 0; row < list->count(); ++row)
        names << list->item(row)->text();
    return names;
}

} // namespace

// Each slot ending in _data feeds rows to the slot of the same name without the suffix.
class AddFilterDialogTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void opensWithTheFilterToEdit_data();
    void opensWithTheFilterToEdit();
    void filterFollowsTheSelectedKind();
    void collapsingTheOptionsLeavesTheQueryKind();
    void collapsingAfterAPreviewSavesNoOtherFilter();
    void changeOfTheFilterDropsThePreview_data();
    void changeOfTheFilterDropsThePreview();
    void okNeedsAValue_data();
    void okNeedsAValue();
    void namesTheGroup_data();
    void namesTheGroup();
    void proposals_data();
    void proposals();
    void preview_data();
    void preview();
    void malformedQueryShowsTheDatabasesWords();
    void queryErrorsSpeakOfTheUsersText_data();
    void queryErrorsSpeakOfTheUsersText();
    void okWaitsForTheCheck_data();
    void okWaitsForTheCheck();
    void newerPreviewReplacesTheOlder();
    void closingDuringAQuery_data();
    void closingDuringAQuery();
    void templateGivesWayToTheFirstInput_data();
    void templateGivesWayToTheFirstInput();
    void enterPicksTheCompletionThenAccepts();
    void clickPastTheCompletionListPreviewsTheField();
    void okAndCancel_data();
    void okAndCancel();
    void textsAreTranslatedInTheirContext();
    void queryErrorsAreTranslated_data();
    void queryErrorsAreTranslated();

private:
    // Held by pointer so it can be made in initTestCase and destroyed in cleanupTestCase. Its
    // destructor clears the module's database path.
    std::unique_ptr<TestDatabase> db_;
};

void AddFilterDialogTest::initTestCase()
{
    // Creating the object points the module at a new database file in a temporary folder.
    db_ = std::make_unique<TestDatabase>();
    TestDatabase& db = *db_;
    // Four names that differ only in case share the ident number "SHARED", so the preview row
    // "capitals first" can check the order of the list.
    for (const char* name : { "beta", "Alpha", "alpha", "Beta" })
        db.fixture(name, "SHARED");
    // A fixture, a group and an element all named "ABC". The preview row for that name still
    // expects "ABC" only once.
    db.fixture("ABC", "ID-ABC");
    db.group("ABC");
    db.element("element", "ABC", "ID-ABC");
    // An apostrophe and an ampersand in both name and ident number, to check that preview values
    // are quoted inside the query.
    db.fixture("O'Brien & Co", "O'Neil&1");
    // Stores the elements before any dialog queries them.
    db.commit();
}

void AddFilterDialogTest::cleanupTestCase()
{
    // Destroys the database object, which clears the database path and removes the temporary
    // folder.
    db_.reset();
}

void AddFilterDialogTest::opensWithTheFilterToEdit_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("controls");
    QTest::addColumn<QString>("filter");

    // A new filter opens with the ident number kind selected and the options expanded, so the
    // query kind is visible.
    const QString fresh =
        "Identno selected; query kind shown (options expanded); editable Identno; texts [] [] [" + defaultQuery + "]";
    QTest::newRow("new filter") << QString() << QString() << fresh << "identno|";
    // "id" is no filter kind, so the dialog treats the pair as a new filter: empty ident number
    // and the title for adding.
    QTest::newRow("not a filter") << "id"
                                  << "{1234}" << fresh << "identno|";
    QTest::newRow("ident number")
        << "identno"
        << "ID-7"
        << "Identno selected; query kind hidden (options collapsed); editable Identno; texts [ID-7] [] [" + defaultQuery
            + "]"
        << "identno|ID-7";
    QTest::newRow("name") << "name"
                          << "Bäcker's & Co"
                          << "Name selected; query kind hidden (options collapsed); editable Name; texts [] "
                             "[Bäcker's & Co] ["
            + defaultQuery + "]"
                          << "name|Bäcker's & Co";
    QTest::newRow("query") << "xquery"
                           << "$qdoc//mdb:Element[mdb:type='group']"
                           << "Query selected; query kind shown (options expanded); editable Query; texts [] [] "
                              "[$qdoc//mdb:Element[mdb:type='group']]"
                           << "xquery|$qdoc//mdb:Element[mdb:type='group']";
}

void AddFilterDialogTest::opensWithTheFilterToEdit()
{
    QFETCH(QString, key);
    QFETCH(QString, value);
    QFETCH(QString, controls);
    QFETCH(QString, filter);

    // The second argument is the key and value of the filter to edit. An empty or unknown key
    // means a new filter.
    const AddFilterDialog dialog(nullptr, { key.toStdString(), value.toStdString() });

    QCOMPARE(::controls(dialog), controls);
    QCOMPARE(filterText(dialog.filter()), filter);
    // A new filter is added, an existing one edited.
    QCOMPARE(dialog.windowTitle(),
             AddFilterDialog::tr(key == QLatin1String("id") || key.isEmpty() ? "Add filter.txt" : "Edit filter.txt"));
}

void AddFilterDialogTest::filterFollowsTheSelectedKind()
{
    // The dialog is const, but the widgets reached through child can still be changed.
    const AddFilterDialog dialog;
    // Both fields are filled, so each switch of kind shows that the filter takes the text of the
    // selected field only.
    child<QLineEdit>(dialog, "lineEdit_Identno")->setText(QStringLiteral("ID-1"));
    child<QLineEdit>(dialog, "lineEdit_Name")->setText(QStringLiteral("Grüne Klemme"));

    child<QRadioButton>(dialog, "radioButton_Name")->click();
    QCOMPARE(filterText(dialog.filter()), QStringLiteral("name|Grüne Klemme"));
    // Only the selected kind's field is editable.
    QCOMPARE(controls(dialog).section(';', 2, 2), QStringLiteral(" editable Name"));

    child<QRadioButton>(dialog, "radioButton_Query")->click();
    QCOMPARE(filterText(dialog.filter()), "xquery|" + defaultQuery);
    QCOMPARE(controls(dialog).section(';', 2, 2), QStringLiteral(" editable Query"));

    // The ident number typed at the start is still there after the detour through the other kinds.
    child<QRadioButton>(dialog, "radioButton_Identno")->click();
    QCOMPARE(filterText(dialog.filter()), QStringLiteral("identno|ID-1"));
}

void AddFilterDialogTest::collapsingTheOptionsLeavesTheQueryKind()
{
    // Opens with the query kind selected and the options expanded.
    const AddFilterDialog dialog(nullptr, { "xquery", "$qdoc//mdb:Element" });
    auto* options = child<QPushButton>(dialog, "pushButton_ExtraOptions");

    // Collapsing selects the ident number kind and hides the query kind, but keeps the query text.
    options->click();
    QCOMPARE(controls(dialog),
             QStringLiteral("Identno selected; query kind hidden (options collapsed); editable Identno; texts [] [] "
                            "[$qdoc//mdb:Element]"));
    // Expanding again shows the query kind but does not select it again.
    options->click();
    QCOMPARE(controls(dialog),
             QStringLiteral("Identno selected; query kind shown (options expanded); editable Identno; texts [] [] "
                            "[$qdoc//mdb:Element]"));
}

// Hiding the query kind selects the ident number kind; what was previewed for
// the query goes with it, and the empty ident number is not saved.
void AddFilterDialogTest::collapsingAfterAPreviewSavesNoOtherFilter()
{
    AddFilterDialog dialog;
    QSignalSpy finished(&dialog, &QDialog::finished);
    child<QRadioButton>(dialog, "radioButton_Query")->click();
    child<QPlainTextEdit>(dialog, "textEdit_Query")->setPlainText(QStringLiteral("$qdoc//mdb:Element[mdb:name='ABC']"));
    child<QPushButton>(dialog, "pushButton_PreviewFilterResults")->click();
    // The preview result comes in later, so QTRY_COMPARE keeps processing events until the list
    // shows it.
    QTRY_COMPARE(shownPreview(dialog), QStringLiteral("ABC"));

    child<QPushButton>(dialog, "pushButton_ExtraOptions")->click();
    QCOMPARE(controls(dialog).section(';', 0, 0), QStringLiteral("Identno selected"));
    QCOMPARE(shownPreview(dialog), QString());
    auto* ok = child<QPushButton>(dialog, "pushButton_OK");
    QVERIFY(!ok->isEnabled());
    // accept is called directly to show that the refusal happens in the dialog itself, not only
    // through the disabled button.
    dialog.accept();
    QCOMPARE(finished.count(), 0);

    child<QLineEdit>(dialog, "lineEdit_Identno")->setText(QStringLiteral("ID-ABC"));
    QVERIFY(ok->isEnabled());
    ok->click();
    QCOMPARE(finished.count(), 1);
    QCOMPARE(filterText(dialog.filter()), QStringLiteral("identno|ID-ABC"));
}

void AddFilterDialogTest::changeOfTheFilterDropsThePreview_data()
{
    QTest::addColumn<bool>("running");
    QTest::addColumn<QString>("change");
    // Three changes at two moments give six rows, named for example "other kind while the query
    // runs".
    for (const bool running : { false, true }) {
        const QString when = running ? QStringLiteral(" while the query runs") : QStringLiteral(" after the preview");
        QTest::newRow(qPrintable("other kind" + when)) << running << "kind";
        QTest::newRow(qPrintable("other query" + when)) << running << "query";
        QTest::newRow(qPrintable("ident number typed" + when)) << running << "identno";
    }
}

void AddFilterDialogTest::changeOfTheFilterDropsThePreview()
{
    QFETCH(bool, running);
    QFETCH(QString, change);
    // With a two-minute limit the slow query is not stopped by the limit, so only the change can
    // drop its preview.
    const auto limit = limitQueryTime(120000);
    // The running variant adds a sum over three million numbers. The sum is positive, so the query
    // would still select "Alpha"; it only takes longer.
    const QString query = running
        ? QStringLiteral("$qdoc//mdb:Element[mdb:name='Alpha'][sum(for $i in 1 to 3000000 return $i) > 0]")
        : QStringLiteral("$qdoc//mdb:Element[mdb:name='Alpha']");
    AddFilterDialog dialog(nullptr, { "xquery", query.toStdString() });
    QSignalSpy finished(&dialog, &QDialog::finished);
    // Records any message box. None may appear, because the OK check that the change makes void
    // must not report anything.
    const ModalAnswerer answerer;
    child<QPushButton>(dialog, "pushButton_PreviewFilterResults")->click();
    if (running) {
        // OK waits for the check of the query, which the change makes void.
        child<QPushButton>(dialog, "pushButton_OK")->click();
        // OK starts the check of the query, and the preview shows that it is working.
        QCOMPARE(shownPreview(dialog), QStringLiteral("working"));
    } else {
        QTRY_COMPARE(shownPreview(dialog), QStringLiteral("Alpha"));
    }

    if (change == QLatin1String("kind")) {
        child<QRadioButton>(dialog, "radioButton_Name")->click();
    } else if (change == QLatin1String("query")) {
        // appendPlainText adds "[1]" on a new line, which changes the query text.
        child<QPlainTextEdit>(dialog, "textEdit_Query")->appendPlainText(QStringLiteral("[1]"));
    } else {
        child<QRadioButton>(dialog, "radioButton_Identno")->click();
        // Typed through key events, the way a user enters an ident number.
        QTest::keyClicks(child<QLineEdit>(dialog, "lineEdit_Identno"), QStringLiteral("ID"));
    }
    // The preview is emptied as soon as the filter changes.
    QCOMPARE(shownPreview(dialog), QString());
    if (running) {
        // Waits for the query in the global thread pool to end, then delivers its result. The next
        // checks show that the late result is thrown away and that the voided OK never finishes
        // the dialog.
        QThreadPool::globalInstance()->waitForDone();
        QCoreApplication::processEvents();
    }
    QCOMPARE(shownPreview(dialog), QString());
    QCOMPARE(finished.count(), 0);
    QCOMPARE(answerer.boxes().size(), 0);
}

void AddFilterDialogTest::okNeedsAValue_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("empty ident number") << "identno" << QString() << false;
    QTest::newRow("empty name") << "name" << QString() << false;
    // Blanks count as no value, both in a name and in a query.
    QTest::newRow("name of blanks") << "name"
                                    << "  " << false;
    QTest::newRow("query of blanks") << "xquery"
                                     << " \n " << false;
    QTest::newRow("ident number") << "identno"
                                  << "ID-404" << true;
    QTest::newRow("name") << "name"
                          << "ABC" << true;
}

void AddFilterDialogTest::okNeedsAValue()
{
    QFETCH(QString, key);
    QFETCH(QString, value);
    QFETCH(bool, accepted);
    AddFilterDialog dialog;
    if (key == QLatin1String("xquery")) {
        child<QRadioButton>(dialog, "radioButton_Query")->click();
        child<QPlainTextEdit>(dialog, "textEdit_Query")->setPlainText(value);
    } else {
        const QString kind = key == QLatin1String("name") ? QStringLiteral("Name") : QStringLiteral("Identno");
        child<QRadioButton>(dialog, qPrintable("radioButton_" + kind))->click();
        child<QLineEdit>(dialog, qPrintable("lineEdit_" + kind))->setText(value);
    }
    QSignalSpy finished(&dialog, &QDialog::finished);
    auto* ok = child<QPushButton>(dialog, "pushButton_OK");

    // The OK button is enabled only when the filter has a value.
    QCOMPARE(ok->isEnabled(), accepted);
    // A disabled OK says why.
    QCOMPARE(ok->toolTip().isEmpty(), accepted);
    // For the accepted rows the dialog finishes at once: name and ident number filters need no
    // check of a query.
    dialog.accept();
    QCOMPARE(finished.count(), accepted ? 1 : 0);
}

void AddFilterDialogTest::namesTheGroup_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("said");
    // A new filter and an edited one get different sentences. The key alone decides which, since
    // the value is "ABC" in both rows.
    QTest::newRow("new filter") << QString() << "Adds the filter to group \"Cell A 2\"..txt";
    QTest::newRow("filter edited") << "name"
                                   << "Changes a filter of group \"Cell A 2\"..txt";
}

void AddFilterDialogTest::namesTheGroup()
{
    QFETCH(QString, key);
    QFETCH(QString, said);
    AddFilterDialog dialog(nullptr, { key.toStdString(), "ABC" });
    auto* group = child<QLabel>(dialog, "labelGroup");
    // The group label is hidden until a group name is given.
    QVERIFY(group->isHidden());

    dialog.setGroupName(QStringLiteral("Cell A 2"));
    QCOMPARE(group->text(), said);
    QVERIFY(!group->isHidden());
}

void AddFilterDialogTest::proposals_data()
{
    QTest::addColumn<QString>("field");
    QTest::newRow("names") << "lineEdit_Name";
    QTest::newRow("ident numbers") << "lineEdit_Identno";
}

void AddFilterDialogTest::proposals()
{
    QFETCH(QString, field);
    AddFilterDialog dialog;
    auto propose = [&](const QStringList& list) {
        if (field == QLatin1String("lineEdit_Name"))
            dialog.setNameProposals(list);
        else
            dialog.setIdentNumberProposals(list);
    };
    const auto* edit = child<QLineEdit>(dialog, qPrintable(field));
    QCOMPARE(edit->completer(), nullptr);

    // Six entries with duplicates and mixed case become four: {"A", "B", "a", "b"}. Exact
    // duplicates are dropped and the rest sorted with capitals first, while the completer itself
    // matches case-insensitively.
    propose({ "b", "A", "a", "b", "B", "A" });
    QCompleter* completer = edit->completer();
    QVERIFY(completer);
    // The completer belongs to the dialog, so it is destroyed with it.
    QCOMPARE(completer->parent(), &dialog);
    QCOMPARE(completer->caseSensitivity(), Qt::CaseInsensitive);
    QCOMPARE(completer->completionMode(), QCompleter::UnfilteredPopupCompletion);
    auto* model = qobject_cast<QStringListModel*>(completer->model());
    QVERIFY(model);
    QCOMPARE(model->stringList(), (QStringList { "A", "B", "a", "b" }));

    // A later list replaces the offered one.
    propose({ "Vise", "Clamp" });
    // The completer and its model are kept, and only the string list changes; the new list is
    // sorted too.
    QCOMPARE(edit->completer(), completer);
    QCOMPARE(model->stringList(), (QStringList { "Clamp", "Vise" }));
}

void AddFilterDialogTest::preview_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QStringList>("listed");

    // Fixture, group and element are all named "ABC", yet the expected list has it once.
    QTest::newRow("name shared by several elements") << "name"
                                                     << "ABC" << QStringList { "ABC" };
    QTest::newRow("capitals first") << "identno"
                                    << "SHARED" << QStringList { "Alpha", "Beta", "alpha", "beta" };
    QTest::newRow("name with apostrophe and ampersand") << "name"
                                                        << "O'Brien & Co" << QStringList { "O'Brien & Co" };
    QTest::newRow("ident number with apostrophe and ampersand") << "identno"
                                                                << "O'Neil&1" << QStringList { "O'Brien & Co" };
    // The value must be matched as one whole name, so the quote in it does not end the string in
    // the query. No element has this name, so nothing is listed.
    QTest::newRow("apostrophe does not widen the query") << "name"
                                                         << "x' or 'a'='a" << QStringList();
    QTest::newRow("nothing matches") << "identno"
                                     << "ID-404" << QStringList();
    // An empty ident number selects the elements that have none; the expected list is only "ABC".
    QTest::newRow("empty ident number: elements without one") << "identno" << QString() << QStringList { "ABC" };
    QTest::newRow("default query") << "xquery" << defaultQuery
                                   << QStringList { "ABC", "Alpha", "Beta", "O'Brien & Co", "alpha", "beta" };
    // An empty query runs nothing, so the "earlier result" put in by the test remains.
    QTest::newRow("empty query keeps the list") << "xquery" << QString() << QStringList { "earlier result" };
}

void AddFilterDialogTest::preview()
{
    QFETCH(QString, key);
    QFETCH(QString, value);
    QFETCH(QStringList, listed);

    const AddFilterDialog dialog(nullptr, { key.toStdString(), value.toStdString() });
    // Put in beforehand to show whether a preview clears the list.
    child<QListWidget>(dialog, "listWidget_FilterPreview")->addItem(QStringLiteral("earlier result"));
    const ModalAnswerer answerer;

    child<QPushButton>(dialog, "pushButton_PreviewFilterResults")->click();
    // Only the empty query runs nothing; any other clears the list and says that it works.
    const bool runs = listed != QStringList { "earlier result" };
    QCOMPARE(working(dialog)->isHidden(), !runs);
    if (runs)
        QCOMPARE(::listed(dialog), QStringList());

    // Waits until the query has ended before comparing the list.
    QTRY_VERIFY(working(dialog)->isHidden());
    QCOMPARE(::listed(dialog), listed);
    // An empty list says that the filter selects nothing.
    QCOMPARE(!noMatch(dialog)->isHidden(), runs && listed.isEmpty());
    QCOMPARE(answerer.boxes().size(), 0);
}

void AddFilterDialogTest::malformedQueryShowsTheDatabasesWords()
{
    const AddFilterDialog dialog(nullptr, { "xquery", malformedQuery.toStdString() });
    // The dialog is never shown, so visibility is judged relative to the dialog through
    // isVisibleTo, not isVisible.
    auto* error = child<QLabel>(dialog, "labelPreviewError");
    child<QListWidget>(dialog, "listWidget_FilterPreview")->addItem(QStringLiteral("earlier result"));

    child<QPushButton>(dialog, "pushButton_PreviewFilterResults")->click();
    QTRY_VERIFY(error->isVisibleTo(&dialog));
    QVERIFY(working(dialog)->isHidden());
    // An error also empties the list that was there before.
    QCOMPARE(listed(dialog), QStringList());
    const QString message = error->text();
    // The database's own words, with the place of the fault.
    QVERIFY2(message.startsWith(QStringLiteral("The query is not valid at line 2, column ")), qPrintable(message));
    // An error is not reported as an empty result.
    QVERIFY(noMatch(dialog)->isHidden());
}

void AddFilterDialogTest::queryErrorsSpeakOfTheUsersText_data()
{
    QTest::addColumn<QString>("query");
    // The text that must not appear in the message.
    QTest::addColumn<QString>("said"); // the beginning
    QTest::addColumn<QString>("unsaid");
    // The query has 33 characters, so column 34 is just past its end, where the closing bracket is
    // missing.
    QTest::newRow("bracket left open") << "$qdoc//mdb:Element[mdb:name='ABC'"
                                       << "The query is not valid at line 1, column 34: "
                                       << "unexpected )";
    // A single "(" of one character gives column 2, just past its end.
    QTest::newRow("parenthesis left open") << "("
                                           << "The query is not valid at line 1, column 2: "
                                           << "return";
    QTest::newRow("fault behind a comment of the template")
        << "$qdoc//mdb:Element[mdb:type='fixture' /*and (: more*/\n and foo()]"
        << "The query is not valid at line 2, column 6: "
        << "mdb__";
    // A string value instead of elements is refused with a message that quotes the value.
    QTest::newRow("a value, no element")
        << "'some text'"
        << "The query gives the value \"some text\", which is no element of the database"
        << "not a node";
    // Reading another document is refused, and the message names the path that was asked for.
    QTest::newRow("another document") << "doc('/nowhere/x.xml')"
                                      << "The query may read the machine database only; reading \"/nowhere/x.xml\""
                                      << "Quintel";
}

void AddFilterDialogTest::queryErrorsSpeakOfTheUsersText()
{
    QFETCH(QString, query);
    QFETCH(QString, said);
    QFETCH(QString, unsaid);
    const AddFilterDialog dialog(nullptr, { "xquery", query.toStdString() });

    child<QPushButton>(dialog, "pushButton_PreviewFilterResults")->click();
    QTRY_VERIFY(!previewError(dialog)->isHidden());
    const QString message = previewError(dialog)->text();
    // The message must begin with the expected text and must not contain the unsaid text.
    QVERIFY2(message.startsWith(said) && !message.contains(unsaid), qPrintable(message));
}

void AddFilterDialogTest::okWaitsForTheCheck_data()
{
    QTest::addColumn<QString>("query");
    QTest::addColumn<QString>("refusal");

    // An empty refusal means OK accepts once the check has passed.
    QTest::newRow("query that runs") << "$qdoc//mdb:Element[mdb:name = 'ABC']" << QString();
    QTest::newRow("malformed query") << malformedQuery << "The query is not valid at line 2, column";
    // The 0.3 seconds follow from the 300 ms set through limitQueryTime in okWaitsForTheCheck.
    QTest::newRow("query that is too slow")
        << endlessQuery << "The query is too slow: it did not finish within 0.3 seconds and was stopped..txt";
}

void AddFilterDialogTest::okWaitsForTheCheck()
{
    QFETCH(QString, query);
    QFETCH(QString, refusal);
    // 300 ms is short enough to stop the endless query quickly.
    const auto limit = limitQueryTime(300);
    AddFilterDialog dialog(nullptr, { "xquery", query.toStdString() });
    QSignalSpy finished(&dialog, &QDialog::finished);
    const ModalAnswerer answerer;

    // For a query, OK does not finish the dialog at once; it starts a check of the query and shows
    // that it is working.
    child<QPushButton>(dialog, "pushButton_OK")->click();
    QCOMPARE(finished.count(), 0);
    QVERIFY(!working(dialog)->isHidden());

    QTRY_VERIFY(working(dialog)->isHidden());
    if (refusal.isEmpty()) {
        // Once the check has passed, the dialog finishes as accepted and the preview holds what
        // the query selected.
        QCOMPARE(finished.count(), 1);
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QCOMPARE(listed(dialog), QStringList { "ABC" });
        QCOMPARE(answerer.boxes().size(), 0);
        return;
    }
    QCOMPARE(finished.count(), 0);
    // A refused check raises exactly one box.
    QCOMPARE(answerer.boxes().size(), 1);
    const ModalAnswerer::Box box = answerer.boxes().constFirst();
    QCOMPARE(box.title, QStringLiteral("Invalid query.txt"));
    const QString reason = child<QLabel>(dialog, "labelPreviewError")->text();
    QVERIFY2(reason.contains(refusal), qPrintable(reason));
    // The box text is a fixed sentence, a blank line, and then the same text as the error label.
    QCOMPARE(box.text, "The query cannot be run, so the filter cannot be saved..txt\n\n" + reason);
}

void AddFilterDialogTest::newerPreviewReplacesTheOlder()
{
    // The older query takes its time and finishes, but another name than the newer one's.
    const auto limit = limitQueryTime(120000);
    // The same slow query as in changeOfTheFilterDropsThePreview: it selects "Alpha" after summing
    // three million numbers.
    const QString slow =
        QStringLiteral("$qdoc//mdb:Element[mdb:name='Alpha'][sum(for $i in 1 to 3000000 return $i) > 0]");
    const AddFilterDialog dialog(nullptr, { "xquery", slow.toStdString() });
    auto* list = child<QListWidget>(dialog, "listWidget_FilterPreview");
    QStringList shown;
    // Records every row ever inserted, so a result of the older query that was inserted and then
    // cleared would still show up. Comparing with {"ABC"} proves "Alpha" never reached the list.
    connect(list->model(), &QAbstractItemModel::rowsInserted, list, [&](const QModelIndex&, int first, int last) {
        for (int row = first; row <= last; ++row)
            shown << list->item(row)->text();
    });
    auto* preview = child<QPushButton>(dialog, "pushButton_PreviewFilterResults");

    preview->click();
    // The filter is switched to the name "ABC" and previewed again while the slow query still
    // runs.
    child<QRadioButton>(dialog, "radioButton_Name")->click();
    child<QLineEdit>(dialog, "lineEdit_Name")->setText(QStringLiteral("ABC"));
    preview->click();
    QVERIFY(!working(dialog)->isHidden());

    // The timeout matches the two-minute limit, so the slow query can run to its end and deliver
    // its outdated result.
    QTRY_VERIFY_WITH_TIMEOUT(working(dialog)->isHidden(), 120000);
    QCOMPARE(shown, QStringList { "ABC" });
    QVERIFY(child<QLabel>(dialog, "labelPreviewError")->isHidden());
}

void AddFilterDialogTest::closingDuringAQuery_data()
{
    QTest::addColumn<bool>("destroyed");
    QTest::newRow("cancelled") << false;
    QTest::newRow("destroyed") << true;
}

// The answer of a query that OK waits for reaches no closed dialog.
void AddFilterDialogTest::closingDuringAQuery()
{
    QFETCH(bool, destroyed);
    const auto limit = limitQueryTime(300);
    // Held by pointer so the "destroyed" row can delete the dialog while its check still runs.
    auto dialog = std::make_unique<AddFilterDialog>(nullptr, CXmlDB::Member("xquery", endlessQuery.toStdString()));
    const ModalAnswerer answerer;
    child<QPushButton>(*dialog, "pushButton_OK")->click();
    QVERIFY(!working(*dialog)->isHidden());

    if (destroyed) {
        // After deletion, waiting for the thread pool and then delivering events lets the query's
        // result arrive with no dialog left to receive it. No box may appear.
        dialog.reset();
        QThreadPool::globalInstance()->waitForDone();
        QCoreApplication::processEvents();
    } else {
        // Cancel ends the wait for the check, and the dialog finishes as rejected.
        child<QPushButton>(*dialog, "pushButton_Cancel")->click();
        QTRY_VERIFY(working(*dialog)->isHidden());
        QCOMPARE(dialog->result(), int(QDialog::Rejected));
    }
    QCOMPARE(answerer.boxes().size(), 0);
}

void AddFilterDialogTest::templateGivesWayToTheFirstInput_data()
{
    QTest::addColumn<bool>("byMouse");
    QTest::newRow("clicked into") << true;
    QTest::newRow("tabbed into") << false;
}

void AddFilterDialogTest::templateGivesWayToTheFirstInput()
{
    QFETCH(bool, byMouse);
    AddFilterDialog dialog;
    // Focus and mouse clicks need a real active window.
    dialog.show();
    QVERIFY(QTest::qWaitForWindowActive(&dialog));
    child<QRadioButton>(dialog, "radioButton_Query")->click();
    auto* query = child<QPlainTextEdit>(dialog, "textEdit_Query");
    const auto enter = [&] {
        if (byMouse)
            QTest::mouseClick(query->viewport(), Qt::LeftButton, {}, query->viewport()->rect().center());
        else
            query->setFocus(Qt::TabFocusReason);
    };

    enter();
    // The selection may be made only after the focus event has been handled, so the check polls.
    QTRY_COMPARE(query->textCursor().selectedText(), defaultQuery);
    const QString typed = QStringLiteral("$qdoc//mdb:Element[mdb:identno='ID-ABC']");
    // Typing replaces the selected template, so the filter holds only what was typed.
    QTest::keyClicks(query, typed);
    QCOMPARE(filterText(dialog.filter()), "xquery|" + typed);

    // Only the template is replaced, and only once.
    child<QLineEdit>(dialog, "lineEdit_Identno")->setFocus();
    enter();
    // Handles any pending focus events before checking that nothing is selected.
    QCoreApplication::processEvents();
    QVERIFY(!query->textCursor().hasSelection());
}

void AddFilterDialogTest::enterPicksTheCompletionThenAccepts()
{
    AddFilterDialog dialog;
    // Three proposals, and all of them start with the "ID-" typed below.
    dialog.setIdentNumberProposals({ "ID-1", "ID-2", "ID-ABC" });
    dialog.show();
    QVERIFY(QTest::qWaitForWindowActive(&dialog));
    QSignalSpy accepted(&dialog, &QDialog::accepted);
    auto* field = child<QLineEdit>(dialog, "lineEdit_Identno");
    field->setFocus();
    QTest::keyClicks(field, QStringLiteral("ID-"));
    QAbstractItemView* popup = field->completer()->popup();
    QTRY_VERIFY(popup->isVisible());

    // The popup starts with no row current, so the first Down selects "ID-1" and the second
    // "ID-2". Return then takes that entry.
    QTest::keyClick(popup, Qt::Key_Down);
    QTest::keyClick(popup, Qt::Key_Down);
    QTest::keyClick(popup, Qt::Key_Return);
    QVERIFY(!popup->isVisible());
    QCOMPARE(field->text(), QStringLiteral("ID-2"));
    // The Return that picks a completion does not accept the dialog.
    QCOMPARE(accepted.count(), 0);

    // A second Return, with no popup open, accepts with the picked value.
    QTest::keyClick(field, Qt::Key_Return);
    QCOMPARE(accepted.count(), 1);
    QCOMPARE(filterText(dialog.filter()), QStringLiteral("identno|ID-2"));
    // Enter is no click on the options button.
    QVERIFY(child<QPushButton>(dialog, "pushButton_ExtraOptions")->isChecked());
}

void AddFilterDialogTest::clickPastTheCompletionListPreviewsTheField()
{
    AddFilterDialog dialog(nullptr, { "name", "ABC" });
    dialog.setNameProposals({ "ABC", "Alpha", "alpha", "Beta" });
    dialog.show();
    QVERIFY(QTest::qWaitForWindowActive(&dialog));
    auto* preview = child<QPushButton>(dialog, "pushButton_PreviewFilterResults");
    // The first preview lists "ABC", so a later change of the list shows the click took effect.
    preview->click();
    QTRY_COMPARE(listed(dialog), QStringList { "ABC" });

    auto* field = child<QLineEdit>(dialog, "lineEdit_Name");
    field->setFocus();
    // Typing "Alpha" into the cleared field opens the completion popup.
    field->clear();
    QTest::keyClicks(field, QStringLiteral("Alpha"));
    QAbstractItemView* popup = field->completer()->popup();
    QTRY_VERIFY(popup->isVisible());

    // The click arrives as the window system delivers it, to the open list first.
    QTest::mouseClick(dialog.windowHandle(), Qt::LeftButton, {}, preview->mapTo(&dialog, preview->rect().center()));
    // The click first closes the popup.
    QTRY_VERIFY(!popup->isVisible());
    // The same click still reaches the preview button, which lists the name now in the field.
    QTRY_COMPARE(listed(dialog), QStringList { "Alpha" });
}

void AddFilterDialogTest::okAndCancel_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<int>("result");
    QTest::newRow("ok") << "pushButton_OK" << int(QDialog::Accepted);
    QTest::newRow("cancel") << "pushButton_Cancel" << int(QDialog::Rejected);
}

void AddFilterDialogTest::okAndCancel()
{
    QFETCH(QString, button);
    QFETCH(int, result);

    AddFilterDialog dialog(nullptr, { "name", "ABC" });
    // exec blocks in its own event loop. The zero-delay timer clicks the button once that loop
    // runs.
    QTimer::singleShot(0, &dialog, [&] { child<QPushButton>(dialog, qPrintable(button))->click(); });

    QCOMPARE(dialog.exec(), result);
    // Neither button changes the filter that was passed in.
    QCOMPARE(filterText(dialog.filter()), QStringLiteral("name|ABC"));
}

void AddFilterDialogTest::textsAreTranslatedInTheirContext()
{
    // The language must be set before load. The loaded translations stay in place for the next
    // test, queryErrorsAreTranslated.
    quintel::user::setLanguage(QStringLiteral("DE"));
    QVERIFY(quintel::translations::load());

    const AddFilterDialog dialog;
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Filter hinzufügen"));
    QCOMPARE(child<QRadioButton>(dialog, "radioButton_Identno")->text(), QStringLiteral("Nach Identnummer filtern"));
    // The query template is translated as well, comment included.
    QCOMPARE(child<QPlainTextEdit>(dialog, "textEdit_Query")->toPlainText(),
             QStringLiteral("$qdoc//mdb:Element[mdb:type='fixture' /*und weitere Kriterien*/]"));
    QCOMPARE(working(dialog)->text(), QStringLiteral("Die Elemente des Filters werden gesucht..."));
    QCOMPARE(noMatch(dialog)->text(), QStringLiteral("Keine Vorrichtung passt."));
}

// The sentence around the engine's message is the user's language, and so is a
// number in it.
void AddFilterDialogTest::queryErrorsAreTranslated_data()
{
    QTest::addColumn<QString>("query");
    QTest::addColumn<QString>("said"); // the beginning
    QTest::newRow("malformed query") << "$qdoc//mdb:Element[mdb:name='ABC'"
                                     << "Die Abfrage ist in Zeile 1, Spalte 34 ungültig: ";
    // 300 ms is written "0,3", with a decimal comma, as the German text expects.
    QTest::newRow("query that is too slow")
        << endlessQuery << "Die Abfrage ist zu langsam: Sie war nach 0,3 Sekunden nicht fertig und wurde abgebrochen.";
}

void AddFilterDialogTest::queryErrorsAreTranslated()
{
    QFETCH(QString, query);
    QFETCH(QString, said);
    // This limit gives the 0.3 seconds in the expected text.
    const auto limit = limitQueryTime(300);
    AddFilterDialog dialog(nullptr, { "xquery", query.toStdString() });
    const ModalAnswerer answerer;

    // OK starts the check. A failed check fills the error label and raises one box.
    child<QPushButton>(dialog, "pushButton_OK")->click();
    QTRY_VERIFY(!previewError(dialog)->isHidden());
    const QString message = previewError(dialog)->text();
    QVERIFY2(message.startsWith(said), qPrintable(message));
    QCOMPARE(answerer.boxes().size(), 1);
    // The box repeats the label's message after a fixed German sentence and a blank line.
    QCOMPARE(answerer.boxes().constFirst().text,
             "Die Abfrage lässt sich nicht ausführen, daher kann der Filter nicht gespeichert werden.\n\n" + message);
}

// Creates the application object and runs the slots in their declared order. The moc include below
// is needed because the Q_OBJECT class is declared in this file.
QTEST_MAIN(AddFilterDialogTest)
#include "tst_addfilterdialog.moc"
