// The paths of list entries: what an entry stands for, and how a file found for it is
// written back in the entry's own form.

#include "EntryPath.h"

#include <vector>

namespace dorvane::tool {

namespace {

bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// Only the first two characters are checked, so "C:" and the drive-relative "C:x" both count as
// having a drive, just as "C:\x" does.
bool HasDrive(std::string_view path) {
    return path.size() >= 2 && IsLetter(path[0]) && path[1] == ':';
}

// A path as a root (empty for a relative path; "/", "C:/", "C:", "//server/share" with
// "/" for every separator) and its parts, "." and ".." steps taken where they can be.
struct PathParts {
    std::string root;
    // Views into the string given to Normalised, so that string must outlive this value.
    std::vector<std::string_view> parts;
};

// Length of the root at the front of path, separators as written: "C:\x" gives 3, "C:x" gives 2,
// "/x" gives 1, "x" gives 0.
std::size_t RootLength(std::string_view path) {
    if (HasDrive(path)) {
        return path.size() > 2 && IsSeparator(path[2]) ? 3 : 2;
    }
    if (path.size() >= 2 && IsSeparator(path[0]) && IsSeparator(path[1])) {
        // A share: \\server\share is the root.
        std::size_t end = 2;
        // The server name is skipped together with the separator after it, then the share name
        // without its own, so "\\srv\share\a" gives 11 and the root is "\\srv\share"; a path that
        // ends early gives a shorter root, such as "//srv".
        for (int piece = 0; piece < 2 && end < path.size(); ++piece) {
            while (end < path.size() && !IsSeparator(path[end])) {
                ++end;
            }
            if (piece == 0 && end < path.size()) {
                ++end;
            }
        }
        return end;
    }
    return !path.empty() && IsSeparator(path[0]) ? 1 : 0;
}

PathParts Normalised(std::string_view path) {
    PathParts result;
    const std::size_t rootLength = RootLength(path);
    for (const char c : path.substr(0, rootLength)) {
        result.root += IsSeparator(c) ? '/' : c;
    }
    // A drive root stays "C:" with no "/", so "C:x" keeps reading as relative to the drive.
    if (!result.root.empty() && result.root.back() != '/' && !HasDrive(result.root)) {
        result.root += '/';  // \\server\share, before the parts that follow it
    }
    std::size_t start = rootLength;
    // Using <= lets the last part be read even when it is empty; empty parts are skipped, so
    // doubled and trailing separators vanish.
    while (start <= path.size()) {
        std::size_t end = start;
        while (end < path.size() && !IsSeparator(path[end])) {
            ++end;
        }
        const std::string_view part = path.substr(start, end - start);
        // A ".." cancels the part before it. Above a root it is dropped ("/../b" gives "/b"). In a
        // relative path it is kept when nothing is left to cancel ("a/../../b" gives "../b").
        if (part == "..") {
            if (!result.parts.empty() && result.parts.back() != "..") {
                result.parts.pop_back();
            } else if (result.root.empty()) {
                result.parts.push_back(part);
            }
        } else if (!part.empty() && part != ".") {
            result.parts.push_back(part);
        }
        start = end + 1;
    }
    return result;
}

// Only A to Z are folded (adding 32 gives the lower-case letter); every other byte, including
// those above 0x7F, must match exactly.
bool SameAsciiName(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        const auto lower = [](char c) {
            return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c;
        };
        if (lower(a[i]) != lower(b[i])) {
            return false;
        }
    }
    return true;
}

// Names compare as the system compares them: without regard to ASCII case on Windows.
bool SameName(std::string_view a, std::string_view b) {
#if defined(_WIN32)
    return SameAsciiName(a, b);
#else
    return a == b;
#endif
}

// Parts are taken from index first on, and each "/" of root becomes separator: root "C:/" with
// parts {a, b} and "\" gives "C:\a\b".
std::string Joined(std::string_view root, const std::vector<std::string_view>& parts,
                   std::size_t first, char separator) {
    std::string path;
    for (const char c : root) {
        path += c == '/' ? separator : c;
    }
    for (std::size_t i = first; i < parts.size(); ++i) {
        if (i > first) {
            path += separator;
        }
        path.append(parts[i]);
    }
    return path;
}

// found relative to directory, both normalised; false when no relative path leads there.
bool RelativePath(const PathParts& directory, const PathParts& found, char separator,
                  std::string& relative) {
    // A different drive or share has no relative path to it, and a found path with no parts names
    // no file.
    if (!SameName(directory.root, found.root) || found.parts.empty()) {
        return false;
    }
    std::size_t common = 0;
    // The common + 1 bound keeps found's last part out of the shared prefix, so the result always
    // ends in the file's name. Directory /m/a and found /m/b/x.mp3 share 1 part, which gives one
    // ".." and then "b/x.mp3".
    while (common < directory.parts.size() && common + 1 < found.parts.size() &&
           SameName(directory.parts[common], found.parts[common])) {
        ++common;
    }
    relative.clear();
    for (std::size_t i = common; i < directory.parts.size(); ++i) {
        relative += "..";
        relative += separator;
    }
    relative += Joined("", found.parts, common, separator);
    return true;
}

}  // namespace

// "a/b.mp3" gives "a/", "b.mp3" gives "", "C:x" and "C:" give "C:". The result is a prefix of
// path, so its size is where the file name starts.
std::string_view DirectoryPart(std::string_view path) {
    std::size_t end = path.size();
    while (end > 0 && !IsSeparator(path[end - 1])) {
        --end;
    }
    if (end == 0 && HasDrive(path)) {
        end = 2;
    }
    return path.substr(0, end);
}

bool IsAbsoluteEntry(std::string_view entry) {
    return (!entry.empty() && IsSeparator(entry[0])) || HasDrive(entry);
}

// Plain concatenation with no steps taken, so "a/../b" stays in the request as written.
std::string RequestFor(std::string_view listDirectory, std::string_view entry) {
    std::string request;
    if (!IsAbsoluteEntry(entry)) {
        request.assign(listDirectory);
    }
    request.append(entry);
    return request;
}

char SeparatorOf(std::string_view text, char fallback) {
    for (const char c : text) {
        if (IsSeparator(c)) {
            return c;
        }
    }
    return fallback;
}

std::string RewriteEntry(std::string_view entry, std::string_view request, std::string_view found,
                         std::string_view listDirectory, char separator) {
    const std::string_view foundDirectory = DirectoryPart(found);
    // The directories are compared byte for byte. When they match, the entry keeps its own
    // directory text and only the name changes: entry "sub/a.mp3", request "/m/sub/a.mp3" and
    // found "/m/sub/a.mp3.3" give "sub/a.mp3.3".
    if (foundDirectory == DirectoryPart(request)) {
        std::string same(DirectoryPart(entry));
        same.append(found.substr(foundDirectory.size()));
        return same;
    }
    // A separator already in the entry takes priority over the one passed in.
    separator = SeparatorOf(entry, separator);
    const PathParts foundParts = Normalised(found);
    std::string relative;
    // Only a relative entry tries a relative path. When that fails (another drive or share), it
    // falls through to an absolute path like an absolute entry.
    if (!IsAbsoluteEntry(entry) &&
        RelativePath(Normalised(listDirectory), foundParts, separator, relative)) {
        return relative;
    }
#if !defined(_WIN32)
    separator = '/';
#endif
    return Joined(foundParts.root, foundParts.parts, 0, separator);
}

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The digits that a version number is, without its leading zeros ("" for 0).
std::string_view Significant(std::string_view digits) {
    while (!digits.empty() && digits.front() == '0') {
        digits.remove_prefix(1);
    }
    return digits;
}

// The leading digits of the last extension of name (after its last dot), as the search
// reads a version; "" when it has none.
std::string_view OwnVersion(std::string_view name) {
    const std::size_t dot = name.rfind('.');
    if (dot == std::string_view::npos) {
        return {};
    }
    std::string_view extension = name.substr(dot + 1);
    std::size_t digits = 0;
    while (digits < extension.size() && IsDigit(extension[digits])) {
        ++digits;
    }
    return extension.substr(0, digits);
}

}  // namespace

bool IsHigherVersion(std::string_view request, std::string_view found) {
    const std::string_view directory = DirectoryPart(request);
    // The directory must match byte for byte; only the file name is compared without regard to
    // case.
    if (DirectoryPart(found) != directory) {
        return false;
    }
    const std::string_view name = request.substr(directory.size());
    const std::string_view foundName = found.substr(directory.size());
    // The found name needs room for request's name, a dot and at least one digit, hence the size +
    // 2.
    if (name.empty() || foundName.size() < name.size() + 2 ||
        !SameAsciiName(foundName.substr(0, name.size()), name) || foundName[name.size()] != '.') {
        return false;
    }
    const std::string_view number = foundName.substr(name.size() + 1);
    for (const char c : number) {
        if (!IsDigit(c)) {
            return false;
        }
    }
    // Compared as numbers of any length: by their significant digits.
    const std::string_view higher = Significant(number);
    const std::string_view own = Significant(OwnVersion(name));
    // A longer significant number is higher, and equal lengths compare digit by digit: request
    // "a.mp3" has own "", so "a.mp3.12" wins but "a.mp3.0" (also "") does not.
    return higher.size() != own.size() ? higher.size() > own.size() : higher > own;
}

std::string StepsTaken(std::string_view path) {
    const PathParts parts = Normalised(path);
    std::string taken = Joined(parts.root, parts.parts, 0, kNativeSeparator);
    // Normalised drops an empty last part, so a final separator is put back: "a/b/../" gives "a"
    // plus the native separator. A bare root such as "/" already ends in one. An empty result such
    // as that of "./" stays empty.
    if (!path.empty() && IsSeparator(path.back()) && !taken.empty() && !IsSeparator(taken.back())) {
        taken += kNativeSeparator;
    }
    return taken;
}

}  // namespace dorvane::tool
