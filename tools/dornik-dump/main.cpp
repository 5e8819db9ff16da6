// dornik-dump: prints a ZRXDB store's header, box ring and frame walks.
#include "tools/dornik-dump/dump_store.h"

#include "common/command_line/help_option.h"

#include <cstdlib>
#include <cstring>
#include <iostream>

static const char kUsage[] =
    "usage: dornik-dump [--drive ROOT]... [--no-ring] [--forward|--backward] [--mask HEX]\n"
    "                   [--limit N] [--frames [--play MODE]] [--day YYYY-MM-DD]\n"
    "                   [--month YYYY-MM] [--events] [--atmpos TEXT OP NUMBER]\n"
    "                   [--smart CHANNEL AREA SENSITIVITY] STORE-ROOT\n";

static int Usage() {
    std::cerr << kUsage;
    return 2;
}

// A whole number in `base` within [low, high].
static bool ReadNumber(const char* text, int base, unsigned long low, unsigned long high, unsigned long* out) {
    char* end = nullptr;
    if (!text || !*text || *text == '-') return false;
    const unsigned long n = std::strtoul(text, &end, base);
    if (*end || n < low || n > high) return false;
    *out = n;
    return true;
}

int main(int argc, char** argv) {
    if (zr::AnswerHelp(argc, argv, kUsage)) return 0;
    dornik_dump::DumpOptions o;
    for (int i = 1; i < argc; ++i) {
        const char* a = argv[i];
        auto value = [&]() -> const char* { return i + 1 < argc ? argv[++i] : nullptr; };
        if (std::strcmp(a, "--drive") == 0) {
            const char* v = value();
            if (!v) return Usage();
            o.drives.push_back(v);
        } else if (std::strcmp(a, "--no-ring") == 0) {
            o.ring = false;
        } else if (std::strcmp(a, "--forward") == 0) {
            o.backward = false;
        } else if (std::strcmp(a, "--backward") == 0) {
            o.forward = false;
        } else if (std::strcmp(a, "--mask") == 0) {
            unsigned long n = 0;
            if (!ReadNumber(value(), 16, 0, 0xFFFFFFFFul, &n)) return Usage();
            o.mask = static_cast<uint32_t>(n);
        } else if (std::strcmp(a, "--limit") == 0) {
            unsigned long n = 0;
            if (!ReadNumber(value(), 10, 0, 0xFFFFFFFFul, &n)) return Usage();
            o.limit = static_cast<uint32_t>(n);
        } else if (std::strcmp(a, "--frames") == 0) {
            o.frames = true;
        } else if (std::strcmp(a, "--play") == 0) {
            const char* v = value();
            if (!v || v[0] < '0' || v[0] > '2' || v[1]) return Usage();
            o.playMode = v[0] - '0';
        } else if (std::strcmp(a, "--day") == 0) {
            const char* v = value();
            if (!v) return Usage();
            o.day = v;
        } else if (std::strcmp(a, "--month") == 0) {
            const char* v = value();
            if (!v) return Usage();
            o.month = v;
        } else if (std::strcmp(a, "--events") == 0) {
            o.events = true;
        } else if (std::strcmp(a, "--atmpos") == 0) {
            const char* t = value();
            const char* op = value();
            const char* num = value();
            if (!t || !op || !num) return Usage();
            o.atmpos = true;
            o.atmposText = t;
            o.atmposOp = std::atoi(op);
            if (o.atmposOp < -1 || o.atmposOp > 4) return Usage();
            o.atmposNumber = std::strtod(num, nullptr);
        } else if (std::strcmp(a, "--smart") == 0) {
            const char* ch = value();
            const char* area = value();
            const char* sens = value();
            if (!ch || !area || !sens) return Usage();
            o.smart = true;
            o.smartChannel = std::atoi(ch);
            o.smartArea = area;
            o.smartSensitivity = std::atoi(sens);
        } else if (a[0] == '-' || !o.root.empty()) {
            return Usage();
        } else {
            o.root = a;
        }
    }
    if (o.root.empty()) return Usage();
    return dornik_dump::DumpStore(o, std::cout) == 0 ? 0 : 1;
}
