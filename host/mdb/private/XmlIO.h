#pragma once

// Reading and writing the database document (schema: MdbTypes.h) with QXmlStreamReader/Writer.

#include "Model.h"

#include <QByteArray>
#include <QString>

#include <memory>
#include <string>
#include <vector>

namespace mdb_detail {

// A snapshot's document, UTF-8, and where each of the snapshot's elements lies in it.
struct Document
{
    struct Span
    {
        int offset = 0;
        int length = 0; // 0: not to be copied into another document
    };
    QByteArray bytes;
    std::vector<Span> spans; // by position in the snapshot's order; none for a document as read
};

// The document of a snapshot. Elements that it shares with `earlier` are copied from the
// earlier snapshot's document when that one was written here.
std::shared_ptr<const Document> serialize(const Snapshot& snap, const Snapshot* earlier = nullptr);

// Parses a document. Throws mdb::Exception naming fileName, the line and the column. The
// bytes become the snapshot's document when they hold every field that the model holds (a
// document of another writer may lack some, which the model has empty).
SnapPtr parse(const QByteArray& bytes, const QString& fileName);

// The head of a document: its bytes up to the end of the root element's start tag. Empty when
// that end is not within `bytes`, or something other than the XML declaration, processing
// instructions, comments and white space comes before the root element.
QByteArray documentHead(const QByteArray& bytes);

// Whether a head carries the revision that every commit writes (the revision's number alone
// can repeat, in a file that was put back from a copy).
bool headHasRevision(const QByteArray& head);

// Shortest text that reads back as exactly the same double.
std::string formatDouble(double value);

// UTF-8 text as a QString, character for character: QString::fromUtf8 drops a leading U+FEFF
// as a byte order mark, which in a value is a letter like any other.
QString toQString(const std::string& text);

} // namespace mdb_detail
