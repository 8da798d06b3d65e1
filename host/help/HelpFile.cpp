/*
 * Reads a help file from a folder or a ustar archive into a map from path to bytes. It then
 * derives the page list from the HTML files and a keyword index from their meta keywords. The tar
 * helpers read and write fixed-offset header fields as NUL-terminated text or octal numbers and
 * check the checksum, and writeArchive writes exactly the layout that readArchive accepts.
 */
#include "HelpFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>
#include <QTextDocumentFragment>

#include <algorithm>

namespace quintel::help {

namespace {

// The tar format: each file is a 512-byte header followed by its content in 512-byte blocks;
// two empty blocks end the archive.
constexpr int kBlock = 512;
constexpr int kNameField = 0, kNameSize = 100;
constexpr int kModeField = 100, kOwnerField = 108, kGroupField = 116, kNumberSize = 8;
constexpr int kSizeField = 124, kTimeField = 136, kLongNumberSize = 12;
constexpr int kChecksumField = 148;
constexpr int kTypeField = 156;
constexpr int kMagicField = 257;
constexpr int kPrefixField = 345, kPrefixSize = 155;

// Cuts the field at its first NUL, since tar pads short text with zeros; a field that fills its
// whole width has no NUL.
QByteArray field(const QByteArray& header, int offset, int size)
{
    const QByteArray raw = header.mid(offset, size);
    const int end = raw.indexOf('\0');
    return end < 0 ? raw : raw.left(end);
}

// Fields hold octal text padded with spaces or NULs; "0000644" parses to 420.
qint64 octal(const QByteArray& header, int offset, int size, bool* ok)
{
    return field(header, offset, size).trimmed().toLongLong(ok, 8);
}

// The tar checksum is the byte sum of the whole header with the checksum field itself counted as
// eight spaces, so the same function serves for checking and for writing.
qint64 checksum(QByteArray header)
{
    header.replace(kChecksumField, kNumberSize, QByteArray(kNumberSize, ' '));
    qint64 sum = 0;
    for (const char byte : header)
        sum += static_cast<unsigned char>(byte);
    return sum;
}

// Writes size-1 zero-padded digits and a closing NUL; with size 12, the value 1000 becomes
// "00000001750" followed by NUL.
void putOctal(QByteArray& header, int offset, int size, qint64 value)
{
    const QByteArray digits = QByteArray::number(value, 8).rightJustified(size - 1, '0');
    header.replace(offset, size, digits + '\0');
}

// The archive's files by their paths; false when the data is no archive.
bool readArchive(const QByteArray& data, QHash<QString, QByteArray>& files)
{
    qint64 offset = 0;
    while (offset + kBlock <= data.size()) {
        const QByteArray header = data.mid(offset, kBlock);
        // An all-zero header is the end marker; reaching the end of the data without one counts as
        // no archive.
        if (header.count('\0') == kBlock)
            return true;
        bool sizeOk = false;
        bool sumOk = false;
        const qint64 size = octal(header, kSizeField, kLongNumberSize, &sizeOk);
        const qint64 sum = octal(header, kChecksumField, kNumberSize, &sumOk);
        // A header is rejected when the magic is missing, a number does not parse, the checksum
        // differs, or the content would run past the data.
        if (!header.mid(kMagicField).startsWith("ustar") || !sizeOk || !sumOk || sum != checksum(header) || size < 0
            || size > data.size() - offset - kBlock)
            return false;
        const char type = header.at(kTypeField);
        // Only regular files are kept; directories and other entries are stepped over together
        // with their content.
        if (type == '0' || type == '\0') {
            QByteArray name = field(header, kNameField, kNameSize);
            const QByteArray prefix = field(header, kPrefixField, kPrefixSize);
            if (!prefix.isEmpty())
                name = prefix + '/' + name;
            files.insert(QString::fromUtf8(name), data.mid(offset + kBlock, size));
        }
        // Content is rounded up to whole blocks, so a size of 700 advances the offset by 512 +
        // 1024.
        offset += kBlock + (size + kBlock - 1) / kBlock * kBlock;
    }
    return false;
}

bool readFolder(const QString& folder, QHash<QString, QByteArray>& files)
{
    QDirIterator it(folder, QDir::Files | QDir::Readable, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        // Paths are stored relative to the folder, like archive names; one file that fails to open
        // makes the whole read fail.
        QFile file(it.next());
        if (!file.open(QIODevice::ReadOnly))
            return false;
        files.insert(QDir(folder).relativeFilePath(file.fileName()), file.readAll());
    }
    return true;
}

bool isPage(const QString& name)
{
    return name.endsWith(QLatin1String(".html"), Qt::CaseInsensitive)
        || name.endsWith(QLatin1String(".htm"), Qt::CaseInsensitive);
}

HelpFile::Page describe(const QString& name, const QByteArray& html)
{
    const QString text = QString::fromUtf8(html);
    HelpFile::Page page { name, name, {} };
    // The match is non-greedy and spans lines, so the first title ends at the first </title>;
    // entities are decoded and whitespace is collapsed. Without a title, the file name stays the
    // title.
    static const QRegularExpression title(QStringLiteral("<title>(.*)</title>"),
                                          QRegularExpression::CaseInsensitiveOption
                                              | QRegularExpression::DotMatchesEverythingOption
                                              | QRegularExpression::InvertedGreedinessOption);
    static const QRegularExpression keywords(QStringLiteral("<meta\\s+name=\"keywords\"\\s+content=\"([^\"]*)\""),
                                             QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch titleMatch = title.match(text);
    if (titleMatch.hasMatch())
        page.title = QTextDocumentFragment::fromHtml(titleMatch.captured(1)).toPlainText().simplified();
    const QRegularExpressionMatch keywordsMatch = keywords.match(text);
    if (keywordsMatch.hasMatch()) {
        const QString list = QTextDocumentFragment::fromHtml(keywordsMatch.captured(1)).toPlainText();
        // content="first, second,, " yields first and second; blank items are dropped.
        for (const QString& keyword : list.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
            if (!keyword.trimmed().isEmpty())
                page.keywords << keyword.trimmed();
        }
    }
    return page;
}

} // namespace

bool HelpFile::open(const QString& path)
{
    files_.clear();
    pages_.clear();
    index_.clear();
    const QFileInfo info(path);
    bool read = false;
    if (info.isDir()) {
        read = readFolder(path, files_);
    } else {
        QFile file(path);
        read = file.open(QIODevice::ReadOnly) && readArchive(file.readAll(), files_);
    }
    // A failed read may have left some files behind; clearing them makes the help file empty
    // rather than partial.
    if (!read)
        files_.clear();

    QStringList names = files_.keys();
    std::sort(names.begin(), names.end());
    // Names are sorted, so pages appear in path order, and that order also decides which page a
    // shared keyword points to.
    for (const QString& name : qAsConst(names)) {
        if (isPage(name))
            pages_.append(describe(name, files_.value(name)));
    }
    for (const Page& page : qAsConst(pages_)) {
        for (const QString& keyword : page.keywords) {
            // A keyword already indexed, in any letter case, keeps the page that came first.
            if (pageOf(keyword).isEmpty())
                index_.append({ keyword, page.name });
        }
    }
    std::sort(index_.begin(), index_.end(),
              [](const Keyword& a, const Keyword& b) { return QString::localeAwareCompare(a.keyword, b.keyword) < 0; });
    return !pages_.isEmpty();
}

QString HelpFile::pageOf(const QString& keyword) const
{
    for (const Keyword& entry : index_) {
        if (entry.keyword.compare(keyword, Qt::CaseInsensitive) == 0)
            return entry.page;
    }
    return QString();
}

QByteArray HelpFile::file(const QString& name) const
{
    return files_.value(name);
}

bool writeArchive(const QString& folder, const QString& archive, QString* error)
{
    QStringList names;
    QDirIterator it(folder, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        names << QDir(folder).relativeFilePath(it.next());
    std::sort(names.begin(), names.end());

    QSaveFile out(archive);
    if (!out.open(QIODevice::WriteOnly)) {
        *error = QCoreApplication::translate("HelpFile", "Could not write the help file %1.").arg(archive);
        return false;
    }
    for (const QString& name : qAsConst(names)) {
        QFile file(QDir(folder).filePath(name));
        const QByteArray path = name.toUtf8();
        // A path must fit the 100-byte name field with room for a terminating NUL; no prefix field
        // is written, so longer paths cannot be packed.
        if (path.size() >= kNameSize || !file.open(QIODevice::ReadOnly)) {
            *error =
                QCoreApplication::translate("HelpFile", "Could not pack %1 into the help file.").arg(file.fileName());
            return false;
        }
        const QByteArray content = file.readAll();
        QByteArray header(kBlock, '\0');
        header.replace(kNameField, path.size(), path);
        putOctal(header, kModeField, kNumberSize, 0644);
        putOctal(header, kOwnerField, kNumberSize, 0);
        putOctal(header, kGroupField, kNumberSize, 0);
        putOctal(header, kSizeField, kLongNumberSize, content.size());
        // Owner, group and time are zero and names are sorted, so packing the same folder content
        // gives the same bytes.
        putOctal(header, kTimeField, kLongNumberSize, 0);
        header[kTypeField] = '0';
        header.replace(kMagicField, 8, QByteArray("ustar", 6) + "00");
        // The checksum is computed while its field is still zero, which checksum counts as spaces,
        // then stored as six digits, a NUL and a space.
        putOctal(header, kChecksumField, kNumberSize - 1, checksum(header));
        header[kChecksumField + kNumberSize - 1] = ' ';
        out.write(header);
        out.write(content);
        // Pads the content to a whole block: 700 bytes get 324 zeros, and 1024 bytes get none.
        out.write(QByteArray((kBlock - content.size() % kBlock) % kBlock, '\0'));
    }
    out.write(QByteArray(2 * kBlock, '\0'));
    // QSaveFile replaces the target only on commit, so an early return leaves any existing help
    // file untouched.
    if (!out.commit()) {
        *error = QCoreApplication::translate("HelpFile", "Could not write the help file %1.").arg(archive);
        return false;
    }
    return true;
}

} // namespace quintel::help
