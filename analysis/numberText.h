// Numbers to and from the text of plate tables, result tables and the
// command line. Both directions are independent of the locale, so a plate
// reads and a result prints the same on every machine.
#ifndef ZENTRIMO_ANALYSIS_NUMBERTEXT_H
#define ZENTRIMO_ANALYSIS_NUMBERTEXT_H

#include <string>
#include <string_view>

namespace zentrimo {

// The classic reading of a number: leading white space is skipped and the
// longest leading decimal number (optional sign, digits with an optional
// decimal point, optional exponent) is converted; whatever follows is ignored.
// Text without such a number, including nan, inf and hexadecimal forms, reads
// as 0.0. A magnitude beyond the range of double reads as an infinity, one
// below it as zero.
double readNumber(std::string_view text);

// The classic reading truncated toward zero to an int; NaN reads as 0 and
// values beyond the int range are clamped to it.
int readWholeNumber(std::string_view text);

// A double as a default output stream writes it: 6 significant digits,
// scientific notation with at least two exponent digits when the exponent is
// below -4 or at least 6, trailing zeros dropped. Infinities are "inf" and
// "-inf"; every NaN is "nan".
std::string formatNumber(double value);
void appendNumber(std::string& out, double value);

// Truncation toward zero into int, clamped to the int range; NaN gives 0.
int truncateToInt(double value);

}  // namespace zentrimo

#endif
