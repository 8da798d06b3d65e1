#include "DemoFolder.h"

#include "CCncDB.h"
#include "HelpFile.h"
#include "MdbDemo.h"
#include "QuintelQt.h"
#include "Quinteluser.h"
#include "Uad.h"
#include "xmldb.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

namespace {

// The demo's content in the host's data folder: the files copied into a new user folder,
// the help pages of each language, the pictures of each kind of fixture and the one of
// every other fixture.
QString demoContent(const char* name)
{
    return QDir(quintel::qt::dataFolder()).filePath(QLatin1String(name));
}

bool copyTree(const QString& from, const QString& to, QString* error)
{
    QDirIterator it(from, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString source = it.next();
        const QString target = QDir(to).filePath(QDir(from).relativeFilePath(source));
        QDir().mkpath(QFileInfo(target).absolutePath());
        if (!QFile::copy(source, target)) {
            *error = QCoreApplication::translate("DemoFolder", "Could not copy %1 to %2.").arg(source, target);
            return false;
        }
    }
    return true;
}

// The demo names a fixture's picture after its kind and number ("vise_12.png");
// each kind has its own picture, so that choosing another fixture visibly
// changes the picture.
QString pictureFor(const QString& path)
{
    const QString kind = QFileInfo(path).completeBaseName().section(QLatin1Char('_'), 0, -2);
    const QString picture = QDir(demoContent("demo-pictures")).filePath(kind + QStringLiteral(".png"));
    return QFileInfo::exists(picture) ? picture : demoContent("demo-fixture.png");
}

// Every fixture with a picture gets the demo picture of its kind at its path.
bool writePictures(const QString& folder, const QString& database, QString* error)
{
    for (const auto& element : xmldb::getElements(CCncDB::create(database), "fixture")) {
        const QString path = QString::fromStdString(xmldb::fixtureData(element).imagePath);
        if (path.isEmpty() || QFileInfo(path).isAbsolute())
            continue;
        const QString target = QDir(folder).filePath(path);
        QDir().mkpath(QFileInfo(target).absolutePath());
        if (!QFileInfo::exists(target) && !QFile::copy(pictureFor(path), target)) {
            *error = QCoreApplication::translate("DemoFolder", "Could not write the picture %1.").arg(target);
            return false;
        }
    }
    return true;
}

// The help pages of each language, packed into the language's help file.
bool writeHelp(const QString& folder, QString* error)
{
    const QDir pages(demoContent("demo-help"));
    for (const QString& language : pages.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        const QString target = QDir(folder).filePath(QStringLiteral("help/%1/quinmeas.chm").arg(language));
        QDir().mkpath(QFileInfo(target).absolutePath());
        if (!quintel::help::writeArchive(pages.filePath(language), target, error))
            return false;
    }
    return true;
}

} // namespace

bool needsDemo(const QString& folder)
{
    const QDir dir(folder);
    return !dir.exists() || dir.isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
}

bool prepareDemoFolder(const QString& folder, QString* error)
{
    if (!QFileInfo(demoContent("demo")).isDir()) {
        *error = QCoreApplication::translate("DemoFolder", "The demo's content is missing from %1.")
                     .arg(quintel::qt::dataFolder());
        return false;
    }
    if (!QDir().mkpath(folder)) {
        *error = QCoreApplication::translate("DemoFolder", "Could not create the folder %1.").arg(folder);
        return false;
    }
    const QString previous = quintel::user::userFolder();
    quintel::user::setUserFolder(folder);
    const auto password = [](const char* variable, const QString& fallback) {
        return qEnvironmentVariableIsSet(variable) ? qEnvironmentVariable(variable) : fallback;
    };
    bool ok =
        quintel::uad::writeUser({ QStringLiteral("operator"),
                                  password("QUINTEL_DEMO_OPERATOR_PASSWORD", QStringLiteral("operator")), true, 0, 1 },
                                error)
        && quintel::uad::writeUser({ QStringLiteral("supervisor"),
                                     password("QUINTEL_DEMO_PASSWORD", QStringLiteral("supervisor")), false, 1, 1 },
                                   error);
    quintel::user::setUserFolder(previous);
    if (!ok)
        return false;

    mdbdemo::Options options;
    if (qEnvironmentVariableIsSet("QUINTEL_DEMO_FIXTURES"))
        options.fixtures = qMax(1, qEnvironmentVariableIntValue("QUINTEL_DEMO_FIXTURES"));
    const QString database = QDir(folder).filePath(QStringLiteral("machine.mdb.xml"));
    try {
        mdbdemo::writeDemo(database, options);
        ok = writePictures(folder, database, error);
    } catch (const std::exception& e) {
        *error = QString::fromLocal8Bit(e.what());
        return false;
    }
    return ok && copyTree(demoContent("demo"), folder, error) && writeHelp(folder, error);
}
