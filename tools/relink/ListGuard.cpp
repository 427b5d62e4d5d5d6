// Keeping two runs of one list apart, and clearing what a killed run left.

#include "ListGuard.h"

#include <utility>
#include <vector>

#include "EntryPath.h"

namespace dorvane::tool {

namespace {

// The file name after path's directory part: "/m/list.m3u" gives "list.m3u".
std::string_view NamePart(const std::string& path) {
    return std::string_view(path).substr(DirectoryPart(path).size());
}

}  // namespace

ListGuard::ListGuard(std::string name, std::string path, std::string target)
    : m_Name(std::move(name)), m_Path(std::move(path)), m_Target(std::move(target)) {
    // Both names are fixed here, before any lock is taken: the list's beside target and the
    // backup's beside path.
    m_Temporary =
        platform::TemporaryName(std::string(DirectoryPart(m_Target)), NamePart(m_Target), false);
    m_BackupTemporary =
        platform::TemporaryName(std::string(DirectoryPart(m_Path)), NamePart(m_Path), true);
}

bool ListGuard::Take(std::FILE* err) {
    std::string problem;
    // Only a busy lock stops the run; any other state goes on, so that leftovers are cleared only
    // by the run that holds the lock or runs unlocked.
    if (m_Lock.Take(m_Target, problem) == platform::ListLock::State::Busy) {
        std::fprintf(err,
                     "dorvane-resolve: %s: another relink of it is under way; it is left to "
                     "that one\n",
                     m_Name.c_str());
        return false;
    }
    std::vector<std::string> removed;
    platform::RemoveLeftTemporaries(std::string(DirectoryPart(m_Target)), NamePart(m_Target),
                                    removed);
    // Path's directory is searched as well only when path and target differ in directory or name,
    // so the same leftovers are not looked for twice.
    if (DirectoryPart(m_Path) != DirectoryPart(m_Target) ||
        NamePart(m_Path) != NamePart(m_Target)) {
        platform::RemoveLeftTemporaries(std::string(DirectoryPart(m_Path)), NamePart(m_Path),
                                        removed);
    }
    for (const std::string& path : removed) {
        std::fprintf(err,
                     "dorvane-resolve: %s: removed %s, left by a relink that ended before it "
                     "finished\n",
                     m_Name.c_str(), path.c_str());
    }
    return true;
}

void ListGuard::BeforeRename() {
    // The lock is given up before the rename only where the platform says it cannot be held
    // through one; otherwise it stays held.
    if (!platform::ListLock::HeldThroughRename()) {
        m_Lock.Release();
    }
}

}  // namespace dorvane::tool
