#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>

namespace TheTovrik::testing {

// Sends the process's standard output to a temporary file while alive.
class StdoutCapture {
public:
    StdoutCapture() {
        char pattern[] = "/tmp/tovrik-stdout-XXXXXX";
        const int fd = ::mkstemp(pattern);
        path_ = pattern;
        std::fflush(stdout);
        saved_ = ::dup(STDOUT_FILENO);
        ::dup2(fd, STDOUT_FILENO);
        ::close(fd);
    }
    // The test's failures met while capturing went into the capture too: they are shown then.
    ~StdoutCapture() {
        std::fflush(stdout);
        ::dup2(saved_, STDOUT_FILENO);
        ::close(saved_);
        if (::testing::Test::HasFailure())
            std::fprintf(stderr, "---- standard output while captured ----\n%s\n", Text().c_str());
        ::unlink(path_.c_str());
    }
    StdoutCapture(const StdoutCapture&) = delete;
    StdoutCapture& operator=(const StdoutCapture&) = delete;

    std::string Text() const {
        std::fflush(stdout);
        std::ifstream in(path_, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }

private:
    std::string path_;
    int saved_ = -1;
};

} // namespace TheTovrik::testing
