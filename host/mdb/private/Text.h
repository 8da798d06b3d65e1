#pragma once

// The text of the document's values: which text XML can carry, how numbers are written so that
// they read back the same, and UTF-8 text as a QString.

#include <QString>

#include <string>

namespace mdb_detail {

// Text checks: valid UTF-8 made of characters that XML 1.0 can carry. checkText throws
// mdb::Exception naming `what`.
bool isXmlText(const std::string& text);
void checkText(const std::string& text, const char* what);

// Shortest text that reads back as exactly the same double.
std::string formatDouble(double value);

// UTF-8 text as a QString, character for character: QString::fromUtf8 drops a leading U+FEFF
// as a byte order mark, which in a value is a letter like any other.
QString toQString(const std::string& text);

} // namespace mdb_detail
