// tavelo-expdump FILE: prints the head, model, version and each record of
// an exported (.exp) file with its check result.
// Exit status: 0 every check passed, 1 a record failed or is damaged (or the
// head digest is wrong), 2 the file cannot be read as an export.
#include "common/command_line/help_option.h"
#include "tavelo/core/exp_reader.h"

#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstring>

using namespace tavelo;

namespace {

// Both known names and the fallback have five letters, which keeps main's %-5s column straight.
const char* TypeName(uint8_t type) {
    switch (type) {
    case EXP_RECORD_VIDEO: return "video";
    case EXP_RECORD_AUDIO: return "audio";
    default: return "other";
    }
}

// Dereferences info.model without a test, so main calls it only once CExpReader::Open has returned
// Ok.
void PrintHead(const ExpFileInfo& info) {
    const ExpModel& m = *info.model;
    std::printf("model      %s (kind %u, %s, %u-byte headers, %s)\n", m.name, static_cast<unsigned>(m.kind),
                m.bigEndian ? "big-endian" : "little-endian", m.headerSize,
                m.timeRule == EXP_TIME_FRAME_COUNTER ? "frame counter" : "seconds and microseconds");
    std::printf("records    %u (from byte %" PRIu64 ")\n", info.dwRecordCount, info.qwRecordsOffset);
    if (!m.hasInfo) {
        std::printf("version    none (no info block)\n");
    } else {
        std::printf("version    %u\n", info.dwVersion);
    }
    std::printf("checkwords %s\n", info.bHasCheckWords ? "yes" : "no");
    if (!info.infoTag.empty()) std::printf("tag        \"%s\"\n", info.infoTag.c_str());
    if (info.dwIpCameraNumber) std::printf("ip camera  %u\n", info.dwIpCameraNumber);
    // The index counts from 0 and empty titles are skipped, so the printed numbers may have gaps:
    // a file with only title 2 set prints just that line.
    for (size_t i = 0; i < info.titles.size(); ++i)
        if (!info.titles[i].empty()) std::printf("title %-4zu \"%s\"\n", i, info.titles[i].c_str());
    if (info.dwGeneration >= 2) {
        std::printf("time zone  %s, UTC%+d min\n", info.dwTimeZoneFlag ? "recorder" : "off",
                    info.timeZone.utcOffsetMinutes);
        std::printf("first IP   %u\n", info.dwFirstIpChannel);
    }
    if (info.bHasHeadDigest) std::printf("head       %s\n", info.bHeadDigestOk ? "digest ok" : "DIGEST MISMATCH");
    if (info.dwVersion == 5) std::printf("password   %s\n", info.PasswordProtected() ? "set" : "none");
}

}  // namespace

int main(int argc, char** argv) {
    static const char kUsage[] = "usage: tavelo-expdump FILE.exp\n";
    if (zr::AnswerHelp(argc, argv, kUsage)) return 0;
    // A first argument that begins with '-' is refused as an unknown option; a file so named has
    // to be given with a path, as ./-name.exp.
    if (argc != 2 || argv[1][0] == '-') {
        std::fputs(kUsage, stderr);
        return 2;
    }
    CExpFileSource file;
    // Cleared so that a failure which sets no errno prints "not a readable file" rather than some
    // older error. The copy below is taken before another library call can change it.
    errno = 0;
    if (!file.Open(argv[1])) {
        const int error = errno;
        std::fprintf(stderr, "%s: cannot open: %s\n", argv[1], error ? std::strerror(error) : "not a readable file");
        return 2;
    }
    CExpReader reader(file);
    const ExpHeadResult head = reader.Open();
    if (head != ExpHeadResult::Ok) {
        std::fprintf(stderr, "%s: not a valid export: %s\n", argv[1], ExpHeadResultText(head));
        return 2;
    }
    const ExpFileInfo& info = reader.Info();
    PrintHead(info);

    // A wrong head digest alone makes the exit status 1, even when the records pass; a head
    // without a digest counts as passed.
    bool allPassed = !info.bHasHeadDigest || info.bHeadDigestOk;
    // The callback can only clear allPassed, so one early failure still decides the exit status
    // when good records follow it.
    const ExpReadResult end = reader.Walk([&](const ExpRecord& rec, ExpCheckResult check) {
        std::printf("#%-6u @%-10" PRIu64 " %-5s kind %u ch %-2u len %-7u time %-10u pair %u/%u  ", rec.dwOrdinal,
                    rec.qwPosition, TypeName(rec.type), rec.frameKind,
                    ExpHeaderWord(rec.header, offsetof(tagEXP_RECORD, dwChannel)), rec.dwLength,
                    ExpHeaderWord(rec.header, offsetof(tagEXP_RECORD, dwTime)), rec.time.dwFirst, rec.time.dwSecond);
        // For a damaged record the damage text ends the line, and the check result is not looked
        // at.
        if (rec.damage != ExpDamage::None) {
            std::printf("DAMAGED: %s\n", ExpDamageText(rec.damage));
            allPassed = false;
            return;
        }
        // NotChecked and Repeated do not count as failures, so exit status 0 means that nothing
        // failed, not that each record was checked.
        if (check != ExpCheckResult::Passed && check != ExpCheckResult::NotChecked && check != ExpCheckResult::Repeated)
            allPassed = false;
        std::printf("%s\n", ExpCheckResultText(check));
    });
    std::printf("end        %s\n", end == ExpReadResult::Damaged ? "stopped at a damaged record" : "end of records");
    return allPassed ? 0 : 1;
}
