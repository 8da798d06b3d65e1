/*
 * Runs the statements of a script file for the EXECUTE QUINSCRIPT command. executeQuinscript
 * resolves the file name against the user folder, readScript turns each line into a Statement, and
 * the loop then performs them in file order. Every error, whether found while parsing or while
 * running, goes through call.fail, which throws, so control never continues past it.
 */
#include "QuinScript.h"

#include "CommandSupport.h"
#include "Quinteluser.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTextStream>
#include <QThread>

#include <vector>

namespace quintel::commands {

namespace {

// One parsed line; number is used only by Wait and Calibrate, and text only by Fail.
struct Statement
{
    enum Kind { Wait, Calibrate, Fail };
    Kind kind;
    int number; // milliseconds or days
    QString text;
};

// A statement's number argument; anything but a whole number in range fails the run.
int numberArgument(const exec::Call& call, const QString& where, const QString& line, const QString& argument,
                   const char* form, int maximum)
{
    bool ok = false;
    // toInt fails on empty text, extra characters or a value beyond int, so "wait", "wait 5s" and
    // "wait 1.5" all fail here, while "wait 250" gives 250.
    const int number = argument.toInt(&ok);
    if (!ok || number < 0 || number > maximum) {
        call.fail(toHost(Texts::tr("%1malformed statement \"%2\", expected \"%3\" from 0 to %4.")
                             .arg(where, line, QLatin1String(form))
                             .arg(maximum)));
    }
    return number;
}

std::vector<Statement> readScript(const exec::Call& call, const QString& path)
{
    QFile file(path);
    // The existence check comes first so that a missing file gets its own message rather than the
    // open error.
    if (!file.exists())
        call.fail(toHost(Texts::tr("The script %1 does not exist.").arg(path)));
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        call.fail(toHost(Texts::tr("The script %1 could not be read: %2.").arg(path, file.errorString())));

    const QRegularExpression blanks(QStringLiteral("\\s"));
    std::vector<Statement> statements;
    QTextStream in(&file);
    in.setCodec("UTF-8");
    // lineNumber counts every physical line, blank and comment lines included, so messages match
    // the line an editor shows.
    for (int lineNumber = 1; !in.atEnd(); ++lineNumber) {
        const QString line = in.readLine().trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        const QString where = Texts::tr("%1, line %2: ").arg(path).arg(lineNumber);
        // Trimming leaves no leading blank, so the word is the text up to the first whitespace:
        // "wait   250" gives "wait" and, after the rest is trimmed, the argument "250".
        const QString word = line.section(blanks, 0, 0);
        const QString argument = line.mid(word.size()).trimmed();
        // Comparisons are case-sensitive, so "Wait" is an unknown statement.
        if (word == QLatin1String("wait")) {
            statements.push_back(
                { Statement::Wait, numberArgument(call, where, line, argument, "wait MILLISECONDS", 3600000), {} });
        } else if (word == QLatin1String("calibrate")) {
            statements.push_back(
                { Statement::Calibrate, numberArgument(call, where, line, argument, "calibrate DAYS", 36500), {} });
        } else if (word == QLatin1String("fail")) {
            if (argument.isEmpty())
                call.fail(toHost(Texts::tr("%1malformed statement \"%2\", expected \"fail TEXT\".").arg(where, line)));
            statements.push_back({ Statement::Fail, 0, argument });
        } else {
            call.fail(toHost(Texts::tr("%1unknown statement \"%2\".").arg(where, line)));
        }
    }
    return statements;
}

void calibrateLoadedFixture(const exec::Call& call, int days)
{
    // Each calibrate statement opens and commits its own database, so a later failing statement
    // does not undo earlier calibrations.
    CommandDatabase db;
    const CCncDB_Elem::fixture::Ptr fixture = xmldb::getCurrentFixture(db.handle());
    if (!fixture)
        call.fail(toHost(Texts::tr("No fixture is loaded on the machine.")));
    xmldb::FixtureData data = xmldb::fixtureData(fixture);
    const QDate today = QDate::currentDate();
    data.calibrationDate = today.toString(Qt::ISODate).toStdString();
    // Both dates are ISO yyyy-MM-dd text; with days 0 the expiration date equals the calibration
    // date.
    data.expirationDate = today.addDays(days).toString(Qt::ISODate).toStdString();
    data.calibrationStatus = 1;
    xmldb::updateFixture(db.handle(), fixture, data);
    db.commit();
}

} // namespace

void executeQuinscript(exec::Call& call)
{
    checkParameters(call, { "FILENAME" });
    const QString name = fromHost(call.text("FILENAME"));
    if (name.isEmpty())
        call.fail(toHost(Texts::tr("%1: no script file given.").arg(fromHost(call.command()))));
    // filePath returns an absolute name unchanged and joins a relative one below the user folder.
    const QString path = QDir(user::userFolder()).filePath(name);

    for (const Statement& statement : readScript(call, path)) {
        switch (statement.kind) {
        case Statement::Wait:
            QThread::msleep(static_cast<unsigned long>(statement.number));
            break;
        case Statement::Calibrate:
            calibrateLoadedFixture(call, statement.number);
            break;
        case Statement::Fail:
            // call.fail throws, so this case needs no break and no later statement runs.
            call.fail(toHost(statement.text));
        }
    }
}

} // namespace quintel::commands
