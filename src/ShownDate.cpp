/*
 * Formats a valid date in the default locale's short form, widening a lone two-letter year to four
 * letters.
 */
#include "ShownDate.h"

#include <QLocale>
#include <QRegularExpression>

QString shownDate(const QDate& date)
{
    if (!date.isValid())
        return QString();
    const QLocale locale;
    static const QRegularExpression twoDigitYear(QStringLiteral("(?<!y)yy(?!y)"));
    return locale.toString(date, locale.dateFormat(QLocale::ShortFormat).replace(twoDigitYear, QStringLiteral("yyyy")));
}
