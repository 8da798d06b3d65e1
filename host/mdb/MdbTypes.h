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

// A member of a group: (key, value).
using Member = std::pair<std::string, std::string>;
using MemberList = std::vector<Member>;

} // namespace mdb
