/*
 * Turns a number or a name into a file name and a resource name, opens whichever the source
 * setting permits, files ahead of resources, and loads the bytes into a new KQInterface. With a
 * definition set, its pattern makes the file name; without one the loader's own patterns do, and
 * resource names use the loader's patterns in either case. Files are copied whole into memory
 * before parsing. The definition is either shared or a private clone, so setting one replaces both
 * definition pointers together.
 */
#include "interface/InterfaceLoader.h"

#include "interface/FileNamePattern.h"
#include "interface/IfaceDefCustom.h"
#include "interface/InterfaceDefinitionRegistry.h"
#include "interface/InterfaceFileFormat.h"
#include "interface/KQInterface.h"
#include "platform/EmbeddedResources.h"
#include "util/BufferStream.h"
#include "util/FileStream.h"
#include "util/KQException.h"

#include <algorithm>
#include <limits.h>
#include <new>
#include <sys/stat.h>
#include <unistd.h>

namespace TheTovrik {

namespace {

// The folder of the running program, with its trailing separator.
std::string ProgramFolder() {
    char path[PATH_MAX];
    // readlink adds no terminator, so the string is built from the returned length; on failure the
    // folder becomes the root.
    const ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
    const std::string program = length > 0 ? std::string(path, length) : std::string();
    const size_t slash = program.rfind('/');
    return slash == std::string::npos ? std::string("/") : program.substr(0, slash + 1);
}

bool IsRegularFile(const std::string& path) {
    struct stat info;
    return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

} // namespace

InterfaceLoader::InterfaceLoader(InterfaceSource source, int32_t kind)
    : source_(source), module_(&platform::EmbeddedResources::Program()) {
    if (kind >= 0)
        SetDefinitionKind(kind);
}

InterfaceLoader::~InterfaceLoader() = default;

void InterfaceLoader::SetDefinitionKind(int32_t kind) {
    const InterfaceDefinition* definition = GetInterfaceDefinition(kind);
    // The registry answers an unknown kind with the general definition; comparing the kinds keeps
    // that substitute out, so asking for kind 40 leaves no definition here.
    SetDefinition(definition->GetKind() == kind ? definition : nullptr);
}

void InterfaceLoader::SetDefinition(const InterfaceDefinition* definition) {
    if (definition && definition->IsCustom()) {
        // The clone is made before the old one is released, so passing in the loader's own current
        // definition works.
        SetDefinition(static_cast<const IfaceDefCustom*>(definition)->Clone());
        return;
    }
    ownedDefinition_.reset();
    definition_ = definition;
}

void InterfaceLoader::SetDefinition(std::unique_ptr<IfaceDefCustom> custom) {
    ownedDefinition_ = std::move(custom);
    definition_ = ownedDefinition_.get();
}

void InterfaceLoader::SetSearchDirectory(const char* directory) {
    searchDirectory_ = directory ? directory : "";
}

void InterfaceLoader::SetModule(const platform::EmbeddedResources* module) {
    // The module is borrowed, so it has to outlive the lookups made through it.
    module_ = module ? module : &platform::EmbeddedResources::Program();
}

std::unique_ptr<KQInterface> InterfaceLoader::Load(KQStream* stream) {
    return CreateFromStream(stream);
}

std::unique_ptr<KQInterface> InterfaceLoader::LoadByNumber(int32_t number, int32_t version) {
    if (number < -1)
        return nullptr;
    std::string fileName;
    std::string resourceName;
    // A name that cannot be formatted just takes its source out of the search. Numbers -1 and 0
    // get no resource name, as those start at 1.
    const bool haveFile = FormatFileNameByNumber(&fileName, number, version);
    const bool haveResource = FormatResourceNameByNumber(&resourceName, number);
    return LoadFrom(haveFile ? &fileName : nullptr, haveResource ? &resourceName : nullptr);
}

std::unique_ptr<KQInterface> InterfaceLoader::LoadByName(const char* name) {
    if (!name)
        return nullptr;
    std::string fileName;
    std::string resourceName;
    const bool haveFile = FormatFileNameByName(&fileName, name);
    const bool haveResource = FormatResourceNameByName(&resourceName, name);
    return LoadFrom(haveFile ? &fileName : nullptr, haveResource ? &resourceName : nullptr);
}

std::unique_ptr<KQInterface> InterfaceLoader::LoadFrom(const std::string* fileName,
                                                       const std::string* resourceName) {
    std::unique_ptr<KQStream> stream;
    if (source_ != InterfaceSource::Resources && fileName)
        stream = OpenFile(fileName->c_str());
    // Resources are tried when no file could be opened; a file that opens but fails to load ends
    // the search with null.
    if (!stream && source_ != InterfaceSource::Files && resourceName)
        stream = OpenResource(resourceName->c_str());
    return stream ? CreateFromStream(stream.get()) : nullptr;
}

bool InterfaceLoader::FormatFileNameByNumber(std::string* out, int32_t number, int32_t version) {
    if (definition_)
        return definition_->FormatFileNameByNumber(out, number, version);
    // Without a definition the caller's version is dropped and -1 is passed in its place.
    return FormatNumberedFileName(filePatternByNumber_.c_str(), number, -1, out);
}

bool InterfaceLoader::FormatFileNameByName(std::string* out, const char* name) {
    if (definition_)
        return definition_->FormatFileNameByName(out, name);
    return FormatNamedFileName(filePatternByName_.c_str(), name, out);
}

bool InterfaceLoader::FormatResourceNameByNumber(std::string* out, int32_t number) {
    if (!out || number < 1)
        return false;
    return FormatNumberedFileName(resourcePatternByNumber_.c_str(), number, -1, out);
}

bool InterfaceLoader::FormatResourceNameByName(std::string* out, const char* name) {
    if (!out || !name || !*name)
        return false;
    std::string resourceName = name;
    // Spaces become underscores here, so "Main Menu" is looked up as Main_Menu; the name passed on
    // for a file keeps its spaces.
    std::replace(resourceName.begin(), resourceName.end(), ' ', '_');
    return FormatNamedFileName(resourcePatternByName_.c_str(), resourceName.c_str(), out);
}

std::string InterfaceLoader::GetSearchPath() {
    return searchDirectory_.empty() ? ProgramFolder() : searchDirectory_;
}

std::unique_ptr<KQStream> InterfaceLoader::OpenFile(const char* fileName) {
    if (!fileName || !IsSafeFileNamePart(fileName))
        return nullptr;
    std::string path = GetSearchPath();
    // A search directory comes back as it was set, so the separator is added when missing.
    if (!path.empty() && path.back() != '/')
        path += '/';
    path += fileName;
    if (!IsRegularFile(path))
        return nullptr;
    try {
        // Read whole: the file stream is unbuffered and the member-wise reader takes single bytes.
        FileStream file(path.c_str(), FileStream::GENERIC_READ);
        const int32_t size = file.GetSize();
        if (size < 0)
            return nullptr;
        auto memory = std::make_unique<BufferStream>(size, false);
        if (size > 0)
            file.Read(memory->GetBuffer(), size);
        return memory;
    } catch (const KQException&) {
    } catch (const std::bad_alloc&) {
    }
    // A failed read or allocation looks like a missing file to LoadFrom, which may then turn to
    // the resources.
    return nullptr;
}

std::unique_ptr<KQStream> InterfaceLoader::OpenResource(const char* resourceName) {
    if (!resourceName)
        return nullptr;
    // An empty span is caught by the size test below, and the upper limit is there because the
    // stream takes a signed 32-bit size.
    const std::span<const uint8_t> bytes = module_->Find(resourceType_, resourceName);
    // A block no larger than a file header cannot hold an interface.
    if (bytes.size() <= static_cast<size_t>(InterfaceFileHeaderSize) ||
        bytes.size() > static_cast<size_t>(INT32_MAX))
        return nullptr;
    try {
        return std::make_unique<BufferStream>(const_cast<uint8_t*>(bytes.data()),
                                              static_cast<int32_t>(bytes.size()), true, false);
    } catch (const KQException&) {
    } catch (const std::bad_alloc&) {
    }
    return nullptr;
}

std::unique_ptr<KQInterface> InterfaceLoader::CreateFromStream(KQStream* stream) {
    auto interface = std::make_unique<KQInterface>(InterfaceKindGeneral, 0);
    // A store whose load fails is discarded here, so no half-filled one reaches the caller.
    if (!interface->LoadFromStream(stream))
        return nullptr;
    return interface;
}

} // namespace TheTovrik
