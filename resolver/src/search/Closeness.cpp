#include "search/Closeness.h"

#include <algorithm>

#include "platform/PathSplit.h"
#include "platform/Platform.h"

namespace dorvane::search {

namespace {

bool StartsWithDrive(std::string_view path) {
    return path.size() >= 2 && path[1] == ':' &&
           ((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z'));
}

// True when path names its place whatever the current directory: it begins with a
// separator, or on Windows with a drive and a separator.
bool IsWhole(std::string_view path) {
    if (!path.empty() && platform::IsSeparator(path.front())) {
        return true;
    }
#if defined(_WIN32)
    return StartsWithDrive(path) && path.size() > 2 && platform::IsSeparator(path[2]);
#else
    return false;
#endif
}

}  // namespace

std::string WholePath(std::string_view path, std::string_view base) {
#if !defined(_WIN32)
    if (path.size() == 2 && StartsWithDrive(path)) {
        path = {};  // "C:" names a file of the current directory here: its directory is that
    }
#endif
    if (IsWhole(path) || base.empty()) {
#if defined(_WIN32)
        // Rooted on the current drive: the drive is base's.
        if (!path.empty() && platform::IsSeparator(path.front()) &&
            !(path.size() > 1 && platform::IsSeparator(path[1])) && StartsWithDrive(base)) {
            return std::string(base.substr(0, 2)).append(path);
        }
#endif
        return std::string(path);
    }
    std::string whole;
#if defined(_WIN32)
    if (StartsWithDrive(path)) {
        // Relative to a drive's current directory: base's, when it is that drive.
        const bool sameDrive = StartsWithDrive(base) && (base[0] | 0x20) == (path[0] | 0x20);
        whole.assign(sameDrive ? base : path.substr(0, 2));
        path.remove_prefix(2);
    } else {
        whole.assign(base);
    }
#else
    whole.assign(base);
#endif
    if (!whole.empty() && !platform::IsSeparator(whole.back())) {
        whole.push_back(platform::kSeparator);
    }
    return whole.append(path);
}

DirectoryNames WholeDirectoryNames(std::string_view directory, std::string_view base) {
    const std::string whole = WholePath(directory, base);
    DirectoryNames names;
    std::size_t start = 0;
    const auto endName = [&](std::size_t end) {
        const std::string_view name = std::string_view(whole).substr(start, end - start);
        if (name == "..") {
            if (!names.empty() && names.back() != "..") {
                names.pop_back();
            } else if (!IsWhole(whole)) {
                names.emplace_back(name);  // above where a relative path starts
            }
        } else if (!name.empty() && name != ".") {
            names.emplace_back(name);
            platform::MakeNameUpper(names.back().data(), names.back().size());
        }
        start = end + 1;
    };
    for (std::size_t i = 0; i < whole.size(); ++i) {
        if (platform::IsLeadByte(static_cast<unsigned char>(whole[i])) && i + 1 < whole.size()) {
            ++i;  // a double-byte character: its second byte is no separator
        } else if (platform::IsSeparator(whole[i])) {
            endName(i);
        }
    }
    endName(whole.size());
    return names;
}

NameIds::Ids NameIds::Of(const DirectoryNames& names) {
    Ids ids;
    ids.reserve(names.size());
    AppendTo(names, ids);
    return ids;
}

void NameIds::AppendTo(const DirectoryNames& names, Ids& into) {
    for (const std::string& name : names) {
        const auto known = m_Ids.find(name);
        into.push_back(
            known != m_Ids.end()
                ? known->second
                : m_Ids.emplace(name, static_cast<std::uint32_t>(m_Ids.size())).first->second);
    }
}

}  // namespace dorvane::search
