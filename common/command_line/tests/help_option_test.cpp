/*
 * Runs the help scan over short argument lists, then reads back from a temporary file what the
 * answer wrote.
 */
#include "common/command_line/help_option.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

TEST(HelpOption, AnyArgumentAfterTheNameAsksForHelp) {
    const struct {
        std::vector<const char*> argv;
        bool asks;
    } cases[] = {
        {{"prog"}, false},
        {{"prog", "--help"}, true},
        {{"prog", "-h"}, true},
        {{"prog", "out.exp", "--frames", "3", "--help"}, true},
        {{"--help"}, false},  // the program's own name
        {{"prog", "--helpful", "-help", "help", "--HELP"}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.argv.size());
        EXPECT_EQ(zr::AsksForHelp(static_cast<int>(c.argv.size()), c.argv.data()), c.asks);
    }
}

TEST(HelpOption, TheAnswerIsTheUsageAsGiven) {
    std::FILE* out = std::tmpfile();
    ASSERT_NE(out, nullptr);
    const char* quiet[] = {"prog", "x"};
    // Both calls share one file, so anything written by this refused one would stand before the
    // usage read back below.
    EXPECT_FALSE(zr::AnswerHelp(2, quiet, "usage: prog X\n", out));
    const char* asks[] = {"prog", "--help"};
    EXPECT_TRUE(zr::AnswerHelp(2, asks, "usage: prog X\n", out));
    std::rewind(out);
    char text[64] = {};
    const size_t n = std::fread(text, 1, sizeof text - 1, out);
    std::fclose(out);
    EXPECT_EQ(std::string(text, n), "usage: prog X\n");
}

}  // namespace
