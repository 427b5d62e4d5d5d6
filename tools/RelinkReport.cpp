// How the repair of a list is reported: a line per entry that stays broken, JSON lines,
// the lines a dry run would change, and a summary per list.

#include "RelinkReport.h"

#include "JsonText.h"

namespace dorvane::tool {

namespace {

// The default case covers NotFound and any other value.
const char* OutcomeText(EntryOutcome outcome) {
    switch (outcome) {
        case EntryOutcome::Kept:
            return "kept";
        case EntryOutcome::Relinked:
            return "relinked";
        case EntryOutcome::Stopped:
            return "stopped";
        default:
            return "not found";
    }
}

}  // namespace

// Kept and Relinked entries give an empty string, so only entries that stay broken produce a line.
std::string EntryLine(const EntryReport& entry) {
    if (entry.outcome != EntryOutcome::NotFound && entry.outcome != EntryOutcome::Stopped) {
        return "";
    }
    return std::string(OutcomeText(entry.outcome)) + ": " + entry.entry + "\n";
}

// Produces one line such as
// {"list":"a.m3u","line":3,"entry":"x.mp3","outcome":"relinked","new":"y/x.mp3"}, with both
// strings escaped by AppendJsonString. "new" is null for every outcome except Relinked.
std::string EntryJson(std::string_view list, const EntryReport& entry) {
    std::string json = "{\"list\":";
    AppendJsonString(json, list);
    json += ",\"line\":" + std::to_string(entry.line) + ",\"entry\":";
    AppendJsonString(json, entry.entry);
    json += ",\"outcome\":\"";
    json += OutcomeText(entry.outcome);
    json += "\",\"new\":";
    if (entry.outcome == EntryOutcome::Relinked) {
        AppendJsonString(json, entry.newEntry);
    } else {
        json += "null";
    }
    json += "}\n";
    return json;
}

std::string DryRunLines(std::string_view list, const EntryReport& entry) {
    const std::string where = std::string(list) + ":" + std::to_string(entry.line) + ": ";
    return where + "- " + entry.entry + "\n" + where + "+ " + entry.newEntry + "\n";
}

std::string SummaryLine(const ListReport& report) {
    // The counts are indexed by the underlying value of each outcome.
    std::size_t counts[4] = {0, 0, 0, 0};
    for (const EntryReport& entry : report.entries) {
        ++counts[static_cast<int>(entry.outcome)];
    }
    const auto count = [&](EntryOutcome outcome) {
        return std::to_string(counts[static_cast<int>(outcome)]);
    };
    // An unwritten list (a dry run) reads, for example, "a.m3u: 2 to relink, 1 not found, 5 kept".
    // A written list says "2 relinked" instead.
    std::string line = report.name + ": " + count(EntryOutcome::Relinked) +
                       (report.written ? " relinked, " : " to relink, ") +
                       count(EntryOutcome::NotFound) + " not found, " + count(EntryOutcome::Kept) +
                       " kept";
    // The stopped count appears only when at least one entry was stopped.
    if (counts[static_cast<int>(EntryOutcome::Stopped)] != 0) {
        line += ", " + count(EntryOutcome::Stopped) + " stopped";
    }
    return line + "\n";
}

}  // namespace dorvane::tool
