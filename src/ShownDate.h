#pragma once

#include <QDate>
#include <QString>

// A date as the user reads it everywhere: the locale's short form with the
// century, since calibration dates span decades and "11/22/26" reads as well as
// a day of 1926 or 2126. An invalid date gives an empty text.
QString shownDate(const QDate& date);
