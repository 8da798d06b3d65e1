/*
 * Tests the host's command execution objects against ScriptedCommand, which registers a command
 * under a name and records each invocation. A test creates the command, fetches the execution
 * object by name, resets and sets parameters, and runs it with ExecAlgEx or ExecGUIEx. It then
 * checks the recorded parameters and the values written back. Failures reach the caller as thrown
 * const char* text. The last test checks that two threads fetching the same command get separate
 * objects and that their results do not mix.
 */
#include "QuintaskExec.h"
#include "ScriptedCommand.h"

#include <QSemaphore>
#include <QThread>
#include <QtTest>

// What the host throws as a failure.
using ThrownText = const char*;

using quintel::exec::ScriptedCommand;

class ExecTest : public QObject
{
    Q_OBJECT

private slots:
    void unknownCommandHasNoExecutionObject();
    void passesParametersInOrder();
    void writesOutputsBack();
    void failures_data();
    void failures();
    void missingParameterIsAnErrorText();
    void twoThreadsRunTheSameCommandAtOnce();
};

void ExecTest::unknownCommandHasNoExecutionObject()
{
    // Both an unknown name and a null name give nullptr instead of an object.
    QCOMPARE(GetQuintaskExec("NO SUCH COMMAND", true, true), nullptr);
    QCOMPARE(GetQuintaskExec(nullptr, true, true), nullptr);
    // An object built directly for an unknown name can still be created; the error appears only
    // when it is run, as thrown text.
    CQuintaskExec local("NO SUCH COMMAND");
    try {
        local.ExecAlgEx(false);
        QFAIL("an unknown command ran");
    } catch (const char* text) {
        QCOMPARE(text, "The command NO SUCH COMMAND is not available.");
    }
}

void ExecTest::passesParametersInOrder()
{
    ScriptedCommand command("SET FIXTURE INFO");
    CQuintaskExec* exec = GetQuintaskExec("SET FIXTURE INFO", true, true);
    QVERIFY(exec);
    // Fetching the same name again on the same thread returns the same object.
    QCOMPARE(GetQuintaskExec("SET FIXTURE INFO", true, true), exec);
    exec->InitExec();
    exec->ResetParameterAlgEx();
    exec->SetParameterAlgEx("NAME", "Plate \"A\" <1>");
    exec->SetParameterAlgEx("STATUS", 4);
    double x = 1.5;
    // A pointer to double under a name without "&" is recorded by its value, formatted with six
    // decimals, e.g. 1.5 as "1.500000".
    exec->SetParameterAlgEx("X", &x);
    exec->ExecAlgEx(false);
    // The reset clears the earlier parameters, so the second call records only NAME.
    exec->ResetParameterAlgEx();
    exec->SetParameterAlgEx("NAME", "second");
    // ExecGUIEx marks the call as interactive and records the mode as passed.
    exec->ExecGUIEx(0x20000);

    const auto calls = command.invocations();
    QCOMPARE(calls.size(), std::size_t(2));
    const std::vector<std::pair<std::string, std::string>> first { { "NAME", "Plate \"A\" <1>" },
                                                                   { "STATUS", "4" },
                                                                   { "X", "1.500000" } };
    QVERIFY(calls[0].parameters == first);
    QVERIFY(!calls[0].interactive);
    QCOMPARE(calls[1].parameters.size(), std::size_t(1));
    QVERIFY(calls[1].interactive);
    QCOMPARE(calls[1].mode, 0x20000);
}

void ExecTest::writesOutputsBack()
{
    ScriptedCommand command("GET FIXTURE INFO");
    command.setOutput("&FACTORY_ID", std::string("F-17"))
        .setOutput("&STATUS", 2)
        .setOutput("&X", 12.25)
        .setOutput("&NAMES", std::vector<std::string> { "a", "b" })
        .setOutput("&IMAGE_PATH", std::string("never asked"));
    CQuintaskExec* exec = GetQuintaskExec("GET FIXTURE INFO", true, true);
    CString factoryId("old");
    int status = -1;
    double x = 0;
    CStringArray names;
    // The array is sized 5 before the call, but the result has 2 entries, so the output replaces
    // the contents rather than merging with them.
    names.SetSize(5);
    exec->ResetParameterAlgEx();
    exec->SetParameterAlgEx("NAME", "Plate");
    exec->SetParameterAlgEx("&FACTORY_ID", &factoryId);
    exec->SetParameterAlgEx("&STATUS", &status);
    exec->SetParameterAlgEx("&X", &x);
    exec->SetParameterAlgEx("&NAMES", &names);
    exec->ExecAlgEx(false);
    QCOMPARE(factoryId.GetString(), "F-17");
    QCOMPARE(status, 2);
    QCOMPARE(x, 12.25);
    QCOMPARE(names.GetSize(), 2);
    QCOMPARE(names[1].GetString(), "b");
    // The fifth parameter (&NAMES) is recorded by its size when the call starts, not by its
    // contents.
    QCOMPARE(command.invocations().front().parameters[4].second, std::string("<array of 5>"));
}

void ExecTest::failures_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("when");
    QTest::addColumn<QString>("thrown");
    QTest::newRow("error text") << "Fixture \"X\" does not exist."
                                << ""
                                << "Fixture \"X\" does not exist.";
    QTest::newRow("cancelled") << "$CANCEL$"
                               << ""
                               << "$CANCEL$";
    QTest::newRow("only on the image run") << "no image"
                                           << "&IMAGE_PATH"
                                           << "no image";
    // The failure is tied to an output that is not asked for, so nothing is thrown and the caught
    // text stays empty.
    QTest::newRow("image run not asked") << "no image"
                                         << "&OTHER"
                                         << "";
}

void ExecTest::failures()
{
    QFETCH(QString, text);
    QFETCH(QString, when);
    QFETCH(QString, thrown);
    ScriptedCommand command("GET FIXTURE INFO");
    command.setOutput("&IMAGE_PATH", std::string("written before the failure"))
        .failWith(text.toStdString(), when.toStdString());
    CQuintaskExec* exec = GetQuintaskExec("GET FIXTURE INFO", true, true);
    CString image;
    exec->ResetParameterAlgEx();
    exec->SetParameterAlgEx("&IMAGE_PATH", &image);
    QString caught;
    try {
        exec->ExecAlgEx(false);
    } catch (const char* failure) {
        caught = QString::fromLocal8Bit(failure);
    }
    QCOMPARE(caught, thrown);
    // In every row, an output written before the failure still reaches the caller's variable.
    QCOMPARE(image.GetString(), "written before the failure");
}

void ExecTest::missingParameterIsAnErrorText()
{
    ScriptedCommand command("LOAD FIXTURE");
    // The handler reads NAME, which was never set, so the call fails with thrown text.
    command.setHandler([](quintel::exec::Call& call) { call.text("NAME"); });
    CQuintaskExec* exec = GetQuintaskExec("LOAD FIXTURE", true, true);
    exec->ResetParameterAlgEx();
    QVERIFY_EXCEPTION_THROWN(exec->ExecAlgEx(false), ThrownText);

    // An exception that is not text passes through as is, here as an int.
    command.setHandler({}).throwNonText();
    QVERIFY_EXCEPTION_THROWN(exec->ExecAlgEx(false), int);
}

void ExecTest::twoThreadsRunTheSameCommandAtOnce()
{
    ScriptedCommand command("GET FIXTURE INFO");
    command.setHandler([](quintel::exec::Call& call) {
        // The sleep makes the two threads' calls overlap in time.
        QThread::msleep(20);
        call.setText("&FACTORY_ID", "id of " + call.text("NAME"));
    });
    // Both callers are inside the command at the same time before either goes on.
    QSemaphore inside;
    auto run = [&inside](const std::string& name, std::pair<quintptr, std::string>* result) {
        CQuintaskExec* exec = GetQuintaskExec("GET FIXTURE INFO", true, true);
        // Each thread releases one permit and then waits for two, so neither goes on until both
        // have fetched their object. Then it returns two permits: A releases (1), B releases (2),
        // A takes 2 and gives 2 back, and B does the same.
        inside.release();
        inside.acquire(2);
        inside.release(2);
        std::string all;
        for (int i = 0; i < 10; ++i) {
            CString factoryId;
            exec->ResetParameterAlgEx();
            exec->SetParameterAlgEx("NAME", name.c_str());
            exec->SetParameterAlgEx("&FACTORY_ID", &factoryId);
            exec->ExecAlgEx(false);
            all += factoryId.GetString();
            all += ';';
        }
        *result = std::make_pair(reinterpret_cast<quintptr>(exec), all);
    };
    std::pair<quintptr, std::string> a, b;
    std::unique_ptr<QThread> first(QThread::create(run, std::string("A"), &a));
    std::unique_ptr<QThread> second(QThread::create(run, std::string("B"), &b));
    first->start();
    second->start();
    QVERIFY(first->wait(10000));
    QVERIFY(second->wait(10000));
    // Each thread must get its own execution object for the same command.
    QVERIFY(a.first != b.first);
    std::string expectedA, expectedB;
    for (int i = 0; i < 10; ++i) {
        expectedA += "id of A;";
        expectedB += "id of B;";
    }
    QCOMPARE(a.second, expectedA);
    QCOMPARE(b.second, expectedB);
    // 2 threads times 10 calls each.
    QCOMPARE(command.invocations().size(), std::size_t(20));
}

QTEST_GUILESS_MAIN(ExecTest)
#include "tst_exec.moc"
