#pragma once

// What the fixture commands share: text conversion at the command boundary, the check of the
// parameter names, and a database handle per run.

#include "QuintaskExec.h"
#include "xmldb.h"

#include <QCoreApplication>
#include <QString>

#include <initializer_list>
#include <string>

namespace quintel::commands {

// The commands' own texts, in the user's language: Texts::tr("...").
class Texts
{
    Q_DECLARE_TR_FUNCTIONS(FixtureCommands)
};

// Texts cross the command boundary in the local 8-bit encoding; the database holds UTF-8.
QString fromHost(const std::string& text);
std::string toHost(const QString& text);
QString fromDatabase(const std::string& text);

// Fails the run when it carries a parameter the command does not know, so that a misspelt
// name is reported instead of silently ignored.
void checkParameters(const exec::Call& call, std::initializer_list<const char*> known);

// The database's exceptions end the run with a text naming the command.
exec::Command guarded(void (*body)(exec::Call&));

// A database handle for one run of a command.
class CommandDatabase
{
public:
    CommandDatabase();
    ~CommandDatabase();
    CommandDatabase(const CommandDatabase&) = delete;
    CommandDatabase& operator=(const CommandDatabase&) = delete;

    const xmldb::DbPtr& handle() const { return handle_; }
    // The fixture that the run's "NAME" names; fails the run when the name is empty or names
    // no fixture.
    CCncDB_Elem::fixture::Ptr fixture(const exec::Call& call) const;
    void commit();

private:
    xmldb::DbPtr handle_;
};

} // namespace quintel::commands
