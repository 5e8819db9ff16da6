// Which QT_LOGGING_RULES turn a category on.
#include "platform/win/log_category.h"

#include <gtest/gtest.h>

namespace {

TEST(LogCategory, FollowsQtRulesLastMatchWins) {
    struct Case {
        const char* rules;
        bool on;
    };
    const Case cases[] = {
        {nullptr, false},
        {"", false},
        {"zr.net.debug=true", true},
        {"zr.net=true", true},
        {"zr.*=true", true},
        {"*.debug=true", true},
        {"zr.store.debug=true", false},
        {"zr.net.warning=true", false},
        {"zr.*=true;zr.net.debug=false", false},
        {"zr.net.debug=false\nzr.*=true", true},
        {" zr.net.debug = true ", true},
        {"zr.net.debug=yes", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(win::LoggingRulesEnable(c.rules, "zr.net"), c.on) << (c.rules ? c.rules : "(none)");
    }
}

}  // namespace
