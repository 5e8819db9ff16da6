/*
 * Feeds argument lists to the window programs' parser and checks the result, the operands and the
 * text written on a refusal, which goes to a temporary file instead of standard error.
 */
#include "common/command_line/window_arguments.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

TEST(WindowArguments, QtOptionsPassOperandsAreKeptAndTheRestIsRefused) {
    // Each row gives the arguments, the number of operands allowed and what must come of them. The
    // rows cover an option value in the next word and behind "=", operands after "--", a lone
    // dash, and each kind of refusal.
    const struct {
        std::vector<const char*> argv;
        size_t maxOperands;
        bool taken;
        std::vector<std::string> operands;
        const char* said;  // the first line written when refused
    } cases[] = {
        {{"viewer"}, 1, true, {}, ""},
        {{"viewer", "a.exp"}, 1, true, {"a.exp"}, ""},
        {{"viewer", "-platform", "offscreen", "a.exp", "-reverse"}, 1, true, {"a.exp"}, ""},
        {{"viewer", "--style=fusion", "--", "-odd.exp"}, 1, true, {"-odd.exp"}, ""},
        {{"viewer", "-"}, 1, true, {"-"}, ""},
        {{"viewer", "--bogus-opt"}, 1, false, {}, "viewer: unknown option --bogus-opt"},
        {{"viewer", "a.exp", "-x"}, 1, false, {}, "viewer: unknown option -x"},
        {{"viewer", "a.exp", "b.exp"}, 1, false, {}, "viewer: too many arguments"},
        {{"viewer", "a.exp"}, 0, false, {}, "viewer: too many arguments"},
        {{"viewer", "-style"}, 0, false, {}, "viewer: -style needs a value"},
    };
    for (const auto& c : cases) {
        // The operand limit comes from the row, so the same "a.exp" is taken with a limit of 1 and
        // refused with 0.
        SCOPED_TRACE(c.argv.back());
        std::FILE* err = std::tmpfile();
        ASSERT_NE(err, nullptr);
        std::vector<std::string> operands;
        EXPECT_EQ(zr::TakeWindowProgramArguments(static_cast<int>(c.argv.size()), c.argv.data(), "viewer",
                                                 c.maxOperands, "usage: viewer [FILE]\n", &operands, err),
                  c.taken);
        std::rewind(err);
        char text[256] = {};
        const size_t n = std::fread(text, 1, sizeof text - 1, err);
        std::fclose(err);
        const std::string written(text, n);
        if (c.taken) {
            EXPECT_EQ(operands, c.operands);
            EXPECT_EQ(written, "");
        } else {
            // The operands are not compared after a refusal, as some may already have been
            // collected by then.
            EXPECT_EQ(written, std::string(c.said) + "\nusage: viewer [FILE]\n");
        }
    }
}

}  // namespace
