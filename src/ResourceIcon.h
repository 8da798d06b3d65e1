#pragma once

#include <QIcon>
#include <QString>

// The icon of one of the module's pictures or symbols. The picture is decoded
// when the icon is first painted, and only at the size it is painted at: the
// pictures are drawn large, and decoding each of them whole when a dialog or a
// tree is built would take most of the time the user waits for it. A picture
// painted small is decoded from its smallest rendition that is not smaller
// than the painted size: a file of the same name in a folder beside it named
// by its size (":/images/96/fixture" for ":/images/fixture"). Icons of the
// same path are one icon, so that comparing them is cheap. Making an icon
// reads nothing, so rows can be built with icons in any thread.
QIcon resourceIcon(const QString& path);

// The resource path of the symbol of a fixture status (a FixtureStatus value);
// any other value has the symbol of an undefined status.
const QString& statusSymbolPath(int status);
