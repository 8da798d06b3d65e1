// The confined XQuery engine over one document, and the reading and preparing of query texts.

#include "Query.h"

#include "MdbTypes.h"
#include "Text.h"

#include <QNetworkReply>
#include <QRegularExpression>
#include <QSourceLocation>
#include <QStringList>
#include <QXmlResultItems>
#include <QXmlStreamReader>

namespace mdb_detail {

// --- messages ------------------------------------------------------------------------------------

QString xhtmlToPlainText(const QString& xhtml)
{
    QXmlStreamReader rd(xhtml);
    QString text;
    while (!rd.atEnd()) {
        rd.readNext();
        if (rd.isCharacters())
            text += rd.text();
        else if (rd.isStartElement() && (rd.name() == QLatin1String("p") || rd.name() == QLatin1String("br"))
                 && !text.isEmpty())
            text += QLatin1Char(' ');
    }
    if (rd.hasError()) { // not XML after all: strip anything that looks like a tag
        text = xhtml;
        text.remove(QRegularExpression(QStringLiteral("<[^>]*>")));
        text.replace(QLatin1String("&lt;"), QLatin1String("<"))
            .replace(QLatin1String("&gt;"), QLatin1String(">"))
            .replace(QLatin1String("&quot;"), QLatin1String("\""))
            .replace(QLatin1String("&apos;"), QLatin1String("'"))
            .replace(QLatin1String("&amp;"), QLatin1String("&"));
    }
    return text.simplified();
}

void MessageCollector::handleMessage(QtMsgType type, const QString& description, const QUrl& identifier,
                                     const QSourceLocation& sourceLocation)
{
    messages.push_back(
        { type, xhtmlToPlainText(description), identifier, sourceLocation.line(), sourceLocation.column() });
}

// --- confinement ---------------------------------------------------------------------------------

namespace {

const QString kRefusedScheme = QStringLiteral("refused");

// A reply that fails at once (the engine waits for it in an event loop of its own).
class RefusedReply : public QNetworkReply
{
public:
    RefusedReply(const QNetworkRequest& request, const QString& text)
    {
        setRequest(request);
        setUrl(request.url());
        setOperation(QNetworkAccessManager::GetOperation);
        open(QIODevice::ReadOnly);
        setError(QNetworkReply::ContentAccessDenied, text);
        QMetaObject::invokeMethod(
            this,
            [this] {
                emit errorOccurred(error());
                emit finished();
            },
            Qt::QueuedConnection);
    }
    void abort() override {}

protected:
    qint64 readData(char*, qint64) override { return -1; }
};

} // namespace

QUrl RefusingUriResolver::resolve(const QUrl& relative, const QUrl&) const
{
    QUrl refused;
    refused.setScheme(kRefusedScheme);
    refused.setPath(QString::fromLatin1(QUrl::toPercentEncoding(relative.toString())), QUrl::TolerantMode);
    return refused;
}

QNetworkReply* RefusingNetworkAccessManager::createRequest(Operation, const QNetworkRequest& request, QIODevice*)
{
    const QUrl url = request.url();
    const QString named = url.scheme() == kRefusedScheme ? url.path(QUrl::FullyDecoded) : url.toString();
    const QString text =
        QStringLiteral("access to \"%1\" is refused: a query reads only the machine database").arg(named);
    refusals.push_back({ named, text });
    return new RefusedReply(request, text); // the engine deletes it
}

// --- document ----------------------------------------------------------------------------------

namespace {

// A user's text compiled alone, to find its own faults: it starts on line 2.
const char* const kNamespace = "declare namespace mdb = \"" MDB_NAMESPACE "\";\n";
const int kNamespaceLines = 1;

// A user's text evaluated: each item of the result is turned into the id of its element. The text
// starts on line 3.
const char* const kPrologue =
    "declare namespace mdb = \"" MDB_NAMESPACE "\"; declare function local:mdb__id($n as item()) as xs:string {"
    " if ($n instance of node()) then string(($n/ancestor-or-self::mdb:Element)[1]/mdb:id)"
    " else error(QName(\"" MDB_NAMESPACE "\", \"mdb:NotANode\"), string($n)) };\n"
    "for $mdb__result in (\n";
const int kPrologueLines = 2;
const char* const kEpilogue = "\n) return local:mdb__id($mdb__result)";
const char* const kNotANode = MDB_NAMESPACE "#NotANode";

// The engine's first error, else its first warning; null when it said nothing.
const MessageCollector::Message* firstFault(const MessageCollector& collector)
{
    for (const auto& m : collector.messages) {
        if (m.type == QtFatalMsg || m.type == QtCriticalMsg)
            return &m;
    }
    return collector.messages.empty() ? nullptr : &collector.messages.front();
}

bool isUtf8Continuation(char c)
{
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

// A character that UTF-16 writes as two units.
bool isUtf8Lead4(char c)
{
    return static_cast<unsigned char>(c) >= 0xF0;
}

// The offset in UTF-8 text of a place as the engine names it (line and column from 1, the column
// in UTF-16 units); a column past its line's end is the line's end. npos for a line past the text.
std::size_t offsetOf(const std::string& text, qint64 line, qint64 column)
{
    std::size_t p = 0;
    for (qint64 l = 1; l < line; ++l) {
        p = text.find('\n', p);
        if (p == std::string::npos)
            return std::string::npos;
        ++p;
    }
    for (qint64 unit = 1; unit < column && p < text.size() && text[p] != '\n';) {
        unit += isUtf8Lead4(text[p]) ? 2 : 1;
        ++p;
        while (p < text.size() && isUtf8Continuation(text[p]))
            ++p;
    }
    return p;
}

// The line and column (from 1, the column in UTF-16 units) of an offset in UTF-8 text.
std::pair<int, int> placeOf(const std::string& text, std::size_t offset)
{
    int line = 1;
    std::size_t start = 0;
    for (std::size_t p = text.find('\n'); p != std::string::npos && p < offset; p = text.find('\n', p + 1)) {
        ++line;
        start = p + 1;
    }
    int column = 1;
    for (std::size_t p = start; p < offset; ++p) {
        if (!isUtf8Continuation(text[p]))
            column += isUtf8Lead4(text[p]) ? 2 : 1;
    }
    return { line, column };
}

// Where in the user's text the engine found the fault, the prepared text having started on
// `firstLine` of what the engine got; (0, 0) when the place lies outside it.
std::pair<int, int> userPlace(const PreparedQuery& query, const MessageCollector::Message& fault, int firstLine)
{
    if (fault.line < firstLine || fault.column < 1)
        return { 0, 0 };
    const std::size_t offset = offsetOf(query.text, fault.line - firstLine + 1, fault.column);
    if (offset == std::string::npos)
        return { 0, 0 };
    return placeOf(query.source, query.origins[offset]);
}

[[noreturn]] void throwFault(mdb::QueryError::Reason reason, const PreparedQuery& query,
                             const MessageCollector& collector, int firstLine, const char* fallback)
{
    const MessageCollector::Message* fault = firstFault(collector);
    if (!fault)
        throw mdb::QueryError(reason, fallback);
    const auto [line, column] = userPlace(query, *fault, firstLine);
    throw mdb::QueryError(reason, fault->text.toStdString(), line, column);
}

[[noreturn]] void throwFailed(const PreparedQuery& query, const MessageCollector& collector,
                              const std::vector<RefusingNetworkAccessManager::Refusal>& refusals)
{
    if (const MessageCollector::Message* fault = firstFault(collector)) {
        if (fault->identifier == QUrl(QString::fromLatin1(kNotANode)))
            throw mdb::QueryError(mdb::QueryError::NotAnElement, fault->text.toStdString());
        for (const auto& refusal : refusals) {
            if (fault->text.contains(refusal.text))
                throw mdb::QueryError(mdb::QueryError::Refused, refusal.uri.toStdString());
        }
    }
    throwFault(mdb::QueryError::Failed, query, collector, kPrologueLines + 1, "the query could not be evaluated");
}

[[noreturn]] void throwUnloadable(const MessageCollector& collector)
{
    std::string text = "the machine database could not be prepared for queries";
    if (const MessageCollector::Message* fault = firstFault(collector))
        text += ": " + fault->text.toStdString();
    throw mdb::QueryError(mdb::QueryError::Unavailable, text);
}

} // namespace

QueryDoc::QueryDoc(std::shared_ptr<const QByteArray> xml)
    : xml_(std::move(xml))
    , bytes_(*xml_)
{
    std::lock_guard<std::mutex> lock(mutex_);
    buffer_.setBuffer(&bytes_);
    buffer_.open(QIODevice::ReadOnly);
    loader_ = std::make_unique<QXmlQuery>(QXmlQuery::XQuery10, pool_);
    loader_->setMessageHandler(&loaderMessages_); // reads only our buffer: no confinement here
    if (!loader_->setFocus(&buffer_))
        throwUnloadable(loaderMessages_);
    loader_->setQuery(QStringLiteral("."));
    QXmlResultItems items;
    loader_->evaluateTo(&items);
    docItem_ = items.next();
    if (docItem_.isNull() || !docItem_.isNode())
        throwUnloadable(loaderMessages_);
}

QueryDoc::~QueryDoc()
{
    std::lock_guard<std::mutex> lock(mutex_);
    docItem_ = QXmlItem();
    loader_.reset();
}

std::vector<std::string> QueryDoc::evaluate(const PreparedQuery& prepared)
{
    const QString text = QString::fromUtf8(kPrologue) + toQString(prepared.text) + QString::fromUtf8(kEpilogue);

    std::lock_guard<std::mutex> lock(mutex_);
    MessageCollector collector;
    QStringList ids;
    {
        QXmlQuery query(QXmlQuery::XQuery10, pool_);
        compile(query, collector, text);
        if (!query.isValid())
            throwInvalid(prepared, collector);
        network_.refusals.clear();
        if (!query.evaluateTo(&ids))
            throwFailed(prepared, collector, network_.refusals);
    }
    std::vector<std::string> out;
    out.reserve(static_cast<std::size_t>(ids.size()));
    for (const QString& id : ids)
        if (!id.isEmpty())
            out.push_back(id.toStdString());
    return out;
}

void QueryDoc::compile(QXmlQuery& query, MessageCollector& messages, const QString& text)
{
    query.setMessageHandler(&messages);
    query.setUriResolver(&resolver_);
    query.setNetworkAccessManager(&network_);
    query.bindVariable(QStringLiteral("qdoc"), docItem_);
    query.setQuery(text);
}

void QueryDoc::throwInvalid(const PreparedQuery& prepared, const MessageCollector& wrapped)
{
    MessageCollector alone;
    QXmlQuery query(QXmlQuery::XQuery10, pool_);
    compile(query, alone, QString::fromUtf8(kNamespace) + toQString(prepared.text));
    // Alone, a text may declare what only a prolog can, which it cannot where it is wrapped.
    if (query.isValid())
        throwFault(mdb::QueryError::Invalid, prepared, wrapped, kPrologueLines + 1, "the query is not valid XQuery");
    throwFault(mdb::QueryError::Invalid, prepared, alone, kNamespaceLines + 1, "the query is not valid XQuery");
}

std::vector<std::string> evaluateUserQuery(QueryDoc& doc, const std::string& text, bool rewritePaths)
{
    const PreparedQuery prepared = prepareQuery(text, rewritePaths);
    try {
        return doc.evaluate(prepared);
    } catch (const mdb::QueryError&) {
        const PreparedQuery asWritten = prepareQuery(text, false);
        if (prepared.text == asWritten.text)
            throw;
        doc.evaluate(asWritten); // the error as the user's own text gives it
        throw;
    }
}

// --- equality queries ----------------------------------------------------------------------------

namespace {

bool isXqSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

struct Cursor
{
    const std::string& t;
    std::size_t p = 0;
    void ws()
    {
        while (p < t.size() && isXqSpace(t[p]))
            ++p;
    }
    bool eat(const char* s)
    {
        std::size_t n = std::char_traits<char>::length(s);
        if (t.compare(p, n, s) != 0)
            return false;
        p += n;
        return true;
    }
};

bool isXmlChar(std::uint32_t cp)
{
    return cp == 0x9 || cp == 0xA || cp == 0xD || (cp >= 0x20 && cp <= 0xD7FF) || (cp >= 0xE000 && cp <= 0xFFFD)
        || (cp >= 0x10000 && cp <= 0x10FFFF);
}

// A character reference ("&#…;" or "&#x…;") at p that names a character XML allows: gives the
// character and the position after the reference.
bool decodeCharRef(const std::string& t, std::size_t p, std::uint32_t& cp, std::size_t& end)
{
    if (t.compare(p, 2, "&#") != 0)
        return false;
    std::size_t q = p + 2;
    const bool hex = q < t.size() && t[q] == 'x';
    if (hex)
        ++q;
    const std::size_t first = q;
    std::uint32_t value = 0;
    for (; q < t.size() && t[q] != ';'; ++q) {
        const char c = t[q];
        std::uint32_t digit;
        if (c >= '0' && c <= '9')
            digit = static_cast<std::uint32_t>(c - '0');
        else if (hex && c >= 'a' && c <= 'f')
            digit = static_cast<std::uint32_t>(c - 'a' + 10);
        else if (hex && c >= 'A' && c <= 'F')
            digit = static_cast<std::uint32_t>(c - 'A' + 10);
        else
            return false;
        value = value * (hex ? 16 : 10) + digit;
        if (value > 0x10FFFF)
            return false;
    }
    if (q >= t.size() || q == first || !isXmlChar(value))
        return false;
    cp = value;
    end = q + 1;
    return true;
}

void appendUtf8(std::string& out, std::uint32_t cp)
{
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

// Decodes an XQuery string literal starting at the quote; false when the literal is not one
// that is certainly valid (then the engine decides).
bool decodeLiteral(Cursor& c, std::string& value)
{
    if (c.p >= c.t.size())
        return false;
    const char quote = c.t[c.p];
    if (quote != '\'' && quote != '"')
        return false;
    ++c.p;
    value.clear();
    while (c.p < c.t.size()) {
        const char ch = c.t[c.p];
        if (ch == quote) {
            if (c.p + 1 < c.t.size() && c.t[c.p + 1] == quote) {
                value += quote;
                c.p += 2;
                continue;
            }
            ++c.p;
            return true;
        }
        if (ch == '\r')
            return false; // end-of-line normalisation: leave it to the engine
        if (ch == '&' && c.t.compare(c.p, 2, "&#") == 0) {
            std::uint32_t cp = 0;
            if (!decodeCharRef(c.t, c.p, cp, c.p))
                return false;
            appendUtf8(value, cp);
            continue;
        }
        if (ch == '&') {
            const std::size_t semi = c.t.find(';', c.p);
            if (semi == std::string::npos)
                return false;
            const std::string ref = c.t.substr(c.p + 1, semi - c.p - 1);
            if (ref == "lt")
                value += '<';
            else if (ref == "gt")
                value += '>';
            else if (ref == "amp")
                value += '&';
            else if (ref == "quot")
                value += '"';
            else if (ref == "apos")
                value += '\'';
            else
                return false;
            c.p = semi + 1;
            continue;
        }
        value += ch;
        ++c.p;
    }
    return false; // unterminated
}

} // namespace

bool parseEqualityQuery(const std::string& text, std::string& field, std::string& value)
{
    if (!isXmlText(text))
        return false; // the engine rejects the text (or reads it otherwise)
    Cursor c { text };
    c.ws();
    if (!c.eat("$qdoc"))
        return false;
    c.ws();
    if (!c.eat("//"))
        return false;
    c.ws();
    if (!c.eat("mdb:Element"))
        return false;
    c.ws();
    if (!c.eat("["))
        return false;
    c.ws();
    if (!c.eat("mdb:"))
        return false;
    static const char* const fields[] = { "identno", "name", "id", "type" };
    field.clear();
    for (const char* f : fields) {
        if (c.eat(f)) {
            field = f;
            break;
        }
    }
    if (field.empty())
        return false;
    c.ws();
    if (!c.eat("="))
        return false;
    c.ws();
    if (!decodeLiteral(c, value))
        return false;
    c.ws();
    if (!c.eat("]"))
        return false;
    c.ws();
    return c.p == text.size();
}

// --- preparing a user's text ------------------------------------------------------------------------

namespace {

bool isNameChar(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_'
        || c == '.' || c == ':' || (static_cast<unsigned char>(c) >= 0x80);
}

// "$qdoc//mdb:Element" at p (whitespace allowed around "//"): its length, else 0.
std::size_t qdocElementPath(const std::string& t, std::size_t p)
{
    if (t.compare(p, 5, "$qdoc") != 0)
        return 0;
    std::size_t q = p + 5;
    if (q < t.size() && isNameChar(t[q]))
        return 0; // another variable, e.g. $qdocs
    while (q < t.size() && isXqSpace(t[q]))
        ++q;
    if (t.compare(q, 2, "//") != 0)
        return 0;
    q += 2;
    while (q < t.size() && isXqSpace(t[q]))
        ++q;
    if (t.compare(q, 11, "mdb:Element") != 0)
        return 0;
    q += 11;
    if (q < t.size() && isNameChar(t[q]))
        return 0; // e.g. mdb:Elements
    return q - p;
}

// Whether the text binds a variable named qdoc itself (then $qdoc is not always the document).
bool bindsQdoc(const std::string& t)
{
    for (std::size_t p = t.find("$qdoc"); p != std::string::npos; p = t.find("$qdoc", p + 1)) {
        std::size_t q = p + 5;
        if (q < t.size() && isNameChar(t[q]))
            continue;
        while (q < t.size() && isXqSpace(t[q]))
            ++q;
        if (t.compare(q, 2, ":=") == 0 || t.compare(q, 2, "in") == 0 || t.compare(q, 2, "as") == 0
            || t.compare(q, 2, "at") == 0)
            return true;
    }
    return false;
}

} // namespace

PreparedQuery prepareQuery(const std::string& text, bool rewritePaths)
{
    PreparedQuery prepared { text, std::string(), {} };
    std::string& out = prepared.text;
    std::vector<std::size_t>& origins = prepared.origins;
    const bool cComments = text.find("/*") != std::string::npos;
    const bool charRefs = text.find("&#") != std::string::npos;
    rewritePaths = rewritePaths && text.find("$qdoc") != std::string::npos && !bindsQdoc(text);
    if (!cComments && !charRefs && !rewritePaths) {
        out = text;
        origins.resize(text.size() + 1);
        for (std::size_t p = 0; p < origins.size(); ++p)
            origins[p] = p;
        return prepared;
    }
    out.reserve(text.size() + 32);
    origins.reserve(text.size() + 33);
    // Each byte added comes from the user's byte at `from`.
    const auto add = [&](const std::string& bytes, std::size_t from) {
        out += bytes;
        origins.insert(origins.end(), bytes.size(), from);
    };
    const auto addChar = [&](char c, std::size_t from) {
        out += c;
        origins.push_back(from);
    };
    std::size_t p = 0;
    int xqComment = 0; // nesting depth of (: :)
    char quote = 0;
    while (p < text.size()) {
        const char ch = text[p];
        std::uint32_t cp = 0;
        std::size_t end = 0;
        if (quote && ch == '&' && decodeCharRef(text, p, cp, end) && cp > 0xFFFF) {
            // The engine reads such a reference as the character of its lowest 16 bits, and the
            // character itself right.
            std::string character;
            appendUtf8(character, cp);
            add(character, p);
            p = end;
            continue;
        }
        if (quote) {
            addChar(ch, p);
            if (ch == quote)
                quote = 0; // a doubled quote re-opens at once on the next character
            ++p;
            continue;
        }
        if (xqComment) {
            if (text.compare(p, 2, "(:") == 0) {
                ++xqComment;
                addChar('(', p);
                addChar(':', p + 1);
                p += 2;
            } else if (text.compare(p, 2, ":)") == 0) {
                --xqComment;
                addChar(':', p);
                addChar(')', p + 1);
                p += 2;
            } else {
                addChar(ch, p);
                ++p;
            }
            continue;
        }
        if (ch == '\'' || ch == '"') {
            quote = ch;
            addChar(ch, p);
            ++p;
            continue;
        }
        if (text.compare(p, 2, "(:") == 0) {
            xqComment = 1;
            addChar('(', p);
            addChar(':', p + 1);
            p += 2;
            continue;
        }
        if (rewritePaths && ch == '$') {
            if (const std::size_t n = qdocElementPath(text, p)) {
                // All mdb:Element nodes are children of the root element, so this is the same
                // sequence with the same positions, and the engine finds it much faster.
                add("$qdoc/descendant::mdb:Element", p);
                p += n;
                continue;
            }
        }
        if (cComments && text.compare(p, 2, "/*") == 0) {
            const bool startOk =
                p == 0 || isXqSpace(text[p - 1]) || text[p - 1] == '[' || text[p - 1] == '(' || text[p - 1] == ',';
            const bool notPath = p + 2 >= text.size() || text[p + 2] != '/';
            const std::size_t close = text.find("*/", p + 2);
            if (startOk && notPath && close != std::string::npos) {
                addChar('(', p);
                addChar(':', p + 1);
                // keep the comment's text inert inside an XQuery comment
                for (std::size_t k = p + 2; k < close; ++k) {
                    addChar(text[k], k);
                    if ((text[k] == '(' && text[k + 1] == ':') || (text[k] == ':' && text[k + 1] == ')'))
                        addChar(' ', k + 1);
                }
                addChar(':', close);
                addChar(')', close + 1);
                p = close + 2;
                continue;
            }
        }
        addChar(ch, p);
        ++p;
    }
    origins.push_back(text.size());
    return prepared;
}

} // namespace mdb_detail
