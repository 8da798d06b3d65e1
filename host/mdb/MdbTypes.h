#pragma once

// What every part of the machine database shares: the document's schema and namespace, the
// library's exceptions and a group's member. CXmlDB.h gives these their public names
// (CXmlDB::Exception, CXmlDB::Conflict, CXmlDB::Member).
//
// ---------------------------------------------------------------------------------------------
// Document schema (namespace "urn:quintel:machine-database", prefix "mdb"; see MDB_NAMESPACE):
//
//   <mdb:Database xmlns:mdb="urn:quintel:machine-database" mdb:version="1"
//                 mdb:revision="42" mdb:nonce="9f86d081884c7d65">
//     (mdb:revision: the commit's number, one more than the document's before it, 0 for a
//     document without one; mdb:nonce: 16 random hexadecimal digits of the commit. Both are
//     written by every commit; a document without them (of an earlier version or another
//     writer) is read as well.)
//     <mdb:CurrentFixture>uuid of the loaded fixture</mdb:CurrentFixture>   (absent: none loaded)
//     <mdb:Element>                                  one per element, in document order
//       <mdb:id>{uuid}</mdb:id>                      always present, unique
//       <mdb:type>fixture|group|media|element</mdb:type>  always present
//       <mdb:name>…</mdb:name>                       always present (may be empty)
//       <mdb:identno>…</mdb:identno>                 always present (may be empty)
//       fixture only:  <mdb:serialno> (factory ID), <mdb:status> (active|inactive|broken|…),
//                      <mdb:calibrationstatus> (0 not calibrated, 1 calibrated, 2 expired),
//                      <mdb:calibrationdate>, <mdb:expirationdate> (yyyy-MM-dd or empty),
//                      <mdb:x>, <mdb:y>, <mdb:z>, <mdb:yaw>, <mdb:pitch>, <mdb:roll> (xs:double
//                      text, shortest exact form), <mdb:image> (image path, may be empty)
//       group only:    <mdb:grouptype>fixture</mdb:grouptype> and, in member order,
//                      <mdb:Member><mdb:key>id|identno|name|xquery</mdb:key>
//                                  <mdb:value>…</mdb:value></mdb:Member>
//       any element:   further simple <mdb:xyz>text</mdb:xyz> fields are kept as they are
//     </mdb:Element>
//   </mdb:Database>
//
// Every field is an element with text content, so that values keep their exact text
// (whitespace, quotes, apostrophes, '<', '&', non-ASCII letters and carriage returns, which are
// written as "&#13;").
// ---------------------------------------------------------------------------------------------

#include "EQuintelException.h"
#include "MdbGlobal.h"

#include <string>
#include <utility>
#include <vector>

// The XML namespace of the database's elements ("mdb" prefix in queries).
#define MDB_NAMESPACE "urn:quintel:machine-database"

namespace mdb {

// The library's exception: what() gives "Quintel Exception - " + text.
struct QUINTELMDB_EXPORT Exception : EQuintelException
{
    explicit Exception(const std::string& text);
};

// A commit found that another handle or process changed what the handle's writes touch.
struct QUINTELMDB_EXPORT Conflict : Exception
{
    explicit Conflict(const std::string& text);
};

// A query that cannot be run (CXmlDB::query, CXmlDB::resolveGroup). what() says why in English,
// for logs; the parts let a program say it in its user's language around the engine's message.
struct QUINTELMDB_EXPORT QueryError : Exception
{
    enum Reason {
        Empty,        // the text holds nothing but white space
        Invalid,      // the text is no valid query; detail: the engine's message
        Failed,       // the engine stopped with an error; detail: the engine's message
        NotAnElement, // the result holds a value that is no node; detail: the value
        Refused,      // the query names a document other than the database; detail: its URI
        TooSlow,      // stopped at the time limit of `milliseconds`
        TooLarge,     // stopped for the memory it took
        Unavailable,  // the engine cannot be reached; detail: why, in English
    };

    QueryError(Reason reason, std::string detail, int line = 0, int column = 0, int milliseconds = 0);

    Reason reason;
    std::string detail;
    // Where the engine found the fault in the text the caller gave, from 1, the column in UTF-16
    // units as Qt's text editors count; 0 when the engine names no place in that text.
    int line;
    int column;
    int milliseconds;
};

// A member of a group: (key, value).
using Member = std::pair<std::string, std::string>;
using MemberList = std::vector<Member>;

} // namespace mdb
