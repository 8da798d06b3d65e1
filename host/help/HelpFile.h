#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>
#include <QVector>

namespace quintel::help {

// A help file as the help viewer reads it: a folder of HTML pages, or an archive of such a
// folder (the uncompressed tar format that writeArchive makes), with pictures and other files
// beside the pages. The contents list the pages by file name, each under its <title>; the index
// lists the keywords of each page's <meta name="keywords" content="first, second">.
class HelpFile
{
public:
    struct Page
    {
        QString name; // the path inside the help file, with '/' separators
        QString title;
        QStringList keywords;
    };
    struct Keyword
    {
        QString keyword;
        QString page;
    };

    // False when the path is neither a folder nor an archive that holds a page.
    bool open(const QString& path);

    const QVector<Page>& pages() const { return pages_; }
    // Every keyword once, in alphabetical order, with the first page that has it.
    const QVector<Keyword>& index() const { return index_; }
    // The page of a keyword, whatever its letter case; empty when no page has it.
    QString pageOf(const QString& keyword) const;
    // A file of the help file by its path; empty when there is none.
    QByteArray file(const QString& name) const;

private:
    QHash<QString, QByteArray> files_;
    QVector<Page> pages_;
    QVector<Keyword> index_;
};

// Packs the files of a folder, with the paths below it, into an archive that HelpFile opens.
// False with a message on failure.
bool writeArchive(const QString& folder, const QString& archive, QString* error);

} // namespace quintel::help
