#pragma once
// Environment variables set for one scope and put back afterwards.
#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

namespace testutil {

// Sets `name` to `value` (unsets it for nullptr) and restores the old value,
// or unsets it again, when the object goes.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const char* value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        if (value) setenv(name, value, 1);
        else unsetenv(name);
    }
    ~ScopedEnv() { Restore(); }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

    // Puts the old value back now; the destructor then does nothing more.
    void Restore() {
        if (restored_) return;
        restored_ = true;
        if (old_) setenv(name_.c_str(), old_->c_str(), 1);
        else unsetenv(name_.c_str());
    }

private:
    std::string name_;
    std::optional<std::string> old_;
    bool restored_ = false;
};

// Sets $TZ for one scope; the C library reads the zone again both ways.
class ScopedTz {
public:
    explicit ScopedTz(const char* zone) : tz_("TZ", zone) { tzset(); }
    ~ScopedTz() {
        tz_.Restore();
        tzset();
    }
    ScopedTz(const ScopedTz&) = delete;
    ScopedTz& operator=(const ScopedTz&) = delete;

private:
    ScopedEnv tz_;
};

}  // namespace testutil
