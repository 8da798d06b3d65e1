// The document format: reading a database document into records and writing records as one.

#include "XmlIO.h"

#include "Text.h"

#include <QBuffer>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <algorithm>
#include <cmath>

namespace mdb_detail {

namespace {

// The namespace of every element and attribute this file writes, and the only one the parser
// accepts for the root and its children.
const QString kNs = QStringLiteral(MDB_NAMESPACE);

// Converts an element name to UTF-8 text; used for the names of fields the schema does not know.
inline std::string s(const QStringRef& r)
{
    return r.toString().toStdString();
}

// A text element whose content reads back exactly: carriage returns (which an XML parser
// would turn into line feeds) are written as character references.
void writeText(QXmlStreamWriter& w, const QString& name, const std::string& value)
{
    // Without a carriage return the value goes out as one text element; toQString keeps a leading
    // U+FEFF as a character.
    if (value.find('\r') == std::string::npos) {
        w.writeTextElement(kNs, name, toQString(value));
        return;
    }
    w.writeStartElement(kNs, name);
    std::size_t start = 0;
    // Splits the value at each carriage return: "a\r\nb" becomes "a", "&#13;" and "\nb", so the
    // parser reads back "a\r\nb" and not "a\n\nb".
    while (true) {
        std::size_t cr = value.find('\r', start);
        if (cr == std::string::npos) {
            // A value that ends in a carriage return leaves nothing after the last reference, so
            // no empty text is written.
            if (start < value.size())
                w.writeCharacters(toQString(value.substr(start)));
            break;
        }
        if (cr > start)
            w.writeCharacters(toQString(value.substr(start, cr - start)));
        w.writeEntityReference(QStringLiteral("#13"));
        start = cr + 1;
    }
    w.writeEndElement();
}

} // namespace

namespace {

// Writes one record in a fixed order: the four common fields, then the fixture fields only for
// fixtures, then the group type and members only for groups, then the extra fields in their stored
// order. The parser marks a document incomplete when one of these always-written fields is
// missing.
void writeElement(QXmlStreamWriter& w, const Record& r)
{
    static const QString kElement = QStringLiteral("Element"), kId = QStringLiteral("id"),
                         kType = QStringLiteral("type"), kName = QStringLiteral("name"),
                         kIdentno = QStringLiteral("identno"), kMember = QStringLiteral("Member"),
                         kKey = QStringLiteral("key"), kValue = QStringLiteral("value");
    w.writeStartElement(kNs, kElement);
    writeText(w, kId, r.id);
    writeText(w, kType, r.type);
    writeText(w, kName, r.name);
    writeText(w, kIdentno, r.identno);
    if (r.isFixture()) {
        writeText(w, QStringLiteral("serialno"), r.serialNo);
        writeText(w, QStringLiteral("status"), r.status);
        // Written as a decimal integer, which the parser reads back with toInt().
        writeText(w, QStringLiteral("calibrationstatus"), std::to_string(r.calStatus));
        writeText(w, QStringLiteral("calibrationdate"), r.calDate);
        writeText(w, QStringLiteral("expirationdate"), r.expDate);
        // formatDouble gives the shortest text that reads back as the same double; the parser
        // rejects a non-finite number on reading.
        writeText(w, QStringLiteral("x"), formatDouble(r.x));
        writeText(w, QStringLiteral("y"), formatDouble(r.y));
        writeText(w, QStringLiteral("z"), formatDouble(r.z));
        writeText(w, QStringLiteral("yaw"), formatDouble(r.yaw));
        writeText(w, QStringLiteral("pitch"), formatDouble(r.pitch));
        writeText(w, QStringLiteral("roll"), formatDouble(r.roll));
        writeText(w, QStringLiteral("image"), r.image);
    }
    if (r.isGroup()) {
        writeText(w, QStringLiteral("grouptype"), r.groupType);
        for (const auto& m : r.members) {
            w.writeStartElement(kNs, kMember);
            writeText(w, kKey, m.first);
            writeText(w, kValue, m.second);
            w.writeEndElement();
        }
    }
    // Extra fields are written under their stored names in kNs. These names include the known
    // fields that the record's type does not use, which the parser keeps as extra fields.
    for (const auto& f : r.extra)
        writeText(w, toQString(f.first), f.second);
    w.writeEndElement();
}

} // namespace

// Serialises content into bytes plus one span per record: the offset and length of its element
// text. The span of the first record is never set here, so an element length of 0 counts as "no
// span" when a later call copies from this document.
std::shared_ptr<const Document> writeDocument(const Content& content, const Content* earlier,
                                              const Document* earlierDocument)
{
    auto doc = std::make_shared<Document>();
    QByteArray& out = doc->bytes;
    // A reservation guess of about 600 bytes per element plus the root; the buffer still grows
    // past it.
    out.reserve(static_cast<int>(content.order.size()) * 600 + 256);
    doc->spans.resize(content.order.size());
    QBuffer buffer(&out);
    buffer.open(QIODevice::WriteOnly);
    QXmlStreamWriter w(&buffer);
    w.setAutoFormatting(true);
    w.setAutoFormattingIndent(1);
    w.writeStartDocument();
    // The "mdb" prefix matters: headHasRevision looks for the literal " mdb:nonce=\"" in the head.
    w.writeNamespace(kNs, QStringLiteral("mdb"));
    w.writeStartElement(kNs, QStringLiteral("Database"));
    w.writeAttribute(kNs, QStringLiteral("version"), QStringLiteral("1"));
    // A document without revision and nonce gets neither attribute, and Store then compares such a
    // file by its whole bytes. A nonce with revision 0 still writes both.
    if (content.revision != 0 || !content.nonce.empty()) {
        w.writeAttribute(kNs, QStringLiteral("revision"), QString::number(content.revision));
        w.writeAttribute(kNs, QStringLiteral("nonce"), toQString(content.nonce));
    }
    if (!content.currentFixture.empty())
        writeText(w, QStringLiteral("CurrentFixture"), content.currentFixture);

    // A commit changes a few elements of thousands: the others are copied from the earlier
    // document, adjacent ones in one piece. An element's text depends on the writer's state
    // before it only for the first element, which may close the root's start tag; from the
    // second on, each follows an element's end, so the writer's state is the same with copied
    // elements as with written ones and the document is the one a whole writing gives.
    const bool copying = earlier && earlierDocument && earlierDocument->spans.size() == earlier->order.size();
    // j walks earlier->order alongside i. copyFrom and copyLength describe a run of earlier bytes
    // that is not yet written.
    std::size_t j = 0;
    int copyFrom = 0, copyLength = 0;
    // Writes the pending run straight into the buffer, past the XML writer, so any run must be
    // flushed before the writer writes again.
    const auto flushCopy = [&] {
        if (copyLength > 0)
            buffer.write(earlierDocument->bytes.constData() + copyFrom, copyLength);
        copyLength = 0;
    };
    for (std::size_t i = 0; i < content.order.size(); ++i) {
        const RecPtr& rec = content.order[i];
        const Document::Span* span = nullptr;
        // The first element is always written by the writer, as the comment above says.
        if (copying && i > 0) {
            const std::vector<RecPtr>& old = earlier->order;
            // Unchanged elements are the same records in the same order: the records themselves
            // are looked at only past a change.
            if (j < old.size() && old[j] != rec) {
                while (j < old.size() && old[j]->seq < rec->seq)
                    ++j;
            }
            if (j < old.size() && old[j] == rec) {
                // A zero-length span, such as that of the earlier first element, gives nothing to
                // copy, so that record is written anew. j still moves past it.
                if (earlierDocument->spans[j].length > 0)
                    span = &earlierDocument->spans[j];
                ++j;
            }
        }
        // Where this element starts in the new document: the buffer's position plus the run still
        // waiting to be copied.
        const int at = static_cast<int>(buffer.pos()) + copyLength;
        if (span) {
            // A run grows only while the earlier spans lie back to back. Spans at 500 (length 300)
            // and 800 (length 200) make one write of 500 bytes from 500; a gap starts a new run.
            if (copyLength == 0 || copyFrom + copyLength != span->offset) {
                flushCopy();
                copyFrom = span->offset;
            }
            copyLength += span->length;
            // The copied element keeps its length at its new offset, so the next commit can copy
            // it again.
            doc->spans[i] = { at, span->length };
            continue;
        }
        // The pending run must reach the buffer before the writer adds this element, or the bytes
        // would be out of order.
        flushCopy();
        writeElement(w, *rec);
        // The first element gets no span.
        if (i > 0)
            doc->spans[i] = { at, static_cast<int>(buffer.pos()) - at };
    }
    // The last run is copied before the root is closed.
    flushCopy();
    w.writeEndElement();
    w.writeEndDocument();
    return doc;
}

namespace {

// Parses a document with QXmlStreamReader and hands each record to the sink, which refuses a
// duplicate id and later looks records up by id. It also tracks whether every field the writer
// always writes was present. Only then does the Reading carry the bytes as its Document, and that
// Document has no spans.
class Parser
{
public:
    Parser(const QByteArray& bytes, const QString& fileName, RecordSink& sink)
        : rd_(bytes)
        , bytes_(bytes)
        , file_(fileName)
        , size_(bytes.size())
        , sink_(sink)
    {}

    Reading run()
    {
        Reading reading;
        Content& content = reading.content;
        // The same kind of guess as in writing: one element per 500 bytes, so a 1,000,000-byte
        // file reserves 2000.
        const auto expected = static_cast<std::size_t>(size_ / 500);
        content.order.reserve(expected);
        sink_.reserve(expected);
        // The first call finds the root; empty or malformed input leaves the reader with an error
        // or without a root.
        if (!rd_.readNextStartElement())
            error(rd_.hasError() ? rd_.errorString() : QStringLiteral("the document has no root element"));
        if (rd_.namespaceUri() != kNs || rd_.name() != QLatin1String("Database"))
            error(QStringLiteral("the root element is <%1> in namespace \"%2\", not <Database> in namespace \"%3\"")
                      .arg(rd_.qualifiedName().toString(), rd_.namespaceUri().toString(), kNs));
        const QXmlStreamAttributes root = rd_.attributes();
        // toULongLong() gives 0 both for a missing attribute and for text that is not a number.
        content.revision = root.value(kNs, QLatin1String("revision")).toULongLong(); // 0: none, or not a number
        content.nonce = root.value(kNs, QLatin1String("nonce")).toString().toStdString();
        std::uint64_t seq = 0;
        bool haveCurrent = false;
        // Returns false at the root's end tag or on a reader error; the error case is caught
        // below.
        while (rd_.readNextStartElement()) {
            if (rd_.namespaceUri() == kNs && rd_.name() == QLatin1String("Element")) {
                auto rec = parseElement(++seq);
                // The error names the line where this element began, not where the reader now
                // stands after its children.
                if (!sink_.take(rec))
                    error(QStringLiteral("the id %1 is used twice").arg(toQString(rec->id)), lastElementLine_);
                content.order.push_back(std::move(rec));
            } else if (rd_.namespaceUri() == kNs && rd_.name() == QLatin1String("CurrentFixture")) {
                if (haveCurrent)
                    error(QStringLiteral("<CurrentFixture> occurs twice"));
                haveCurrent = true;
                content.currentFixture = text();
            } else {
                // Any other child of the root, from any namespace, stops the reading.
                error(QStringLiteral("unexpected element <%1>").arg(rd_.qualifiedName().toString()));
            }
        }
        // Reads past the root's end so that malformed content after it is still reported.
        while (!rd_.atEnd() && !rd_.hasError())
            rd_.readNext();
        if (rd_.hasError())
            error(rd_.errorString());
        // The current fixture must name a taken record that is a fixture; otherwise it is cleared.
        if (!content.currentFixture.empty()) {
            const Record* r = sink_.taken(content.currentFixture);
            if (!r || !r->isFixture())
                content.currentFixture.clear(); // a stale marker means: nothing loaded
        }
        if (complete_) {
            auto doc = std::make_shared<Document>();
            doc->bytes = bytes_;
            reading.document = std::move(doc);
        }
        return reading;
    }

private:
    // With an explicit line the message gives that line only; otherwise it gives the reader's
    // current line and column.
    [[noreturn]] void error(const QString& what, qint64 line = -1)
    {
        const qint64 l = line >= 0 ? line : rd_.lineNumber();
        QString msg = QStringLiteral("The machine database \"%1\" cannot be read: line %2").arg(file_).arg(l);
        if (line < 0)
            msg += QStringLiteral(", column %1").arg(rd_.columnNumber());
        msg += QStringLiteral(": ") + what;
        throw mdb::Exception(msg.toStdString());
    }

    std::string text()
    {
        // Any child element inside a text field is a reader error here, reported through error().
        QString t = rd_.readElementText(QXmlStreamReader::ErrorOnUnexpectedElement);
        if (rd_.hasError())
            error(rd_.errorString());
        return t.toStdString();
    }

    // The fields the schema knows, by slot.
    enum Slot {
        SId,
        SType,
        SName,
        SIdentNo,
        SSerialNo,
        SStatus,
        SImage,
        SCalStatus,
        SCalDate,
        SExpDate,
        SX,
        SY,
        SZ,
        SYaw,
        SPitch,
        SRoll,
        SGroupType,
        SlotCount
    };
    // A linear search in slot order; -1 marks a field kept as an extra field.
    static int slotOf(const QStringRef& name)
    {
        static const QLatin1String names[SlotCount] = { QLatin1String("id"),
                                                        QLatin1String("type"),
                                                        QLatin1String("name"),
                                                        QLatin1String("identno"),
                                                        QLatin1String("serialno"),
                                                        QLatin1String("status"),
                                                        QLatin1String("image"),
                                                        QLatin1String("calibrationstatus"),
                                                        QLatin1String("calibrationdate"),
                                                        QLatin1String("expirationdate"),
                                                        QLatin1String("x"),
                                                        QLatin1String("y"),
                                                        QLatin1String("z"),
                                                        QLatin1String("yaw"),
                                                        QLatin1String("pitch"),
                                                        QLatin1String("roll"),
                                                        QLatin1String("grouptype") };
        for (int i = 0; i < SlotCount; ++i)
            if (name == names[i])
                return i;
        return -1;
    }
    static const char* slotName(int slot)
    {
        static const char* const names[SlotCount] = { "id",
                                                      "type",
                                                      "name",
                                                      "identno",
                                                      "serialno",
                                                      "status",
                                                      "image",
                                                      "calibrationstatus",
                                                      "calibrationdate",
                                                      "expirationdate",
                                                      "x",
                                                      "y",
                                                      "z",
                                                      "yaw",
                                                      "pitch",
                                                      "roll",
                                                      "grouptype" };
        return names[slot];
    }

    // lines[slot] stays 0 for a field not seen, since a reader line number is at least 1 for any
    // element. order[] cannot overflow, because a second occurrence of any slot is an error.
    RecPtr parseElement(std::uint64_t seq)
    {
        lastElementLine_ = rd_.lineNumber();
        auto rec = std::make_shared<Record>();
        rec->seq = seq;
        std::string texts[SlotCount];
        qint64 lines[SlotCount] = {};
        int order[SlotCount]; // slots in document order (for fields kept as extra fields)
        int slotsSeen = 0;
        std::vector<std::pair<std::string, std::string>> extra;
        std::vector<mdb::Member> members;
        qint64 memberLine = -1;
        while (rd_.readNextStartElement()) {
            // A child element in any other namespace is an error, never an extra field.
            if (rd_.namespaceUri() != kNs)
                error(QStringLiteral("unexpected element <%1> in an element").arg(rd_.qualifiedName().toString()));
            const QStringRef name = rd_.name();
            // Members may stand anywhere among the fields. Only the line of the first one is kept,
            // for the error below.
            if (name == QLatin1String("Member")) {
                if (memberLine < 0)
                    memberLine = rd_.lineNumber();
                members.push_back(parseMember());
                continue;
            }
            const int slot = slotOf(name);
            if (slot < 0) {
                // Unknown field names may repeat; each one is kept in its own order.
                std::string fieldName = s(name);
                extra.emplace_back(std::move(fieldName), text());
                continue;
            }
            if (lines[slot] != 0)
                error(QStringLiteral("the field <mdb:%1> occurs twice").arg(name.toString()));
            lines[slot] = rd_.lineNumber();
            order[slotsSeen++] = slot;
            texts[slot] = text();
        }
        if (rd_.hasError())
            error(rd_.errorString());

        // id and type must both be present and non-empty. Both errors point at the element's start
        // line.
        if (lines[SId] == 0 || texts[SId].empty())
            error(QStringLiteral("an element has no <mdb:id> or an empty one"), lastElementLine_);
        if (lines[SType] == 0 || texts[SType].empty())
            error(QStringLiteral("the element %1 has no <mdb:type> or an empty one").arg(toQString(texts[SId])),
                  lastElementLine_);
        // The fields that the writer always writes: without one the model differs from the
        // bytes (it holds the field, empty), and queries must not run on the bytes.
        const auto lacks = [&lines](int from, int to) {
            return std::any_of(lines + from, lines + to + 1, [](qint64 line) { return line == 0; });
        };
        const bool fixture = texts[SType] == kTypeFixture, group = texts[SType] == kTypeGroup;
        // Any always-written field that is missing makes the whole document incomplete, so no
        // Document is returned for it.
        if (lacks(SName, SIdentNo) || (fixture && lacks(SSerialNo, SRoll)) || (group && lacks(SGroupType, SGroupType)))
            complete_ = false;
        rec->id = std::move(texts[SId]);
        rec->type = std::move(texts[SType]);
        rec->name = std::move(texts[SName]);
        rec->identno = std::move(texts[SIdentNo]);
        // The common fields are always consumed; any other slot seen but left unmarked becomes an
        // extra field.
        bool used[SlotCount] = { true, true, true, true };
        if (rec->isFixture()) {
            rec->serialNo = std::move(texts[SSerialNo]);
            rec->status = std::move(texts[SStatus]);
            rec->image = std::move(texts[SImage]);
            rec->calDate = std::move(texts[SCalDate]);
            rec->expDate = std::move(texts[SExpDate]);
            // An empty calibration status leaves the record's default value, and text that is not
            // an integer is an error at that field's line.
            if (!texts[SCalStatus].empty()) {
                bool ok = false;
                rec->calStatus = QString::fromStdString(texts[SCalStatus]).toInt(&ok);
                if (!ok)
                    error(QStringLiteral("<mdb:calibrationstatus> is no integer: \"%1\"")
                              .arg(toQString(texts[SCalStatus])),
                          lines[SCalStatus]);
            }
            double* const numbers[] = { &rec->x, &rec->y, &rec->z, &rec->yaw, &rec->pitch, &rec->roll };
            // numbers[k] is matched to slot SX + k, so this array follows the slot order. An empty
            // field keeps the default value, and infinite or NaN values are rejected.
            for (int k = 0; k < 6; ++k) {
                const int slot = SX + k;
                if (texts[slot].empty())
                    continue;
                bool ok = false;
                *numbers[k] = QString::fromStdString(texts[slot]).toDouble(&ok);
                if (!ok || !std::isfinite(*numbers[k]))
                    error(QStringLiteral("<mdb:%1> is no number: \"%2\"")
                              .arg(QLatin1String(slotName(slot)), toQString(texts[slot])),
                          lines[slot]);
            }
            // Marks every fixture slot as used, image included, since image lies inside
            // SSerialNo..SRoll.
            for (int k = SSerialNo; k <= SRoll; ++k)
                used[k] = true;
        }
        if (rec->isGroup()) {
            rec->groupType = std::move(texts[SGroupType]);
            used[SGroupType] = true;
            rec->members = std::move(members);
        } else if (!members.empty()) {
            error(QStringLiteral("the element %1 is no group but has members").arg(toQString(rec->id)), memberLine);
        }
        // known fields that this type does not use are kept as they are
        for (int k = 0; k < slotsSeen; ++k)
            if (!used[order[k]])
                rec->extra.emplace_back(slotName(order[k]), std::move(texts[order[k]]));
        for (auto& f : extra)
            rec->extra.push_back(std::move(f));
        return rec;
    }

    // A member needs a key. A missing value reads as empty and only marks the document incomplete,
    // and a second key, a second value or any other child is an error.
    mdb::Member parseMember()
    {
        mdb::Member m;
        bool key = false, value = false;
        while (rd_.readNextStartElement()) {
            if (rd_.namespaceUri() == kNs && rd_.name() == QLatin1String("key") && !key) {
                m.first = text();
                key = true;
            } else if (rd_.namespaceUri() == kNs && rd_.name() == QLatin1String("value") && !value) {
                m.second = text();
                value = true;
            } else {
                error(QStringLiteral("unexpected element <%1> in a member").arg(rd_.qualifiedName().toString()));
            }
        }
        if (rd_.hasError())
            error(rd_.errorString());
        if (!key)
            error(QStringLiteral("a member has no <mdb:key>"));
        if (!value)
            complete_ = false;
        return m;
    }

    QXmlStreamReader rd_;
    // Kept for Reading::document when the document is complete.
    QByteArray bytes_;
    QString file_;
    // The start line of the element being parsed, for errors found after its children are read.
    qint64 lastElementLine_ = 0;
    bool complete_ = true;
    qint64 size_ = 0;
    RecordSink& sink_;
};

} // namespace

Reading readDocument(const QByteArray& bytes, const QString& fileName, RecordSink& sink)
{
    Parser parser(bytes, fileName, sink);
    return parser.run();
}

// Returns the bytes up to and including the '>' that closes the root's start tag. Processing
// instructions (the XML declaration among them) and comments are skipped, and a document type
// declaration or a tag not finished within the given bytes yields an empty result. For example,
// "<?xml version=\"1.0\"?>\n<mdb:Database mdb:version=\"1\">" is returned whole.
QByteArray documentHead(const QByteArray& bytes)
{
    const char* const data = bytes.constData();
    const int size = bytes.size();
    int at = 0;
    for (;;) {
        at = bytes.indexOf('<', at);
        // A '<' as the last byte cannot begin a tag.
        if (at < 0 || at + 1 >= size)
            return QByteArray();
        if (data[at + 1] == '?') {
            at = bytes.indexOf("?>", at + 2);
        } else if (bytes.mid(at, 4) == "<!--") {
            at = bytes.indexOf("-->", at + 4);
        } else if (data[at + 1] == '!') {
            return QByteArray(); // a document type declaration: not as this library writes them
        } else {
            break;
        }
        // An unfinished declaration or comment in the given bytes also yields an empty head.
        if (at < 0)
            return QByteArray();
    }
    char quote = 0; // a '>' may stand in an attribute's value
    for (int i = at + 1; i < size; ++i) {
        const char c = data[i];
        if (quote) {
            if (c == quote)
                quote = 0;
        } else if (c == '"' || c == '\'') {
            quote = c;
        } else if (c == '>') {
            // The head includes the closing '>' itself.
            return bytes.left(i + 1);
        }
    }
    return QByteArray();
}

bool headHasRevision(const QByteArray& head)
{
    // A literal match on the "mdb" prefix the writer uses. A head written with another prefix
    // counts as having no revision, so Store then compares the file's whole bytes.
    return head.contains(" mdb:nonce=\"");
}

} // namespace mdb_detail
