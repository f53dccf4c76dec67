#pragma once

#include "interface/InterfaceTypes.h"

#include <cstdint>
#include <memory>
#include <string>

namespace TheTovrik {

namespace platform {
class EmbeddedResources;
}

class IfaceDefCustom;
class InterfaceDefinition;
class KQInterface;
class KQStream;

// Finds an interface by number and version or by name, as a file in the search folder or as a
// resource of the program, and loads it into a new store. Every failure gives null.
class InterfaceLoader {
public:
    static constexpr uint16_t InterfaceResourceType = 1000;

    // kind -1 leaves the loader without a definition.
    InterfaceLoader(InterfaceSource source, int32_t kind);
    InterfaceLoader(const InterfaceLoader&) = delete;
    InterfaceLoader& operator=(const InterfaceLoader&) = delete;
    virtual ~InterfaceLoader();

    // Only kinds 1 to 11 name a definition; any other kind leaves the loader without one.
    void SetDefinitionKind(int32_t kind);
    // A registered definition is shared; a custom one given here is copied.
    void SetDefinition(const InterfaceDefinition* definition);
    void SetDefinition(std::unique_ptr<IfaceDefCustom> custom);
    const InterfaceDefinition* GetDefinition() const { return definition_; }
    void SetSearchDirectory(const char* directory);
    // Where resources are looked up; the program's own by default.
    void SetModule(const platform::EmbeddedResources* module);

    virtual std::unique_ptr<KQInterface> Load(KQStream* stream);
    virtual std::unique_ptr<KQInterface> LoadByName(const char* name);
    virtual std::unique_ptr<KQInterface> LoadByNumber(int32_t number, int32_t version);
    virtual bool FormatResourceNameByNumber(std::string* out, int32_t number);
    virtual bool FormatResourceNameByName(std::string* out, const char* name);
    virtual bool FormatFileNameByNumber(std::string* out, int32_t number, int32_t version);
    virtual bool FormatFileNameByName(std::string* out, const char* name);
    // The search folder, with its trailing separator; the program's folder when none was set.
    virtual std::string GetSearchPath();
    virtual std::unique_ptr<KQInterface> CreateFromStream(KQStream* stream);
    virtual std::unique_ptr<KQStream> OpenFile(const char* fileName);
    virtual std::unique_ptr<KQStream> OpenResource(const char* resourceName);

private:
    std::unique_ptr<KQInterface> LoadFrom(const std::string* fileName, const std::string* resourceName);

    InterfaceSource source_;
    const platform::EmbeddedResources* module_;
    uint16_t resourceType_ = InterfaceResourceType;
    std::string searchDirectory_;
    const InterfaceDefinition* definition_ = nullptr;
    std::unique_ptr<IfaceDefCustom> ownedDefinition_; // set when definition_ is custom
    std::string filePatternByNumber_ = "%d.if";
    std::string resourcePatternByNumber_ = "#%d";
    std::string filePatternByName_ = "%s.if";
    std::string resourcePatternByName_ = "%s";
};

} // namespace TheTovrik
