#pragma once

// The document format: the bytes of a database document (schema: MdbTypes.h) read into records
// and written from them, with QXmlStreamReader/Writer.

#include "Record.h"

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace mdb_detail {

// What a document holds.
struct Content
{
    std::vector<RecPtr> order;  // the elements in document order (ascending seq)
    std::string currentFixture; // id of the loaded fixture or empty
    // The revision of the document (MdbTypes.h): the commit's number and the text that makes the
    // commit unique; 0 and empty for a document that carries none.
    std::uint64_t revision = 0;
    std::string nonce;
};

// A document, UTF-8, and where each of its content's elements lies in it.
struct Document
{
    struct Span
    {
        int offset = 0;
        int length = 0; // 0: not to be copied into another document
    };
    QByteArray bytes;
    std::vector<Span> spans; // by position in the content's order; none for a document as read
};

// The document of `content`. Elements that it shares with `earlier` are copied from
// `earlierDocument`, the document written here of `earlier`.
std::shared_ptr<const Document> writeDocument(const Content& content, const Content* earlier = nullptr,
                                              const Document* earlierDocument = nullptr);

// A document as read: its content and, when the bytes hold every field that the records hold (a
// document of another writer may lack some, which its records have empty), the bytes as the
// content's document; else no document.
struct Reading
{
    Content content;
    std::shared_ptr<const Document> document;
};

// Where the records of a document go as they are read, one by one, so that whatever indexes them
// does so beside each record in memory instead of in a pass of its own afterwards.
class RecordSink
{
public:
    // About this many records are coming.
    virtual void reserve(std::size_t records) = 0;
    // Takes a record; false when a record with its id came before.
    virtual bool take(const RecPtr& rec) = 0;
    // A record taken before, or null.
    virtual const Record* taken(const std::string& id) const = 0;

protected:
    ~RecordSink() = default;
};

// Reads a document, handing each record to the sink as well. Throws mdb::Exception naming
// fileName, the line and the column.
Reading readDocument(const QByteArray& bytes, const QString& fileName, RecordSink& sink);

// The head of a document: its bytes up to the end of the root element's start tag. Empty when
// that end is not within `bytes`, or something other than the XML declaration, processing
// instructions, comments and white space comes before the root element.
QByteArray documentHead(const QByteArray& bytes);

// Whether a head carries the revision that every commit writes (the revision's number alone
// can repeat, in a file that was put back from a copy).
bool headHasRevision(const QByteArray& head);

} // namespace mdb_detail
