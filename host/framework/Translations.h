#pragma once

#include <QString>

namespace quintel::translations {

// The folder of the host's catalogues: the environment variable
// QUINTEL_TRANSLATIONS, else translations/ in the host's data folder.
QString folder();

// Loads every catalogue "<name>_<language>.qm" of the folder for the current
// language and Qt's own catalogue of the language, replacing those of another
// language, installs them in the application (or as soon as it exists), and
// makes the language's locale the default. True when the installed set changed.
bool load();

} // namespace quintel::translations
