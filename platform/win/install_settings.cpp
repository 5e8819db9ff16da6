#include "platform/win/install_settings.h"

#include "platform/win/profile_ini.h"
#include "platform/win/text_codec.h"
#include "platform/win/user_dirs.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <optional>
#include <pwd.h>
#include <unistd.h>

namespace win {

namespace {

// The cipher pair shared with the recorders: 12 ASCII characters and four
// zero bytes, five capitals and three zero bytes.
constexpr char kProtocolKeyText[] = "ZRRemoteView";
constexpr char kProtocolVectorText[] = "ZRDVR";
static_assert(sizeof(kProtocolKeyText) - 1 == 12 && sizeof(kProtocolVectorText) - 1 == 5);

struct State {
    std::mutex lock;
    std::string overridePath;
    bool loaded = false;
    InstallSettings values;
};

State& Settings() {
    static State s;
    return s;
}

// Set while this thread reads the file, so that path mapping during the read
// sees the defaults instead of reading again.
thread_local bool t_loading = false;

std::string Home() {
    if (const char* h = std::getenv("HOME"); h && *h) return h;
    if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_dir) return pw->pw_dir;
    return "/tmp";
}

template <size_t N>
std::optional<std::array<uint8_t, N>> ParseHex(const std::string& text) {
    std::string digits;
    for (char c : text) {
        if (c == ' ' || c == '\t') continue;
        if (!std::isxdigit(static_cast<unsigned char>(c))) return std::nullopt;
        digits.push_back(c);
    }
    if (digits.size() != 2 * N) return std::nullopt;
    std::array<uint8_t, N> out{};
    for (size_t i = 0; i < N; ++i) out[i] = static_cast<uint8_t>(std::stoul(digits.substr(2 * i, 2), nullptr, 16));
    return out;
}

bool IsSixDigits(const std::string& s) {
    if (s.size() != 6) return false;
    for (char c : s)
        if (c < '0' || c > '9') return false;
    return true;
}

bool IsKeyCode(const std::string& s) {
    if (s.empty() || s.size() > 16) return false;
    for (char c : s)
        if (!std::isalnum(static_cast<unsigned char>(c))) return false;
    return true;
}

// A host name or dotted address: letters, digits, '.', '-' and '_', at most
// maxLength characters (empty allowed).
bool IsHostText(const std::string& s, size_t maxLength) {
    if (s.size() > maxLength) return false;
    for (char c : s)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '.' && c != '-' && c != '_') return false;
    return true;
}

std::string PathInUse(const State& s) {
    if (!s.overridePath.empty()) return s.overridePath;
    if (const char* v = std::getenv("ZR_SETTINGS_FILE"); v && *v) return v;
    const std::string dir = UserConfigDir();
    return dir.empty() ? std::string() : dir + "/install.ini";
}

InstallSettings Read(const std::string& path) {
    InstallSettings v = DefaultInstallSettings();
    if (path.empty()) return v;
    const ProfileSnapshot f = ProfileSnapshot::Load(path, ProfileEncoding::Utf8);
    if (f.status() == ProfileSnapshot::Status::Unreadable) {
        std::fprintf(stderr, "zr: cannot read the installation settings \"%s\"; using the defaults\n", path.c_str());
        return v;
    }
    std::string bad;
    auto note = [&](const char* key) {
        if (!bad.empty()) bad += ", ";
        bad += key;
    };
    auto text = [&](const char* section, const char* key) { return f.GetUtf8(section, key); };

    if (auto t = text("Cipher", "ProtocolKey")) {
        if (auto k = ParseHex<16>(*t)) v.protocolKey = *k;
        else note("ProtocolKey");
    }
    if (auto t = text("Cipher", "ProtocolVector")) {
        if (auto k = ParseHex<8>(*t)) v.protocolVector = *k;
        else note("ProtocolVector");
    }
    // The setup libraries use the recorders' pair unless told otherwise.
    v.setupKey = v.protocolKey;
    v.setupVector = v.protocolVector;
    if (auto t = text("Cipher", "SetupKey")) {
        if (auto k = ParseHex<16>(*t)) v.setupKey = *k;
        else note("SetupKey");
    }
    if (auto t = text("Cipher", "SetupVector")) {
        if (auto k = ParseHex<8>(*t)) v.setupVector = *k;
        else note("SetupVector");
    }
    if (auto t = text("Client", "DefaultPassword")) {
        if (IsSixDigits(*t)) v.defaultClientPassword = *t;
        else note("DefaultPassword");
    }
    if (auto t = text("Client", "PrintCaption")) v.printCaption = *t;
    if (auto t = text("Text", "AnsiCodePage")) {
        if (IsKnownCodePage(*t)) v.ansiCodePage = t->empty() ? std::string("UTF-8") : *t;
        else note("AnsiCodePage");
    }
    if (auto t = text("Folders", "ExportRoot")) {
        if (!t->empty() && (*t)[0] == '/') v.exportRoot = *t;
        else note("ExportRoot");
    }
    if (auto t = text("Folders", "TempExport")) {
        if (!t->empty() && (*t)[0] == '/') v.tempExportFolder = *t;
        else note("TempExport");
    }
    if (auto t = text("Disc", "Drives")) {
        // Addresses separated by ';', blanks around each dropped.
        size_t from = 0;
        while (from <= t->size()) {
            size_t to = t->find(';', from);
            if (to == std::string::npos) to = t->size();
            std::string one = t->substr(from, to - from);
            const size_t a = one.find_first_not_of(" \t"), b = one.find_last_not_of(" \t");
            if (a != std::string::npos) v.discDrives.push_back(one.substr(a, b - a + 1));
            from = to + 1;
        }
    }
    if (auto t = text("Disc", "PseudoDiscSize")) {
        char* end = nullptr;
        const unsigned long long n = std::strtoull(t->c_str(), &end, 10);
        if (!t->empty() && end && *end == 0) v.pseudoDiscBytes = n;
        else note("PseudoDiscSize");
    }
    if (auto t = text("Link", "SilenceLimit")) {
        char* end = nullptr;
        const unsigned long long n = std::strtoull(t->c_str(), &end, 10);
        if (!t->empty() && end && *end == 0 && n <= 0xFFFFFFFFull) v.linkSilenceLimitMs = static_cast<uint32_t>(n);
        else note("SilenceLimit");
    }
    if (auto t = text("Diagnostics", "FrameRateShow")) {
        if (IsKeyCode(*t)) v.diagnosticShowCode = *t;
        else note("FrameRateShow");
    }
    if (auto t = text("Diagnostics", "FrameRateCount")) {
        if (IsKeyCode(*t)) v.diagnosticCountCode = *t;
        else note("FrameRateCount");
    }
    if (auto t = text("Diagnostics", "FrameRateEnd")) {
        if (IsKeyCode(*t)) v.diagnosticEndCode = *t;
        else note("FrameRateEnd");
    }
    // Limits: the widths of the setup file's fields.
    const struct {
        const char* key;
        size_t maxLength;
        std::string* value;
    } qd[] = {{"DefaultDns1", 19, &v.qdDefaultDns1},
              {"DefaultDns2", 19, &v.qdDefaultDns2},
              {"DdnsServer", 63, &v.qdDdnsServer},
              {"DdnsDomain", 50, &v.qdDdnsDomain}};
    for (const auto& q : qd) {
        if (auto t = text("QdSetup", q.key)) {
            if (IsHostText(*t, q.maxLength)) *q.value = *t;
            else note(q.key);
        }
    }
    if (!bad.empty())
        std::fprintf(stderr, "zr: malformed installation settings in \"%s\" (%s); using their defaults\n", path.c_str(),
                     bad.c_str());
    return v;
}

}  // namespace

InstallSettings DefaultInstallSettings() {
    InstallSettings v;
    for (size_t i = 0; i < 12; ++i) v.protocolKey[i] = static_cast<uint8_t>(kProtocolKeyText[i]);
    for (size_t i = 0; i < 5; ++i) v.protocolVector[i] = static_cast<uint8_t>(kProtocolVectorText[i]);
    v.setupKey = v.protocolKey;
    v.setupVector = v.protocolVector;
    v.defaultClientPassword = "000000";
    v.printCaption = "ZR";
    v.ansiCodePage = "UTF-8";
    v.exportRoot = Home() + "/ZR Exported Files";
    std::string run = UserRuntimeDir();
    if (run.empty()) run = "/tmp";
    v.tempExportFolder = run + "/ZR Temp Exported files";
    v.diagnosticShowCode = "TWUP";
    v.diagnosticCountCode = "TWVEIL";
    v.diagnosticEndCode = "TWEND";
    return v;
}

InstallSettings CurrentInstallSettings() {
    if (t_loading) return DefaultInstallSettings();
    State& s = Settings();
    std::lock_guard<std::mutex> g(s.lock);
    if (!s.loaded) {
        t_loading = true;
        s.values = Read(PathInUse(s));
        t_loading = false;
        s.loaded = true;
    }
    return s.values;
}

std::string InstallSettingsPath() {
    State& s = Settings();
    std::lock_guard<std::mutex> g(s.lock);
    return PathInUse(s);
}

void SetInstallSettingsFile(const std::string& path) {
    State& s = Settings();
    std::lock_guard<std::mutex> g(s.lock);
    s.overridePath = path;
    s.loaded = false;
}

std::array<uint8_t, 16> ProtocolCipherKey() { return CurrentInstallSettings().protocolKey; }
std::array<uint8_t, 8> ProtocolCipherVector() { return CurrentInstallSettings().protocolVector; }
std::array<uint8_t, 16> SetupCipherKey() { return CurrentInstallSettings().setupKey; }
std::array<uint8_t, 8> SetupCipherVector() { return CurrentInstallSettings().setupVector; }
std::string DefaultClientPassword() { return CurrentInstallSettings().defaultClientPassword; }
std::string PrintCaption() { return CurrentInstallSettings().printCaption; }
std::string InstallAnsiCodePage() { return CurrentInstallSettings().ansiCodePage; }
std::vector<std::string> DiscDriveAddresses() { return CurrentInstallSettings().discDrives; }

}  // namespace win
