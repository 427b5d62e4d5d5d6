// How the repair of a list is reported: a line per entry that stays broken, JSON lines,
// the lines a dry run would change, and a summary per list.

#include "RelinkReport.h"

#include "JsonText.h"

namespace dorvane::tool {

namespace {

// Gives the word an outcome has in JSON and in EntryLine; NotFound takes the default branch.
const char* OutcomeText(EntryOutcome outcome) {
    switch (outcome) {
        case EntryOutcome::Kept:
            return "kept";
        case EntryOutcome::Relinked:
            return "relinked";
        case EntryOutcome::Stopped:
            return "stopped";
        case EntryOutcome::Ambiguous:
            return "ambiguous";
        default:
            return "not found";
    }
}

}  // namespace

// An Ambiguous entry carries its list and line, and one indented line per candidate follows it.
// NotFound and Stopped give a single line without a location. Kept and Relinked give an empty
// string, so appending the result adds nothing for them.
std::string EntryLine(std::string_view list, const EntryReport& entry) {
    if (entry.outcome == EntryOutcome::Ambiguous) {
        std::string lines = "ambiguous: " + std::string(list) + ":" + std::to_string(entry.line) +
                            ": " + entry.entry + "\n";
        for (const std::string& candidate : entry.candidates) {
            lines += "  " + candidate + "\n";
        }
        return lines;
    }
    if (entry.outcome != EntryOutcome::NotFound && entry.outcome != EntryOutcome::Stopped) {
        return "";
    }
    return std::string(OutcomeText(entry.outcome)) + ": " + entry.entry + "\n";
}

std::string EntryJson(std::string_view list, const EntryReport& entry) {
    // Fields are written in a fixed order (list, line, entry, outcome, new), with "candidates"
    // last and only for Ambiguous. The object closes with "}\n", so each entry is one JSON line.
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
    if (entry.outcome == EntryOutcome::Ambiguous) {
        json += ",\"candidates\":[";
        for (std::size_t i = 0; i < entry.candidates.size(); ++i) {
            // A comma goes before every candidate but the first, so the array has no trailing
            // comma.
            json += i == 0 ? "" : ",";
            AppendJsonString(json, entry.candidates[i]);
        }
        json += ']';
    }
    json += "}\n";
    return json;
}

std::string DryRunLines(std::string_view list, const EntryReport& entry) {
    const std::string where = std::string(list) + ":" + std::to_string(entry.line) + ": ";
    return where + "- " + entry.entry + "\n" + where + "+ " + entry.newEntry + "\n";
}

std::string SummaryLine(const ListReport& report) {
    // One slot per EntryOutcome, indexed by the enum's value. Kept..Ambiguous number 0..4 in
    // declaration order, so there are exactly five slots.
    std::size_t counts[5] = {0, 0, 0, 0, 0};
    for (const EntryReport& entry : report.entries) {
        ++counts[static_cast<int>(entry.outcome)];
    }
    const auto count = [&](EntryOutcome outcome) {
        return std::to_string(counts[static_cast<int>(outcome)]);
    };
    // "relinked" is printed only when the list was written; otherwise the same count reads "to
    // relink". Example: 2 Relinked, 0 NotFound, 9 Kept, not written gives "x.wpl: 2 to relink, 0
    // not found, 9 kept".
    std::string line = report.name + ": " + count(EntryOutcome::Relinked) +
                       (report.written ? " relinked, " : " to relink, ") +
                       count(EntryOutcome::NotFound) + " not found, " + count(EntryOutcome::Kept) +
                       " kept";
    // Stopped and ambiguous counts are appended only when nonzero, so an ordinary run keeps the
    // three-part form.
    if (counts[static_cast<int>(EntryOutcome::Stopped)] != 0) {
        line += ", " + count(EntryOutcome::Stopped) + " stopped";
    }
    if (counts[static_cast<int>(EntryOutcome::Ambiguous)] != 0) {
        line += ", " + count(EntryOutcome::Ambiguous) + " ambiguous";
    }
    return line + "\n";
}

void UnlistedDirectories::Note(void* context, const char* directory, const char* reason) {
    auto* unlisted = static_cast<UnlistedDirectories*>(context);
    try {
        // Only the first directory and its reason are kept; later calls only count. The count
        // rises before the copies, so it includes a directory even if copying its name throws.
        if (unlisted->count++ == 0) {
            unlisted->first = directory;
            unlisted->reason = reason;
        }
    } catch (...) {  // nothing may leave a callback
    }
}

// With count 3 this gives "dorvane-resolve: a.m3u: 3 directories could not be listed, the first:
// DIR: REASON".
std::string UnlistedLine(std::string_view list, const UnlistedDirectories& unlisted) {
    if (unlisted.count == 0) {
        return "";
    }
    std::string line = "dorvane-resolve: ";
    if (!list.empty()) {
        line += std::string(list) + ": ";
    }
    line += unlisted.count == 1
                ? "1 directory could not be listed: "
                : std::to_string(unlisted.count) + " directories could not be listed, the first: ";
    return line + unlisted.first + ": " + unlisted.reason + "\n";
}

// Only the count goes into JSON; the first directory and its reason are left out.
std::string UnlistedJson(std::string_view list, const UnlistedDirectories& unlisted) {
    if (unlisted.count == 0) {
        return "";
    }
    std::string line = "{\"list\":";
    AppendJsonString(line, list);
    return line + ",\"unlisted\":" + std::to_string(unlisted.count) + "}\n";
}

}  // namespace dorvane::tool
