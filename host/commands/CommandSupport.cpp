#include "CommandSupport.h"

#include <QtGlobal>

#include <algorithm>

namespace quintel::commands {

QString fromHost(const std::string& text)
{
    return QString::fromLocal8Bit(text.data(), static_cast<int>(text.size()));
}

std::string toHost(const QString& text)
{
    return text.toLocal8Bit().toStdString();
}

void checkParameters(const exec::Call& call, std::initializer_list<const char*> known)
{
    for (const exec::Parameter& parameter : call.parameters()) {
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
