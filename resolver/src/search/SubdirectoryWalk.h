#ifndef DORVANE_SEARCH_SUBDIRECTORYWALK_H
#define DORVANE_SEARCH_SUBDIRECTORYWALK_H

// The walk below a base directory, depth first. Every search of the last place, and the
// subdirectory list a derived class asks for, walk here.

#include <string>
#include <string_view>
#include <vector>

#include "PathText.h"
#include "platform/Platform.h"
#include "search/IdentitySet.h"
#include "search/SearchControl.h"

namespace dorvane::search {

// Visits every directory below a start directory in depth-first pre-order: each
// subdirectory comes directly before everything below it, siblings in the order the
// file system lists them. The walk keeps its own stack of pending names and reads each
// listing whole, so neither the thread's stack nor the number of open descriptors
// limits the depth; it enters each directory at most once, so link cycles end; and each
// directory is listed once, through a filter that keeps only what the caller needs (the
// filter must keep the subdirectories). A control, when given, is told of every listing
// and may end the walk after it.
class SubdirectoryWalk {
public:
    SubdirectoryWalk(const platform::EntryFilter& filter, SearchControl* control)
        : m_Filter(filter), m_Control(control) {}

    // Calls visit(directory, listing) for every directory that the walk adds, in the
    // order of the list it stands for: directory ends in the platform's separator, and
    // listing holds the entries the filter kept, or is null when the directory could not
    // be listed (it is added all the same, with nothing below it). visit returns false to
    // end the walk. Returns true when one of start's own subdirectories was added.
    // listedStart, when given, is a listing of start (a directory ending in a separator)
    // made earlier with its subdirectories kept, which the walk takes instead of listing
    // start again.
    template <typename Visitor>
    bool Run(const std::string& start, Visitor&& visit,
             const platform::DirectoryListing* listedStart = nullptr) {
        const std::string pattern = start + "*.*";
        const platform::PathParts parts = platform::SplitPath(pattern);
        m_Path = DirectoryOf(parts);
        if (listedStart == nullptr) {
            const bool startListed = List(FileNameOf(parts));
            if (!GoOn() || !startListed) {
                return false;
            }
            listedStart = &m_Listing;
        }
        MarkEntered(*listedStart);
        PushSubdirectories(start, *listedStart);
        bool addedTopLevel = false;
        while (!m_Frames.empty()) {
            Frame& frame = m_Frames.back();
            if (frame.nextChild == frame.endChild) {
                PopFrame();
                continue;
            }
            const Child child = m_Children[frame.nextChild++];
            m_Path.resize(frame.pathLength);
            if (!child.isListedDirectory) {
                m_Path.append(m_Names, child.offset, child.length);
                m_Path += platform::kSeparator;
            }
            const bool topLevel = m_Frames.size() == 1;
            const bool listed = List("*.*");
            if (listed && !MarkEntered(m_Listing)) {
                if (!GoOn()) {
                    return addedTopLevel;
                }
                continue;  // reached before by another path
            }
            addedTopLevel |= topLevel;
            const bool visitWantsMore =
                visit(static_cast<const std::string&>(m_Path), listed ? &m_Listing : nullptr);
            if (!GoOn() || !visitWantsMore) {
                return true;
            }
            if (listed) {
                PushSubdirectories(m_Path, m_Listing);
            }
        }
        return addedTopLevel;
    }

private:
    // A subdirectory still to be visited: its name in m_Names, or, for "." and ".." of
    // a start whose listed directory differs from it, the listed directory itself.
    struct Child {
        std::size_t offset;
        std::size_t length;
        bool isListedDirectory;
    };
    // One listed directory whose subdirectories are being visited.
    struct Frame {
        std::size_t pathLength;  // of the directory's path in m_Path
        std::size_t namesLength;
        std::size_t firstChild;
        std::size_t nextChild;
        std::size_t endChild;
    };

    // Lists m_Path with the walk's filter into m_Listing.
    bool List(std::string_view namePattern) {
        return platform::ActiveFileSystem().ListDirectory(m_Path, namePattern, m_Listing,
                                                          &m_Filter);
    }

    // Tells the control of the listing just made; false when the walk is to end.
    bool GoOn() { return m_Control == nullptr || m_Control->AfterListing(); }

    // Records that the listed directory is entered; false when it was entered before.
    bool MarkEntered(const platform::DirectoryListing& listing) {
        return !listing.HasIdentity() || m_Entered.Insert(listing.Identity());
    }

    static bool IsDots(std::string_view name) { return name == "." || name == ".."; }

    // Queues the subdirectories in listing of the directory just listed (m_Path, which
    // directory was listed as). An entry's path is the listed directory, the entry's name
    // and a separator; for "." and ".." it is the listed directory alone. Paths equal to
    // directory itself are left out.
    void PushSubdirectories(std::string_view directory, const platform::DirectoryListing& listing) {
        const std::size_t firstChild = m_Children.size();
        const Frame frame{m_Path.size(), m_Names.size(), firstChild, firstChild, firstChild};
        for (std::size_t i = 0; i < listing.Size(); ++i) {
            if (listing.Kind(i) != platform::EntryKind::Directory) {
                continue;
            }
            const std::string_view name = listing.Name(i);
            if (IsDots(name)) {
                if (std::string_view(m_Path) != directory) {
                    m_Children.push_back(Child{0, 0, true});
                }
                continue;
            }
            const bool isDirectoryItself = directory.size() == m_Path.size() + name.size() + 1 &&
                                           directory.substr(0, m_Path.size()) == m_Path &&
                                           directory.substr(m_Path.size(), name.size()) == name &&
                                           directory.back() == platform::kSeparator;
            if (!isDirectoryItself) {
                m_Children.push_back(Child{m_Names.size(), name.size(), false});
                m_Names.append(name);
            }
        }
        if (m_Children.size() > frame.endChild) {
            m_Frames.push_back(frame);
            m_Frames.back().endChild = m_Children.size();
        }
    }

    void PopFrame() {
        const Frame& frame = m_Frames.back();
        m_Children.resize(frame.firstChild);
        m_Names.resize(frame.namesLength);
        m_Frames.pop_back();
    }

    const platform::EntryFilter& m_Filter;
    SearchControl* m_Control;
    platform::DirectoryListing m_Listing;
    std::string m_Path;   // the directory being visited
    std::string m_Names;  // the names of the pending subdirectories, frame after frame
    std::vector<Child> m_Children;
    std::vector<Frame> m_Frames;
    IdentitySet m_Entered;
};

}  // namespace dorvane::search

#endif
