// The resolver object: its life cycle and the order of the places it tries.

#include <Dorvane/Dorvane.h>

#include <type_traits>

#include "PathText.h"
#include "search/Search.h"

using dorvane::View;

// Hosts built against the original header allocate the object themselves: its size, its
// two fields and its one virtual slot never change. New capabilities come beside the
// class, never inside it.
namespace {
struct OriginalLayout {
    void* virtualTable;
    CVeskList subdirectoriesList;
    CVeskString parentFilename;
};
}  // namespace
static_assert(sizeof(CDorvane) == sizeof(OriginalLayout) && alignof(CDorvane) == alignof(void*),
              "CDorvane's layout is fixed");
static_assert(sizeof(CDorvane) == (sizeof(void*) == 4 ? 40 : 64),
              "CDorvane and its companion fields keep their size");
static_assert(std::is_polymorphic_v<CDorvane> && std::has_virtual_destructor_v<CDorvane>,
              "CDorvane keeps its one virtual slot, the destructor");

CDorvane::CDorvane() {
    InitializeVariables();
    SubdirectoriesList.SetListTypeString();
}

CDorvane::CDorvane(const CDorvane& other)
    : SubdirectoriesList(other.SubdirectoriesList), ParentFilename(other.ParentFilename) {}

CDorvane::~CDorvane() { SubdirectoriesList.ClearAndDestructElements(); }

CDorvane& CDorvane::operator=(const CDorvane& other) {
    SubdirectoriesList = other.SubdirectoriesList;
    ParentFilename = other.ParentFilename;
    return *this;
}

CVeskString CDorvane::GetParentFilename() { return ParentFilename; }

void CDorvane::SetParentFilename(CVeskString parentFilename) { ParentFilename = parentFilename; }

void CDorvane::InitializeVariables() { ParentFilename = ""; }

CVeskList& CDorvane::GetSubdirectoriesList() { return SubdirectoriesList; }

int CDorvane::GetNumberSubdirectories() { return SubdirectoriesList.GetNumberElements(); }

namespace {

// The places up to lastPlace for path, through the search engine; true, with path
// rewritten, when one of them holds the file.
bool FoundUpTo(dorvane::search::Place lastPlace, const CVeskString& parent, CVeskString& path) {
    using namespace dorvane::search;
    SearchControl control(Limits{}, 1);
    Search search(View(parent), control, nullptr, 0);
    Answers answers(1);
    search.Run({View(path)}, lastPlace, answers);
    if (answers.OutcomeOf(0) != Outcome::Found) {
        return false;
    }
    path = answers.Found(0);
    return true;
}

}  // namespace

// All four places are one search, so that the parent's directory is listed once for
// places 2 and 4. Only subdirectories that a derived class left in the list make the last
// place the member that walks that list too.
bool CDorvane::ResolveFile(CVeskString& path) {
    using dorvane::search::Place;
    if (path.GetLength() <= 0 || dorvane::platform::NamesNoFile(dorvane::Split(path))) {
        return false;
    }
    try {
        const CVeskString parent = GetParentFilename();
        if (GetNumberSubdirectories() == 0) {
            return FoundUpTo(Place::BelowBase, parent, path);
        }
        return FoundUpTo(Place::CurrentDirectory, parent, path) ||
               DetermineFileInSubdirectories(path);
    } catch (...) {
        // Out of memory is the only thing that can throw here; the host sees a failed
        // call with its path unchanged, and the object is ready for the next one.
        SubdirectoriesList.ClearAndDestructElements();
        return false;
    }
}
