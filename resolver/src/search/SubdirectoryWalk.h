#ifndef DORVANE_SEARCH_SUBDIRECTORYWALK_H
#define DORVANE_SEARCH_SUBDIRECTORYWALK_H

// The walk below a base directory, depth first. Every search of the last place, and the
// subdirectory list a derived class asks for, walk here.

#include <string>
#include <vector>

#include "platform/Platform.h"
#include "search/IdentitySet.h"
#include "search/ReadAhead.h"
#include "search/SearchControl.h"

namespace dorvane::search {

// Visits every directory below a start directory in depth-first pre-order: each
// subdirectory comes directly before everything below it, siblings in the order the
// file system lists them. The listings come from a ReadAhead, in which the walk below the
// start was planned; the walk takes them in its order and keeps only a stack of the
// directories it is inside, so neither the thread's stack nor the number of open
// descriptors limits the depth. It enters each directory at most once, so link cycles
// end. A control, when given, is told of every listing and may end the walk after it.
class SubdirectoryWalk {
public:
    SubdirectoryWalk(ReadAhead& listings, SearchControl* control)
        : m_Listings(listings), m_Control(control) {}

    // Calls visit(directory, listing) for every directory that the walk adds, in the
    // order of the list it stands for: directory ends in the platform's separator, and
    // listing holds the entries the walk's filter kept, or is null when the directory
    // could not be listed (it is added all the same, with nothing below it). visit
    // returns false to end the walk. Returns true when one of start's own subdirectories
    // was added. startTaken: the search took start's listing already (and told the control
    // of it), for a place before the walk.
    template <typename Visitor>
    bool Run(ReadAhead::Directory* start, bool startTaken, Visitor&& visit) {
        const platform::DirectoryListing* startListing =
            startTaken ? m_Listings.Listing(start) : m_Listings.Take(start);
        if ((!startTaken && !GoOn()) || startListing == nullptr) {
            m_Listings.Abandon(start);
            return false;
        }
        MarkEntered(*startListing);
        std::vector<Frame> frames{Frame{start, 0}};
        bool addedTopLevel = false;
        while (!frames.empty()) {
            ReadAhead::Directory* const directory = frames.back().directory;
            if (frames.back().next == m_Listings.SubdirectoryCount(directory)) {
                m_Listings.Abandon(directory);  // all of it visited: frees what is below it
                frames.pop_back();
                continue;
            }
            ReadAhead::Directory* const child =
                m_Listings.Subdirectory(directory, frames.back().next++);
            const bool topLevel = frames.size() == 1;
            const platform::DirectoryListing* listing = m_Listings.Take(child);
            if (listing != nullptr && !MarkEntered(*listing)) {
                m_Listings.Abandon(child);  // reached before by another path
                m_Listings.Release(child);
                if (!GoOn()) {
                    m_Listings.Abandon(start);
                    return addedTopLevel;
                }
                continue;
            }
            addedTopLevel |= topLevel;
            const bool visitWantsMore = visit(m_Listings.Path(child), listing);
            m_Listings.Release(child);
            if (!GoOn() || !visitWantsMore) {
                m_Listings.Abandon(start);
                return true;
            }
            frames.push_back(Frame{child, 0});
        }
        return addedTopLevel;
    }

private:
    // A directory the walk is inside, and the next of its subdirectories to visit.
    struct Frame {
        ReadAhead::Directory* directory;
        std::size_t next;
    };

    // Tells the control of the listing just taken; false when the walk is to end.
    bool GoOn() { return m_Control == nullptr || m_Control->AfterListing(); }

    // Records that the listed directory is entered; false when it was entered before.
    bool MarkEntered(const platform::DirectoryListing& listing) {
        return !listing.HasIdentity() || m_Entered.Insert(listing.Identity());
    }

    ReadAhead& m_Listings;
    SearchControl* m_Control;
    IdentitySet m_Entered;
};

}  // namespace dorvane::search

#endif
