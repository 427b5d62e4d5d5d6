#ifndef DORVANE_TOOLS_PARENTPATH_H
#define DORVANE_TOOLS_PARENTPATH_H

#include <string>

namespace dorvane::tool {

// How paths are spelled where the program runs: whether "C:" before a name is a drive.
enum class DriveLetters { Read, PartOfTheName };

// The parent as the user of a command line means it. The library reads a parent without
// a directory as a file in the root of its drive, and searches nothing below it; a user
// who types "--parent index.lst" means the file where they stand. So a bare name gets
// the current directory, "./index.lst", and with drive letters "C:index.lst", the file in
// drive C's current directory, gets that directory, "C:.\index.lst", for the same reason.
// A parent with a directory, and the empty parent (none), are given back as they are.
std::string GiveParentItsDirectory(const std::string& parent, DriveLetters drives);

// How this program's system spells paths.
#if defined(_WIN32)
inline constexpr DriveLetters kDriveLetters = DriveLetters::Read;
#else
inline constexpr DriveLetters kDriveLetters = DriveLetters::PartOfTheName;
#endif

}  // namespace dorvane::tool

#endif
