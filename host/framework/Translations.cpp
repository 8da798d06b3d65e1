/*
 * Keeps one process-wide, mutex-guarded set of translators for the current language and catalogue
 * folder. load rebuilds the set only when the language or folder has changed. installAll puts the
 * set into the application, either right away or, through the startup hook, once the application
 * is constructed.
 */
#include "Translations.h"

#include "QuintelQt.h"
#include "Quinteluser.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QLocale>
#include <QMutex>
#include <QTranslator>

#include <memory>
#include <vector>

namespace quintel::translations {

namespace {

struct Catalogues
{
    QMutex mutex;
    QString language;
    QString folder;
    std::vector<std::unique_ptr<QTranslator>> translators;
};

Catalogues& catalogues()
{
    static Catalogues instance;
    return instance;
}

void installAll()
{
    // Without an application there is nothing to install into; the startup hook at the end repeats
    // the call later.
    if (!QCoreApplication::instance())
        return;
    QMutexLocker locker(&catalogues().mutex);
    for (const auto& translator : catalogues().translators)
        QCoreApplication::installTranslator(translator.get());
}

} // namespace

QString folder()
{
    if (qEnvironmentVariableIsSet("QUINTEL_TRANSLATIONS"))
        return qEnvironmentVariable("QUINTEL_TRANSLATIONS");
    return QDir(quintel::qt::dataFolder()).filePath(QStringLiteral("translations"));
}

bool load()
{
    const QString language = quintel::user::language().toLower();
    const QString from = folder();
    {
        QMutexLocker locker(&catalogues().mutex);
        Catalogues& state = catalogues();
        // With the same language and folder, the installed translators stay and false reports that
        // nothing changed.
        if (state.language == language && state.folder == from)
            return false;
        // Translators are removed from the application before clear destroys them, so the
        // application never keeps pointers to deleted objects.
        if (QCoreApplication::instance()) {
            for (const auto& translator : state.translators)
                QCoreApplication::removeTranslator(translator.get());
        }
        state.translators.clear();
        state.language = language;
        state.folder = from;
        const QDir dir(from);
        QStringList paths;
        // For language "de", this picks every "*_de.qm" file in the folder, in name order.
        for (const QString& file : dir.entryList({ QStringLiteral("*_%1.qm").arg(language) }, QDir::Files, QDir::Name))
            paths << dir.filePath(file);
        // Qt's own texts (standard buttons, file dialogs) come from Qt's catalogue;
        // Qt speaks English without one.
        const QString qtCatalogue = QDir(QLibraryInfo::location(QLibraryInfo::TranslationsPath))
                                        .filePath(QStringLiteral("qtbase_%1.qm").arg(language));
        if (QFileInfo::exists(qtCatalogue))
            paths << qtCatalogue;
        else if (language != QLatin1String("en"))
            qWarning("Qt's translation catalogue %s is missing", qUtf8Printable(qtCatalogue));
        for (const QString& path : qAsConst(paths)) {
            auto translator = std::make_unique<QTranslator>();
            // A catalogue that fails to load is skipped with a warning; the others are still
            // installed.
            if (translator->load(path))
                state.translators.push_back(std::move(translator));
            else
                qWarning("Could not load the translation catalogue %s", qUtf8Printable(path));
        }
        // Dates and numbers follow the language too.
        QLocale::setDefault(QLocale(language));
    }
    // Called after the lock is released, because installAll takes the same non-recursive mutex
    // itself.
    installAll();
    return true;
}

} // namespace quintel::translations

// Catalogues loaded before the application existed are installed when it is constructed.
static void installWhenApplicationStarts()
{
    quintel::translations::installAll();
}
Q_COREAPP_STARTUP_FUNCTION(installWhenApplicationStarts)
