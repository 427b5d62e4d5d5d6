// A bare parent file, given the directory its user stands in.

#include "ParentPath.h"

namespace dorvane::tool {

std::string GiveParentItsDirectory(const std::string& parent, DriveLetters drives) {
    // Both separators separate, everywhere, as the library reads paths.
    if (parent.empty() || parent.find_first_of("/\\") != std::string::npos) {
        return parent;
    }
    if (drives == DriveLetters::Read) {
        const bool drive = parent.size() >= 2 && parent[1] == ':';
        const std::size_t nameStart = drive ? 2 : 0;
        if (nameStart == parent.size()) {
            return parent;  // a drive alone names no file; the library says so
        }
        return parent.substr(0, nameStart) + ".\\" + parent.substr(nameStart);
    }
    return "./" + parent;
}

}  // namespace dorvane::tool
