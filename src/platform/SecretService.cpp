#ifdef TOVRIK_HAVE_LIBSECRET

#include "platform/SecretService.h"
#include "platform/HexDigit.h"
#include "platform/SecretBytes.h"

#include <cstdlib>
#include <dlfcn.h>
#include <string_view>
#include <libsecret/secret.h>
#include <type_traits>

namespace TheTovrik::platform {

namespace {

// libsecret (and the GLib and D-Bus stack under it) is loaded when secrets are first asked for,
// not at start-up: most sessions never use the Secret Service. Without it, secrets go to the
// encrypted file as they do without a Secret Service.
struct Library {
    gchar* (*lookupSync)(const SecretSchema*, GCancellable*, GError**, ...) = nullptr;
    gboolean (*storeSync)(const SecretSchema*, const gchar*, const gchar*, const gchar*, GCancellable*, GError**,
                          ...) = nullptr;
    gboolean (*clearSync)(const SecretSchema*, GCancellable*, GError**, ...) = nullptr;
    void (*passwordFree)(gchar*) = nullptr;
    void (*errorFree)(GError*) = nullptr;

    // Null when libsecret cannot be loaded.
    static const Library* Get() {
        static const Library* library = Load();
        return library;
    }

private:
    static const Library* Load() {
        void* handle = dlopen("libsecret-1.so.0", RTLD_NOW | RTLD_LOCAL);
        if (!handle)
            return nullptr;
        static Library library;
        auto find = [handle](auto& function, const char* name) {
            function = reinterpret_cast<std::remove_reference_t<decltype(function)>>(dlsym(handle, name));
            return function != nullptr;
        };
        const bool complete = find(library.lookupSync, "secret_password_lookup_sync") &&
                              find(library.storeSync, "secret_password_store_sync") &&
                              find(library.clearSync, "secret_password_clear_sync") &&
                              find(library.passwordFree, "secret_password_free") &&
                              find(library.errorFree, "g_error_free");
        // Kept loaded: GLib does not support being unloaded.
        return complete ? &library : nullptr;
    }
};

constexpr const char* kSchemaName = "TheTOVRIK.Secret";
constexpr const char* kNameAttribute = "name";

const SecretSchema* Schema() {
    static const SecretSchema schema = [] {
        SecretSchema s{};
        s.name = kSchemaName;
        s.flags = SECRET_SCHEMA_NONE;
        s.attributes[0].name = kNameAttribute;
        s.attributes[0].type = SECRET_SCHEMA_ATTRIBUTE_STRING;
        return s;
    }();
    return &schema;
}

std::optional<std::string> FromHex(std::string_view text) {
    if (text.size() % 2)
        return std::nullopt;
    std::string out;
    for (size_t i = 0; i < text.size(); i += 2) {
        int high = HexDigitValue(text[i]), low = HexDigitValue(text[i + 1]);
        if (high < 0 || low < 0)
            return std::nullopt;
        out += static_cast<char>((high << 4) | low);
    }
    return out;
}

// Takes the error's text and frees it; true when there was one.
bool TakeError(GError* error, const char* what, std::vector<std::string>& reports) {
    if (!error)
        return false;
    reports.push_back(std::string("Secret Service ") + what +
                      " failed: " + (error->message ? error->message : ""));
    Library::Get()->errorFree(error);
    return true;
}

} // namespace

std::unique_ptr<SecretService> SecretService::Connect() {
    // Without a session bus ("disabled:" says there is none) no Secret Service can answer: the
    // library and the D-Bus stack under it would only take memory.
    const char* bus = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    if (!bus || !*bus || std::string_view(bus).starts_with("disabled:"))
        return nullptr;
    const Library* library = Library::Get();
    if (!library)
        return nullptr;
    GError* error = nullptr;
    gchar* found = library->lookupSync(Schema(), nullptr, &error, kNameAttribute, "", nullptr);
    if (error) {
        library->errorFree(error);
        return nullptr;
    }
    library->passwordFree(found);
    return std::unique_ptr<SecretService>(new SecretService());
}

// A connection exists only once the library loaded.
bool SecretService::Store(std::string_view name, std::string_view secret, std::vector<std::string>& reports) {
    const Library& library = *Library::Get();
    const std::string key(name);
    const std::string label = std::string("TheTOVRIK ") + key;
    std::string hex = HexText(secret);
    GError* error = nullptr;
    gboolean stored = library.storeSync(Schema(), SECRET_COLLECTION_DEFAULT, label.c_str(), hex.c_str(), nullptr,
                                        &error, kNameAttribute, key.c_str(), nullptr);
    Wipe(hex.data(), hex.size());
    return !TakeError(error, "store", reports) && stored;
}

std::optional<std::string> SecretService::Lookup(std::string_view name, std::vector<std::string>& reports) {
    const Library& library = *Library::Get();
    const std::string key(name);
    GError* error = nullptr;
    gchar* found = library.lookupSync(Schema(), nullptr, &error, kNameAttribute, key.c_str(), nullptr);
    if (TakeError(error, "lookup", reports) || !found)
        return std::nullopt;
    std::optional<std::string> secret = FromHex(found);
    library.passwordFree(found);
    if (!secret)
        reports.push_back("Secret Service holds a malformed value for " + key + ".");
    return secret;
}

bool SecretService::Remove(std::string_view name, std::vector<std::string>& reports) {
    const std::string key(name);
    GError* error = nullptr;
    gboolean removed =
        Library::Get()->clearSync(Schema(), nullptr, &error, kNameAttribute, key.c_str(), nullptr);
    return !TakeError(error, "remove", reports) && removed;
}

} // namespace TheTovrik::platform

#endif
