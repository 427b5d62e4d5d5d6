// What reading and replacing a list file does the same on every system.

#include "platform/ListFile.h"

namespace dorvane::tool::platform {

// The list is read again from disk. A failed read counts as a change, and the reason for the
// failure is dropped.
bool ListUnchanged(const ListFile& list) {
    ListFile now;
    std::string problem;
    return ReadListFile(list.target, now, problem) && now.stamp == list.stamp &&
           now.content == list.content;
}

// For example, directory "music/", name "a.m3u" and process 4242 give
// "music/.a.m3u.relinking-4242", or "music/.a.m3u.relinking-4242-backup" when backup is set.
std::string TemporaryName(const std::string& directory, std::string_view name, bool backup) {
    std::string temporary = directory;
    temporary += '.';
    temporary.append(name);
    temporary += ".relinking-";
    temporary += std::to_string(ProcessNumber());
    if (backup) {
        temporary += "-backup";
    }
    return temporary;
}

bool LeftTemporaryOf(std::string_view entry, std::string_view name, unsigned long& process) {
    const std::string prefix = "." + std::string(name) + ".relinking-";
    if (entry.substr(0, prefix.size()) != prefix) {
        return false;
    }
    entry.remove_prefix(prefix.size());
    constexpr std::string_view kBackup = "-backup";
    // The comparison is strict, so a remainder that is just "-backup" is left whole and then fails
    // the digit check.
    if (entry.size() > kBackup.size() && entry.substr(entry.size() - kBackup.size()) == kBackup) {
        entry.remove_suffix(kBackup.size());
    }
    // A number of up to 10 digits with no leading zero matches how std::to_string spells a process
    // number, so each number has only one accepted spelling. A bare "0" is refused as well.
    if (entry.empty() || entry.size() > 10 || entry[0] == '0') {
        return false;
    }
    unsigned long long number = 0;
    for (const char c : entry) {
        if (c < '0' || c > '9') {
            return false;
        }
        number = number * 10 + static_cast<unsigned long long>(c - '0');
    }
    // Ten digits always fit in an unsigned long long, so this check runs after the loop, with no
    // overflow. Anything above 32 bits is refused.
    if (number > 0xFFFFFFFFull) {
        return false;
    }
    process = static_cast<unsigned long>(number);
    return true;
}

}  // namespace dorvane::tool::platform
