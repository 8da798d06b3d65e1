// The text of the document's values: the checks of what XML can carry and the conversions.

#include "Text.h"

#include "MdbTypes.h"

#include <QLocale>

#include <cstdint>

namespace mdb_detail {

QString toQString(const std::string& text)
{
    static const char bom[] = "\xEF\xBB\xBF";
    QString out;
    std::size_t start = 0;
    while (text.compare(start, 3, bom) == 0) {
        out += QChar(0xFEFF);
        start += 3;
    }
    out += QString::fromUtf8(text.data() + start, static_cast<int>(text.size() - start));
    return out;
}

std::string formatDouble(double value)
{
    if (value == 0)
        return "0"; // also for -0, which the XQuery engine prints as "0" too
    return QString::number(value, 'g', QLocale::FloatingPointShortest).toStdString();
}

// --- text checks -------------------------------------------------------------------------------

namespace {

// Where the text stops being valid UTF-8 of XML characters: 0 when it is, else the kind of fault
// (1 not UTF-8, 2 a character XML cannot carry) with that character's code in `bad`.
int textFault(const std::string& text, std::uint32_t& bad)
{
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    const auto* end = p + text.size();
    while (p < end) {
        unsigned c = *p;
        std::uint32_t cp;
        int extra;
        if (c < 0x80) {
            cp = c;
            extra = 0;
        } else if ((c & 0xE0) == 0xC0) {
            cp = c & 0x1F;
            extra = 1;
        } else if ((c & 0xF0) == 0xE0) {
            cp = c & 0x0F;
            extra = 2;
        } else if ((c & 0xF8) == 0xF0) {
            cp = c & 0x07;
            extra = 3;
        } else {
            return 1;
        }
        if (end - p <= extra)
            return 1;
        for (int k = 1; k <= extra; ++k) {
            if ((p[k] & 0xC0) != 0x80)
                return 1;
            cp = (cp << 6) | (p[k] & 0x3F);
        }
        static const std::uint32_t minimum[] = { 0, 0x80, 0x800, 0x10000 };
        if (cp < minimum[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
            return 1;
        const bool xmlChar = cp == 0x9 || cp == 0xA || cp == 0xD || (cp >= 0x20 && cp <= 0xD7FF)
            || (cp >= 0xE000 && cp <= 0xFFFD) || cp >= 0x10000;
        if (!xmlChar) {
            bad = cp;
            return 2;
        }
        p += extra + 1;
    }
    return 0;
}

} // namespace

bool isXmlText(const std::string& text)
{
    std::uint32_t bad = 0;
    return textFault(text, bad) == 0;
}

void checkText(const std::string& text, const char* what)
{
    std::uint32_t bad = 0;
    switch (textFault(text, bad)) {
    case 0:
        return;
    case 1:
        throw mdb::Exception(std::string("The ") + what + " is not valid UTF-8 text.");
    default:
        throw mdb::Exception(std::string("The ") + what + " contains a character that cannot be stored (code "
                             + std::to_string(bad) + ").");
    }
}

} // namespace mdb_detail
