/*
 * Turns interface files into served screens kept by id and version. Files from a folder and
 * screens built in code both go through AddFile, which parses the bytes and builds the fields
 * once, to prove that they can be built and to learn the title. The parsed interface is kept, and
 * BuildFields makes a fresh field list from it on each call.
 */
#include "support/ScreenCatalogue.h"

#include "controls/GridField.h"
#include "controls/GridFieldInterfaceIOPeer.h"
#include "controls/GridFieldRegistration.h"

#include "fields/FieldList.h"
#include "interface/InterfaceLoader.h"
#include "interface/KQInterface.h"
#include "interface/KQInterfaceList.h"
#include "peers/InterfaceIOPeerCreator.h"
#include "support/FixtureScreens.h"
#include "util/BufferStream.h"

#include <dirent.h>
#include <fnmatch.h>

#include <fstream>
#include <iterator>

namespace TheTovrik::testing {

// Returns null when the peers cannot build the image; the loop condition tests for that before it
// touches the fields.
std::unique_ptr<FieldList> ServedScreen::BuildFields() const {
    RegisterGridField();
    InterfaceIOPeerCreator creator;
    std::unique_ptr<FieldList> fields = creator.BuildImage(iface.get(), false);
    // The server holds its grids' tables without windows: the definition's grid groups go
    // straight into them.
    for (int i = 0; fields && i < fields->GetFieldCount(); ++i)
        if (auto* grid = dynamic_cast<GridField*>(fields->GetFieldAt(i)))
            GridFieldInterfaceIOPeer::ApplyDefinition(*iface, *grid);
    return fields;
}

bool ScreenCatalogue::AddFile(std::vector<uint8_t> file) {
    BufferStream stream(file.data(), static_cast<int32_t>(file.size()), true, false);
    InterfaceLoader loader(InterfaceSource::Files, InterfaceKindScreen);
    std::shared_ptr<KQInterface> iface = loader.Load(&stream);
    if (!iface)
        return false;
    ServedScreen screen;
    screen.screenId = iface->GetNumber();
    // A file that carries no version is stored as version 0.
    screen.version = iface->GetIntOr(KQInterfaceList::kVersionField, KQInterfaceList::kVersionProperty, 0);
    screen.iface = iface;
    std::unique_ptr<FieldList> fields = screen.BuildFields();
    if (!fields)
        return false;
    screen.name = fields->GetTitle();
    screen.file = std::move(file);
    // A second file with the same id and version replaces the first, which also puts its user
    // rights back to 1 and its prepare function to null.
    screens_[{screen.screenId, screen.version}] = std::move(screen);
    return true;
}

// A folder that cannot be opened counts as 0, like an empty one, and a file that AddFile rejects
// is skipped without ending the scan.
int ScreenCatalogue::AddFolder(const std::string& folder) {
    DIR* dir = ::opendir(folder.c_str());
    if (!dir)
        return 0;
    int added = 0;
    while (const dirent* entry = ::readdir(dir)) {
        if (::fnmatch("Screen*.sif", entry->d_name, 0) != 0)
            continue;
        std::ifstream in(folder + "/" + entry->d_name, std::ios::binary);
        std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        if (AddFile(std::move(bytes)))
            ++added;
    }
    ::closedir(dir);
    return added;
}

void ScreenCatalogue::AddFixtureScreens() {
    for (const FixtureScreens::Screen& screen : FixtureScreens::All()) {
        std::unique_ptr<FieldList> fields = screen.build();
        // The prepare function has no place in a file, so it is attached afterwards. This happens
        // only on success, because indexing the map for a rejected screen would create an empty
        // entry.
        if (AddFile(FixtureScreens::SaveInterfaceFile(*fields, screen.screenId, screen.version)))
            screens_[{screen.screenId, screen.version}].prepare = screen.prepare;
    }
}

// Matches the version exactly, with no fallback to another one. The pointer stays valid while
// other screens are added, since map entries do not move.
const ServedScreen* ScreenCatalogue::Find(int32_t screenId, int32_t version) const {
    auto found = screens_.find({screenId, version});
    return found == screens_.end() ? nullptr : &found->second;
}

bool ScreenCatalogue::SetUserRights(int32_t screenId, int32_t version, int32_t rights) {
    auto found = screens_.find({screenId, version});
    if (found == screens_.end())
        return false;
    found->second.userRights = rights;
    return true;
}

// The order is the map's: by screen id, then by version.
std::vector<const ServedScreen*> ScreenCatalogue::All() const {
    std::vector<const ServedScreen*> all;
    for (const auto& [key, screen] : screens_)
        all.push_back(&screen);
    return all;
}

} // namespace TheTovrik::testing
