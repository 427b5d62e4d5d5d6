/*
 * Turns one host call into engine searches that share a single SearchControl and one Answers
 * object. The paths as given run first, with BelowBase as the last place; if other extensions were
 * given, SearchOtherExtensions then runs its rounds under the same control. Configure applies the
 * host's base, choice, current-directory and unlisted settings to each search, so that every round
 * follows the same rules. PublicOutcome maps engine outcomes onto the C statuses, and the asserts
 * pin those numbers to the public enumerations.
 */
#include "SearchCall.h"

#include <Dorvane/DorvaneSearch.h>
#include <dorvane.h>

#include "search/OtherExtensions.h"

namespace dorvane {

// The public enumerations are the engine's, number for number.
static_assert(static_cast<int>(DorvaneOutcome::Found) == DORVANE_FOUND &&
                  static_cast<int>(DorvaneOutcome::NotFound) == DORVANE_NOT_FOUND &&
                  static_cast<int>(DorvaneOutcome::Stopped) == DORVANE_STOPPED,
              "DorvaneOutcome and the C statuses share their numbers");
static_assert(static_cast<int>(DorvaneChoice::First) == DORVANE_CHOOSE_FIRST &&
                  static_cast<int>(DorvaneChoice::Closest) == DORVANE_CHOOSE_CLOSEST,
              "DorvaneChoice and the C choices share their numbers");
static_assert(static_cast<int>(DorvanePlace::OwnDirectory) ==
                      static_cast<int>(search::Place::OwnDirectory) &&
                  static_cast<int>(DorvanePlace::ParentDirectory) ==
                      static_cast<int>(search::Place::ParentDirectory) &&
                  static_cast<int>(DorvanePlace::CurrentDirectory) ==
                      static_cast<int>(search::Place::CurrentDirectory) &&
                  static_cast<int>(DorvanePlace::BelowBase) ==
                      static_cast<int>(search::Place::BelowBase),
              "DorvanePlace numbers the places as the engine does");

namespace {

// The host's settings on one search of the call (the first, and each of other extensions).
void Configure(search::Search& search, const SearchSettings& settings) {
    search.SetBase(settings.base);
    search.SetChoice(settings.choice);
    // The current directory is dropped only when useCurrentDirectory is false; otherwise the
    // search is left as it was constructed.
    if (!settings.useCurrentDirectory) {
        search.LeaveOutCurrentDirectory();
    }
    if (settings.unlisted != nullptr) {
        search.ReportUnlisted(*settings.unlisted);
    }
}

// The searches of one call under one control: the paths as given, then under each other
// extension the paths still not found.
void RunControlled(const SearchSettings& settings, search::SearchControl& control,
                   const std::vector<std::string_view>& paths, search::Answers& answers) {
    {
        // The inner scope destroys this search before the extension rounds begin, so the two never
        // exist at the same time.
        search::Search search(settings.parent, control, settings.explainer, settings.readers);
        Configure(search, settings);
        if (settings.every != nullptr) {
            // The every-candidate sink is attached here only for the first search; the extension
            // rounds receive settings.every through RoundSettings instead.
            search.ReportEveryCandidate(*settings.every);
        }
        search.Run(paths, search::Place::BelowBase, answers);
    }
    if (!settings.tryExtensions.empty()) {
        // The lambda captures settings by reference, which is valid because round is used only
        // within this call.
        const search::RoundSettings round{
            settings.parent, settings.readers, settings.explainer, settings.every,
            [&settings](search::Search& search) { Configure(search, settings); }};
        search::SearchOtherExtensions(round, control, paths, settings.tryExtensions, answers);
    }
}

}  // namespace

void RunSearch(const SearchSettings& settings, const std::vector<std::string_view>& paths,
               search::Answers& answers) {
    // One control, sized to the path count, spans the first search and every extension round, so
    // the limits cover the whole call.
    search::SearchControl control(settings.limits, paths.size());
    RunControlled(settings, control, paths, answers);
}

void RunSearch(const SearchSettings& settings, const char* const* paths, std::size_t count,
               search::Answers& answers) {
    search::SearchControl control(settings.limits, count);
    std::vector<std::string_view> measured;
    measured.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        // The limits are asked before each path is measured. On a stop, every answer is set to
        // Stopped, including the paths already measured, and no search runs: with three paths and
        // a stop at the second check, all three end up Stopped.
        if (!control.AfterPath()) {
            for (std::size_t j = 0; j < count; ++j) {
                answers.Set(j, search::Outcome::Stopped);
            }
            return;
        }
        measured.emplace_back(paths[i]);
    }
    RunControlled(settings, control, measured, answers);
}

// Any outcome other than Found or Stopped, including one not yet settled, is reported as not
// found.
int PublicOutcome(search::Outcome outcome) {
    switch (outcome) {
        case search::Outcome::Found:
            return DORVANE_FOUND;
        case search::Outcome::Stopped:
            return DORVANE_STOPPED;
        default:
            return DORVANE_NOT_FOUND;
    }
}

}  // namespace dorvane
