#pragma once

// Reading and writing the database document (schema: CXmlDB.h) with QXmlStreamReader/Writer.

#include "Model.h"

#include <QByteArray>
#include <QString>

#include <string>

namespace mdb_detail {

// The document of a snapshot, UTF-8.
QByteArray serialize(const Snapshot& snap);

// Parses a document. Throws CXmlDB::Exception naming fileName, the line and the column.
SnapPtr parse(const QByteArray& bytes, const QString& fileName);

// Shortest text that reads back as exactly the same double.
std::string formatDouble(double value);

// UTF-8 text as a QString, character for character: QString::fromUtf8 drops a leading U+FEFF
// as a byte order mark, which in a value is a letter like any other.
QString toQString(const std::string& text);

} // namespace mdb_detail
