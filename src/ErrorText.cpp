/*
 * Turns a failure into a message for the user. A CXmlDB::QueryError is matched on its reason to a
 * translated sentence around the engine's detail, and where known its line and column. Any other
 * exception gives its what() text, read as UTF-8.
 */
#include "ErrorText.h"

#include "CXmlDB.h"

#include <QLocale>
#include <QObject>

namespace {

QString queryErrorText(const CXmlDB::QueryError& error)
{
    const QString detail = QString::fromStdString(error.detail);
    // A line above zero marks a known place in the query; at zero or below, the sentences without
    // a place are used.
    const bool placed = error.line > 0;
    switch (error.reason) {
    case CXmlDB::QueryError::Empty:
        return QObject::tr("The query is empty..txt");
    case CXmlDB::QueryError::Invalid:
        if (placed)
            return QObject::tr("The query is not valid at line %1, column %2: %3.txt")
                .arg(error.line)
                .arg(error.column)
                .arg(detail);
        return QObject::tr("The query is not valid: %1.txt").arg(detail);
    case CXmlDB::QueryError::Failed:
        if (placed)
            return QObject::tr("The query failed at line %1, column %2: %3.txt")
                .arg(error.line)
                .arg(error.column)
                .arg(detail);
        return QObject::tr("The query failed: %1.txt").arg(detail);
    case CXmlDB::QueryError::NotAnElement:
        return QObject::tr("The query gives the value \"%1\", which is no element of the database; a query must "
                           "select elements..txt")
            .arg(detail);
    case CXmlDB::QueryError::Refused:
        return QObject::tr("The query may read the machine database only; reading \"%1\" is refused..txt").arg(detail);
    case CXmlDB::QueryError::TooSlow:
        return QObject::tr("The query is too slow: it did not finish within %1 seconds and was stopped..txt")
            .arg(QLocale().toString(error.milliseconds / 1000.0, 'g', 4));
    case CXmlDB::QueryError::TooLarge:
        return QObject::tr("The query needed more memory than a query may take and was stopped..txt");
    // Unavailable, and any reason not listed, leaves the switch and gets the general sentence with
    // the detail.
    case CXmlDB::QueryError::Unavailable:
        break;
    }
    return QObject::tr("The query cannot be run: %1.txt").arg(detail);
}

} // namespace

QString errorText(const std::exception& error)
{
    // The cast also matches an exception of a type derived from QueryError; for any other
    // exception it gives null.
    if (const auto* query = dynamic_cast<const CXmlDB::QueryError*>(&error))
        return queryErrorText(*query);
    return QString::fromUtf8(error.what());
}
