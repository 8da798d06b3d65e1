/*
 * Implements the helpers that the fixture commands share. They convert texts between the host's
 * local 8-bit encoding, QString and the database's UTF-8, reject parameter names a command does
 * not list, and turn standard exceptions from a command body into a run failure. A body creates a
 * CommandDatabase, finds its fixture through fixture(), writes, and calls commit() last. If the
 * run fails before commit, the destructor rolls back the pending writes.
 */
#include "CommandSupport.h"

#include <QTextCodec>
#include <QTextDecoder>
#include <QtGlobal>

#include <algorithm>

namespace quintel::commands {

namespace {

// Qt's own conversions drop a leading U+FEFF as a byte order mark, which in a value is a
// character like any other.
QString decoded(QTextCodec* codec, const std::string& text)
{
    return QTextDecoder(codec, QTextCodec::IgnoreHeader).toUnicode(text.data(), static_cast<int>(text.size()));
}

} // namespace

QString fromHost(const std::string& text)
{
    return decoded(QTextCodec::codecForLocale(), text);
}

QString fromDatabase(const std::string& text)
{
    return decoded(QTextCodec::codecForName("UTF-8"), text);
}

std::string toHost(const QString& text)
{
    return text.toLocal8Bit().toStdString();
}

void checkParameters(const exec::Call& call, std::initializer_list<const char*> known)
{
    for (const exec::Parameter& parameter : call.parameters()) {
        // Names are compared exactly and case-sensitively: with "&NAMES" known, "&names" fails the
        // run.
        const bool isKnown =
            std::any_of(known.begin(), known.end(), [&](const char* name) { return parameter.name == name; });
        if (!isKnown)
            call.fail(toHost(Texts::tr("%1: unknown parameter %2.")
                                 .arg(fromHost(call.command()), QString::fromStdString(parameter.name))));
    }
}

exec::Command guarded(void (*body)(exec::Call&))
{
    return [body](exec::Call& call) {
        try {
            body(call);
        } catch (const exec::Failure&) {
            throw;
        } catch (const std::exception& error) {
            call.fail(call.command() + ": " + toHost(QString::fromUtf8(error.what())));
        }
    };
}

CommandDatabase::CommandDatabase()
    : handle_(CCncDB::create())
{}

CommandDatabase::~CommandDatabase()
{
    // Only a failed run leaves writes uncommitted. Dropping the handle would commit them, so
    // they are discarded: a failed command changes nothing.
    if (!handle_->hasPendingChanges())
        return;
    // A destructor that throws would end the program, so a failed rollback is only logged.
    try {
        handle_->rollback();
    } catch (const std::exception& error) {
        qWarning("Could not roll back the machine database: %s", error.what());
    }
}

CCncDB_Elem::fixture::Ptr CommandDatabase::fixture(const exec::Call& call) const
{
    const std::string name = call.text("NAME");
    if (name.empty())
        call.fail(toHost(Texts::tr("%1: no fixture name given.").arg(fromHost(call.command()))));
    // The name arrives in the local encoding and is re-encoded as UTF-8 for the lookup.
    CCncDB_Elem::fixture::Ptr fixture = xmldb::getFixture(handle_, fromHost(name).toStdString());
    if (!fixture)
        call.fail(toHost(Texts::tr("%1: there is no fixture \"%2\".").arg(fromHost(call.command()), fromHost(name))));
    return fixture;
}

void CommandDatabase::commit()
{
    handle_->commit();
}

} // namespace quintel::commands
