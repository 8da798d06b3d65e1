/*
 * Implements the host's fixture commands and the table that registers them. The bodies shown here
 * first check their parameter names, then open their own CommandDatabase and work through xmldb.
 * Those that write commit only as their last step, so a run that fails partway leaves the database
 * as it was. Helpers translate values between host and database form: status numbers, dates with a
 * time of day, picture paths relative to the user folder, and local 8-bit versus UTF-8 texts.
 * registerFixtureCommands wraps every table entry with guarded, and unregisterFixtureCommands
 * removes the same names.
 */
#include "FixtureCommands.h"

#include "CommandSupport.h"
#include "DefineFixtureDialog.h"
#include "QuinScript.h"
#include "QuintelQt.h"
#include "Quinteluser.h"

#include <QApplication>
#include <QDir>
#include <QTextCodec>
#include <QThread>

#include <utility>
#include <vector>

namespace quintel::commands {

namespace {

using exec::Call;
using MachineComponent = CCncDB_Elem::mixin::MachineComponent;

int hostStatus(const std::string& status)
{
    if (status == MachineComponent::status_active())
        return 1;
    if (status == MachineComponent::status_inactive())
        return 2;
    if (status == MachineComponent::status_broken())
        return 0;
    // Any other string, the empty one included, answers 4.
    return 4;
}

// 4 is what "&STATUS" answers for every status it has no number for; written back, it keeps the
// stored status, which may be one that only the database knows.
std::string databaseStatus(const Call& call, int hostNumber, const std::string& stored)
{
    switch (hostNumber) {
    case 1:
        return MachineComponent::status_active();
    case 2:
        return MachineComponent::status_inactive();
    case 0:
        return MachineComponent::status_broken();
    case 4:
        return stored;
    // Any other number, such as 3 or -1, fails the run.
    default:
        call.fail(toHost(Texts::tr("%1: the status %2 is unknown (1 active, 2 inactive, 0 broken, 4 undefined).")
                             .arg(fromHost(call.command()))
                             .arg(hostNumber)));
    }
}

bool isUtf8(const std::string& text)
{
    QTextCodec::ConverterState state;
    QTextCodec::codecForName("UTF-8")->toUnicode(text.data(), static_cast<int>(text.size()), &state);
    // invalidChars counts bad sequences, and remainingChars counts a multi-byte character cut off
    // at the end; the text is valid UTF-8 only when both are zero.
    return state.invalidChars == 0 && state.remainingChars == 0;
}

// The database may keep a picture relative to the user folder; callers load it by the path they get.
QString answeredImagePath(const std::string& stored)
{
    // filePath joins a relative stored path under the user folder and returns an absolute one
    // unchanged.
    return QDir(user::userFolder()).filePath(fromDatabase(stored));
}

// The picture path as "&IMAGE_PATH" answers it; a fixture without one answers none.
QString shownImagePath(const std::string& stored)
{
    return stored.empty() ? QString() : answeredImagePath(stored);
}

// A picture path written back as it was answered keeps its stored form, and one inside the user
// folder is kept relative to it, so that the folder can move.
std::string storedImagePath(const std::string& written, const std::string& stored)
{
    const QString path = fromDatabase(written);
    // A round trip keeps the stored form: with the user folder "/u", a stored "img/a.png" is
    // answered as "/u/img/a.png", and writing that back stores "img/a.png" again.
    if (!stored.empty() && path == answeredImagePath(stored))
        return stored;
    // A relative path that is written is stored as given, not resolved.
    if (!QDir::isAbsolutePath(path))
        return written;
    const QString relative = QDir(user::userFolder()).relativeFilePath(path);
    // A path outside the folder comes back as ".." or "../…", or stays absolute when it is on
    // another drive, so it is kept absolute. For example, with the folder "/u", "/v/b.png" gives
    // "../v/b.png" and is stored as written, while "/u/pics/b.png" is stored as "pics/b.png".
    if (relative == QLatin1String("..") || relative.startsWith(QLatin1String("../")) || QDir::isAbsolutePath(relative))
        return written;
    return relative.toStdString();
}

// The host answers dates with a time of day; callers take the date.
std::string hostDate(const std::string& date)
{
    // An empty date stays empty, so a missing date is not turned into a midnight time.
    return date.empty() ? date : date + "T00:00:00";
}

void listFixtures(Call& call)
{
    checkParameters(call, { "&NUMBER", "&NAMES" });
    CommandDatabase db;
    // The count and the names come from this one list, so both describe the same state.
    const CXmlDB::ElemList fixtures = xmldb::getElements(db.handle(), CCncDB_Elem::fixture::sTypeID());
    if (call.has("&NUMBER"))
        call.setInteger("&NUMBER", static_cast<int>(fixtures.size()));
    if (call.has("&NAMES")) {
        // The caller sized the array by "&NUMBER" of an earlier run; fixtures defined since
        // then do not fit.
        const std::size_t room = static_cast<std::size_t>(call.arraySize("&NAMES"));
        std::vector<std::string> names;
        // With 5 fixtures and a 3-element array, the first 3 names are set while &NUMBER still
        // answers 5.
        for (std::size_t i = 0; i < fixtures.size() && i < room; ++i)
            names.push_back(toHost(fromDatabase(fixtures[i]->getName())));
        call.setArray("&NAMES", std::move(names));
    }
}

void getFixtureInfo(Call& call)
{
    checkParameters(call,
                    { "NAME", "&FACTORY_ID", "&IDENT_NO", "&STATUS", "&EXPIRY_DATE", "&CALIBRATION_DATE",
                      "&CALIBRATION_STATUS", "&IMAGE_PATH", "&X", "&Y", "&Z", "&A", "&B", "&C" });
    CommandDatabase db;
    // db.fixture fails the run on an empty or unknown NAME before any output is set.
    const xmldb::FixtureData data = xmldb::fixtureData(db.fixture(call));

    const std::pair<const char*, std::string> texts[] = {
        { "&FACTORY_ID", data.serialNo },
        { "&IDENT_NO", data.identNo },
        { "&EXPIRY_DATE", hostDate(data.expirationDate) },
        { "&CALIBRATION_DATE", hostDate(data.calibrationDate) },
    };
    // Only the outputs the caller passed are set; the rest stay untouched.
    for (const auto& [name, value] : texts) {
        if (call.has(name))
            call.setText(name, toHost(fromDatabase(value)));
    }
    const std::pair<const char*, int> integers[] = {
        { "&STATUS", hostStatus(data.status) },
        { "&CALIBRATION_STATUS", data.calibrationStatus },
    };
    for (const auto& [name, value] : integers) {
        if (call.has(name))
            call.setInteger(name, value);
    }
    const std::pair<const char*, double> reals[] = {
        { "&X", data.x },    { "&Y", data.y },     { "&Z", data.z },
        { "&A", data.roll }, { "&B", data.pitch }, { "&C", data.yaw },
    };
    for (const auto& [name, value] : reals) {
        if (call.has(name))
            call.setReal(name, value);
    }
    if (call.has("&IMAGE_PATH")) {
        // This check runs only when &IMAGE_PATH is asked for; other outputs are already set by
        // then.
        if (data.imagePath.empty())
            call.fail(toHost(Texts::tr("Fixture \"%1\" has no image.").arg(fromHost(call.text("NAME")))));
        call.setText("&IMAGE_PATH", toHost(shownImagePath(data.imagePath)));
    }
}

// A caller that read the fixture before changing it gives the values it read as "OLD_…":
// a fixture changed since by someone else is not overwritten with what the caller saw.
void checkUnchangedSinceRead(const Call& call, const xmldb::FixtureData& stored)
{
    bool same = true;
    // Each comparison uses the form GET FIXTURE INFO answers: texts as decoded strings, and the
    // status as its host number, so an unknown stored status matches OLD_STATUS 4. An OLD_ value
    // that is not given is not checked.
    if (call.has("OLD_FACTORY_ID"))
        same = same && fromHost(call.text("OLD_FACTORY_ID")) == fromDatabase(stored.serialNo);
    if (call.has("OLD_IDENT_NO"))
        same = same && fromHost(call.text("OLD_IDENT_NO")) == fromDatabase(stored.identNo);
    if (call.has("OLD_STATUS"))
        same = same && call.integer("OLD_STATUS") == hostStatus(stored.status);
    if (call.has("OLD_IMAGE_PATH"))
        same = same && fromDatabase(call.text("OLD_IMAGE_PATH")) == shownImagePath(stored.imagePath);
    if (!same)
        call.fail(toHost(Texts::tr("%1: the fixture \"%2\" was changed by another user or program since it was "
                                   "read; nothing was saved.")
                             .arg(fromHost(call.command()), fromDatabase(stored.name))));
}

void setFixtureInfo(Call& call)
{
    checkParameters(call,
                    { "NAME", "FACTORY_ID", "IDENT_NO", "STATUS", "IMAGE_PATH", "OLD_FACTORY_ID", "OLD_IDENT_NO",
                      "OLD_STATUS", "OLD_IMAGE_PATH" });
    CommandDatabase db;
    const CCncDB_Elem::fixture::Ptr fixture = db.fixture(call);
    xmldb::FixtureData data = xmldb::fixtureData(fixture);
    // This check runs against the stored values before any field is changed.
    checkUnchangedSinceRead(call, data);
    if (call.has("FACTORY_ID"))
        data.serialNo = fromHost(call.text("FACTORY_ID")).toStdString();
    if (call.has("IDENT_NO"))
        data.identNo = fromHost(call.text("IDENT_NO")).toStdString();
    if (call.has("STATUS"))
        data.status = databaseStatus(call, call.integer("STATUS"), data.status);
    if (call.has("IMAGE_PATH")) {
        const std::string path = call.text("IMAGE_PATH");
        // IMAGE_PATH is taken as UTF-8 bytes rather than the local encoding, so its bytes are
        // checked before they are stored.
        if (!isUtf8(path))
            call.fail(toHost(Texts::tr("%1: the image path is no UTF-8 text.").arg(fromHost(call.command()))));
        data.imagePath = storedImagePath(path, data.imagePath);
    }
    // All given fields go to the database in one update, and only after every check has passed.
    xmldb::updateFixture(db.handle(), fixture, data);
    db.commit();
}

// Without interaction there is nowhere to show a warning, so SHOWWARNING is only checked.
void checkShowWarning(const Call& call)
{
    // Reading the value as an integer is the whole check; the value itself is not used.
    if (call.has("SHOWWARNING"))
        call.integer("SHOWWARNING");
}

void loadFixture(Call& call)
{
    checkParameters(call, { "NAME", "SHOWWARNING" });
    checkShowWarning(call);
    CommandDatabase db;
    // The name is resolved before anything is written, so a bad NAME changes nothing.
    xmldb::setCurrentFixture(db.handle(), db.fixture(call));
    db.commit();
}

void unloadFixture(Call& call)
{
    checkParameters(call, { "SHOWWARNING" });
    checkShowWarning(call);
    CommandDatabase db;
    xmldb::clearCurrentFixture(db.handle());
    db.commit();
}

void deleteFixture(Call& call)
{
    checkParameters(call, { "NAME" });
    CommandDatabase db;
    xmldb::deleteFixture(db.handle(), db.fixture(call));
    db.commit();
}

xmldb::FixtureData askForFixture(const Call& call)
{
    const auto* application = qobject_cast<QApplication*>(QCoreApplication::instance());
    // A console application's QCoreApplication is no QApplication, so it also fails here.
    if (!application || QThread::currentThread() != application->thread())
        call.fail(
            toHost(Texts::tr("%1: the dialog can only be opened in the GUI thread.").arg(fromHost(call.command()))));

    DefineFixtureDialog::Existing existing;
    {
        CommandDatabase db;
        for (const CXmlDB::Elem::Ptr& fixture : xmldb::getElements(db.handle(), CCncDB_Elem::fixture::sTypeID())) {
            const xmldb::FixtureData data = xmldb::fixtureData(fixture);
            const QString name = fromDatabase(data.name);
            existing.names.insert(name);
            // QHash::insert replaces an earlier entry, so when two fixtures share an ident number,
            // the later one in database order is named as its owner. Empty numbers are entered
            // too, but the dialog ignores empty input.
            existing.identNumberOwners.insert(fromDatabase(data.identNo), name);
            existing.factoryIdOwners.insert(fromDatabase(data.serialNo), name);
        }
    }
    DefineFixtureDialog dialog(existing, qt::getModalParent().get());
    qt::centerToParentAfxWindow(&dialog);
    if (dialog.exec() != QDialog::Accepted)
        call.fail("$CANCEL$");

    xmldb::FixtureData data;
    // The dialog's values are already trimmed, and toStdString yields UTF-8 directly.
    data.name = dialog.name().toStdString();
    data.serialNo = dialog.factoryId().toStdString();
    data.identNo = dialog.identNumber().toStdString();
    return data;
}

// Nobody sees a value that is changed on its way in, so one with white space at
// either end is refused rather than trimmed; a blank one counts as not given.
QString untrimmedText(const Call& call, const char* parameter)
{
    const QString text = fromHost(call.text(parameter));
    const QString trimmed = text.trimmed();
    if (!trimmed.isEmpty() && trimmed != text)
        call.fail(toHost(Texts::tr("%1: %2 \"%3\" begins or ends with white space; give it without.")
                             .arg(fromHost(call.command()), QString::fromLatin1(parameter), text)));
    // Input of white space only gives an empty text; for NAME that leads to "no fixture name
    // given" below.
    return trimmed;
}

void defineFixture(Call& call)
{
    xmldb::FixtureData data;
    if (call.interactive()) {
        // An interactive run takes no parameters at all.
        checkParameters(call, {});
        data = askForFixture(call);
    } else {
        checkParameters(call, { "NAME", "FACTORY_ID", "IDENT_NO" });
        data.name = untrimmedText(call, "NAME").toStdString();
        if (call.has("FACTORY_ID"))
            data.serialNo = untrimmedText(call, "FACTORY_ID").toStdString();
        if (call.has("IDENT_NO"))
            data.identNo = untrimmedText(call, "IDENT_NO").toStdString();
    }
    if (data.name.empty())
        call.fail(toHost(Texts::tr("%1: no fixture name given.").arg(fromHost(call.command()))));
    data.status = MachineComponent::status_active();
    // 0 is the "not calibrated" calibration status.
    data.calibrationStatus = 0;

    CommandDatabase db;
    // This check is made again here because the dialog's list of names was read before it opened,
    // and the database may have changed since.
    if (xmldb::getFixture(db.handle(), data.name))
        call.fail(toHost(Texts::tr("%1: a fixture named \"%2\" exists already.")
                             .arg(fromHost(call.command()), fromDatabase(data.name))));
    xmldb::createFixture(db.handle(), data);
    db.commit();
}

// Registration and removal both read this one table, so they always use the same names.
const std::pair<const char*, void (*)(Call&)> commands[] = {
    { "LIST FIXTURES", listFixtures },      { "GET FIXTURE INFO", getFixtureInfo },
    { "SET FIXTURE INFO", setFixtureInfo }, { "LOAD FIXTURE", loadFixture },
    { "UNLOAD FIXTURE", unloadFixture },    { "DEFINE FIXTURE", defineFixture },
    { "DELETE FIXTURE", deleteFixture },    { "EXECUTE QUINSCRIPT", executeQuinscript },
};

} // namespace

void registerFixtureCommands()
{
    // Each body is wrapped so that a database exception ends the run with the command name in
    // front of its text.
    for (const auto& [name, body] : commands)
        exec::registerCommand(name, guarded(body));
}

void unregisterFixtureCommands()
{
    for (const auto& command : commands)
        exec::unregisterCommand(command.first);
}

} // namespace quintel::commands
