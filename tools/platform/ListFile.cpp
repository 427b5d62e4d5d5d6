// What reading and replacing a list file does the same on every system.

#include "platform/ListFile.h"

namespace dorvane::tool::platform {

bool ListUnchanged(const ListFile& list) {
    ListFile now;
    std::string problem;
    return ReadListFile(list.target, now, problem) && now.stamp == list.stamp &&
           now.content == list.content;
}

std::string ReplacementName(const std::string& destination) { return destination + ".relinking"; }

}  // namespace dorvane::tool::platform
