#include "platform/win/profile_ini.h"

#include "platform/win/ascii_units.h"
#include "platform/win/last_error.h"
#include "platform/win/text_codec.h"
#include "platform/win/user_file.h"
#include "platform/win/win_paths.h"

#include <cerrno>
#include <algorithm>
#include <array>
#include <bit>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <fcntl.h>
#include <map>
#include <mutex>
#include <sys/stat.h>
#include <type_traits>
#include <unistd.h>
#include <unordered_set>

namespace win {

namespace {

// Larger files are refused rather than read into memory.
constexpr size_t kMaxFileSize = 64u * 1024 * 1024;

// Space, tab, CR, VT and FF, as bits by their codes: most units are above the
// space and take one comparison.
constexpr uint64_t kBlankBits = 1ull << u' ' | 1ull << u'\t' | 1ull << u'\r' | 1ull << u'\v' | 1ull << u'\f';
bool IsBlank(char16_t c) { return c <= u' ' && ((kBlankBits >> c) & 1) != 0; }

std::u16string_view TrimView(std::u16string_view s) {
    const char16_t* b = s.data();
    const char16_t* e = b + s.size();
    while (b != e && IsBlank(*b)) ++b;
    while (e != b && IsBlank(e[-1])) --e;
    return std::u16string_view(b, static_cast<size_t>(e - b));
}

std::u16string Trim(std::u16string_view s) { return std::u16string(TrimView(s)); }

char16_t Fold(char16_t c) { return static_cast<char16_t>(c - u'A') < 26 ? static_cast<char16_t>(c + 32) : c; }

// Value text as the profile calls give it: blanks around it dropped, then one
// pair of matching enclosing quotes.
std::u16string_view CleanValue(std::u16string_view raw) {
    std::u16string_view v = TrimView(raw);
    if (v.size() >= 2 && (v.front() == u'"' || v.front() == u'\'') && v.back() == v.front())
        v = v.substr(1, v.size() - 2);
    return v;
}

enum class Kind : uint8_t { Blank, Comment, Section, Entry, Other };

// Texts are scanned four units at a time (one 64-bit word), the last few
// units in a word of their own filled up with `pad` units: names and values
// are checked by the hundred and each step of a loop costs.
constexpr uint64_t kLowUnits = 0x0001000100010001ull;
constexpr uint64_t kHighBits = 0x8000800080008000ull;

uint64_t FourUnits(const char16_t* p) {
    uint64_t w;
    std::memcpy(&w, p, sizeof w);
    return w;
}

// The last four units of a text (overlapping words already looked at), or
// for a shorter text its units and `pad` units.
uint64_t TailUnits(const char16_t* text, size_t size, char16_t pad) {
    const uint64_t padded = kLowUnits * pad;
    switch (size) {  // one branch, whatever the length
    case 0: return padded;
    case 1: return (padded & ~0xFFFFull) | text[0];
    case 2: return (padded & ~0xFFFFFFFFull) | text[0] | uint64_t{text[1]} << 16;
    case 3: return (padded & ~0xFFFFFFFFFFFFull) | text[0] | uint64_t{text[1]} << 16 | uint64_t{text[2]} << 32;
    default: return FourUnits(text + size - 4);
    }
}

// Whether one of the four units of a word is below `limit` (at most 0x8000).
bool AnyUnitBelow(uint64_t w, uint16_t limit) { return ((w - kLowUnits * limit) & ~w & kHighBits) != 0; }

// Whether two texts hold the same units.
bool SameUnits(std::u16string_view a, std::u16string_view b) {
    const size_t n = a.size();
    if (n != b.size()) return false;
    if (n > 8) return std::memcmp(a.data(), b.data(), n * sizeof(char16_t)) == 0;
    // Short texts (most names and values) word by word.
    const char16_t *p = a.data(), *q = b.data();
    if (n > 4 && FourUnits(p) != FourUnits(q)) return false;
    return TailUnits(p, n, 0) == TailUnits(q, n, 0);
}

// The first unit `c` (not 0) in s, or npos.
size_t FindUnit(std::u16string_view s, char16_t c) {
    const char16_t* p = s.data();
    const size_t n = s.size();
    const uint64_t pattern = kLowUnits * c;
    size_t i = 0;
    for (; i + 4 <= n; i += 4)
        if (AnyUnitBelow(FourUnits(p + i) ^ pattern, 1)) break;
    if (i + 4 > n && (i == n || !AnyUnitBelow(TailUnits(p, n, 0) ^ pattern, 1))) return std::u16string_view::npos;
    for (; i < n; ++i)
        if (p[i] == c) return i;
    return std::u16string_view::npos;
}

// A hash of a name as SameName compares it, never 0; `seed` keeps the names
// of different sections apart. Units are hashed with their 0x20 bit set,
// which makes the two cases of a letter alike (more names share a hash, but a
// hit is checked anyway), four units at a time.
uint64_t FoldedHash(std::u16string_view name, uint64_t seed = 0) {
    constexpr uint64_t kCaseBits = 0x0020002000200020ull;
    constexpr uint64_t kMul = 0x9E3779B97F4A7C15ull;
    uint64_t h = 14695981039346656037ull ^ (seed * kMul) ^ name.size();
    const char16_t* p = name.data();
    const size_t n = name.size();
    size_t i = 0;
    for (; i + 4 <= n; i += 4) h = (h ^ (FourUnits(p + i) | kCaseBits)) * kMul;
    if (i < n) h = (h ^ (TailUnits(p, n, 0) | kCaseBits)) * kMul;
    h ^= h >> 29;
    return h ? h : 1;
}

// A name as SameName compares it: two names are the same when these are equal.
std::u16string Folded(std::u16string_view name) {
    std::u16string f(name);
    for (char16_t& c : f) c = Fold(c);
    return f;
}

bool SameName(std::u16string_view a, std::u16string_view b) {
    if (a.size() != b.size()) return false;
    if (SameUnits(a, b)) return true;  // names are mostly written alike
    const char16_t* p = a.data();
    const char16_t* q = b.data();
    for (const char16_t* end = p + a.size(); p != end; ++p, ++q)
        if (*p != *q && Fold(*p) != Fold(*q)) return false;
    return true;
}

// An open-addressing table of name hashes, for looking names up without
// making a folded copy of them. A hit is only a candidate: the caller checks
// the name itself.
class NameTable {
public:
    struct Slot {
        uint64_t hash = 0;  // 0: free
        size_t section = 0;
        size_t offset = 0;
    };

    void Clear() {
        m_slots.clear();
        m_used = 0;
    }

    template <typename Match>
    const Slot* Find(uint64_t hash, Match match) const {
        if (m_slots.empty()) return nullptr;
        const size_t mask = m_slots.size() - 1;
        for (size_t i = hash & mask;; i = (i + 1) & mask) {
            const Slot& slot = m_slots[i];
            if (slot.hash == 0) return nullptr;
            if (slot.hash == hash && match(slot)) return &slot;
        }
    }

    // Room for n names in an empty table, so that filling it never rehashes.
    void Reserve(size_t n) {
        if (m_used != 0) return;
        size_t size = 64;
        while (size < n * 2) size *= 2;
        if (size > m_slots.size()) m_slots.assign(size, Slot{});
    }

    void Add(const Slot& slot) {
        if ((m_used + 1) * 2 > m_slots.size()) Grow();
        Place(m_slots, slot);
        ++m_used;
    }

private:
    static void Place(std::vector<Slot>& slots, const Slot& slot) {
        const size_t mask = slots.size() - 1;
        size_t i = slot.hash & mask;
        while (slots[i].hash != 0) i = (i + 1) & mask;
        slots[i] = slot;
    }

    void Grow() {
        std::vector<Slot> bigger(m_slots.empty() ? 64 : m_slots.size() * 2);
        for (const Slot& slot : m_slots)
            if (slot.hash != 0) Place(bigger, slot);
        m_slots.swap(bigger);
    }

    std::vector<Slot> m_slots;
    size_t m_used = 0;
};

// The two line ends.
constexpr std::u16string_view kCrLf = u"\r\n";
constexpr std::u16string_view kLf = u"\n";
enum class LineEnd : uint8_t { None, Lf, CrLf };  // None: a last line without one

// A line keeps its bytes and its decoded text in its document's buffers (a
// large file is read without an allocation per line, and lines move as plain
// memory when the store grows); a changed line's text is in the document's
// edits. All zero is a blank line without a line end.
struct Line {
    size_t rawAt, rawSize;      // in Document::bytes, line end included
    size_t textAt, textSize;    // in Document::texts (Document::edits when ownsText), without line end
    size_t nameAt, nameSize;    // section or key name, in the text
    size_t valueAt, valueSize;  // entry value, in the text
    LineEnd eol;
    Kind kind;
    bool ownsText;
    bool dirty;     // the bytes are to be made from the text
    bool endAdded;  // the bytes lack the line end, which is to be added
};
static_assert(std::is_trivial_v<Line>, "the line store grows by copying memory");

// The lines of a document in file order. A line stays where it was stored
// and the order is a list of their numbers, so that a line inserted or
// removed moves only the numbers after it (a save inserts hundreds of keys
// into the middle of a file).
class LineStore {
public:
    size_t size() const { return m_order.size(); }
    bool empty() const { return m_order.empty(); }
    Line& operator[](size_t i) { return m_pool[m_order[i]]; }
    const Line& operator[](size_t i) const { return m_pool[m_order[i]]; }

    void reserve(size_t n) {
        m_pool.reserve(n);
        m_order.reserve(n);
    }
    // A new line at `pos`, made in its place.
    Line& insert(size_t pos) {
        m_order.insert(m_order.begin() + static_cast<std::ptrdiff_t>(pos), static_cast<uint32_t>(m_pool.size()));
        return m_pool.emplace_back();
    }
    Line& emplace_back() {
        m_order.push_back(static_cast<uint32_t>(m_pool.size()));
        return m_pool.emplace_back();
    }
    // Removes lines [first, last). Their storage is given back once most of
    // it holds removed lines (a cached file may be edited for as long as a
    // program runs).
    void erase(size_t first, size_t last) {
        m_order.erase(m_order.begin() + static_cast<std::ptrdiff_t>(first),
                      m_order.begin() + static_cast<std::ptrdiff_t>(last));
        if (m_pool.size() > 2 * m_order.size() + 64) Compact();
    }

    template <bool Const>
    class Iterator {
    public:
        using Store = std::conditional_t<Const, const LineStore, LineStore>;
        Iterator(Store& s, size_t i) : m_s(&s), m_i(i) {}
        auto& operator*() const { return (*m_s)[m_i]; }
        Iterator& operator++() {
            ++m_i;
            return *this;
        }
        bool operator!=(const Iterator& o) const { return m_i != o.m_i; }

    private:
        Store* m_s;
        size_t m_i;
    };
    Iterator<false> begin() { return {*this, 0}; }
    Iterator<false> end() { return {*this, size()}; }
    Iterator<true> begin() const { return {*this, 0}; }
    Iterator<true> end() const { return {*this, size()}; }

private:
    void Compact() {
        std::vector<Line> live;
        live.reserve(m_order.size());
        for (uint32_t& at : m_order) {
            live.push_back(std::move(m_pool[at]));
            at = static_cast<uint32_t>(live.size() - 1);
        }
        m_pool.swap(live);
    }

    std::vector<Line> m_pool;
    std::vector<uint32_t> m_order;  // numbers into m_pool
};

struct Document {
    ProfileEncoding encoding = ProfileEncoding::Ansi;
    LineEnd eol = LineEnd::CrLf;
    LineStore lines;
    bool exists = false;
    bool unreadable = false;
    std::string bytes;       // the file as read or last stored, without its BOM
    std::u16string texts;    // the texts of the lines as read, one after another
    std::u16string edits;    // the texts of changed lines, and texts no line holds any more
    size_t editsUnused = 0;  // units of edits that no line holds
    // An index of the section and key names, kept by a ProfileDocument (see
    // its State); any other change of the lines drops it.
    struct Index {
        std::vector<size_t> headers;  // header line of each indexed section
        NameTable sections;           // section: index into headers
        NameTable keys;               // section and offset from its header
        bool built = false;
        // The section asked for last and its slot: keys are read and written
        // a section at a time. Valid while no section is indexed.
        std::u16string lastSection;
        size_t lastSlot = 0;
        bool lastKnown = false;
        // Where the next new key of a section goes once a key was inserted
        // there (a save inserts the missing keys of a section one after
        // another). Valid while no other section gets a line or is indexed.
        size_t nextKeySlot = static_cast<size_t>(-1);
        size_t nextKeyLine = 0;
    } index;
};

// A line's parts lie within its text by construction (Parse, Classify).
std::u16string_view TextOf(const Document& d, const Line& l) {
    return std::u16string_view((l.ownsText ? d.edits.data() : d.texts.data()) + l.textAt, l.textSize);
}
std::u16string_view NameOf(const Document& d, const Line& l) {
    return std::u16string_view(TextOf(d, l).data() + l.nameAt, l.nameSize);
}
std::u16string_view ValueOf(const Document& d, const Line& l) {
    return std::u16string_view(TextOf(d, l).data() + l.valueAt, l.valueSize);
}
std::string_view RawOf(const Document& d, const Line& l) {
    return std::string_view(d.bytes.data() + l.rawAt, l.rawSize);
}

// Finds the kind, name and value of a line whose text is `text`.
void Classify(Line& l, std::u16string_view text) {
    const auto at = [&](std::u16string_view part) { return static_cast<size_t>(part.data() - text.data()); };
    const std::u16string_view t = TrimView(text);
    l.nameAt = l.nameSize = l.valueAt = l.valueSize = 0;
    if (t.empty()) {
        l.kind = Kind::Blank;
    } else if (t[0] == u';') {
        l.kind = Kind::Comment;
    } else if (t[0] == u'[') {
        const size_t close = t.rfind(u']');
        if (close == std::u16string::npos || close == 0) {
            l.kind = Kind::Other;  // broken header: skipped
        } else {
            l.kind = Kind::Section;
            const std::u16string_view name = TrimView(t.substr(1, close - 1));
            l.nameAt = at(name);
            l.nameSize = name.size();
        }
    } else {
        const size_t eq = FindUnit(t, u'=');
        if (eq == std::u16string::npos) {
            l.kind = Kind::Other;
            return;
        }
        const std::u16string_view name = TrimView(t.substr(0, eq));
        if (name.empty()) {
            l.kind = Kind::Other;
            return;
        }
        l.kind = Kind::Entry;
        l.nameAt = at(name);
        l.nameSize = name.size();
        const std::u16string_view value = CleanValue(t.substr(eq + 1));
        l.valueAt = at(value);
        l.valueSize = value.size();
    }
}

// Finds the kind, name and value of a line made of a key (trimmed, as
// ValidKey lets it be) and '=' and a value, as Classify would.
void ClassifyEntry(Line& l, std::u16string_view text, size_t keySize) {
    l.kind = Kind::Entry;
    l.nameAt = 0;
    l.nameSize = keySize;
    const std::u16string_view value = CleanValue(text.substr(keySize + 1));
    l.valueAt = static_cast<size_t>(value.data() - text.data());
    l.valueSize = value.size();
}

// Gives a line a new text, the parts joined, to be stored: an entry when
// `keySize` is given (the key, '=' and the value), else as Classify finds it.
// The parts may lie in the document's texts (the line's own name among
// them). When the edits are full and mostly unused, they are made afresh
// with only the texts lines hold, so that a document edited for as long as
// a program runs does not grow.
void SetOwnText(Document& d, Line& l, std::initializer_list<std::u16string_view> parts,
                std::optional<size_t> keySize = std::nullopt) {
    size_t size = 0;
    for (std::u16string_view part : parts) size += part.size();
    std::u16string& edits = d.edits;
    if (l.ownsText) d.editsUnused += l.textSize;
    if (edits.capacity() - edits.size() < size) {
        std::u16string fresh;
        if (2 * d.editsUnused > edits.size()) {
            size_t live = size;
            for (const Line& other : d.lines)
                if (other.ownsText && &other != &l) live += other.textSize;
            fresh.reserve(2 * live + 64);
            for (Line& other : d.lines) {
                if (!other.ownsText || &other == &l) continue;
                const size_t at = fresh.size();
                fresh.append(TextOf(d, other));
                other.textAt = at;
            }
            d.editsUnused = 0;
        } else {
            fresh.reserve(2 * (edits.size() + size) + 64);
            fresh.append(edits);
        }
        l.textAt = fresh.size();
        for (std::u16string_view part : parts) fresh.append(part);  // the parts still lie in the old texts
        edits.swap(fresh);
    } else {
        l.textAt = edits.size();
        for (std::u16string_view part : parts) edits.append(part);  // within the room: nothing moves
    }
    l.textSize = size;
    l.ownsText = true;
    l.dirty = true;
    if (keySize) ClassifyEntry(l, TextOf(d, l), *keySize);
    else Classify(l, TextOf(d, l));
}

// Removes lines [first, last) of the document.
void EraseLines(Document& d, size_t first, size_t last) {
    for (size_t i = first; i < last; ++i)
        if (d.lines[i].ownsText) d.editsUnused += d.lines[i].textSize;
    d.lines.erase(first, last);
}

std::string Encode(ProfileEncoding enc, std::u16string_view text) {
    if (enc == ProfileEncoding::Utf16LE) return Utf16ToLeBytes(text);
    if (enc == ProfileEncoding::Utf8 || enc == ProfileEncoding::Utf8Bom) return Utf16ToUtf8(text);
    return Utf16ToAnsi(text);
}

std::u16string Decode(ProfileEncoding enc, std::string_view bytes) {
    if (enc == ProfileEncoding::Utf16LE) return LeBytesToUtf16(bytes);
    if (enc == ProfileEncoding::Utf8 || enc == ProfileEncoding::Utf8Bom) return Utf8ToUtf16(bytes);
    return AnsiToUtf16(bytes);
}

// Decodes into a buffer kept from line to line. Sound text converts strictly
// as it does replacing, so only damaged text takes the replacing path.
void DecodeInto(ProfileEncoding enc, std::string_view bytes, std::u16string& out) {
    bool sound = false;
    if (enc == ProfileEncoding::Utf8 || enc == ProfileEncoding::Utf8Bom) sound = Utf8ToUtf16Strict(bytes, out);
    else if (enc == ProfileEncoding::Ansi) sound = AnsiToUtf16Strict(bytes, out);
    if (!sound) out = Decode(enc, bytes);
}

std::string Bom(ProfileEncoding enc) {
    if (enc == ProfileEncoding::Utf16LE) return "\xFF\xFE";
    if (enc == ProfileEncoding::Utf8Bom) return "\xEF\xBB\xBF";
    return {};
}

Document Parse(std::string_view bytes, ProfileEncoding plain) {
    Document doc;
    doc.exists = true;
    size_t unit = 1;
    std::optional<bool> ascii;  // whether the bytes are ASCII, once known
    bool decoded = false;       // doc.texts holds the whole file's text
    if (bytes.size() >= 2 && static_cast<unsigned char>(bytes[0]) == 0xFF &&
        static_cast<unsigned char>(bytes[1]) == 0xFE) {
        doc.encoding = ProfileEncoding::Utf16LE;
        bytes.remove_prefix(2);
        bytes = bytes.substr(0, bytes.size() & ~static_cast<size_t>(1));  // a torn last unit is dropped
        unit = 2;
    } else if (bytes.size() >= 3 && bytes.substr(0, 3) == "\xEF\xBB\xBF") {
        doc.encoding = ProfileEncoding::Utf8Bom;
        bytes.remove_prefix(3);
    } else if (plain == ProfileEncoding::Utf8 || plain == ProfileEncoding::Utf8Bom) {
        doc.encoding = ProfileEncoding::Utf8;
    } else {
        // Without a BOM: non-ASCII text that is valid UTF-8 is UTF-8, anything
        // else is in the ANSI code page.
        ascii = IsAsciiText(bytes);
        doc.encoding = (!AnsiCodePageIsUtf8() && !*ascii && Utf8ToUtf16Strict(bytes, doc.texts))
                           ? ProfileEncoding::Utf8
                           : ProfileEncoding::Ansi;
        decoded = doc.encoding == ProfileEncoding::Utf8;  // the probe's text is the file's
    }
    auto isLf = [&](size_t i) { return unit == 1 ? bytes[i] == '\n' : (bytes[i] == '\n' && bytes[i + 1] == 0); };
    auto isCr = [&](size_t i) { return unit == 1 ? bytes[i] == '\r' : (bytes[i] == '\r' && bytes[i + 1] == 0); };
    // The next line feed at or after i, or the end.
    auto nextLf = [&](size_t i) {
        if (unit == 1) return std::min(bytes.find('\n', i), bytes.size());
        while (i < bytes.size() && !isLf(i)) i += unit;
        return i;
    };
    doc.bytes = std::string(bytes);
    if (unit == 1 && !bytes.empty()) {  // the lines counted first: a Line is large to move
        size_t count = 1;
        for (const char *p = bytes.data(), *end = p + bytes.size();
             (p = static_cast<const char*>(std::memchr(p, '\n', static_cast<size_t>(end - p)))) != nullptr; ++p)
            ++count;
        doc.lines.reserve(count);
    }
    // The whole file is decoded at once where its text is that of its lines
    // decoded one by one: ASCII text in UTF-8 and in the code pages that keep
    // ASCII (each line's text where its bytes are), UTF-16LE (at half its
    // bytes' place), and other UTF-8, damaged or not (a damaged sequence
    // never takes a line feed or carriage return, so that each line's text
    // ends at the next line feed of the text). Other text is decoded a line
    // at a time.
    if (unit == 1 && !ascii) ascii = IsAsciiText(bytes);
    enum class Whole { No, AtBytes, ByLineFeeds } whole = Whole::No;
    if (unit == 2) {
        doc.texts = LeBytesToUtf16(bytes);
        whole = Whole::AtBytes;
    } else if (*ascii && (doc.encoding != ProfileEncoding::Ansi || AnsiCodePageKeepsAscii())) {
        Utf8ToUtf16Strict(bytes, doc.texts);
        whole = Whole::AtBytes;
    } else if (doc.encoding != ProfileEncoding::Ansi || AnsiCodePageIsUtf8()) {
        if (!decoded) doc.texts = Utf8ToUtf16(bytes);
        whole = Whole::ByLineFeeds;
    } else {
        doc.texts.reserve(bytes.size());
    }
    const std::u16string_view texts = doc.texts;  // while whole != Whole::No
    size_t textStart = 0;
    std::u16string text;
    bool eolSeen = false;
    size_t start = 0;
    while (start < bytes.size()) {
        size_t i = nextLf(start);
        Line& l = doc.lines.emplace_back();
        size_t contentEnd = i;
        if (i < bytes.size()) {
            if (contentEnd >= start + unit && isCr(contentEnd - unit)) {
                contentEnd -= unit;
                l.eol = LineEnd::CrLf;
            } else {
                l.eol = LineEnd::Lf;
            }
            if (!eolSeen) {
                doc.eol = l.eol;
                eolSeen = true;
            }
            i += unit;
        }
        l.rawAt = start;
        l.rawSize = i - start;
        if (whole == Whole::AtBytes) {
            l.textAt = start / unit;
            l.textSize = (contentEnd - start) / unit;
        } else if (whole == Whole::ByLineFeeds) {
            const size_t found = FindUnit(texts.substr(textStart), u'\n');
            const size_t lf = found == std::u16string_view::npos ? texts.size() : textStart + found;
            l.textAt = textStart;
            l.textSize = lf - textStart - (l.eol == LineEnd::CrLf ? 1 : 0);
            textStart = lf + 1;
        } else {
            DecodeInto(doc.encoding, bytes.substr(start, contentEnd - start), text);
            l.textAt = doc.texts.size();
            l.textSize = text.size();
            doc.texts += text;
        }
        Classify(l, TextOf(doc, l));
        start = i;
    }
    return doc;
}

// Makes the document's bytes (without the BOM) from its lines: each line as
// it was stored, a changed one from its text. Every line's bytes are then in
// the new bytes.
void Serialize(Document& doc) {
    // Each of the two line ends encoded once.
    const std::string crlf = Encode(doc.encoding, kCrLf), lf = Encode(doc.encoding, kLf);
    const auto endBytes = [&](LineEnd e) {
        return e == LineEnd::CrLf ? std::string_view(crlf)
               : e == LineEnd::Lf ? std::string_view(lf)
                                  : std::string_view();
    };
    // ASCII text has its own units as bytes in UTF-8 and in code pages that
    // keep ASCII: such a changed line is narrowed straight into its bytes.
    const bool asciiKept = doc.encoding == ProfileEncoding::Utf8 || doc.encoding == ProfileEncoding::Utf8Bom ||
                           (doc.encoding == ProfileEncoding::Ansi && AnsiCodePageKeepsAscii());
    const size_t unitBytes = doc.encoding == ProfileEncoding::Utf16LE ? 2 : 1;
    size_t total = 0;  // as it comes out for ASCII text
    for (const Line& l : doc.lines)
        total += l.dirty ? (l.textSize + 2) * unitBytes : l.rawSize + (l.endAdded ? 2 * unitBytes : 0);
    std::string out;
    out.reserve(total);
    for (Line& l : doc.lines) {
        const size_t at = out.size();
        if (l.dirty) {
            const std::u16string_view text = TextOf(doc, l);
            out.resize(at + text.size());
            if (!asciiKept || !NarrowAscii(text, out.data() + at)) {
                out.resize(at);
                out += Encode(doc.encoding, text);
            }
            out += endBytes(l.eol);
        } else {
            out += RawOf(doc, l);
            if (l.endAdded) out += endBytes(l.eol);
        }
        l.rawAt = at;
        l.rawSize = out.size() - at;
        l.dirty = l.endAdded = false;
    }
    doc.bytes.swap(out);
}

// ---- lookups and edits ----------------------------------------------------------

constexpr size_t npos = static_cast<size_t>(-1);

size_t FindSection(const Document& d, std::u16string_view name) {
    for (size_t i = 0; i < d.lines.size(); ++i)
        if (d.lines[i].kind == Kind::Section && SameName(NameOf(d, d.lines[i]), name)) return i;
    return npos;
}

size_t SectionEnd(const Document& d, size_t header) {
    size_t i = header + 1;
    while (i < d.lines.size() && d.lines[i].kind != Kind::Section) ++i;
    return i;
}

size_t FindKey(const Document& d, size_t header, std::u16string_view key) {
    const size_t end = SectionEnd(d, header);
    for (size_t i = header + 1; i < end; ++i)
        if (d.lines[i].kind == Kind::Entry && SameName(NameOf(d, d.lines[i]), key)) return i;
    return npos;
}

std::optional<std::u16string> Lookup(const Document& d, std::u16string_view section, std::u16string_view key) {
    const size_t s = FindSection(d, section);
    if (s == npos) return std::nullopt;
    const size_t k = FindKey(d, s, key);
    if (k == npos) return std::nullopt;
    return std::u16string(ValueOf(d, d.lines[k]));
}

std::vector<std::u16string> SectionNames(const Document& d) {
    std::vector<std::u16string> names;
    for (const Line& l : d.lines) {
        if (l.kind != Kind::Section) continue;
        bool seen = false;
        const std::u16string_view name = NameOf(d, l);
        for (const auto& n : names) seen = seen || SameName(n, name);
        if (!seen) names.emplace_back(name);
    }
    return names;
}

// The ...In listings and edits take the section's header line as FindSection
// gives it (npos: no such section), for callers that know it already.
std::vector<std::u16string> KeyNamesIn(const Document& d, size_t s) {
    std::vector<std::u16string> names;
    if (s == npos) return names;
    const size_t end = SectionEnd(d, s);
    for (size_t i = s + 1; i < end; ++i) {
        const Line& l = d.lines[i];
        if (l.kind != Kind::Entry) continue;
        bool seen = false;
        const std::u16string_view name = NameOf(d, l);
        for (const auto& n : names) seen = seen || SameName(n, name);
        if (!seen) names.emplace_back(name);
    }
    return names;
}

std::vector<std::u16string> KeyNames(const Document& d, std::u16string_view section) {
    return KeyNamesIn(d, FindSection(d, section));
}

// A new line at `pos`, its text the parts joined (see SetOwnText).
void InsertLine(Document& d, size_t pos, std::initializer_list<std::u16string_view> parts,
                std::optional<size_t> keySize = std::nullopt) {
    Line& l = d.lines.insert(pos);
    l.eol = d.eol;
    SetOwnText(d, l, parts, keySize);
}

// Gives the line before an insertion point a line end when it lacks one.
void EndLineBefore(Document& d, size_t pos) {
    if (pos == 0 || pos > d.lines.size()) return;
    Line& prev = d.lines[pos - 1];
    if (prev.eol != LineEnd::None) return;
    prev.eol = d.eol;
    if (!prev.dirty) prev.endAdded = true;  // its bytes as read, then the line end
}

// A section of its own at the end, holding the one key.
void AppendSection(Document& d, std::u16string_view section, std::u16string_view key, std::u16string_view value) {
    EndLineBefore(d, d.lines.size());
    InsertLine(d, d.lines.size(), {u"[", section, u"]"});
    InsertLine(d, d.lines.size(), {key, u"=", value}, key.size());
}

// A key's line given a new value; false when it has that value already.
bool ReplaceValue(Document& d, Line& l, std::u16string_view value) {
    if (SameUnits(ValueOf(d, l), value)) return false;  // keeps the line as written
    SetOwnText(d, l, {NameOf(d, l), u"=", value}, l.nameSize);
    return true;
}

// Where a new key of the section at `header` goes: after its last non-blank line.
size_t NewKeyLine(const Document& d, size_t header) {
    size_t pos = SectionEnd(d, header);
    while (pos > header + 1 && d.lines[pos - 1].kind == Kind::Blank) --pos;
    return pos;
}

void InsertKey(Document& d, size_t pos, std::u16string_view key, std::u16string_view value) {
    EndLineBefore(d, pos);
    InsertLine(d, pos, {key, u"=", value}, key.size());
}

bool SetValueIn(Document& d, size_t s, std::u16string_view section, std::u16string_view key,
                std::u16string_view value) {
    if (s == npos) {
        AppendSection(d, section, key, value);
        return true;
    }
    const size_t k = FindKey(d, s, key);
    if (k != npos) return ReplaceValue(d, d.lines[k], value);
    InsertKey(d, NewKeyLine(d, s), key, value);
    return true;
}

bool SetValue(Document& d, std::u16string_view section, std::u16string_view key, std::u16string_view value) {
    return SetValueIn(d, FindSection(d, section), section, key, value);
}

bool DeleteKeyIn(Document& d, size_t s, std::u16string_view key) {
    if (s == npos) return false;
    const size_t k = FindKey(d, s, key);
    if (k == npos) return false;
    EraseLines(d, k, k + 1);
    return true;
}

bool DeleteKey(Document& d, std::u16string_view section, std::u16string_view key) {
    return DeleteKeyIn(d, FindSection(d, section), key);
}

bool DeleteSection(Document& d, std::u16string_view section) {
    bool changed = false;
    for (;;) {
        const size_t s = FindSection(d, section);
        if (s == npos) return changed;
        changed = true;
        const size_t end = SectionEnd(d, s);
        EraseLines(d, s, end);
    }
}

bool HasLineBreak(std::u16string_view s) {
    const char16_t* p = s.data();
    const size_t n = s.size();
    size_t i = 0;
    for (; i + 4 <= n; i += 4)  // words without a control unit skipped whole
        if (AnyUnitBelow(FourUnits(p + i), u'\r' + 1)) break;
    if (i + 4 > n && (i == n || !AnyUnitBelow(TailUnits(p, n, u' '), u'\r' + 1))) return false;
    for (; i < n; ++i)
        if (p[i] <= u'\r' && (p[i] == u'\r' || p[i] == u'\n' || p[i] == 0)) return true;
    return false;
}

// Names and values that would change the structure of the file are refused.
bool ValidSection(std::u16string_view s) { return !HasLineBreak(s); }
bool ValidKey(std::u16string_view k) {
    const std::u16string_view t = TrimView(k);
    return !t.empty() && !HasLineBreak(k) && FindUnit(k, u'=') == std::u16string_view::npos && t[0] != u'[' &&
           t[0] != u';';
}
// A key's new value that the file cannot hold as its own line.
bool RefusedWrite(std::u16string_view section, std::u16string_view key, std::u16string_view value) {
    return !ValidSection(section) || !ValidKey(key) || HasLineBreak(value);
}

// ---- files -------------------------------------------------------------------------

struct FileId {
    dev_t dev = 0;
    ino_t ino = 0;
    off_t size = 0;
    int64_t mtimeNs = 0;
    bool operator==(const FileId&) const = default;
};

FileId IdOf(const struct stat& st) {
    return {st.st_dev, st.st_ino, st.st_size,
            static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec};
}

struct Cached {
    FileId id;
    ProfileEncoding plain;
    std::string codePage;  // ANSI text was decoded in this code page
    Document doc;
};

std::mutex& FilesLock() {
    static std::mutex m;
    return m;
}

std::map<std::string, Cached>& Cache() {
    static std::map<std::string, Cached> c;
    return c;
}

constexpr size_t kMaxCached = 32;

// The ANSI code page may be chosen from the installation settings on first
// use, which reads a file itself: settle it before taking the files lock.
void SettleCodePage() { (void)AnsiCodePageIsUtf8(); }

bool ReadAll(const std::string& path, std::string& out, int& err) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        err = errno;
        return false;
    }
    struct stat st {};
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || static_cast<uint64_t>(st.st_size) > kMaxFileSize) {
        err = S_ISDIR(st.st_mode) ? EISDIR : EFBIG;
        ::close(fd);
        return false;
    }
    out.clear();
    char buf[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            err = errno;
            ::close(fd);
            return false;
        }
        if (n == 0) break;
        out.append(buf, static_cast<size_t>(n));
        if (out.size() > kMaxFileSize) {
            err = EFBIG;
            ::close(fd);
            return false;
        }
    }
    ::close(fd);
    return true;
}

// The document of a file (empty when missing or unreadable). Caller holds the
// files lock.
Document& Load(const std::string& path, ProfileEncoding plain = ProfileEncoding::Ansi) {
    auto& cache = Cache();
    struct stat st {};
    const bool present = stat(path.c_str(), &st) == 0;
    const int statErr = errno;
    // Only files read in the ANSI code page depend on it. Asking for it may read
    // the installation settings, which would need the files lock held here.
    const std::string codePage = plain == ProfileEncoding::Ansi ? AnsiCodePage() : std::string();
    auto it = cache.find(path);
    if (present && it != cache.end() && it->second.doc.exists && it->second.id == IdOf(st) &&
        it->second.plain == plain && it->second.codePage == codePage)
        return it->second.doc;
    if (cache.size() >= kMaxCached && it == cache.end()) cache.erase(cache.begin());
    Cached& c = cache[path];
    if (!present) {
        c = Cached{};
        c.plain = plain;
        c.doc.unreadable = statErr != ENOENT && statErr != ENOTDIR;
        return c.doc;
    }
    c = Cached{};
    c.plain = plain;
    std::string bytes;
    int err = 0;
    if (!ReadAll(path, bytes, err)) {
        c.doc.unreadable = true;
        return c.doc;
    }
    c.doc = Parse(bytes, plain);
    c.id = IdOf(st);
    c.codePage = codePage;
    return c.doc;
}

// The file's bytes are `head` (a BOM, or nothing) and then `body`.
bool WriteAtomically(const std::string& path, std::string_view head, std::string_view body, DWORD& error) {
    UserFileError failure;
    if (WriteUserFile(path, {head, body}, &failure)) return true;
    switch (failure.code) {
    case ENOENT:
    case ENOTDIR: error = ERROR_PATH_NOT_FOUND; break;
    case ENOSPC:
    case EDQUOT: error = ERROR_DISK_FULL; break;
    default: error = ERROR_ACCESS_DENIED; break;
    }
    return false;
}

// Stores a changed document and records the new file in the cache.
bool Store(const std::string& path, Document& doc) {
    Serialize(doc);
    DWORD error = ERROR_SUCCESS;
    if (!WriteAtomically(path, Bom(doc.encoding), doc.bytes, error)) {
        Cache().erase(path);
        SetLastError(error);
        return false;
    }
    doc.exists = true;
    doc.unreadable = false;
    struct stat st {};
    if (stat(path.c_str(), &st) == 0) {
        Cache()[path].id = IdOf(st);
    } else {
        Cache().erase(path);
    }
    return true;
}

// Runs an edit on the file's document and stores it. A file that exists but
// cannot be read is never overwritten.
template <typename Edit>
bool Modify(const std::string& file, Edit edit) {
    const std::string path = ResolvePath(file);
    if (path.empty()) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return false;
    }
    SettleCodePage();
    std::lock_guard<std::mutex> g(FilesLock());
    Document& doc = Load(path);
    if (doc.unreadable) {
        Cache().erase(path);
        SetLastError(ERROR_ACCESS_DENIED);
        return false;
    }
    doc.index = {};
    if (!edit(doc)) return true;  // nothing to change
    return Store(path, doc);
}

template <typename Read>
auto WithDocument(const std::string& file, Read read) {
    const std::string path = ResolvePath(file);
    SettleCodePage();
    std::lock_guard<std::mutex> g(FilesLock());
    static const Document empty;
    const Document& doc = path.empty() ? empty : Load(path);
    return read(doc);
}

// ---- buffers -------------------------------------------------------------------------

template <typename Ch>
DWORD CopyValue(const std::basic_string<Ch>& v, Ch* out, DWORD size) {
    if (!out || size == 0) return 0;
    if (v.size() < size) {
        std::memcpy(out, v.data(), v.size() * sizeof(Ch));
        out[v.size()] = 0;
        return static_cast<DWORD>(v.size());
    }
    std::memcpy(out, v.data(), (size - 1) * sizeof(Ch));
    out[size - 1] = 0;
    SetLastError(ERROR_MORE_DATA);
    return size - 1;
}

// A double-NUL-terminated list; when it does not fit, the last name is cut
// and two NULs end the buffer, and the result is size - 2.
template <typename Ch>
DWORD CopyList(const std::vector<std::basic_string<Ch>>& names, Ch* out, DWORD size, bool cutAtBoundary) {
    if (!out || size == 0) return 0;
    if (size == 1) {
        out[0] = 0;
        return 0;
    }
    std::basic_string<Ch> flat;
    for (const auto& n : names) {
        flat += n;
        flat.push_back(0);
    }
    if (flat.size() + 1 <= size) {
        std::memcpy(out, flat.data(), flat.size() * sizeof(Ch));
        out[flat.size()] = 0;
        if (flat.empty()) out[1] = 0;
        return static_cast<DWORD>(flat.size());
    }
    const size_t room = size - 2;
    std::basic_string<Ch> fitted;
    for (const auto& n : names) {
        if (fitted.size() + n.size() + 1 <= room) {
            fitted += n;
            fitted.push_back(0);
            continue;
        }
        const size_t left = room - fitted.size();
        if constexpr (sizeof(Ch) == 1) {
            fitted += cutAtBoundary ? CutAtCharBoundary(n, left) : n.substr(0, left);
        } else {
            fitted += n.substr(0, left);
        }
        break;
    }
    fitted.resize(room, 0);
    std::memcpy(out, fitted.data(), room * sizeof(Ch));
    out[size - 2] = 0;
    out[size - 1] = 0;
    SetLastError(ERROR_MORE_DATA);
    return static_cast<DWORD>(room);
}

std::u16string FromW(const char16_t* s) { return s ? std::u16string(s) : std::u16string(); }

std::string PathFromW(const char16_t* s) { return s ? Utf16ToUtf8(s) : std::string(); }
std::string PathFromA(const char* s) { return s ? AnsiToUtf8(s) : std::string(); }

std::u16string DefaultOf(const std::u16string& def) {
    size_t e = def.size();
    while (e > 0 && def[e - 1] == u' ') --e;  // the profile calls drop the default's trailing blanks
    return def.substr(0, e);
}

UINT ParseInt(std::u16string_view v) {
    size_t i = 0;
    bool neg = false;
    if (i < v.size() && (v[i] == u'-' || v[i] == u'+')) neg = v[i++] == u'-';
    uint32_t n = 0;
    for (; i < v.size() && v[i] >= u'0' && v[i] <= u'9'; ++i) n = n * 10u + static_cast<uint32_t>(v[i] - u'0');
    return neg ? static_cast<UINT>(0u - n) : n;
}

// The value of each hex digit by its character, kNotHex for any other.
constexpr uint8_t kNotHex = 0x10;
constexpr std::array<uint8_t, 128> kHexValue = [] {
    std::array<uint8_t, 128> t{};
    for (size_t c = 0; c < t.size(); ++c) t[c] = kNotHex;
    for (uint8_t d = 0; d < 10; ++d) t['0' + d] = d;
    for (uint8_t d = 0; d < 6; ++d) t['A' + d] = t['a' + d] = static_cast<uint8_t>(10 + d);
    return t;
}();

// The hex text is checked (digits and checksum) before anything is written,
// so that a damaged value leaves the data as it was. Structures are decoded
// in one pass into a buffer (setup files hold many of them, some large).
bool DecodeStruct(std::u16string_view v, void* data, UINT size) {
    if (v.size() != (static_cast<size_t>(size) + 1) * 2) return false;
    uint8_t small[1024];
    std::vector<uint8_t> large;
    uint8_t* bytes = small;
    if (static_cast<size_t>(size) + 1 > sizeof small) {
        large.resize(static_cast<size_t>(size) + 1);
        bytes = large.data();
    }
    const char16_t* hex = v.data();
    const uint8_t* value = kHexValue.data();
    unsigned bad = 0;  // collects bits that only a non-digit sets
    uint8_t sum = 0;
    const size_t count = static_cast<size_t>(size) + 1;  // the checksum byte included
    size_t i = 0;
    uint64_t wide = 0;  // collects the bits of units beyond ASCII
    // Four bytes (eight digits, two words) at a time; the units of a word
    // are taken in little-endian order.
    for (; std::endian::native == std::endian::little && i + 4 <= count; i += 4) {
        const uint64_t w0 = FourUnits(hex + 2 * i), w1 = FourUnits(hex + 2 * i + 4);
        wide |= w0 | w1;
        const uint8_t d[8] = {value[w0 & 0x7F],         value[(w0 >> 16) & 0x7F], value[(w0 >> 32) & 0x7F],
                              value[(w0 >> 48) & 0x7F], value[w1 & 0x7F],         value[(w1 >> 16) & 0x7F],
                              value[(w1 >> 32) & 0x7F], value[(w1 >> 48) & 0x7F]};
        bad |= (d[0] | d[1] | d[2] | d[3] | d[4] | d[5] | d[6] | d[7]) & kNotHex;
        const uint8_t four[4] = {static_cast<uint8_t>(d[0] << 4 | d[1]), static_cast<uint8_t>(d[2] << 4 | d[3]),
                                 static_cast<uint8_t>(d[4] << 4 | d[5]), static_cast<uint8_t>(d[6] << 4 | d[7])};
        std::memcpy(bytes + i, four, sizeof four);
        sum = static_cast<uint8_t>(sum + four[0] + four[1] + four[2] + four[3]);
    }
    if ((wide & 0xFF80FF80FF80FF80ull) != 0) bad = 1;
    for (; i < count; ++i) {
        const char16_t h = hex[2 * i], l = hex[2 * i + 1];
        const uint8_t hv = value[h & 0x7F], lv = value[l & 0x7F];
        bad |= ((h | l) & 0xFF80u) | ((hv | lv) & kNotHex);
        bytes[i] = static_cast<uint8_t>(hv << 4 | lv);
        sum = static_cast<uint8_t>(sum + bytes[i]);
    }
    // The last byte is the sum of the others.
    if (bad != 0 || static_cast<uint8_t>(sum - bytes[size]) != bytes[size]) return false;
    if (size > 0) std::memcpy(data, bytes, size);
    return true;
}

// The two hex digits of each byte value, as the two UTF-16 units of a word
// in memory order.
constexpr std::array<uint32_t, 256> kHexPairs = [] {
    std::array<uint32_t, 256> t{};
    constexpr char16_t digits[] = u"0123456789ABCDEF";
    for (size_t b = 0; b < t.size(); ++b) {
        const char16_t pair[2] = {digits[b >> 4], digits[b & 15]};
        t[b] = std::endian::native == std::endian::little ? (uint32_t{pair[1]} << 16 | pair[0])
                                                          : (uint32_t{pair[0]} << 16 | pair[1]);
    }
    return t;
}();

// Made a block at a time and appended (a string made at its full length
// would first be filled unit by unit).
std::u16string EncodeStruct(const void* data, UINT size) {
    std::u16string out;
    out.reserve((static_cast<size_t>(size) + 1) * 2);
    const uint32_t* pairs = kHexPairs.data();
    const auto* p = static_cast<const uint8_t*>(data);
    uint8_t sum = 0;
    constexpr size_t kBlock = 128;  // bytes
    char16_t hex[2 * kBlock];
    for (size_t at = 0; at < size; at += kBlock) {
        const size_t n = std::min<size_t>(kBlock, size - at);
        const uint8_t* b = p + at;
        size_t i = 0;
        for (; i + 4 <= n; i += 4) {  // four bytes a step
            const uint32_t four[4] = {pairs[b[i]], pairs[b[i + 1]], pairs[b[i + 2]], pairs[b[i + 3]]};
            sum = static_cast<uint8_t>(sum + b[i] + b[i + 1] + b[i + 2] + b[i + 3]);
            std::memcpy(hex + 2 * i, four, sizeof four);
        }
        for (; i < n; ++i) {
            sum = static_cast<uint8_t>(sum + b[i]);
            std::memcpy(hex + 2 * i, pairs + b[i], sizeof(uint32_t));
        }
        out.append(hex, 2 * n);
    }
    std::memcpy(hex, pairs + sum, sizeof(uint32_t));
    out.append(hex, 2);
    return out;
}

std::optional<std::u16string_view> ViewOf(const std::optional<std::u16string>& v) {
    if (!v) return std::nullopt;
    return std::u16string_view(*v);
}

// A key's value as the integer and structure calls give it.
// (v: the value, nothing when the key is missing)
UINT IntValue(std::optional<std::u16string_view> v, INT defaultValue) {
    if (!v || v->empty()) return static_cast<UINT>(defaultValue);
    return ParseInt(*v);
}

BOOL StructValue(std::optional<std::u16string_view> v, void* data, UINT size) {
    if (!v) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return FALSE;
    }
    if (!DecodeStruct(*v, data, size)) {
        SetLastError(ERROR_INVALID_DATA);
        return FALSE;
    }
    SetLastError(ERROR_SUCCESS);
    return TRUE;
}

// Shared core of the string calls: the value, or the list of names.
struct StringResult {
    bool isList = false;
    bool found = false;
    std::u16string value;
    std::vector<std::u16string> names;
};

StringResult QueryString(const std::string& file, const char16_t* section, const char16_t* key) {
    return WithDocument(file, [&](const Document& d) {
        StringResult r;
        if (!section) {
            r.isList = true;
            r.names = SectionNames(d);
            r.found = d.exists;
        } else if (!key) {
            r.isList = true;
            r.names = KeyNames(d, section);
            r.found = FindSection(d, section) != npos;
        } else if (auto v = Lookup(d, section, key)) {
            r.found = true;
            r.value = *v;
        }
        return r;
    });
}

bool WriteString(const std::string& file, const char16_t* section, const char16_t* key, const char16_t* value) {
    if (!section || file.empty()) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return false;
    }
    const std::u16string s = section;
    if (!key) {
        if (!ValidSection(s)) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return false;
        }
        return Modify(file, [&](Document& d) { return DeleteSection(d, s); });
    }
    const std::u16string k = key;
    if (!value) return Modify(file, [&](Document& d) { return DeleteKey(d, s, k); });
    const std::u16string v = value;
    if (RefusedWrite(s, k, v)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return false;
    }
    return Modify(file, [&](Document& d) { return SetValue(d, s, Trim(k), v); });
}

}  // namespace

// ---- W calls --------------------------------------------------------------------------

DWORD GetPrivateProfileStringW(const char16_t* section, const char16_t* key, const char16_t* defaultValue,
                               char16_t* out, DWORD size, const char16_t* file) {
    const StringResult r = QueryString(PathFromW(file), section, key);
    SetLastError(r.found ? ERROR_SUCCESS : ERROR_FILE_NOT_FOUND);
    if (r.isList) return CopyList(r.names, out, size, false);
    return CopyValue(r.found ? r.value : DefaultOf(FromW(defaultValue)), out, size);
}

UINT GetPrivateProfileIntW(const char16_t* section, const char16_t* key, INT defaultValue, const char16_t* file) {
    if (!section || !key) return static_cast<UINT>(defaultValue);
    const auto v = ReadProfileValue(PathFromW(file), section, key);
    return IntValue(ViewOf(v), defaultValue);
}

BOOL GetPrivateProfileStructW(const char16_t* section, const char16_t* key, void* data, UINT size,
                              const char16_t* file) {
    if (!section || !key || (!data && size)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    const auto v = ReadProfileValue(PathFromW(file), section, key);
    return StructValue(ViewOf(v), data, size);
}

BOOL WritePrivateProfileStringW(const char16_t* section, const char16_t* key, const char16_t* value,
                                const char16_t* file) {
    return WriteString(PathFromW(file), section, key, value) ? TRUE : FALSE;
}

BOOL WritePrivateProfileStructW(const char16_t* section, const char16_t* key, const void* data, UINT size,
                                const char16_t* file) {
    if (!data) return WritePrivateProfileStringW(section, key, nullptr, file);
    const std::u16string hex = EncodeStruct(data, size);
    return WritePrivateProfileStringW(section, key, hex.c_str(), file);
}

// ---- A calls ---------------------------------------------------------------------------

namespace {
std::optional<std::u16string> FromA(const char* s) {
    if (!s) return std::nullopt;
    return AnsiToUtf16(s);
}
const char16_t* Ptr(const std::optional<std::u16string>& s) { return s ? s->c_str() : nullptr; }
}  // namespace

DWORD GetPrivateProfileStringA(const char* section, const char* key, const char* defaultValue, char* out, DWORD size,
                               const char* file) {
    const auto s = FromA(section), k = FromA(key);
    const StringResult r = QueryString(PathFromA(file), Ptr(s), Ptr(k));
    SetLastError(r.found ? ERROR_SUCCESS : ERROR_FILE_NOT_FOUND);
    if (r.isList) {
        std::vector<std::string> names;
        for (const auto& n : r.names) names.push_back(Utf16ToAnsi(n));
        return CopyList(names, out, size, true);
    }
    const std::string v = Utf16ToAnsi(r.found ? r.value : DefaultOf(FromA(defaultValue).value_or(u"")));
    if (!out || size == 0) return 0;
    if (v.size() < size) return CopyValue(v, out, size);
    // Never hand back half a character.
    const std::string cut = CutAtCharBoundary(v, size - 1);
    std::memcpy(out, cut.data(), cut.size());
    out[cut.size()] = 0;
    SetLastError(ERROR_MORE_DATA);
    return static_cast<DWORD>(cut.size());
}

UINT GetPrivateProfileIntA(const char* section, const char* key, INT defaultValue, const char* file) {
    const auto s = FromA(section), k = FromA(key);
    const std::u16string f = Utf8ToUtf16(PathFromA(file));
    return GetPrivateProfileIntW(Ptr(s), Ptr(k), defaultValue, file ? f.c_str() : nullptr);
}

BOOL GetPrivateProfileStructA(const char* section, const char* key, void* data, UINT size, const char* file) {
    const auto s = FromA(section), k = FromA(key);
    const std::u16string f = Utf8ToUtf16(PathFromA(file));
    return GetPrivateProfileStructW(Ptr(s), Ptr(k), data, size, file ? f.c_str() : nullptr);
}

BOOL WritePrivateProfileStringA(const char* section, const char* key, const char* value, const char* file) {
    const auto s = FromA(section), k = FromA(key), v = FromA(value);
    return WriteString(PathFromA(file), Ptr(s), Ptr(k), Ptr(v)) ? TRUE : FALSE;
}

BOOL WritePrivateProfileStructA(const char* section, const char* key, const void* data, UINT size, const char* file) {
    const auto s = FromA(section), k = FromA(key);
    if (!data) return WriteString(PathFromA(file), Ptr(s), Ptr(k), nullptr) ? TRUE : FALSE;
    const std::u16string hex = EncodeStruct(data, size);
    return WriteString(PathFromA(file), Ptr(s), Ptr(k), hex.c_str()) ? TRUE : FALSE;
}

// ---- C++ forms -------------------------------------------------------------------------

std::optional<std::u16string> ReadProfileValue(const std::string& file, std::u16string_view section,
                                               std::u16string_view key) {
    return WithDocument(file, [&](const Document& d) { return Lookup(d, section, key); });
}

std::u16string GetProfileText(const std::string& file, std::u16string_view section, std::u16string_view key,
                              std::u16string_view defaultValue) {
    return ReadProfileValue(file, section, key).value_or(DefaultOf(std::u16string(defaultValue)));
}

std::string GetProfileTextUtf8(const std::string& file, std::string_view section, std::string_view key,
                               std::string_view defaultValue) {
    return Utf16ToUtf8(GetProfileText(file, Utf8ToUtf16(section), Utf8ToUtf16(key), Utf8ToUtf16(defaultValue)));
}

bool WriteProfileText(const std::string& file, std::u16string_view section, std::u16string_view key,
                      std::optional<std::u16string_view> value) {
    const std::u16string s(section), k(key);
    if (!value) return WriteString(file, s.c_str(), k.c_str(), nullptr);
    if (HasLineBreak(s) || HasLineBreak(k) || HasLineBreak(*value)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return false;
    }
    const std::u16string v(*value);
    return WriteString(file, s.c_str(), k.c_str(), v.c_str());
}

bool WriteProfileTextUtf8(const std::string& file, std::string_view section, std::string_view key,
                          std::optional<std::string_view> value) {
    std::optional<std::u16string> v;
    if (value) v = Utf8ToUtf16(*value);
    std::optional<std::u16string_view> vv;
    if (v) vv = *v;
    return WriteProfileText(file, Utf8ToUtf16(section), Utf8ToUtf16(key), vv);
}

bool DeleteProfileSection(const std::string& file, std::u16string_view section) {
    const std::u16string s(section);
    if (HasLineBreak(s)) return false;
    return WriteString(file, s.c_str(), nullptr, nullptr);
}

std::vector<std::u16string> ProfileSectionNames(const std::string& file) {
    return WithDocument(file, [](const Document& d) { return SectionNames(d); });
}

std::vector<std::u16string> ProfileKeyNames(const std::string& file, std::u16string_view section) {
    return WithDocument(file, [&](const Document& d) { return KeyNames(d, section); });
}

std::optional<ProfileEncoding> ProfileFileEncoding(const std::string& file) {
    return WithDocument(file, [](const Document& d) -> std::optional<ProfileEncoding> {
        if (!d.exists) return std::nullopt;
        return d.encoding;
    });
}

bool SetProfileFileEncoding(const std::string& file, ProfileEncoding encoding) {
    return Modify(file, [&](Document& d) {
        if (d.encoding == encoding && d.exists) return false;
        d.encoding = encoding;
        for (Line& l : d.lines) l.dirty = true;  // re-encoded from their text
        return true;
    });
}

bool ReplaceProfileFile(const std::string& file, const std::string& bytes) {
    const std::string path = ResolvePath(file);
    if (path.empty()) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return false;
    }
    std::lock_guard<std::mutex> g(FilesLock());
    Cache().erase(path);
    DWORD error = ERROR_SUCCESS;
    if (!WriteAtomically(path, {}, bytes, error)) {
        SetLastError(error);
        return false;
    }
    return true;
}

// ---- documents --------------------------------------------------------------------------

struct ProfileDocument::State {
    std::string path;      // resolved; empty when the name cannot be a file
    std::string codePage;  // the ANSI text was decoded in this code page
    Document doc;
    bool changed = false;  // since read or last stored
    Cached read;           // the file's reading as taken from the cache, without its document

    State() = default;
    State(const State&) = delete;
    State& operator=(const State&) = delete;
    // An unchanged reading goes back to the cache for the next reader, unless
    // the file was read again meanwhile (the cache checks the file each time).
    ~State() {
        if (changed || path.empty() || !doc.exists) return;
        std::lock_guard<std::mutex> g(FilesLock());
        auto& cache = Cache();
        if (cache.count(path)) return;
        if (cache.size() >= kMaxCached) cache.erase(cache.begin());
        read.doc = std::move(doc);
        cache.emplace(path, std::move(read));
    }

    // Callers ask for hundreds of keys of large files: the first section of
    // each name and the first key of each name in it are indexed (in the
    // document, so that the index goes with it through the cache), built on
    // first use. A key is held by its section and its distance from the
    // section's header, so that a key added inside a section moves only the
    // headers after it. Other edits (a key removed) drop the index.
    Document::Index& index() { return doc.index; }
    const Document::Index& index() const { return doc.index; }

    static constexpr size_t kNone = static_cast<size_t>(-1);

    size_t SectionSlot(std::u16string_view name) const {
        const NameTable::Slot* s = index().sections.Find(FoldedHash(name), [&](const NameTable::Slot& slot) {
            return SameName(NameOf(doc, doc.lines[index().headers[slot.section]]), name);
        });
        return s ? s->section : kNone;
    }

    const NameTable::Slot* KeySlot(size_t slot, std::u16string_view key, uint64_t hash) const {
        const size_t header = index().headers[slot];
        return index().keys.Find(hash, [&](const NameTable::Slot& candidate) {
            return candidate.section == slot && SameName(NameOf(doc, doc.lines[header + candidate.offset]), key);
        });
    }

    // The line of a key of an indexed section, or npos.
    size_t KeyLine(size_t slot, std::u16string_view key) const {
        const NameTable::Slot* k = KeySlot(slot, key, FoldedHash(key, slot + 1));
        return k ? index().headers[slot] + k->offset : npos;
    }

    // Indexes the line at `line` as a key of the section in `slot` when it
    // is the first of its name there.
    void IndexKey(size_t slot, size_t line) {
        const std::u16string_view name = NameOf(doc, doc.lines[line]);
        const uint64_t hash = FoldedHash(name, slot + 1);
        if (KeySlot(slot, name, hash)) return;
        index().keys.Add({hash, slot, line - index().headers[slot]});
    }

    // Indexes the header at `line` when it is the first of its name;
    // returns its slot, or kNone.
    size_t IndexSection(size_t line) {
        const std::u16string_view name = NameOf(doc, doc.lines[line]);
        if (SectionSlot(name) != kNone) return kNone;
        index().headers.push_back(line);
        index().sections.Add({FoldedHash(name), index().headers.size() - 1, 0});
        index().lastKnown = false;
        index().nextKeySlot = kNone;
        return index().headers.size() - 1;
    }

    void BuildIndex() {
        index().headers.clear();
        index().sections.Clear();
        index().keys.Clear();
        index().keys.Reserve(doc.lines.size());  // at most one key a line
        index().lastKnown = false;
        index().nextKeySlot = kNone;
        size_t slot = kNone;
        for (size_t i = 0; i < doc.lines.size(); ++i) {
            const Kind kind = doc.lines[i].kind;
            if (kind == Kind::Section) slot = IndexSection(i);
            else if (kind == Kind::Entry && slot != kNone) IndexKey(slot, i);
        }
        index().built = true;
    }

    // The slot of the first section of a name, or kNone.
    size_t Section(std::u16string_view name) {
        Document::Index& ix = index();
        if (!ix.built) BuildIndex();
        if (ix.lastKnown && SameUnits(ix.lastSection, name)) return ix.lastSlot;
        ix.lastSlot = SectionSlot(name);
        ix.lastSection.assign(name);
        ix.lastKnown = true;
        return ix.lastSlot;
    }

    size_t HeaderOf(size_t slot) const { return slot == kNone ? npos : index().headers[slot]; }

    // The value of a key in the document, or nothing.
    std::optional<std::u16string_view> Find(std::u16string_view section, std::u16string_view key) {
        const size_t slot = Section(section);
        if (slot == kNone) return std::nullopt;
        const size_t k = KeyLine(slot, key);
        if (k == npos) return std::nullopt;
        return ValueOf(doc, doc.lines[k]);
    }

    // Sets a key (its name trimmed); true when the lines changed.
    bool SetValue(std::u16string_view section, std::u16string_view key, std::u16string_view value) {
        const size_t slot = Section(section);
        if (slot == kNone) {
            const size_t at = doc.lines.size();
            index().nextKeySlot = kNone;
            AppendSection(doc, section, key, value);
            // The header's name is the section name as the line reads it.
            const size_t added = doc.lines[at].kind == Kind::Section ? IndexSection(at) : kNone;
            if (added != kNone && doc.lines[at + 1].kind == Kind::Entry) IndexKey(added, at + 1);
            return true;
        }
        const uint64_t hash = FoldedHash(key, slot + 1);
        if (const NameTable::Slot* k = KeySlot(slot, key, hash))
            return ReplaceValue(doc, doc.lines[index().headers[slot] + k->offset], value);
        Document::Index& ix = index();
        const size_t header = ix.headers[slot];
        // After a key inserted into the section, the next goes right after it.
        const size_t pos = ix.nextKeySlot == slot ? ix.nextKeyLine : NewKeyLine(doc, header);
        InsertKey(doc, pos, key, value);
        ix.nextKeySlot = slot;
        ix.nextKeyLine = pos + 1;
        // Only blank lines of the section follow the new key: the keys before
        // it keep their offsets, the sections after it move down a line (the
        // headers are held in file order).
        std::vector<size_t>& headers = index().headers;
        for (size_t *h = headers.data() + slot + 1, *end = headers.data() + headers.size(); h != end; ++h) ++*h;
        // The key is new to the section, and its line reads the name as given.
        if (doc.lines[pos].kind == Kind::Entry) index().keys.Add({hash, slot, pos - header});
        return true;
    }

    // Sets a key whose names and value have been checked (see
    // ProfileDocument::Set).
    void SetChecked(std::u16string_view section, std::u16string_view key, std::u16string_view value) {
        changed = SetValue(section, TrimView(key), value) || changed;
    }

    // Stores the changes (see ProfileDocument::Save and SaveAndRelease).
    bool Save(bool release);

    // Deletes a key (its name as given); true when the lines changed.
    bool DeleteValue(std::u16string_view section, std::u16string_view key) {
        const size_t slot = Section(section);
        if (slot == kNone) return false;
        const size_t k = KeyLine(slot, key);
        if (k == npos) return false;
        EraseLines(doc, k, k + 1);
        index().built = false;
        return true;
    }
};

ProfileDocument::ProfileDocument(const std::string& file) : m_state(std::make_unique<State>()) {
    State& m = *m_state;
    m.path = ResolvePath(file);
    if (m.path.empty()) return;
    SettleCodePage();
    std::lock_guard<std::mutex> g(FilesLock());
    // The document takes the file's reading over rather than copying it, and
    // gives it back unchanged when done (see ~State); Save hands the stored
    // one back.
    win::Load(m.path);
    auto it = Cache().find(m.path);
    m.doc = std::move(it->second.doc);
    m.read = std::move(it->second);
    Cache().erase(it);
    m.codePage = AnsiCodePage();
}

ProfileDocument::~ProfileDocument() = default;
ProfileDocument::ProfileDocument(ProfileDocument&&) noexcept = default;
ProfileDocument& ProfileDocument::operator=(ProfileDocument&&) noexcept = default;

bool ProfileDocument::Exists() const { return m_state->doc.exists; }

std::optional<std::u16string> ProfileDocument::Get(std::u16string_view section, std::u16string_view key) const {
    const auto v = m_state->Find(section, key);
    if (!v) return std::nullopt;
    return std::u16string(*v);
}

std::optional<std::u16string_view> ProfileDocument::GetView(std::u16string_view section,
                                                            std::u16string_view key) const {
    return m_state->Find(section, key);
}

UINT ProfileDocument::GetInt(std::u16string_view section, std::u16string_view key, INT defaultValue) const {
    return IntValue(m_state->Find(section, key), defaultValue);
}

bool ProfileDocument::GetStruct(std::u16string_view section, std::u16string_view key, void* data, UINT size) const {
    if (!data && size) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return false;
    }
    return StructValue(m_state->Find(section, key), data, size) != FALSE;
}

std::vector<std::u16string> ProfileDocument::KeyNames(std::u16string_view section) const {
    State& m = *m_state;
    return KeyNamesIn(m.doc, m.HeaderOf(m.Section(section)));
}

bool ProfileDocument::Set(std::u16string_view section, std::u16string_view key,
                          std::optional<std::u16string_view> value) {
    State& m = *m_state;
    if (value && RefusedWrite(section, key, *value)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return false;
    }
    if (value) m.SetChecked(section, key, *value);
    else m.changed = m.DeleteValue(section, key) || m.changed;
    return true;
}

bool ProfileDocument::SetStruct(std::u16string_view section, std::u16string_view key, const void* data, UINT size) {
    if (!data) return Set(section, key, std::nullopt);
    // Hex digits never break a line: only the names are checked.
    if (!ValidSection(section) || !ValidKey(key)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return false;
    }
    m_state->SetChecked(section, key, EncodeStruct(data, size));
    return true;
}

bool ProfileDocument::Save() { return m_state->Save(false); }

bool ProfileDocument::SaveAndRelease() { return m_state->Save(true); }

bool ProfileDocument::State::Save(bool release) {
    State& m = *this;
    if (!m.changed) return true;
    if (m.path.empty()) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return false;
    }
    if (m.doc.unreadable) {  // a file that exists but cannot be read is never overwritten
        SetLastError(ERROR_ACCESS_DENIED);
        return false;
    }
    std::lock_guard<std::mutex> g(FilesLock());
    // The stored document becomes the file's reading, as a single write's does.
    auto& cache = Cache();
    if (cache.size() >= kMaxCached && cache.find(m.path) == cache.end()) cache.erase(cache.begin());
    Cached& c = cache[m.path];
    c = Cached{};
    c.plain = ProfileEncoding::Ansi;
    c.codePage = m.codePage;
    if (release) {  // the document itself becomes the reading, no copy of it
        if (!Store(m.path, m.doc)) return false;
        const auto stored = cache.find(m.path);  // gone when the file could not be looked at again
        if (stored != cache.end()) stored->second.doc = std::move(m.doc);
        m.doc = Document{};
        m.changed = false;
        return true;
    }
    c.doc = m.doc;
    if (!Store(m.path, c.doc)) return false;
    m.doc.exists = true;
    m.changed = false;
    return true;
}

namespace {

// Only the first section of a name counts, as for the profile calls.
std::vector<ProfileSnapshot::Entry> EntriesOf(const Document& d) {
    std::vector<ProfileSnapshot::Entry> entries;
    std::unordered_set<std::u16string> seen;
    std::u16string section;
    bool inSection = false;
    for (const Line& l : d.lines) {
        if (l.kind == Kind::Section) {
            section = NameOf(d, l);
            inSection = seen.insert(Folded(section)).second;
        } else if (l.kind == Kind::Entry && inSection) {
            entries.push_back({section, std::u16string(NameOf(d, l)), std::u16string(ValueOf(d, l))});
        }
    }
    return entries;
}

}  // namespace

ProfileSnapshot ProfileSnapshot::Load(const std::string& file, ProfileEncoding plain) {
    ProfileSnapshot snap;
    const std::string path = ResolvePath(file);
    if (path.empty()) return snap;
    if (plain == ProfileEncoding::Ansi) SettleCodePage();
    std::lock_guard<std::mutex> g(FilesLock());
    const Document& d = win::Load(path, plain);
    snap.m_status = d.unreadable ? Status::Unreadable : (d.exists ? Status::Ok : Status::Missing);
    snap.m_entries = EntriesOf(d);
    snap.IndexEntries();
    return snap;
}

ProfileSnapshot ProfileSnapshot::FromBytes(std::string_view bytes, ProfileEncoding plain) {
    if (plain == ProfileEncoding::Ansi) SettleCodePage();
    ProfileSnapshot snap;
    snap.m_status = Status::Ok;
    snap.m_entries = EntriesOf(Parse(bytes, plain));
    snap.IndexEntries();
    return snap;
}

namespace {

// Section and key names as one text, folded as SameName compares them; the
// section's length leads, so that no two pairs give the same text.
std::u16string FoldedPair(std::u16string_view section, std::u16string_view key) {
    std::u16string text;
    text.reserve(2 + section.size() + key.size());
    text.push_back(static_cast<char16_t>(section.size() >> 16));
    text.push_back(static_cast<char16_t>(section.size() & 0xFFFF));
    for (char16_t c : section) text.push_back(Fold(c));
    for (char16_t c : key) text.push_back(Fold(c));
    return text;
}

}  // namespace

void ProfileSnapshot::IndexEntries() {
    m_first.clear();
    m_first.reserve(m_entries.size());
    for (size_t i = 0; i < m_entries.size(); ++i)
        m_first.emplace(FoldedPair(m_entries[i].section, m_entries[i].key), i);
}

std::optional<std::u16string> ProfileSnapshot::Get(std::u16string_view section, std::u16string_view key) const {
    const auto it = m_first.find(FoldedPair(section, key));
    if (it == m_first.end()) return std::nullopt;
    return m_entries[it->second].value;
}

std::optional<std::string> ProfileSnapshot::GetUtf8(std::string_view section, std::string_view key) const {
    auto v = Get(Utf8ToUtf16(section), Utf8ToUtf16(key));
    if (!v) return std::nullopt;
    return Utf16ToUtf8(*v);
}

}  // namespace win
