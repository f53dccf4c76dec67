#include "platform/gui/UserLocale.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

namespace TheTovrik::platform {
namespace {

TEST(UserLocaleTest, OnlyTheUsCustomaryLocalesAreNotMetric) {
    const struct {
        const char* name;
        std::optional<bool> metric;
    } cases[] = {
        {"en_US.UTF-8", false}, {"en_US", false},       {"es_US.UTF-8", false}, {"en_GB.UTF-8", true},
        {"de_DE.utf8", true},   {"fr_FR@euro", true},   {"ja_JP.UTF-8", true},  {"C.UTF-8", std::nullopt},
        {"C", std::nullopt},    {"POSIX", std::nullopt}, {"", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(LocaleIsMetric(c.name), c.metric) << c.name;
}

// Sets the locale variables of a test and puts back what was there.
class LocaleVariables {
public:
    LocaleVariables() {
        for (size_t i = 0; i < std::size(kNames); ++i)
            if (const char* value = std::getenv(kNames[i]))
                saved_[i] = value;
    }
    ~LocaleVariables() {
        for (size_t i = 0; i < std::size(kNames); ++i)
            Set(kNames[i], saved_[i]);
    }
    static void Set(const char* name, const std::optional<std::string>& value) {
        if (value)
            ::setenv(name, value->c_str(), 1);
        else
            ::unsetenv(name);
    }

private:
    static constexpr const char* kNames[] = {"LC_ALL", "LC_MEASUREMENT", "LANG"};
    std::optional<std::string> saved_[3];
};

TEST(UserLocaleTest, TheUsersLocaleIsNamedAsTheCLibraryFindsIt) {
    LocaleVariables restore;
    LocaleVariables::Set("LC_ALL", std::nullopt);
    LocaleVariables::Set("LC_MEASUREMENT", std::nullopt);
    LocaleVariables::Set("LANG", "en_US.UTF-8");
    EXPECT_EQ(UserLocaleIsMetric(), false);
    LocaleVariables::Set("LC_MEASUREMENT", "de_DE.UTF-8");
    EXPECT_EQ(UserLocaleIsMetric(), true);
    LocaleVariables::Set("LC_ALL", "en_US.UTF-8");
    EXPECT_EQ(UserLocaleIsMetric(), false);
    LocaleVariables::Set("LC_ALL", std::nullopt);
    LocaleVariables::Set("LC_MEASUREMENT", std::nullopt);
    LocaleVariables::Set("LANG", std::nullopt);
    EXPECT_EQ(UserLocaleIsMetric(), std::nullopt);
}

} // namespace
} // namespace TheTovrik::platform
