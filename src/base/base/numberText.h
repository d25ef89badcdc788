// Numbers to and from the text of plate tables, result tables, instrument
// files and the command line: every reading and writing of a number in the
// program goes through here. Both directions are independent of the locale,
// so a plate reads and a result prints the same on every machine, and none
// relies on the floating-point std::from_chars/std::to_chars, which the
// browser build's standard library lacks.
#ifndef ZENTRIMO_BASE_NUMBERTEXT_H
#define ZENTRIMO_BASE_NUMBERTEXT_H

#include <string>
#include <string_view>

namespace zentrimo {

// --- Reading ------------------------------------------------------------------
//
// A decimal number, in every reading below, is digits with at most one
// decimal point and at least one digit (".5" and "5." are numbers), then an
// optional exponent: "e" or "E", an optional sign and at least one digit. It
// converts to the nearest double; a magnitude beyond the range of double
// reads as an infinity, one below it as zero, both with the number's sign.

// The classic reading, of plate cells and the positional command line:
// leading white space is skipped, then an optional sign and the longest
// decimal number that follows are read; whatever comes after is ignored
// ("2.5abc" is 2.5, "1e" is 1). Text without such a number, including nan,
// inf and hexadecimal forms, reads as 0.0.
double readNumber(std::string_view text);

// Whether the classic reading finds a number in the text: false exactly
// where it reads 0.0 for want of one ("", "N/A", "-", "Undetermined", "nan",
// "inf", "e5"), true for "0", "-0", "+5", "1e3", ".5", "5." and a number
// with text after it ("2.5abc", "0x1A").
bool holdsNumber(std::string_view text);

// The classic reading truncated toward zero to an int; NaN reads as 0 and
// values beyond the int range are clamped to it.
int readWholeNumber(std::string_view text);

// The strict reading, of option values: true when the whole text is an
// optional sign ("+" or "-") and a decimal number, nothing before or after,
// not even white space. value then holds what readNumber reads from the same
// text, so an option and its positional form set equal values; "1e999" is an
// infinity. On false value is left as it was.
bool readDecimal(std::string_view text, double& value);

// The strict reading of numbers stored in files: as readDecimal, but false
// as well for a number beyond the range of double, one that would read as an
// infinity or as a zero although one of its digits is not zero. Subnormal
// values are read.
bool readDecimalInRange(std::string_view text, double& value);

// Truncation toward zero into int, clamped to the int range; NaN gives 0.
int truncateToInt(double value);

// --- Writing ------------------------------------------------------------------

// A double as a default output stream writes it: 6 significant digits,
// scientific notation with at least two exponent digits when the exponent is
// below -4 or at least 6, trailing zeros dropped. Infinities are "inf" and
// "-inf"; every NaN is "nan".
std::string formatNumber(double value);
void appendNumber(std::string& out, double value);

// A double for reading in a table of derived quantities: `digits` decimals
// when its magnitude is at least 1 ("5.2512" for 4), `digits` significant
// digits below that ("0.0001235"), and scientific notation with `digits`
// significant digits below 1e-4 and from 1e15 on ("1.235e-05", "2.5e+20");
// trailing zeros are dropped ("23.5", "2") and zero of either sign is "0".
// Infinities are "inf" and "-inf"; every NaN is "nan". `digits` is taken as at
// least 1.
std::string formatDecimals(double value, int digits);

// A double as the shortest decimal text that reads back as the same value:
// 0.1 is "0.1", 1/3 is "0.3333333333333333". Of the plain form ("0.001",
// "1200") and the scientific form ("1e-07", "1.5e+300", two exponent digits
// at least) the shorter is written, the plain one when both are as long; an
// integer too large for the digits alone is written out in full
// ("123456789012345667584"). Every NaN is "nan", the infinities are "inf"
// and "-inf".
std::string shortestNumber(double value);

}  // namespace zentrimo

#endif
