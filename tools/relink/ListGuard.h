#ifndef DORVANE_TOOLS_LISTGUARD_H
#define DORVANE_TOOLS_LISTGUARD_H

// What keeps two runs of one list apart, and what a run that was killed left from the
// next: the list's lock, the new files' names, and their removal once nobody writes them.

#include <cstdio>
#include <string>

#include "platform/ListFile.h"

namespace dorvane::tool {

class ListGuard {
public:
    // name: the list as the command line gave it; path: as the run names it (absolute);
    // target: the file that is rewritten (path, or what its link leads to).
    ListGuard(std::string name, std::string path, std::string target);

    // Takes the list's lock without waiting and removes the new files that runs ended
    // before they finished left beside the list, telling err of each. False, told on err,
    // when another run holds the lock: the list is left to it. Where the system locks
    // nothing (some network file systems), the run goes on unlocked.
    bool Take(std::FILE* err);

    // The new file of the list, beside target, and of its backup, beside path.
    const std::string& Temporary() const { return m_Temporary; }
    const std::string& BackupTemporary() const { return m_BackupTemporary; }

    // Called once the list was seen unchanged, right before the new one is renamed over it.
    void BeforeRename();

private:
    std::string m_Name;
    std::string m_Path;
    std::string m_Target;
    std::string m_Temporary;
    std::string m_BackupTemporary;
    platform::ListLock m_Lock;
};

}  // namespace dorvane::tool

#endif
