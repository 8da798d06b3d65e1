#pragma once

// The XQuery side of the database: a parsed document for QtXmlPatterns, the evaluation of a
// user's query text, and the recognition of equality queries that the index can answer.

#include <QAbstractMessageHandler>
#include <QAbstractUriResolver>
#include <QBuffer>
#include <QByteArray>
#include <QNetworkAccessManager>
#include <QString>
#include <QUrl>
#include <QXmlItem>
#include <QXmlNamePool>
#include <QXmlQuery>

#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace mdb_detail {

// Collects the engine's messages instead of printing them.
class MessageCollector : public QAbstractMessageHandler
{
public:
    struct Message
    {
        QtMsgType type;
        QString text;    // plain text
        QUrl identifier; // the error code, e.g. ...xqt-errors#XPST0003
        qint64 line, column;
    };
    std::vector<Message> messages;

protected:
    void handleMessage(QtMsgType type, const QString& description, const QUrl& identifier,
                       const QSourceLocation& sourceLocation) override;
};

// Confines a query to the database document: every other document that a query names (fn:doc,
// fn:doc-available, relative or absolute, any scheme) is refused, and the refusal names it.
// The resolver maps each URI to a "refused:" URL that carries it; the network access manager,
// through which the engine loads every document, answers each request with an error.
class RefusingUriResolver : public QAbstractUriResolver
{
public:
    QUrl resolve(const QUrl& relative, const QUrl& baseURI) const override;
};

class RefusingNetworkAccessManager : public QNetworkAccessManager
{
public:
    struct Refusal
    {
        QString uri;  // as the query named it
        QString text; // the reply's error, which the engine passes on
    };
    // The documents refused since the last clear, so that an error that a refusal caused names it.
    std::vector<Refusal> refusals;

protected:
    QNetworkReply* createRequest(Operation op, const QNetworkRequest& request, QIODevice* data) override;
};

// A user's text as the engine gets it (see prepareQuery), with where each of its bytes comes
// from, so that a place the engine names is found in the user's text.
struct PreparedQuery
{
    std::string source; // the user's text
    std::string text;
    // For each byte of text the offset in source that it comes from, and source's size last.
    std::vector<std::size_t> origins;
};

// One document parsed for the engine. QtXmlPatterns is only reentrant, so every use of the
// document (and its name pool) is serialised by the document's mutex, and the document is used
// in the thread that made it (the network access manager is a QObject of that thread).
class QueryDoc
{
public:
    explicit QueryDoc(std::shared_ptr<const QByteArray> xml);
    ~QueryDoc();

    // The ids of the mdb:Element nodes that the query text returns (a node inside an element
    // gives the element's id), in the order of the result. Throws mdb::QueryError, placed in
    // the user's text.
    std::vector<std::string> evaluate(const PreparedQuery& query);

private:
    // The error of a text that the engine does not take, in the user's words and places: the text
    // is compiled on its own, without what evaluate wraps around it.
    [[noreturn]] void throwInvalid(const PreparedQuery& query, const MessageCollector& wrapped);
    // Compiles the text against the document, refused outside access and messages to `messages`.
    void compile(QXmlQuery& query, MessageCollector& messages, const QString& text);

    std::mutex mutex_;
    std::shared_ptr<const QByteArray> xml_;
    QByteArray bytes_;
    QBuffer buffer_;
    QXmlNamePool pool_;
    RefusingUriResolver resolver_;
    RefusingNetworkAccessManager network_;
    MessageCollector loaderMessages_;
    std::unique_ptr<QXmlQuery> loader_; // owns the parsed document: must outlive docItem_
    QXmlItem docItem_;
};

// Evaluates a user's text as CXmlDB::query does with the engine: the prepared text (see
// prepareQuery) and, when that fails, the user's own text, so that the error message speaks of
// what the user wrote. Throws mdb::QueryError.
std::vector<std::string> evaluateUserQuery(QueryDoc& doc, const std::string& text, bool rewritePaths);

// Recognises "$qdoc//mdb:Element[ mdb:F='literal' ]" (F: name, identno, id, type; either
// quote; XQuery whitespace anywhere between tokens) whose literal holds only valid escapes and
// characters that XML allows, so that the engine would run it and give what the index gives.
// Gives the field and the literal's value.
bool parseEqualityQuery(const std::string& text, std::string& field, std::string& value);

// The text the engine evaluates for a user's text: C-style comments become XQuery comments (see
// CXmlDB::query), character references beyond U+FFFF in strings the characters they name (which
// the engine would cut to 16 bits) and, when rewritePaths is set and the text does not bind a variable $qdoc
// itself, "$qdoc//mdb:Element" becomes the equivalent "$qdoc/descendant::mdb:Element" (every
// mdb:Element is a child of the root element, so both give the same nodes with the same
// positions; the engine evaluates the second many times faster). Strings and comments are kept.
PreparedQuery prepareQuery(const std::string& text, bool rewritePaths);

// The text content of an XHTML message of the engine.
QString xhtmlToPlainText(const QString& xhtml);

} // namespace mdb_detail
