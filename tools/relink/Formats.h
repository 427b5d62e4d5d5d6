#ifndef DORVANE_TOOLS_RELINK_FORMATS_H
#define DORVANE_TOOLS_RELINK_FORMATS_H

// The list formats, one file each; FormatFor (ListFormat.h) chooses among them.

#include "ListFormat.h"

namespace dorvane::tool {

const ListFormat& M3uFormat();    // M3uFormat.cpp: M3U and M3U8
const ListFormat& LinesFormat();  // M3uFormat.cpp: any other list of paths, one a line
const ListFormat& PlsFormat();    // PlsFormat.cpp
const ListFormat& CueFormat();    // CueFormat.cpp
const ListFormat& XspfFormat();   // XspfFormat.cpp
const ListFormat& WplFormat();    // WplFormat.cpp: WPL
const ListFormat& AsxFormat();    // WplFormat.cpp: ASX

}  // namespace dorvane::tool

#endif
