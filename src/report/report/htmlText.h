// Text made safe for an HTML page: any name, message or file name a plate or
// the command line brings in is shown as the characters it holds, never read
// as markup, and never makes the page invalid UTF-8.
//
//   <b>a&b</b>          ->  &lt;b&gt;a&amp;b&lt;/b&gt;
//   "Gr" 0xFC "n"       ->  "Gr" U+FFFD "n"   (a Latin-1 byte is not UTF-8)
//
// The same text serves as character data and as a quoted attribute value, so
// both quote characters are escaped too.
#ifndef ZENTRIMO_REPORT_HTMLTEXT_H
#define ZENTRIMO_REPORT_HTMLTEXT_H

#include <string>
#include <string_view>

namespace zentrimo {

// Text as HTML character data or attribute value: & < > " ' escaped, bytes
// that are not valid UTF-8 and control characters (other than tab, line feed
// and carriage return) replaced by U+FFFD, so names never become markup and
// the page stays valid UTF-8. An invalid sequence is replaced byte by byte:
// an overlong form, a surrogate, a code point beyond U+10FFFF or a sequence
// cut short yields one U+FFFD per byte.
std::string htmlText(std::string_view text);

}  // namespace zentrimo

#endif
