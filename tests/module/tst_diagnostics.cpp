/*
 * Tests the diagnostics routines. A failed assertion goes to the error log with its expression,
 * the caller's file and line, and an optional message. An exception copied into a
 * std::runtime_error keeps its prefixed text. A trace call below the master level does not
 * evaluate its arguments, and formatString formats printf-style. Each test makes a TraceCapture
 * before the calls it checks and reads back what was recorded.
 */
#include "Diagnostics.h"
#include "EQuintelException.h"
#include "TraceCapture.h"

#include <QtTest>

class DiagnosticsTest : public QObject
{
    Q_OBJECT

private slots:
    void assertionRecordsItsText_data();
    void assertionRecordsItsText();
    void copiedExceptionKeepsItsMessage();
    void traceBelowTheMasterLevelFormatsNothing();
    void formatString();
};

void DiagnosticsTest::assertionRecordsItsText_data()
{
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("suffix");
    // With an empty message the text ends at the line number, with no ": " separator.
    QTest::newRow("with message") << "Invalid root item"
                                  << ": Invalid root item";
    QTest::newRow("without message") << ""
                                     << "";
}

void DiagnosticsTest::assertionRecordsItsText()
{
    QFETCH(QString, message);
    QFETCH(QString, suffix);
    TraceCapture capture;
    // The MASSERT must stay on the very next line, because the expected text holds the caller's
    // line number.
    const int line = __LINE__ + 1;
    MASSERT(1 + 1 == 3, message.toStdString());
    // A true condition records nothing, so exactly one entry is expected.
    MASSERT(true, "never recorded");

    const QStringList entries = capture.texts(quintel::trace::Line::ErrorLog);
    QCOMPARE(entries.size(), 1);
    QCOMPARE(entries.constFirst(),
             QStringLiteral("Assertion failed: '1 + 1 == 3', file %1, line %2%3")
                 .arg(QStringLiteral(__FILE__))
                 .arg(line)
                 .arg(suffix));
    // The entry's own location is the routine's; the caller's travels in the text.
    QVERIFY(capture.lines().constFirst().file.endsWith(QLatin1String("Diagnostics.cpp")));
}

void DiagnosticsTest::copiedExceptionKeepsItsMessage()
{
    const EQuintelException original("database is locked");
    // The copy is a plain runtime_error, so its what() shows that the "Quintel Exception - "
    // prefix is stored in the base message.
    const std::runtime_error copy = original;
    QCOMPARE(copy.what(), "Quintel Exception - database is locked");

    try {
        throw copy;
    } catch (const std::exception& caught) {
        QCOMPARE(caught.what(), "Quintel Exception - database is locked");
    }
}

void DiagnosticsTest::traceBelowTheMasterLevelFormatsNothing()
{
    TraceCapture capture;
    int formatted = 0;
    // Counts its calls, which shows whether FM_TRACE evaluated its arguments at all.
    auto argument = [&formatted] {
        ++formatted;
        return "argument";
    };

    // With master level 1, a level-2 trace is dropped before its argument is evaluated, so
    // formatted stays 0.
    quintel::trace::setMasterLevel(1);
    FM_TRACE(2, "failure %s", argument());
    QCOMPARE(formatted, 0);
    QVERIFY(capture.lines().isEmpty());

    quintel::trace::setMasterLevel(5);
    const int line = __LINE__ + 1;
    FM_TRACE(2, "failure %s", argument());
    QCOMPARE(formatted, 1);
    QCOMPARE(capture.texts(), QStringList { QStringLiteral("failure argument") });
    QCOMPARE(capture.lines().constFirst().level, 2);
    QCOMPARE(capture.lines().constFirst().channel, QStringLiteral("default"));
    QCOMPARE(capture.lines().constFirst().line, line);
    // Leaves the master level at 2 for the tests that follow.
    quintel::trace::setMasterLevel(2);
}

void DiagnosticsTest::formatString()
{
    QCOMPARE(::formatString("%s has %d members", "Plates", 3), std::string("Plates has 3 members"));
    // An empty argument gives an empty string.
    QCOMPARE(::formatString("%s", ""), std::string());
}

QTEST_MAIN(DiagnosticsTest)
#include "tst_diagnostics.moc"
