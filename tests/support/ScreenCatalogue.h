#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace TheTovrik {
class FieldList;
class KQInterface;
}

namespace TheTovrik::testing {

// One screen the server offers: its interface file as it goes on the wire and the interface
// read from it.
struct ServedScreen {
    int32_t screenId = 0;
    int32_t version = 0;
    std::string name;
    // The stock list's "User Rights" of the screen.
    int32_t userRights = 1;
    std::vector<uint8_t> file;
    std::shared_ptr<KQInterface> iface;
    // Sets on each running image's fields what the definition does not carry; may be null.
    void (*prepare)(FieldList&) = nullptr;

    // A new field list of the screen, built through the interface peers.
    std::unique_ptr<FieldList> BuildFields() const;
};

// The screens a server knows, by screen id and version.
class ScreenCatalogue {
public:
    // Reads an interface file; false (and nothing added) when it is not a screen interface.
    bool AddFile(std::vector<uint8_t> file);
    // Every "Screen*.sif" of the folder; the number of screens added.
    int AddFolder(const std::string& folder);
    // The fixture screens, built in code.
    void AddFixtureScreens();

    const ServedScreen* Find(int32_t screenId, int32_t version) const;
    // Set before the server sends its lists; false for a screen it does not know.
    bool SetUserRights(int32_t screenId, int32_t version, int32_t rights);
    std::vector<const ServedScreen*> All() const;
    bool Empty() const { return screens_.empty(); }

private:
    std::map<std::pair<int32_t, int32_t>, ServedScreen> screens_;
};

} // namespace TheTovrik::testing
