// The constructors of the library's exceptions.

#include "MdbTypes.h"

#include <locale>
#include <sstream>
#include <utility>

namespace mdb {

namespace {

// The classic locale keeps a decimal point whatever the user's locale, and precision 4 means
// significant digits: 2500 gives "2.5 s" and 30000 gives "30 s".
std::string seconds(int milliseconds)
{
    std::ostringstream text;
    text.imbue(std::locale::classic());
    text.precision(4);
    text << milliseconds / 1000.0 << " s";
    return text.str();
}

// Line and column are added only when the engine named a place (line > 0). Unavailable, like any
// value outside the enum, falls through to the final "cannot be run" text.
std::string queryErrorText(QueryError::Reason reason, const std::string& detail, int line, int column, int milliseconds)
{
    switch (reason) {
    case QueryError::Empty:
        return "The query failed: the query text is empty.";
    case QueryError::Invalid:
    case QueryError::Failed:
        if (line > 0)
            return "The query failed: " + detail + " (line " + std::to_string(line) + ", column "
                + std::to_string(column) + ")";
        return "The query failed: " + detail;
    case QueryError::NotAnElement:
        return "The query failed: The query result holds a value that is not a node (" + detail
            + "); a query must select database elements.";
    case QueryError::Refused:
        return "The query failed: access to \"" + detail + "\" is refused: a query reads only the machine database";
    case QueryError::TooSlow:
        return "The query is too slow: it did not finish within " + seconds(milliseconds) + " and was stopped.";
    case QueryError::TooLarge:
        return "The query failed: it needed more memory than a query may use, and was stopped.";
    case QueryError::Unavailable:
        break;
    }
    return "The query cannot be run: " + detail;
}

} // namespace

Exception::Exception(const std::string& text)
    : EQuintelException(text)
{}

Conflict::Conflict(const std::string& text)
    : Exception(text)
{}

// The base class is built first, from detail while it still holds its text; only afterwards is
// detail moved into the member.
QueryError::QueryError(Reason reason, std::string detail, int line, int column, int milliseconds)
    : Exception(queryErrorText(reason, detail, line, column, milliseconds))
    , reason(reason)
    , detail(std::move(detail))
    , line(line)
    , column(column)
    , milliseconds(milliseconds)
{}

} // namespace mdb
