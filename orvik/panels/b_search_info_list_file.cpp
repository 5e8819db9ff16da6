// The backup list's file (backup.ini) and the layout check of a set's folder.
#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "orvik/panels/b_search_info_list.h"
#include "orvik/core/user_file_check.h"
#include "platform/win/log_category.h"
#include "platform/win/profile_ini.h"
#include "platform/win/text_codec.h"

namespace orvik {

namespace fs = std::filesystem;

namespace {

// Folds only the ASCII letters; any other byte has to match exactly. "SAConDB" equals "sacondb",
// and a different length fails at once.
bool SameNameNoCase(const std::string& a, const char* b) {
    const size_t n = std::strlen(b);
    if (a.size() != n) return false;
    for (size_t i = 0; i < n; ++i) {
        const auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; };
        if (lower(a[i]) != lower(b[i])) return false;
    }
    return true;
}

// The entry of `folder` named `name` without regard to case (an exact match
// wins); empty when there is none.
fs::path FindEntryNoCase(const fs::path& folder, const char* name) {
    std::error_code ec;
    if (fs::exists(folder / name, ec)) return folder / name;
    fs::path found;
    // Errors land in ec instead of being thrown and end the loop, so a folder that cannot be read
    // gives the same empty result as one without the entry.
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        if (SameNameNoCase(it->path().filename().string(), name)) {
            found = it->path();
            break;
        }
    }
    return found;
}

// The profile layer cuts a value to the buffer's units; a cut may not split
// a surrogate pair.
std::u16string ReadListValue(const std::u16string& file, const std::u16string& key) {
    // Room for kReadChars units and the terminating NUL.
    char16_t buffer[CBSearchInfoList::kReadChars + 1] = {};
    const win::DWORD got = win::GetPrivateProfileStringW(u"backup", key.c_str(), u"", buffer,
                                                         CBSearchInfoList::kReadChars + 1, file.c_str());
    std::u16string value(buffer, std::min<size_t>(got, CBSearchInfoList::kReadChars));
    // A value ending in a high surrogate has lost the second half of its pair. If the pair starts
    // at unit 127, that unit is dropped and 126 remain.
    if (!value.empty() && value.back() >= 0xD800 && value.back() <= 0xDBFF) value.pop_back();
    return value;
}

// The highest i of the "name%d" and "path%d" keys of the file.
int HighestSetNumber(const std::string& file) {
    int highest = 0;
    for (const std::u16string& key : win::ProfileKeyNames(file, u"backup")) {
        const std::string k = win::Utf16ToUtf8(key);
        // A key needs the four-letter stem and at least one more character, so "number" and a bare
        // "name" are passed over.
        if (k.size() < 5 || !(SameNameNoCase(k.substr(0, 4), "name") || SameNameNoCase(k.substr(0, 4), "path")))
            continue;
        int value = 0;
        size_t i = 4;
        // The limit stops the loop before value can overflow. Only keys whose digits were all
        // consumed count: "name12" gives 12, while "name1x" and "name12345678" stop early and are
        // ignored.
        for (; i < k.size() && k[i] >= '0' && k[i] <= '9' && value < 1000000; ++i) value = value * 10 + (k[i] - '0');
        if (i == k.size()) highest = std::max(highest, value);
    }
    return highest;
}

std::u16string NumberedKey(const char16_t* stem, int i) {
    return std::u16string(stem) + win::Utf8ToUtf16(std::to_string(i));
}

}  // namespace

QString AnsiFieldText(const char* field, size_t size) {
    // strnlen keeps the read inside the field even when it holds no NUL.
    return QString::fromStdU16String(win::AnsiToUtf16(std::string_view(field, strnlen(field, size))));
}

void CBSearchInfoList::StoreText(char (&field)[260], const QString& text, size_t maxBytes) {
    // The limit counts encoded bytes, not characters, so text in a multi-byte code page keeps
    // fewer characters.
    const std::string ansi = win::CutAtCharBoundary(win::Utf16ToAnsi(text.toStdU16String()), maxBytes);
    // Clearing the whole field removes leftovers of a longer old text and makes equal texts equal
    // in all 260 bytes, which SaveList's memcmp relies on. The copy below stops at 259 bytes, so a
    // NUL always remains.
    std::memset(field, 0, sizeof field);
    std::memcpy(field, ansi.data(), std::min(ansi.size(), sizeof field - 1));
}

// Worked out anew on each call, so loading and saving meet the same file only while the current
// folder stays the same. If that folder cannot be determined, the bare file name is used.
std::string CBSearchInfoList::ListFilePath() {
    std::error_code ec;
    const fs::path here = fs::current_path(ec);
    return (ec ? fs::path(kFileName) : here / kFileName).string();
}

ui::BOOL CBSearchInfoList::CheckBackupFolder(const QString& path, uint8_t* record) {
    // An empty path would make the lookups below relative to the current folder.
    if (path.isEmpty()) return FALSE;
    const fs::path folder(path.toStdString());
    const bool conDb = !FindEntryNoCase(folder, "sacondb").empty();
    const bool evtDb = !FindEntryNoCase(folder, "saevtdb").empty();
    const bool timetable = !FindEntryNoCase(folder, "timetable").empty();
    // Either of the two .fix entries is enough, whereas sacondb, saevtdb and timetable are all
    // required.
    const bool fix = !FindEntryNoCase(folder, "sacondb.fix").empty() || !FindEntryNoCase(folder, "saevtdb.fix").empty();
    const fs::path multiPart = FindEntryNoCase(folder, "multiPartInfo.dat");
    if (!multiPart.empty()) {
        std::ifstream in(multiPart, std::ios::binary);
        if (in) {
            // Starts zeroed, so a file of 20 bytes leaves the last 44 as zero.
            uint8_t local[kRecordSize] = {};
            in.read(reinterpret_cast<char*>(local), kRecordSize);
            // The record does not depend on the verdict: it is filled even when the layout check
            // fails, and left untouched when the file is absent or cannot be opened. Callers
            // should therefore look at both.
            if (record) std::memcpy(record, local, kRecordSize);
        }
    }
    return conDb && evtDb && timetable && fix ? TRUE : FALSE;
}

ui::BOOL CBSearchInfoList::HasAtmPosData(const QString& path) {
    const fs::path folder(path.toStdString());
    for (const char* part : {"sacondb", "saevtdb"}) {
        const fs::path sub = FindEntryNoCase(folder, part);
        if (sub.empty()) continue;
        std::error_code ec;
        for (fs::directory_iterator it(sub, ec), end; !ec && it != end; it.increment(ec)) {
            const std::string name = it->path().filename().string();
            // The name must be longer than the extension: "a.POS" counts, a file called just
            // ".pos" does not. The first match ends the search.
            if (name.size() > 4 && SameNameNoCase(name.substr(name.size() - 4), ".pos")) return TRUE;
        }
    }
    return FALSE;
}

void CBSearchInfoList::LoadList() {
    const std::string file = ListFilePath();
    m_bListDamaged = false;
    if (const auto why = ProfileFileDamage(file, win::ProfileSnapshot::Load(file), {u"backup"})) {
        win::KeepDamagedFile(FullPath(file), *why);
        m_bListDamaged = true;
        m_entries.clear();
    } else {
        m_entries = ReadBackupSetList(file);
    }
    // This copy of the list as loaded lets SaveList tell whether the user changed anything; after
    // damage it is empty.
    m_loadedEntries = m_entries;
}

bool CBSearchInfoList::SaveList(win::UserFileError* error) const {
    const auto same = [](const tagBackupSetEntry& a, const tagBackupSetEntry& b) {
        // A byte comparison is valid because an entry consists of two char arrays without padding,
        // and StoreText zeroes the unused tails.
        return std::memcmp(&a, &b, sizeof a) == 0;
    };
    // Only a damaged file is spared when nothing changed; a sound one is rewritten on every save.
    // Adding one set after damage makes the lists differ, and the file is then replaced.
    if (m_bListDamaged &&
        std::equal(m_entries.begin(), m_entries.end(), m_loadedEntries.begin(), m_loadedEntries.end(), same))
        return true;  // nothing of the user's to store over the damaged file
    const std::string file = ListFilePath();
    if (WriteBackupSetList(file, m_entries)) return true;
    const win::UserFileError failure = ProfileWriteFailure(file);
    ZR_LOG(win::kLogFile, "not saved: %s", failure.text.c_str());
    if (error) *error = failure;
    return false;
}

std::vector<tagBackupSetEntry> ReadBackupSetList(const std::string& file) {
    std::vector<tagBackupSetEntry> entries;
    const std::u16string file16 = win::Utf8ToUtf16(file);
    const int number = static_cast<int>(win::GetPrivateProfileIntW(u"backup", u"number", 0, file16.c_str()));
    // A count larger than the sets present reads no further than the highest set there is.
    const int count = std::min(number, HighestSetNumber(file));
    for (int i = 1; i <= count; ++i) {
        const std::u16string name = ReadListValue(file16, NumberedKey(u"name", i));
        const std::u16string path = ReadListValue(file16, NumberedKey(u"path", i));
        // Gaps are skipped, not treated as the end. Sets 1 and 3 are both loaded and get the
        // numbers 1 and 2 at the next save.
        if (name.empty() || path.empty()) continue;
        tagBackupSetEntry entry{};
        CBSearchInfoList::StoreText(entry.name, QString::fromStdU16String(name), CBSearchInfoList::kStoredBytes);
        CBSearchInfoList::StoreText(entry.path, QString::fromStdU16String(path), CBSearchInfoList::kStoredBytes);
        // Tested again in the stored form, since conversion and cutting come after the first test.
        if (entry.name[0] && entry.path[0]) entries.push_back(entry);
    }
    return entries;
}

// Values are written without escaping, so they must not contain line breaks; the dialog refuses
// such text before it reaches the list.
bool WriteBackupSetList(const std::string& file, const std::vector<tagBackupSetEntry>& entries) {
    std::u16string text = u"[backup]\r\n";
    text += u"number=" + win::Utf8ToUtf16(std::to_string(entries.size())) + u"\r\n";
    int i = 1;
    for (const tagBackupSetEntry& e : entries) {
        text += NumberedKey(u"name", i) + u"=" + AnsiFieldText(e.name, sizeof e.name).toStdU16String() + u"\r\n";
        text += NumberedKey(u"path", i) + u"=" + AnsiFieldText(e.path, sizeof e.path).toStdU16String() + u"\r\n";
        ++i;
    }
    // The text holds the backup section alone, so nothing else from an earlier file is carried
    // over.
    return win::ReplaceProfileFile(file, std::string("\xFF\xFE", 2) + win::Utf16ToLeBytes(text));
}

}  // namespace orvik
