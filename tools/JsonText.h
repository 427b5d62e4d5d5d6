#ifndef DORVANE_TOOLS_JSONTEXT_H
#define DORVANE_TOOLS_JSONTEXT_H

#include <string>
#include <string_view>

namespace dorvane::tool {

// Appends bytes to json as a JSON string, quotes included, from which a reader gets back
// exactly those bytes. Valid UTF-8 is written as it is; '"', '\' and the control
// characters (the zero byte too) are escaped; every byte that is not part of valid UTF-8
// (a stray continuation byte, a sequence cut short, an overlong form, a surrogate, a code
// point above U+10FFFF) is written as the lone surrogate \udcXY for the byte 0xXY, the
// escape that Python's "surrogateescape" reads back into that byte. Since valid UTF-8
// never yields a lone surrogate, the two cannot be confused.
void AppendJsonString(std::string& json, std::string_view bytes);

}  // namespace dorvane::tool

#endif
