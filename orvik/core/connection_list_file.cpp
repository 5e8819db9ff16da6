#include "orvik/core/connection_list_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <set>

#include "orvik/core/group_list_store.h"
#include "orvik/core/site_info.h"
#include "platform/win/profile_ini.h"
#include "platform/win/text_codec.h"

namespace orvik {

namespace {

constexpr char16_t kSites[] = u"single";
constexpr size_t kMaxPassword = 31;  // bytes of the password field without terminator

std::u16string Ascii(std::string_view text) { return std::u16string(text.begin(), text.end()); }

std::u16string Numbered(const char* key, long k) {
    char buf[48];
    std::snprintf(buf, sizeof buf, "%s%ld", key, k);
    return Ascii(buf);
}

template <size_t N>
std::string_view Field(const char (&field)[N]) {
    return std::string_view(field, strnlen(field, N));
}

template <size_t N>
void SetField(char (&field)[N], std::string_view text) {
    std::memset(field, 0, sizeof field);
    const std::string cut = win::CutAtCharBoundary(text, N - 1);
    std::memcpy(field, cut.data(), cut.size());
}

// A value stays on its line: a line break would start a new key.
std::u16string OneLine(std::u16string text) {
    for (char16_t& c : text)
        if (c == u'\r' || c == u'\n') c = u' ';
    return text;
}

void Line(std::u16string& out, const std::u16string& key, const std::u16string& value) {
    out += key + u"=" + OneLine(value) + u"\r\n";
}

// A decimal count or number; 0 for missing or non-numeric text.
long Number(const std::optional<std::u16string>& value) {
    if (!value) return 0;
    const std::string s = win::Utf16ToUtf8(*value);
    errno = 0;
    char* end = nullptr;
    const long n = std::strtol(s.c_str(), &end, 10);
    if (end == s.c_str() || errno == ERANGE) return 0;
    return n;
}

// A value cut to its field's characters; a NUL ends it as it ends the field.
std::u16string Cut(std::u16string text, size_t chars) {
    text.resize(std::min(text.find(u'\0'), text.size()));
    if (text.size() > chars) text.resize(chars);
    return text;
}

}  // namespace

std::u16string ConnectionListText(const std::vector<CONNECT_ENTRY>& sites, const CGroupListStore& groups) {
    std::u16string out = u"[single]\r\n";
    const long number = static_cast<long>(std::min<size_t>(sites.size(), kMaxListSites));
    Line(out, u"number", Numbered("", number));
    for (long k = 1; k <= number; ++k) {
        const CONNECT_ENTRY& e = sites[k - 1];
        Line(out, Numbered("name", k), std::u16string(NameOf(e.szName)));
        Line(out, Numbered("ip", k), win::AnsiToUtf16(Field(e.szAddress)));
        Line(out, Numbered("port", k), win::AnsiToUtf16(Field(e.szPort)));
        Line(out, Numbered("UserID", k), win::AnsiToUtf16(Field(e.szUserID)));
        Line(out, Numbered("UserPass", k), win::AnsiToUtf16(Field(e.szPassword)));
        Line(out, Numbered("UserPWLen", k), Numbered("", static_cast<long>(Field(e.szPassword).size())));
        Line(out, Numbered("SystemType", k), Numbered("", static_cast<long>(e.dwSystemType)));
    }
    return out + groups.ListText();
}

ListWriteResult WriteConnectionList(const std::string& path, const std::u16string& text) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) return errno == EEXIST ? ListWriteResult::Exists : ListWriteResult::Failed;
    const std::string bytes = "\xFF\xFE" + win::Utf16ToLeBytes(text);
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        done += static_cast<size_t>(n);
    }
    const bool closed = ::close(fd) == 0;
    if (done == bytes.size() && closed) return ListWriteResult::Written;
    ::unlink(path.c_str());  // no half-written list is left behind
    return ListWriteResult::Failed;
}

std::u16string DefaultConnectionListName(int year, int month, int day) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "Connection_List_%4d%02d%02d.lst", year, month, day);
    return Ascii(buf);
}

std::u16string SanitizeConnectionListName(std::u16string name) {
    for (char16_t& c : name)
        if (std::u16string_view(u"\\/:*?\"<>").find(c) != std::u16string_view::npos) c = u'_';
    if (name.find(u'.') == std::u16string::npos) name += u".lst";
    return name;
}

std::vector<CONNECT_ENTRY> ReadConnectionListSites(const win::ProfileSnapshot& file) {
    std::vector<CONNECT_ENTRY> sites;
    const long number = std::min<long>(Number(file.Get(kSites, u"number")), kMaxListSites);
    for (long k = 1; k <= number; ++k) {
        const std::u16string name = Cut(file.Get(kSites, Numbered("name", k)).value_or(u""), 63);
        const std::u16string address = Cut(file.Get(kSites, Numbered("ip", k)).value_or(u""), 63);
        const std::u16string port = Cut(file.Get(kSites, Numbered("port", k)).value_or(u"9001"), 5);
        if (name.empty() || address.empty() || port.empty()) continue;
        CONNECT_ENTRY e{};
        CopyName(e.szName, name);
        SetField(e.szAddress, win::Utf16ToAnsi(address));
        SetField(e.szPort, win::Utf16ToAnsi(port));
        SetField(e.szUserID, win::Utf16ToAnsi(Cut(file.Get(kSites, Numbered("UserID", k)).value_or(u""), 31)));
        std::string password = win::CutAtCharBoundary(
            win::Utf16ToAnsi(Cut(file.Get(kSites, Numbered("UserPass", k)).value_or(u""), kMaxPassword)), kMaxPassword);
        // The reading dropped the blanks a password may end in.
        const long length = std::clamp<long>(Number(file.Get(kSites, Numbered("UserPWLen", k))), 0, kMaxPassword);
        if (static_cast<size_t>(length) > password.size()) password.append(length - password.size(), ' ');
        SetField(e.szPassword, password);
        std::fill(password.begin(), password.end(), '\0');
        const std::u16string type = Cut(file.Get(kSites, Numbered("SystemType", k)).value_or(u""), 31);
        e.dwSystemType = static_cast<uint32_t>(type.empty() ? 0 : Number(type));
        sites.push_back(e);
    }
    return sites;
}

ListImportResult ImportConnectionList(const std::string& path, CSiteInfo& sites, CGroupListStore& groups) {
    const win::ProfileSnapshot file = win::ProfileSnapshot::Load(path);
    if (Number(file.Get(kSites, u"number")) <= 0 && Number(file.Get(u"GROUP_LIST", u"nGroupNum")) <= 0)
        return ListImportResult::InvalidFormat;

    std::vector<CONNECT_ENTRY> read = ReadConnectionListSites(file);
    std::set<std::u16string> names;
    {
        std::lock_guard<std::recursive_mutex> lock(sites.GetTableLock());
        // The tile layouts stay: they name their sites, and a list taken
        // back from its own export must show the tiles it showed.
        sites.FreeConnectList();
        auto& list = sites.GetConnectList();
        for (const CONNECT_ENTRY& e : read) {
            list.push_back(e);
            names.insert(std::u16string(NameOf(e.szName)));
        }
        for (CONNECT_ENTRY& e : read) std::memset(e.szPassword, 0, sizeof e.szPassword);
    }

    // The groups must name the new sites one to one; the file's groups are
    // kept only then. Nothing is saved here: the list's OK does that.
    bool match = groups.ReadGroups(file);
    size_t named = 0;
    for (const auto& g : groups.GetGroups())
        for (int i = 0; i < g->nSiteNum; ++i) {
            ++named;
            if (!names.count(std::u16string(NameOf(g->szSiteName[i])))) match = false;
        }
    if (!match || named != read.size()) {
        groups.FreeAll();
        groups.BuildDefault();
    }
    return ListImportResult::Imported;
}

}  // namespace orvik
