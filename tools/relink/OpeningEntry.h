#ifndef DORVANE_TOOLS_OPENINGENTRY_H
#define DORVANE_TOOLS_OPENINGENTRY_H

#include <string>
#include <string_view>

namespace dorvane::tool {

// The entry that names found, in the form of entryPath (RewriteEntry), made sure to open
// found from the list's directory. A relative entry's ".." steps are taken by the system
// from where the list's directory really lies, not from how it is named: through a link,
// the two differ, and a path worked out on the names may open another file or none. So a
// relative entry is tried: when it does not open found itself, it is worked out again on
// the directories with every link followed, and tried again; when that fails too, the
// entry becomes found's absolute path. utf8: the entry is UTF-8 (the paths given are the
// system's, and the entry returned is UTF-8 then too). listDirectory ends in a separator.
// textual: the entry is read on its text (a URI reference, whose ".." steps a player takes
// as text, whatever links lie on the way); its text is all there is to make sure of.
std::string EntryThatOpens(std::string_view entryPath, const std::string& request,
                           const std::string& found, const std::string& listDirectory,
                           char separator, bool utf8, bool textual = false);

}  // namespace dorvane::tool

#endif
