#pragma once

#include <QString>

// User settings of the host: the user folder (help, scripts, images, database,
// users file, logs) and the current language folder name ("EN", "DE").
//
// Path kinds of Quinteluser_GetAbsolutPath:
//   4  the user folder itself, which holds help/ and scripts/
//   9  the image folder, images/ below the user folder
// A relative name is resolved against the kind's folder; an absolute one stays.
// Failures are thrown as const char* texts, as everywhere at the host boundary.
// The returned pointer stays valid until the next call from the same thread.
const char* Quinteluser_GetAbsolutPath(int kind, const char* name, const char* extension);
const char* Quinteluser_GetLanguage();

namespace quintel::user {

enum PathKind { UserFolder = 4, ImageFolder = 9 };

// Defaults: the environment variables QUINTEL_DATA and QUINTEL_LANG, else the
// current directory and "EN".
QString userFolder();
void setUserFolder(const QString& folder);
QString language();
void setLanguage(const QString& language);

} // namespace quintel::user
