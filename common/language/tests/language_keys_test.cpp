// The shipped language files are complete: every key the programs look up
// is in the English file of the main program, and every other language file
// holds every key of its family's English file, readable by the language
// reader and with the same format placeholders.
#include "common/language/language_table.h"
#include "platform/win/profile_ini.h"
#include "platform/win/text_codec.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

std::string Upper(std::string s) {
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

std::string SourceRoot() {
    const char* root = std::getenv("ZR_SOURCE_DIR");
    return root ? root : "";
}

std::string ReadBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Section -> key -> value of an English file (plain ASCII or UTF-8), names
// in upper case; the first section and key of a name count, as for the reader.
using IniKeys = std::map<std::string, std::map<std::string, std::string>>;

IniKeys ReadEnglish(const fs::path& path) {
    IniKeys out;
    std::istringstream in(ReadBytes(path));
    std::string line, section;
    std::set<std::string> seen;
    bool inSection = false;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (!line.empty() && line.front() == '[' && line.find(']') != std::string::npos) {
            section = Upper(line.substr(1, line.find(']') - 1));
            inSection = seen.insert(section).second;
            if (inSection) out[section];
        } else if (const size_t eq = line.find('='); inSection && eq != std::string::npos && line.front() != ';') {
            std::string key = line.substr(0, eq);
            while (!key.empty() && key.back() == ' ') key.pop_back();
            out[section].emplace(Upper(key), line.substr(eq + 1));
        }
    }
    return out;
}

// The printf conversions and written line breaks of a text, in order.
std::vector<std::string> Placeholders(const std::string& text) {
    std::vector<std::string> out;
    for (size_t i = 0; i + 1 < text.size(); ++i) {
        if (text[i] == '\\' && text[i + 1] == 'n') {
            out.push_back("\\n");
            ++i;
        } else if (text[i] == '%') {
            size_t j = i + 1;
            while (j < text.size() && std::strchr("0123456789.-l", text[j])) ++j;
            if (j < text.size()) out.push_back(text.substr(i, j - i + 1));
            i = j;
        }
    }
    return out;
}

// One place the programs look a key up: the key, the section named on the
// same line when there is one, and where.
struct Lookup {
    std::string section;  // upper case; empty when the line names none
    std::string key;
    std::string where;
};

struct Token {
    bool literal;
    std::string text;
};

std::vector<Token> Tokens(const std::string& line) {
    std::vector<Token> out;
    for (size_t i = 0; i < line.size();) {
        const char c = line[i];
        if (c == '/' && i + 1 < line.size() && line[i + 1] == '/') break;
        if (c == '\'') {  // a character literal may hold a quote
            i = line.find('\'', i + (i + 2 < line.size() && line[i + 1] == '\\' ? 3 : 2));
            if (i == std::string::npos) break;
            ++i;
        } else if (c == '"') {
            std::string text;
            size_t j = i + 1;
            for (; j < line.size() && line[j] != '"'; ++j) {
                if (line[j] == '\\' && j + 1 < line.size()) text.push_back(line[j++]);
                text.push_back(line[j]);
            }
            out.push_back({true, text});
            i = j + 1;
        } else if (std::isalpha(static_cast<unsigned char>(c)) || c == '_') {
            size_t j = i;
            while (j < line.size() && (std::isalnum(static_cast<unsigned char>(line[j])) || line[j] == '_')) ++j;
            const std::string word = line.substr(i, j - i);
            // The prefix of u"..", u8".." and L".." belongs to the literal.
            if (!(j < line.size() && line[j] == '"' && (word == "u" || word == "u8" || word == "L" || word == "U")))
                out.push_back({false, word});
            i = j;
        } else {
            ++i;
        }
    }
    return out;
}

bool IsKey(const std::string& s) {
    if (s.rfind("ID_", 0) != 0 || s.size() < 4) return false;
    return std::all_of(s.begin(), s.end(),
                       [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; });
}

// Every "ID_..." literal of the shipped sources. A section literal (or a
// constant that holds one) before the key on its line is the key's section;
// a literal right after a key is that key's default, not a section.
std::vector<Lookup> CollectLookups(const fs::path& root, const std::set<std::string>& sections) {
    std::vector<Lookup> out;
    const std::set<std::string> skipped = {"tests", "fuzz", "bench", "testing", "build", "data", ".git"};
    for (const char* top : {"orvik", "libs", "common", "imports", "tavelo", "pexton", "tools", "brask", "filters"}) {
        if (!fs::is_directory(root / top)) continue;
        for (auto it = fs::recursive_directory_iterator(root / top); it != fs::recursive_directory_iterator(); ++it) {
            if (it->is_directory() && skipped.count(it->path().filename().string())) {
                it.disable_recursion_pending();
                continue;
            }
            const std::string ext = it->path().extension().string();
            if (!it->is_regular_file() || (ext != ".cpp" && ext != ".h")) continue;
            std::map<std::string, std::string> constants;  // kName -> section
            std::istringstream in(ReadBytes(it->path()));
            std::string line;
            std::vector<std::vector<Token>> lines;
            while (std::getline(in, line)) lines.push_back(Tokens(line));
            for (const auto& tokens : lines)
                for (size_t i = 0; i + 1 < tokens.size(); ++i)
                    if (!tokens[i].literal && tokens[i].text.rfind('k', 0) == 0 && tokens[i + 1].literal &&
                        sections.count(Upper(tokens[i + 1].text)))
                        constants[tokens[i].text] = Upper(tokens[i + 1].text);
            for (size_t n = 0; n < lines.size(); ++n) {
                std::string section;
                bool afterKey = false;
                for (const Token& t : lines[n]) {
                    if (t.literal && IsKey(t.text)) {
                        out.push_back({section, Upper(t.text),
                                       fs::relative(it->path(), root).string() + ":" + std::to_string(n + 1)});
                        afterKey = true;
                        continue;
                    }
                    if (t.literal && !afterKey && sections.count(Upper(t.text))) section = Upper(t.text);
                    if (!t.literal && constants.count(t.text)) section = constants[t.text];
                    afterKey = false;
                }
            }
        }
    }
    return out;
}

// A language family: its English file and the other files of its folder.
struct Family {
    const char* name;
    const char* folder;   // below data/
    const char* english;  // file name in that folder
};

constexpr Family kFamilies[] = {
    {"main program and library windows", "Language", "English.ini"},
    {"viewer", "res", "english.ini"},
    {"tray program", "", "english.ini"},
};

std::vector<fs::path> OtherLanguageFiles(const fs::path& folder, const std::string& english) {
    std::vector<fs::path> out;
    for (const auto& entry : fs::directory_iterator(folder))
        if (entry.is_regular_file() && entry.path().extension() == ".ini" && entry.path().filename() != english)
            out.push_back(entry.path());
    std::sort(out.begin(), out.end());
    return out;
}

TEST(LanguageKeys, EnglishFileHoldsEveryKeyTheProgramsLookUp) {
    const fs::path root = SourceRoot();
    ASSERT_FALSE(root.empty());
    const IniKeys english = ReadEnglish(root / "data/Language/English.ini");
    std::set<std::string> sections;
    for (const auto& [name, keys] : english) sections.insert(name);
    const std::vector<Lookup> lookups = CollectLookups(root, sections);
    ASSERT_FALSE(lookups.empty());
    for (const Lookup& l : lookups) {
        if (!l.section.empty()) {
            const auto section = english.find(l.section);
            EXPECT_TRUE(section != english.end() && section->second.count(l.key))
                << "[" << l.section << "] " << l.key << " looked up at " << l.where;
        } else {
            EXPECT_TRUE(
                std::any_of(english.begin(), english.end(), [&](const auto& s) { return s.second.count(l.key); }))
                << l.key << " looked up at " << l.where;
        }
    }
}

TEST(LanguageKeys, EveryLanguageTableFileIsShippedUnderItsExactName) {
    const fs::path root = SourceRoot();
    for (const zr::LanguageRow& row : zr::LanguageTable()) {
        std::string file = row.file;
        std::replace(file.begin(), file.end(), '\\', '/');
        EXPECT_TRUE(fs::is_regular_file(root / "data" / file)) << file;
    }
}

TEST(LanguageKeys, EveryLanguageFileHasEveryEnglishKeyWithItsPlaceholders) {
    const fs::path root = SourceRoot();
    for (const Family& family : kFamilies) {
        const fs::path folder = root / "data" / family.folder;
        const IniKeys english = ReadEnglish(folder / family.english);
        ASSERT_FALSE(english.empty()) << family.name;
        for (const fs::path& file : OtherLanguageFiles(folder, family.english)) {
            const win::ProfileSnapshot snap = win::ProfileSnapshot::Load(file.string(), win::ProfileEncoding::Utf8);
            ASSERT_EQ(snap.status(), win::ProfileSnapshot::Status::Ok) << file;
            std::string faults;
            for (const auto& [section, keys] : english) {
                for (const auto& [key, text] : keys) {
                    const auto value = snap.GetUtf8(section, key);
                    const std::string where = "\n  [" + section + "] " + key;
                    if (!value) faults += where + " missing";
                    else if (!text.empty() && value->empty()) faults += where + " empty";
                    else if (Placeholders(*value) != Placeholders(text))
                        faults += where + " placeholders differ: " + *value;
                }
            }
            EXPECT_TRUE(faults.empty()) << file.string() << faults
                                        << "\n(scripts/language-keys lists the missing keys and puts translations in)";
        }
    }
}

}  // namespace
