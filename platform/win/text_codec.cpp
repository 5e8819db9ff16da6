#include "platform/win/text_codec.h"

#include "platform/win/ascii_units.h"
#include "platform/win/install_settings.h"
#include "platform/win/last_error.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <iconv.h>
#include <mutex>
#include <type_traits>
#include <vector>

namespace win {

namespace {

// ---- UTF-8 ------------------------------------------------------------------

// Decodes one code point at s[0..n). Returns the bytes taken (>= 1) and sets
// cp, or sets cp to -1 for an invalid sequence, taking its maximal valid
// prefix (at least one byte) so that each bad subpart gives one replacement.
size_t DecodeUtf8(const unsigned char* s, size_t n, int32_t& cp) {
    const unsigned char b0 = s[0];
    if (b0 < 0x80) {
        cp = b0;
        return 1;
    }
    size_t len;
    int32_t value;
    unsigned char lo = 0x80, hi = 0xBF;
    if (b0 >= 0xC2 && b0 <= 0xDF) {
        len = 2;
        value = b0 & 0x1F;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
        len = 3;
        value = b0 & 0x0F;
        if (b0 == 0xE0) lo = 0xA0;
        if (b0 == 0xED) hi = 0x9F;  // no surrogates
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
        len = 4;
        value = b0 & 0x07;
        if (b0 == 0xF0) lo = 0x90;
        if (b0 == 0xF4) hi = 0x8F;
    } else {
        cp = -1;
        return 1;
    }
    for (size_t i = 1; i < len; ++i) {
        if (i >= n) {
            cp = -1;
            return i;
        }
        const unsigned char b = s[i];
        const unsigned char l = (i == 1) ? lo : 0x80;
        const unsigned char h = (i == 1) ? hi : 0xBF;
        if (b < l || b > h) {
            cp = -1;
            return i;
        }
        value = (value << 6) | (b & 0x3F);
    }
    cp = value;
    return len;
}

void AppendUtf8(std::string& out, uint32_t cp) {
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

// Returns false on the first invalid sequence when strict; else replaces.
// ASCII text has the same units in UTF-8 and UTF-16 (and in the code pages
// that keep it): copied unit for unit, the common case of names and keys.
// False when the text is not ASCII; `out` is then to be replaced.
template <typename From>
bool IsAscii(std::basic_string_view<From> text) {
    const From* s = text.data();
    const size_t n = text.size();
    size_t i = 0;
    if constexpr (sizeof(From) == 1) {  // eight bytes at a time: whole files pass here
        for (; i + 8 <= n; i += 8) {
            uint64_t word;
            std::memcpy(&word, s + i, 8);
            if (word & 0x8080808080808080ull) return false;
        }
    } else if constexpr (sizeof(From) == 2) {  // four units at a time: whole lines stored
        for (; i + 4 <= n; i += 4) {
            uint64_t word;
            std::memcpy(&word, s + i, 8);
            if (word & 0xFF80FF80FF80FF80ull) return false;
        }
    }
    for (; i < n; ++i)
        if (static_cast<std::make_unsigned_t<From>>(s[i]) >= 0x80) return false;
    return true;
}

// Four ASCII bytes as four little-endian UTF-16 units.
constexpr uint64_t WidenFour(uint32_t four) {
    return (four & 0xFFull) | (uint64_t{four & 0xFF00u} << 8) | (uint64_t{four & 0xFF0000u} << 16) |
           (uint64_t{four & 0xFF000000u} << 24);
}

// ASCII bytes appended as UTF-16 units, four at a time through a small
// buffer (whole files are widened here).
void AppendAsciiUnits(std::string_view ascii, std::u16string& out) {
    constexpr size_t kChunk = 256;
    char16_t chunk[kChunk];
    const char* s = ascii.data();
    size_t left = ascii.size();
    while (left > 0) {
        const size_t n = left < kChunk ? left : kChunk;
        size_t i = 0;
        if constexpr (std::endian::native == std::endian::little) {
            for (; i + 4 <= n; i += 4) {
                uint32_t four;
                std::memcpy(&four, s + i, 4);
                const uint64_t units = WidenFour(four);
                std::memcpy(chunk + i, &units, 8);
            }
        }
        for (; i < n; ++i) chunk[i] = static_cast<char16_t>(s[i]);
        out.append(chunk, n);
        s += n;
        left -= n;
    }
}

// Copies `n` units into `units` as units of the other width, checking in the
// same pass that they are ASCII (false when not: `units` is then garbage).
template <typename To, typename From>
bool CopyAsciiUnits(const From* s, size_t n, To* units) {
    uint32_t seen = 0;
    size_t i = 0;
    // A word at a time, the last word overlapping the one before it (no
    // copies of a variable length: short texts come by the hundred).
    if constexpr (sizeof(From) == 1 && sizeof(To) == 2 && std::endian::native == std::endian::little) {
        const auto widen = [&](size_t at, uint64_t& seenWords) {
            uint64_t word;
            std::memcpy(&word, s + at, 8);
            seenWords |= word;
            const uint64_t wide[2] = {WidenFour(static_cast<uint32_t>(word)),
                                      WidenFour(static_cast<uint32_t>(word >> 32))};
            std::memcpy(units + at, wide, sizeof wide);
        };
        if (n >= 8) {
            uint64_t seenWords = 0;
            for (; i + 8 <= n; i += 8) widen(i, seenWords);
            if (i < n) widen(n - 8, seenWords);
            return (seenWords & 0x8080808080808080ull) == 0;
        }
        if (n >= 4) {
            uint32_t head, tail;
            std::memcpy(&head, s, 4);
            std::memcpy(&tail, s + n - 4, 4);
            const uint64_t wideHead = WidenFour(head), wideTail = WidenFour(tail);
            std::memcpy(units, &wideHead, 8);
            std::memcpy(units + n - 4, &wideTail, 8);
            return ((head | tail) & 0x80808080u) == 0;
        }
    } else if constexpr (sizeof(From) == 2 && sizeof(To) == 1 && std::endian::native == std::endian::little) {
        const auto narrow = [&](size_t at, uint64_t& seenWords) {
            uint64_t word;
            std::memcpy(&word, s + at, 8);
            seenWords |= word;
            const uint32_t four = static_cast<uint32_t>((word & 0xFF) | ((word >> 8) & 0xFF00) |
                                                        ((word >> 16) & 0xFF0000) | ((word >> 24) & 0xFF000000));
            std::memcpy(units + at, &four, 4);
        };
        if (n >= 4) {
            uint64_t seenWords = 0;
            for (; i + 4 <= n; i += 4) narrow(i, seenWords);
            if (i < n) narrow(n - 4, seenWords);
            return (seenWords & 0xFF80FF80FF80FF80ull) == 0;
        }
    }
    for (; i < n; ++i) {
        const auto unit = static_cast<std::make_unsigned_t<From>>(s[i]);
        seen |= unit;
        units[i] = static_cast<To>(unit);
    }
    return seen < 0x80;
}

template <typename To, typename From>
bool CopyAscii(std::basic_string_view<From> text, std::basic_string<To>& out) {
    // Short texts (names, keys, values by the hundred) are copied and checked
    // in one pass; the caller replaces `out` when the text is not ASCII.
    constexpr size_t kShortText = 64;
    if (text.size() <= kShortText) {
        To units[kShortText];
        if (!CopyAsciiUnits(text.data(), text.size(), units)) return false;
        out.assign(units, text.size());
        return true;
    }
    if (!IsAscii(text)) return false;
    if constexpr (sizeof(From) == 1 && sizeof(To) == 2) {
        out.clear();
        out.reserve(text.size());
        AppendAsciiUnits(text, out);
    } else {
        out.resize(text.size());
        const From* s = text.data();
        To* d = out.data();
        size_t i = 0;
        const size_t n = text.size();
        if constexpr (sizeof(From) == 2 && sizeof(To) == 1 && std::endian::native == std::endian::little) {
            for (; i + 4 <= n; i += 4) {  // four ASCII units narrowed at a time
                uint64_t units;
                std::memcpy(&units, s + i, 8);
                const uint32_t four = static_cast<uint32_t>((units & 0xFF) | ((units >> 8) & 0xFF00) |
                                                            ((units >> 16) & 0xFF0000) | ((units >> 24) & 0xFF000000));
                std::memcpy(d + i, &four, 4);
            }
        }
        for (; i < n; ++i) d[i] = static_cast<To>(s[i]);
    }
    return true;
}

bool Utf8To16(std::string_view text, std::u16string& out, bool strict) {
    if (CopyAscii(text, out)) return true;
    // Never more units than bytes: decoded in place, runs of ASCII (most of
    // a file that is not all ASCII) eight bytes at a time.
    out.resize(text.size());
    char16_t* d = out.data();
    const auto* s = reinterpret_cast<const unsigned char*>(text.data());
    const size_t n = text.size();
    size_t i = 0, o = 0;  // o <= i throughout
    while (i < n) {
        if constexpr (std::endian::native == std::endian::little) {
            uint64_t word;
            if (i + 8 <= n && (std::memcpy(&word, s + i, 8), (word & 0x8080808080808080ull) == 0)) {
                const uint64_t wide[2] = {WidenFour(static_cast<uint32_t>(word)),
                                          WidenFour(static_cast<uint32_t>(word >> 32))};
                std::memcpy(d + o, wide, sizeof wide);
                i += 8;
                o += 8;
                continue;
            }
        }
        int32_t cp;
        i += DecodeUtf8(s + i, n - i, cp);
        if (cp < 0) {
            if (strict) {
                out.clear();
                return false;
            }
            d[o++] = kReplacementChar;
        } else if (cp >= 0x10000) {
            cp -= 0x10000;
            d[o++] = static_cast<char16_t>(0xD800 + (cp >> 10));
            d[o++] = static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
        } else {
            d[o++] = static_cast<char16_t>(cp);
        }
    }
    out.resize(o);
    return true;
}

bool Utf16To8(std::u16string_view text, std::string& out, bool strict, bool* replaced = nullptr) {
    if (CopyAscii(text, out)) return true;
    out.clear();
    out.reserve(text.size() * 2);
    for (size_t i = 0; i < text.size(); ++i) {
        uint32_t c = text[i];
        if (c >= 0xD800 && c <= 0xDFFF) {
            if (c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
                c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
                ++i;
            } else {
                if (strict) {
                    out.clear();
                    return false;
                }
                if (replaced) *replaced = true;
                c = kReplacementChar;
            }
        }
        AppendUtf8(out, c);
    }
    return true;
}

// ---- the ANSI code page -----------------------------------------------------

struct AcpState {
    std::mutex lock;
    std::string name = "UTF-8";
    bool chosen = false;  // set by a program or taken from the settings
    std::atomic<uint64_t> generation{1};
};

AcpState& Acp() {
    static AcpState s;
    return s;
}

bool IsUtf8Name(const std::string& n) {
    std::string u;
    for (char c : n)
        if (c != '-' && c != '_') u.push_back(static_cast<char>(std::toupper(static_cast<unsigned char>(c))));
    return u.empty() || u == "UTF8" || u == "CP65001";
}

bool CanOpen(const std::string& name) {
    iconv_t a = iconv_open("UTF-16LE", name.c_str());
    if (a == reinterpret_cast<iconv_t>(-1)) return false;
    iconv_close(a);
    iconv_t b = iconv_open(name.c_str(), "UTF-16LE");
    if (b == reinterpret_cast<iconv_t>(-1)) return false;
    iconv_close(b);
    return true;
}

void EnsureChosen() {
    AcpState& s = Acp();
    {
        std::lock_guard<std::mutex> g(s.lock);
        if (s.chosen) return;
    }
    // Read outside the lock: loading the settings never converts ANSI text.
    std::string wanted = InstallAnsiCodePage();
    std::lock_guard<std::mutex> g(s.lock);
    if (s.chosen) return;
    s.chosen = true;
    if (!IsUtf8Name(wanted) && CanOpen(wanted)) {
        s.name = wanted;
    } else if (!IsUtf8Name(wanted)) {
        std::fprintf(stderr, "zr: unknown ANSI code page \"%s\" in the installation settings; using UTF-8\n",
                     wanted.c_str());
    }
    s.generation.fetch_add(1);
}

std::string CurrentAcp(uint64_t* gen = nullptr) {
    EnsureChosen();
    AcpState& s = Acp();
    std::lock_guard<std::mutex> g(s.lock);
    if (gen) *gen = s.generation.load();
    return s.name;
}

bool KeepsAscii(iconv_t toWide, iconv_t fromWide);

// iconv descriptors are not shareable between threads; each thread keeps its
// own pair for the current code page, and the pairs of the last few code
// pages it used: a program that goes back to a code page (a test, a tool
// reading files of several recorders) neither opens nor loads it again.
struct ThreadConverters {
    struct Pair {
        std::string name;
        iconv_t toWide;
        iconv_t fromWide;
        bool asciiSame;
    };
    static constexpr size_t kKept = 4;

    uint64_t generation = 0;
    std::string name;
    bool utf8 = true;
    iconv_t toWide = reinterpret_cast<iconv_t>(-1);
    iconv_t fromWide = reinterpret_cast<iconv_t>(-1);
    // The code page holds the ASCII characters as their own bytes both ways
    // (see KeepsAscii): ASCII text is then copied, not converted.
    bool asciiSame = false;
    std::vector<Pair> kept;  // the most recently used last

    // Makes the pair of a code page (not UTF-8) the current one; false when
    // iconv cannot open it.
    bool Use(const std::string& codePage) {
        for (size_t i = 0; i < kept.size(); ++i) {
            if (kept[i].name != codePage) continue;
            std::rotate(kept.begin() + static_cast<std::ptrdiff_t>(i),
                        kept.begin() + static_cast<std::ptrdiff_t>(i) + 1, kept.end());
            return Current(kept.back());
        }
        Pair p{codePage, iconv_open("UTF-16LE", codePage.c_str()), iconv_open(codePage.c_str(), "UTF-16LE"), false};
        if (p.toWide == reinterpret_cast<iconv_t>(-1) || p.fromWide == reinterpret_cast<iconv_t>(-1)) {
            Close(p);
            return false;
        }
        p.asciiSame = KeepsAscii(p.toWide, p.fromWide);
        if (kept.size() >= kKept) {
            Close(kept.front());
            kept.erase(kept.begin());
        }
        kept.push_back(std::move(p));
        return Current(kept.back());
    }

    bool Current(const Pair& p) {
        toWide = p.toWide;
        fromWide = p.fromWide;
        asciiSame = p.asciiSame;
        return true;
    }

    static void Close(Pair& p) {
        if (p.toWide != reinterpret_cast<iconv_t>(-1)) iconv_close(p.toWide);
        if (p.fromWide != reinterpret_cast<iconv_t>(-1)) iconv_close(p.fromWide);
        p.toWide = p.fromWide = reinterpret_cast<iconv_t>(-1);
    }
    ~ThreadConverters() {
        for (Pair& p : kept) Close(p);
    }
};

ThreadConverters& Converters() {
    thread_local ThreadConverters t;
    uint64_t gen = 0;
    if (t.generation != Acp().generation.load() || t.generation == 0) {
        std::string name = CurrentAcp(&gen);
        t.name = name;
        t.generation = gen;
        t.utf8 = IsUtf8Name(name);
        t.toWide = t.fromWide = reinterpret_cast<iconv_t>(-1);
        t.asciiSame = false;
        // A name that cannot be opened cannot happen: it passed CanOpen.
        if (!t.utf8 && !t.Use(name)) t.utf8 = true;
    }
    return t;
}

// Runs iconv over the input. At a sequence it cannot convert, `bad` gets the
// output so far, the rest of the input and whether that rest is merely
// incomplete; it appends a replacement and returns the bytes to skip, or 0 to
// fail the whole conversion.
template <typename Bad>
bool RunIconv(iconv_t cd, std::string_view input, std::string& out, Bad bad) {
    out.clear();
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    char* in = const_cast<char*>(input.data());
    size_t inLeft = input.size();
    char buf[512];
    while (inLeft > 0) {
        char* o = buf;
        size_t oLeft = sizeof buf;
        const size_t r = iconv(cd, &in, &inLeft, &o, &oLeft);
        const int err = errno;
        out.append(buf, static_cast<size_t>(o - buf));
        if (r != static_cast<size_t>(-1)) break;
        if (err == E2BIG) continue;
        const size_t skip = bad(out, std::string_view(in, inLeft), err == EINVAL);
        if (skip == 0) {
            out.clear();
            return false;
        }
        if (err == EINVAL) break;  // the input ends inside a character
        const size_t n = skip < inLeft ? skip : inLeft;
        in += n;
        inLeft -= n;
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
    }
    return true;
}

// Whether the code page of the two converters writes each of the 128 ASCII
// characters as its own byte, both ways. Every Windows ANSI code page does;
// some others do not (Shift_JIS has a yen sign at the backslash).
bool KeepsAscii(iconv_t toWide, iconv_t fromWide) {
    std::string ascii(128, '\0');
    std::u16string wide(128, u'\0');
    for (size_t c = 0; c < 128; ++c) {
        ascii[c] = static_cast<char>(c);
        wide[c] = static_cast<char16_t>(c);
    }
    const auto refuse = [](std::string&, std::string_view, bool) -> size_t { return 0; };
    std::string le, back;
    return RunIconv(toWide, ascii, le, refuse) && le == Utf16ToLeBytes(wide) &&
           RunIconv(fromWide, Utf16ToLeBytes(wide), back, refuse) && back == ascii;
}

bool AnsiTo16(std::string_view text, std::u16string& out, bool strict) {
    ThreadConverters& c = Converters();
    if (c.utf8) return Utf8To16(text, out, strict);
    if (c.asciiSame && CopyAscii(text, out)) return true;
    std::string le;
    const bool ok = RunIconv(c.toWide, text, le, [&](std::string& o, std::string_view, bool) -> size_t {
        if (strict) return 0;
        o += "\xFD\xFF";  // U+FFFD, little-endian
        return 1;
    });
    out = LeBytesToUtf16(le);
    return ok;
}

bool From16ToAnsi(std::u16string_view text, std::string& out, bool strict, char defaultChar, bool* usedDefault) {
    ThreadConverters& c = Converters();
    if (c.utf8) return Utf16To8(text, out, strict, usedDefault);
    if (c.asciiSame && CopyAscii(text, out)) return true;
    return RunIconv(c.fromWide, Utf16ToLeBytes(text), out, [&](std::string& o, std::string_view rest, bool) -> size_t {
        if (strict) return 0;
        o.push_back(defaultChar);
        if (usedDefault) *usedDefault = true;
        // A surrogate pair is one character.
        if (rest.size() >= 4) {
            const std::u16string units = LeBytesToUtf16(rest.substr(0, 4));
            if (units[0] >= 0xD800 && units[0] <= 0xDBFF && units[1] >= 0xDC00 && units[1] <= 0xDFFF) return 4;
        }
        return 2;
    });
}

bool UsesUtf8(UINT codePage) { return codePage == CP_UTF8 || Converters().utf8; }

// Byte length of the character that starts text[0] in the ANSI code page.
size_t AnsiCharLength(const char* s, size_t n) {
    if (static_cast<unsigned char>(s[0]) < 0x80) return 1;
    ThreadConverters& c = Converters();
    for (size_t k = 1; k <= 4 && k <= n; ++k) {
        iconv(c.toWide, nullptr, nullptr, nullptr, nullptr);
        char* in = const_cast<char*>(s);
        size_t inLeft = k;
        char buf[16];
        char* o = buf;
        size_t oLeft = sizeof buf;
        if (iconv(c.toWide, &in, &inLeft, &o, &oLeft) != static_cast<size_t>(-1)) return k;
        if (errno != EINVAL) return 1;
    }
    return 1;
}

}  // namespace

bool SetAnsiCodePage(const std::string& iconvName) {
    const bool utf8 = IsUtf8Name(iconvName);
    AcpState& s = Acp();
    {
        // The code page in use already: every thread keeps its converters.
        std::lock_guard<std::mutex> g(s.lock);
        if (s.chosen && s.name == (utf8 ? "UTF-8" : iconvName)) return true;
    }
    if (!utf8 && !CanOpen(iconvName)) return false;
    std::lock_guard<std::mutex> g(s.lock);
    s.name = utf8 ? "UTF-8" : iconvName;
    s.chosen = true;
    s.generation.fetch_add(1);
    return true;
}

std::string AnsiCodePage() { return CurrentAcp(); }

bool AnsiCodePageIsUtf8() { return Converters().utf8; }

bool IsKnownCodePage(const std::string& iconvName) { return IsUtf8Name(iconvName) || CanOpen(iconvName); }

std::u16string Utf8ToUtf16(std::string_view text) {
    std::u16string out;
    return Utf8To16(text, out, false), out;
}

std::string Utf16ToUtf8(std::u16string_view text) {
    std::string out;
    return Utf16To8(text, out, false), out;
}

std::u16string AnsiToUtf16(std::string_view text) {
    std::u16string out;
    return AnsiTo16(text, out, false), out;
}

std::string Utf16ToAnsi(std::u16string_view text) {
    std::string out;
    return From16ToAnsi(text, out, false, '?', nullptr), out;
}

std::string Utf16ToLeBytes(std::u16string_view text) {
    std::string out(text.size() * 2, '\0');
    for (size_t i = 0; i < text.size(); ++i) {
        out[2 * i] = static_cast<char>(text[i] & 0xFF);
        out[2 * i + 1] = static_cast<char>(text[i] >> 8);
    }
    return out;
}

std::u16string LeBytesToUtf16(std::string_view bytes) {
    std::u16string out(bytes.size() / 2, u'\0');
    for (size_t i = 0; i < out.size(); ++i)
        out[i] = static_cast<char16_t>(static_cast<unsigned char>(bytes[2 * i]) |
                                       (static_cast<unsigned char>(bytes[2 * i + 1]) << 8));
    return out;
}

std::string AnsiToUtf8(std::string_view text) {
    if (AnsiCodePageIsUtf8()) return Utf16ToUtf8(Utf8ToUtf16(text));
    return Utf16ToUtf8(AnsiToUtf16(text));
}

std::string Utf8ToAnsi(std::string_view text) { return Utf16ToAnsi(Utf8ToUtf16(text)); }

bool Utf8ToUtf16Strict(std::string_view text, std::u16string& out) { return Utf8To16(text, out, true); }
bool Utf16ToUtf8Strict(std::u16string_view text, std::string& out) { return Utf16To8(text, out, true); }
bool IsAsciiText(std::string_view text) { return IsAscii(text); }
bool WidenAscii(std::string_view text, char16_t* out) { return CopyAsciiUnits(text.data(), text.size(), out); }
bool NarrowAscii(std::u16string_view text, char* out) { return CopyAsciiUnits(text.data(), text.size(), out); }

bool AnsiCodePageKeepsAscii() {
    const ThreadConverters& c = Converters();
    return c.utf8 || c.asciiSame;
}

bool AnsiToUtf16Strict(std::string_view text, std::u16string& out) { return AnsiTo16(text, out, true); }
bool Utf16ToAnsiStrict(std::u16string_view text, std::string& out) {
    return From16ToAnsi(text, out, true, '?', nullptr);
}

std::u16string ToUtf16(UINT codePage, std::string_view text) {
    return codePage == CP_UTF8 ? Utf8ToUtf16(text) : AnsiToUtf16(text);
}

std::string FromUtf16(UINT codePage, std::u16string_view text) {
    return codePage == CP_UTF8 ? Utf16ToUtf8(text) : Utf16ToAnsi(text);
}

namespace {

// The Win32 result of a finished conversion: the size asked for, or the
// converted text in the caller's buffer.
template <typename Ch>
int HandOver(bool ok, const std::basic_string<Ch>& out, Ch* dst, int dstLen) {
    if (!ok) {
        SetLastError(ERROR_NO_UNICODE_TRANSLATION);
        return 0;
    }
    if (out.size() > 0x7FFFFFFF) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    const int need = static_cast<int>(out.size());
    if (dstLen == 0) return need;
    if (need > dstLen) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    std::memcpy(dst, out.data(), out.size() * sizeof(Ch));
    return need;
}

// Source length of a Win32 call: -1 counts up to and with the terminator.
template <typename Ch>
size_t SourceLength(const Ch* src, int srcLen) {
    if (srcLen != -1) return static_cast<size_t>(srcLen);
    size_t n = 0;
    while (src[n]) ++n;
    return n + 1;
}

}  // namespace

int MultiByteToWideChar(UINT codePage, DWORD flags, const char* src, int srcLen, char16_t* dst, int dstLen) {
    if ((codePage != CP_ACP && codePage != CP_UTF8) || !src || srcLen == 0 || srcLen < -1 || dstLen < 0 ||
        (dstLen > 0 && !dst)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    const size_t n = SourceLength(src, srcLen);
    const bool strict = (flags & MB_ERR_INVALID_CHARS) != 0;
    std::u16string out;
    const bool ok = codePage == CP_UTF8 ? Utf8To16({src, n}, out, strict) : AnsiTo16({src, n}, out, strict);
    return HandOver(ok, out, dst, dstLen);
}

int WideCharToMultiByte(UINT codePage, DWORD flags, const char16_t* src, int srcLen, char* dst, int dstLen,
                        const char* defaultChar, BOOL* usedDefaultChar) {
    if ((codePage != CP_ACP && codePage != CP_UTF8) || !src || srcLen == 0 || srcLen < -1 || dstLen < 0 ||
        (dstLen > 0 && !dst) || (codePage == CP_UTF8 && (defaultChar || usedDefaultChar))) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    const size_t n = SourceLength(src, srcLen);
    const bool strict = (flags & WC_ERR_INVALID_CHARS) != 0;
    bool used = false;
    std::string out;
    const bool ok = codePage == CP_UTF8
                        ? Utf16To8({src, n}, out, strict)
                        : From16ToAnsi({src, n}, out, strict, defaultChar ? defaultChar[0] : '?', &used);
    if (ok && usedDefaultChar) *usedDefaultChar = used ? TRUE : FALSE;
    return HandOver(ok, out, dst, dstLen);
}

size_t CharBoundaryPrefix(std::string_view text, size_t maxBytes, UINT codePage) {
    if (text.size() <= maxBytes) return text.size();
    const bool utf8 = UsesUtf8(codePage);
    const auto* s = reinterpret_cast<const unsigned char*>(text.data());
    size_t pos = 0;
    while (pos < text.size()) {
        size_t len;
        if (utf8) {
            int32_t cp;
            len = DecodeUtf8(s + pos, text.size() - pos, cp);
        } else {
            len = AnsiCharLength(text.data() + pos, text.size() - pos);
        }
        if (pos + len > maxBytes) break;
        pos += len;
    }
    return pos;
}

std::string CutAtCharBoundary(std::string_view text, size_t maxBytes, UINT codePage) {
    return std::string(text.substr(0, CharBoundaryPrefix(text, maxBytes, codePage)));
}

}  // namespace win
