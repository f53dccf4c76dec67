#pragma once

// What every fuzz target's replay test shares: loading a corpus folder and a deterministic
// mutator, so that each build explores a little beyond the corpus.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace TheTovrik::testing {

using FuzzBytes = std::vector<uint8_t>;

inline FuzzBytes ReadFuzzInput(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    return FuzzBytes(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// The files of a corpus folder in name order (directory order differs between machines).
inline std::vector<std::filesystem::path> FuzzCorpusFiles(const std::filesystem::path& folder) {
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        if (entry.is_regular_file())
            files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    return files;
}

inline std::vector<FuzzBytes> LoadFuzzCorpus(const std::filesystem::path& folder) {
    std::vector<FuzzBytes> corpus;
    for (const auto& path : FuzzCorpusFiles(folder))
        corpus.push_back(ReadFuzzInput(path));
    return corpus;
}

// One to four edits: a bit flip, a boundary byte, a cut, an inserted or removed byte, or a
// chunk copied elsewhere.
inline void MutateFuzzInput(FuzzBytes& bytes, std::mt19937& random) {
    static constexpr uint8_t kInteresting[] = {0x00, 0x01, 0x7F, 0x80, 0xBF, 0xF8, 0xFA, 0xFF};
    const int mutations = 1 + static_cast<int>(random() % 4);
    for (int i = 0; i < mutations; ++i) {
        const size_t at = bytes.empty() ? 0 : random() % bytes.size();
        switch (random() % 6) {
        case 0:
            if (!bytes.empty())
                bytes[at] ^= static_cast<uint8_t>(1u << (random() % 8));
            break;
        case 1:
            if (!bytes.empty())
                bytes[at] = kInteresting[random() % std::size(kInteresting)];
            break;
        case 2:
            bytes.resize(at);
            break;
        case 3:
            bytes.insert(bytes.begin() + static_cast<ptrdiff_t>(at), static_cast<uint8_t>(random()));
            break;
        case 4:
            if (!bytes.empty())
                bytes.erase(bytes.begin() + static_cast<ptrdiff_t>(at));
            break;
        case 5: {
            const size_t length = std::min<size_t>(bytes.size() - at, 1 + random() % 16);
            const FuzzBytes chunk(bytes.begin() + static_cast<ptrdiff_t>(at),
                                  bytes.begin() + static_cast<ptrdiff_t>(at + length));
            bytes.insert(bytes.begin() + static_cast<ptrdiff_t>(random() % (bytes.size() + 1)), chunk.begin(),
                         chunk.end());
            break;
        }
        }
    }
}

// The names of the corpus files that check refuses (check takes data and size, returns whether
// the target held up).
template <class Check>
std::vector<std::string> RefusedCorpusFiles(const std::filesystem::path& folder, Check check) {
    std::vector<std::string> refused;
    for (const auto& path : FuzzCorpusFiles(folder)) {
        const FuzzBytes input = ReadFuzzInput(path); // exact size, so reads beyond it are caught
        if (!check(input.data(), input.size()))
            refused.push_back(path.filename().string());
    }
    return refused;
}

// Checks rounds mutated copies of the corpus inputs; the first input check refuses, if any.
template <class Check>
std::optional<FuzzBytes> FirstRefusedMutation(const std::filesystem::path& folder, uint32_t seed, int rounds,
                                              Check check) {
    const std::vector<FuzzBytes> corpus = LoadFuzzCorpus(folder);
    if (corpus.empty())
        return FuzzBytes();
    std::mt19937 random(seed);
    for (int round = 0; round < rounds; ++round) {
        FuzzBytes input = corpus[random() % corpus.size()];
        MutateFuzzInput(input, random);
        if (!check(input.data(), input.size()))
            return input;
    }
    return std::nullopt;
}

} // namespace TheTovrik::testing

// The two replay tests of a fuzz target: its corpus folder (at least minFiles inputs) and rounds
// mutations of it, each given to check (data, size), which tells whether the target held up.
#define TOVRIK_FUZZ_REPLAY_TESTS(Suite, corpus, minFiles, rounds, check)                                     \
    TEST(Suite, ReplaysTheCorpus) {                                                                          \
        ASSERT_GE(::TheTovrik::testing::FuzzCorpusFiles(corpus).size(), size_t{minFiles});                   \
        EXPECT_EQ(::TheTovrik::testing::RefusedCorpusFiles(corpus, check), std::vector<std::string>());      \
    }                                                                                                        \
    TEST(Suite, SurvivesMutationsOfTheCorpus) {                                                              \
        const auto refused = ::TheTovrik::testing::FirstRefusedMutation(corpus, 29, rounds, check);          \
        EXPECT_FALSE(refused) << std::string(refused->begin(), refused->end());                              \
    }
