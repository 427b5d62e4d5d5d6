// Relinked entries that open the file found, whatever links lie on the way.

#include "OpeningEntry.h"

#include "EntryPath.h"
#include "platform/ListFile.h"

namespace dorvane::tool {

namespace {

std::string InEntryEncoding(std::string path, bool utf8) {
    if (utf8) {
        platform::Utf8FromSystemPath(path);
    }
    return path;
}

// True when entry, read from listDirectory as a player reads it, opens found.
bool Opens(const std::string& entry, const std::string& listDirectory, const std::string& found,
           bool utf8) {
    std::string system = entry;
    if (utf8 && !platform::SystemPathFromUtf8(system)) {
        return false;
    }
    // Players read either separator in a list, as the search does; the system reads its own.
    const auto native = [](std::string path) {
        for (char& c : path) {
            c = IsSeparator(c) ? kNativeSeparator : c;
        }
        return path;
    };
    return platform::SameFile(native(RequestFor(listDirectory, system)), native(found));
}

}  // namespace

std::string EntryThatOpens(std::string_view entryPath, const std::string& request,
                           const std::string& found, const std::string& listDirectory,
                           char separator, bool utf8, bool textual) {
    const std::string directory = InEntryEncoding(listDirectory, utf8);
    std::string entry = RewriteEntry(entryPath, InEntryEncoding(request, utf8),
                                     InEntryEncoding(found, utf8), directory, separator);
    if (textual || IsAbsoluteEntry(entry) || Opens(entry, listDirectory, found, utf8)) {
        return entry;
    }
    // Both directories as they really lie; the file keeps its own name (a link to a file
    // stays the link).
    std::string realList;
    std::string realFound;
    const std::string foundDirectory(DirectoryPart(found));
    if (!foundDirectory.empty() && platform::PhysicalPath(listDirectory, realList) &&
        platform::PhysicalPath(foundDirectory, realFound)) {
        realList += kNativeSeparator;
        realFound += kNativeSeparator;
        realFound.append(found, foundDirectory.size(), std::string::npos);
        std::string real = RewriteEntry(entryPath, "", InEntryEncoding(realFound, utf8),
                                        InEntryEncoding(realList, utf8), separator);
        if (!IsAbsoluteEntry(real) && Opens(real, listDirectory, found, utf8)) {
            return real;
        }
    }
    std::string absolute = InEntryEncoding(found, utf8);
#if defined(_WIN32)
    for (char& c : absolute) {
        c = IsSeparator(c) ? SeparatorOf(entryPath, separator) : c;
    }
#endif
    return absolute;
}

}  // namespace dorvane::tool
