#include "Translations.h"

#include "Quinteluser.h"

#include <QCoreApplication>
#include <QDir>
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
    return QStringLiteral(QUINTEL_TRANSLATIONS_DIR);
}

bool load()
{
    const QString language = quintel::user::language().toLower();
    const QString from = folder();
    {
        QMutexLocker locker(&catalogues().mutex);
        Catalogues& state = catalogues();
        if (state.language == language && state.folder == from)
            return false;
        if (QCoreApplication::instance()) {
            for (const auto& translator : state.translators)
                QCoreApplication::removeTranslator(translator.get());
        }
        state.translators.clear();
        state.language = language;
        state.folder = from;
        const QDir dir(from);
        const QStringList files = dir.entryList({ QStringLiteral("*_%1.qm").arg(language) }, QDir::Files, QDir::Name);
        for (const QString& file : files) {
            auto translator = std::make_unique<QTranslator>();
            if (translator->load(dir.filePath(file)))
                state.translators.push_back(std::move(translator));
            else
                qWarning("Could not load the translation catalogue %s", qUtf8Printable(dir.filePath(file)));
        }
    }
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
