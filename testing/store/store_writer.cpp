/*
 * Writes a store to disk from plain descriptions. WriteStore goes through the enabled partitions;
 * WritePartition writes the .fix header with a 96-byte entry per box, and WriteBoxFiles adds the
 * box's data, index, event, text and motion files. Records are put together in zeroed Rec buffers,
 * so bytes not set stay zero, and go out through File. Fields that default to -1 stand for the
 * real value unless set, which lets a scene carry wrong counts, sizes or times. Time tables and
 * the multi-part file are written by separate calls.
 */
#include "testing/store/store_writer.h"

#include "platform/win/byte_order.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <memory>

namespace store_writer {

namespace fs = std::filesystem;

namespace {

// A record under construction in the store's byte order.
struct Rec {
    std::vector<uint8_t> b;
    bool be;
    Rec(size_t n, bool bigEndian) : b(n, 0), be(bigEndian) {}
    void u16(size_t o, uint16_t v) { win::Store16(&b[o], v, be); }
    void u32(size_t o, uint32_t v) { win::Store32(&b[o], v, be); }
    // Copies no terminator: shorter texts are padded by the buffer's zeros and longer ones are cut
    // at max. The caller has to size the record so that the field fits.
    void text(size_t o, const std::string& s, size_t max) { std::memcpy(&b[o], s.data(), std::min(s.size(), max)); }
};

struct File {
    FILE* f = nullptr;
    // A failed open is not reported here; it makes the first put return false.
    explicit File(const fs::path& p) : f(std::fopen(p.c_str(), "wb")) {}
    ~File() {
        if (f) std::fclose(f);
    }
    bool put(const void* p, size_t n) { return f && std::fwrite(p, 1, n, f) == n; }
};

std::string Root(const std::vector<std::string>& roots, size_t part) {
    // A part number beyond the list falls back to the first root, so roots must not be empty;
    // WriteStore checks that.
    return part < roots.size() ? roots[part] : roots.front();
}

std::string BoxName(uint32_t fileNumber) {
    char buf[32];
    // File number 7 gives "sa000000007".
    std::snprintf(buf, sizeof buf, "sa%09u", fileNumber);
    return buf;
}

// Writes the data and index files in step, one index record per frame, then the optional files.
// The first failed write ends it with false and leaves what was already written.
bool WriteBoxFiles(const fs::path& folder, const Box& box, const Scene& scene, uint32_t kind) {
    const bool be = scene.bigEndian;
    File dat(folder / (BoxName(box.fileNumber) + ".dat"));
    File idx(folder / (BoxName(box.fileNumber) + ".idx"));
    Rec ih(64, be);
    ih.u16(0, scene.indexVersion);
    ih.text(2, "ZRXIDX", 6);
    ih.u32(12, static_cast<uint32_t>(box.frames.size()));
    if (!idx.put(ih.b.data(), 64)) return false;
    uint32_t offset = 0;
    // Index versions 1 and 2 use 48-byte records in little-endian stores only; a big-endian store
    // gets 80-byte records whatever its version.
    const bool oldRecords = !be && (scene.indexVersion == 1 || scene.indexVersion == 2);
    for (const Frame& f : box.frames) {
        std::vector<uint8_t> payload = PayloadOf(f);
        Rec fh(80, be);
        fh.text(0, f.badMarker ? "F0X0F" : "F0F0F", 6);
        // The frame fields start at byte 16, after the marker, hence the offsets written as 16
        // plus the field's own position.
        fh.u32(16 + 0, f.sec);
        fh.u32(16 + 4, f.usec);
        fh.b[16 + 8] = f.media;
        fh.b[16 + 9] = f.groupFlag;
        fh.b[16 + 11] = f.linkedAudio;
        fh.u32(16 + 12, static_cast<uint32_t>(f.channel));
        fh.u32(16 + 16, f.frameType);
        fh.u32(16 + 20, f.sequence1);
        fh.u32(16 + 24, f.sequence2);
        // Only the header field changes here. The payload written still has f.payload bytes, so a
        // false length does not shift the frames that follow.
        fh.u32(16 + 28, f.lengthField >= 0 ? static_cast<uint32_t>(f.lengthField) : f.payload);
        fh.u32(16 + 32, f.storedSize >= 0 ? static_cast<uint32_t>(f.storedSize) : f.payload);
        fh.u32(16 + 36, f.width);
        fh.u32(16 + 40, f.height);
        fh.u32(16 + 44, f.word44);
        fh.text(16 + 48, f.codec, 8);
        // Audio words are kept as the recorder wrote them (host order).
        win::StoreLE16(&fh.b[16 + 56], f.audioWord1);
        win::StoreLE16(&fh.b[16 + 58], f.audioWord2);
        if (!dat.put(fh.b.data(), 80) || !dat.put(payload.data(), payload.size())) return false;

        Rec ir(80, be);
        const uint32_t isec = f.indexSec >= 0 ? static_cast<uint32_t>(f.indexSec) : f.sec;
        ir.u32(0, isec);
        ir.u32(4, f.usec);
        ir.u32(8, f.usec);
        ir.u32(12, isec);
        ir.u16(32, static_cast<uint16_t>(f.indexChannel >= 0 ? f.indexChannel : f.channel));
        ir.b[34] = f.frameKind;
        ir.u16(40, f.frameType);
        ir.u16(42, f.recordKind);
        // The position of this frame's header in the .dat file. With 64-byte payloads the frames
        // start at 0, 144 and 288.
        ir.u32(44, offset);
        if (oldRecords) {
            // The short layout keeps the frame kind at 36.
            ir.b[36] = f.frameKind;
            ir.b[34] = 0;
            if (!idx.put(ir.b.data(), 48)) return false;
        } else if (!idx.put(ir.b.data(), 80)) {
            return false;
        }
        offset += 80 + f.payload;
    }
    (void)kind;
    // With writeEvents off the events are left out of the files, yet WritePartition still counts
    // them in the box's time span and channel mask.
    if (box.writeEvents) {
        File evt(folder / (BoxName(box.fileNumber) + ".evt"));
        Rec h(64, be);
        h.u16(0, 1);
        h.text(2, "ZRXEVT", 6);
        h.u32(8,
              box.eventCount >= 0 ? static_cast<uint32_t>(box.eventCount) : static_cast<uint32_t>(box.events.size()));
        if (!evt.put(h.b.data(), 64)) return false;
        for (const Event& e : box.events) {
            Rec r(16, be);
            r.u32(0, e.sec);
            r.u32(4, e.usec);
            r.u32(8, e.channel);
            r.u32(12, e.kinds);
            if (!evt.put(r.b.data(), 16)) return false;
        }
    }
    if (box.writeTexts || !box.texts.empty()) {
        File pos(folder / (BoxName(box.fileNumber) + ".pos"));
        Rec h(64, be);
        h.u16(0, box.textVersion);
        h.text(2, "ZRXPOS", 6);
        h.u32(8, box.textCount >= 0 ? static_cast<uint32_t>(box.textCount) : static_cast<uint32_t>(box.texts.size()));
        if (!pos.put(h.b.data(), 64)) return false;
        for (const Text& t : box.texts) {
            Rec r(144, be);
            r.u32(0, t.sec);
            r.u32(4, t.usec);
            r.u32(8, t.channel);
            r.u32(12, t.word12);
            // An empty text must take the other branch, since the repeat takes the index modulo
            // the text's length. "AB" fills the field as ABAB up to its last byte.
            if (t.fillField && !t.text.empty())
                for (size_t i = 0; i < 128; ++i) r.b[16 + i] = static_cast<uint8_t>(t.text[i % t.text.size()]);
            else r.text(16, t.text, 128);
            if (!pos.put(r.b.data(), 144)) return false;
        }
    }
    if (box.writeMotion) {
        File smt(folder / (BoxName(box.fileNumber) + ".smt"));
        Rec h(64, be);
        h.u16(0, 1);
        h.text(2, "ZRXSMT", 6);
        // The motion count sits at byte 12, whereas the event and text headers keep theirs at 8.
        h.u32(12, box.motionCount >= 0 ? static_cast<uint32_t>(box.motionCount)
                                       : static_cast<uint32_t>(box.motions.size()));
        h.u32(16, 1);
        h.text(32, scene.model, 8);
        h.b[63] = 24;
        if (!smt.put(h.b.data(), 64)) return false;
        for (const Motion& m : box.motions) {
            // 278 bytes are an 80-byte head and 99 pairs of level and flags; the last pair lands
            // on bytes 276 and 277.
            Rec r(278, be);
            r.u32(0, m.sec);
            r.u32(4, m.usec);
            r.u32(8, m.usec);
            r.u32(12, m.sec);
            r.u16(32, static_cast<uint16_t>(m.channel));
            r.u16(40, 1);
            r.u16(42, m.recordKind);
            r.b[64] = static_cast<uint8_t>(m.present);
            for (size_t c = 0; c < 99; ++c) {
                r.b[80 + 2 * c] = m.levels[c];
                r.b[80 + 2 * c + 1] = m.flags[c];
            }
            if (!smt.put(r.b.data(), 278)) return false;
        }
    }
    return true;
}

bool WritePartition(const std::vector<std::string>& roots, const Scene& scene, const Partition& part, uint32_t kind,
                    std::string* error) {
    const char* folder = kind ? "saevtdb" : "sacondb";
    const bool be = scene.bigEndian;
    Rec hdr(64, be);
    hdr.text(0, "ZRXDB.", 6);
    hdr.u16(6, scene.version);
    hdr.u32(8, part.boxCount >= 0 ? static_cast<uint32_t>(part.boxCount) : static_cast<uint32_t>(part.ring.size()));
    hdr.u32(12, part.newest);
    hdr.u32(16, part.oldest);
    hdr.b[20] = part.dataFlag;
    // Big-endian stores leave these three bytes zero.
    if (!be) hdr.text(21, "LIT", 3);
    hdr.text(32, scene.model, 8);
    File fix(fs::path(roots.front()) / (std::string(folder) + ".fix"));
    if (!fix.put(hdr.b.data(), 64)) {
        if (error) *error = "cannot write the header file";
        return false;
    }
    for (const Box& box : part.ring) {
        Rec bi(96, be);
        uint32_t mask = 0, s = 0, su = 0, e = 0, eu = 0;
        // The box spans everything recorded into it.
        auto take = [&](uint32_t sec, uint32_t usec, int64_t channel) {
            // Channels outside 0 to 31 have no bit in the mask, but their times still widen the
            // span.
            if (channel >= 0 && channel < 32) mask |= 1u << channel;
            // A start of 0 means none taken yet. Seconds are compared first, then microseconds:
            // records at (100, 5) and (100, 2) give a start of (100, 2) and an end of (100, 5).
            if (s == 0 || sec < s || (sec == s && usec < su)) s = sec, su = usec;
            if (sec > e || (sec == e && usec > eu)) e = sec, eu = usec;
        };
        for (const Frame& f : box.frames) take(f.sec, f.usec, f.channel);
        for (const Event& f : box.events) take(f.sec, f.usec, f.channel);
        for (const Text& f : box.texts) take(f.sec, f.usec, f.channel);
        for (const Motion& f : box.motions) take(f.sec, f.usec, f.channel);
        bi.u32(0, box.channelMask >= 0 ? static_cast<uint32_t>(box.channelMask) : mask);
        bi.u32(12, s);
        bi.u32(16, su);
        bi.u32(20, e);
        bi.u32(24, eu);
        bi.u16(36, box.disk);
        bi.u16(40, static_cast<uint16_t>(kind));
        bi.u32(44, box.fileNumber);
        if (!fix.put(bi.b.data(), 96)) return false;
        // The ring entry above is already written, so such a box is listed in the header but has
        // no files.
        if (!box.writeFiles) continue;
        const fs::path dir = fs::path(Root(roots, box.part)) / folder;
        std::error_code ec;
        // The error code is not looked at: if the folder could not be made, opening the box files
        // fails and WriteBoxFiles returns false.
        fs::create_directories(dir, ec);
        if (!WriteBoxFiles(dir, box, scene, kind)) {
            if (error) *error = "cannot write box " + std::to_string(box.fileNumber);
            return false;
        }
    }
    return true;
}

}  // namespace

// The bytes depend only on the frame's own fields, so a test can call this again to get the
// expected payload. Each byte is one of the seed's four bytes plus its index, modulo 256: time 0
// on channel 1 gives seed 97 and the bytes 97, 1, 2, 3, 101. The lead then replaces the first
// bytes, cut to the payload's size.
std::vector<uint8_t> PayloadOf(const Frame& f) {
    std::vector<uint8_t> p(f.payload);
    const uint32_t seed = f.sec * 2654435761u + f.usec * 40503u + static_cast<uint32_t>(f.channel) * 97u;
    for (uint32_t i = 0; i < f.payload; ++i) p[i] = static_cast<uint8_t>((seed >> (i % 4 * 8)) + i);
    std::copy_n(f.lead.begin(), std::min<size_t>(f.lead.size(), p.size()), p.begin());
    return p;
}

std::vector<Frame> Run(uint32_t sec, uint32_t count, uint32_t stepUsec, const std::vector<int32_t>& channels,
                       uint32_t payload) {
    std::vector<Frame> out;
    // Counting in 64-bit microseconds carries whole seconds over: from second 10 with steps of
    // 400000, frame 3 falls at second 11, microsecond 200000.
    uint64_t t = uint64_t(sec) * 1000000u;
    for (uint32_t i = 0; i < count; ++i, t += stepUsec) {
        Frame f;
        f.sec = static_cast<uint32_t>(t / 1000000u);
        f.usec = static_cast<uint32_t>(t % 1000000u);
        f.channel = channels.empty() ? 0 : channels[i % channels.size()];
        // Key frames are counted over the whole run, not per channel. With two channels, frames 0,
        // 10 and 20 are all on the first, so the second gets no key frame.
        f.frameKind = i % 10 == 0 ? 0 : 1;
        f.payload = payload;
        out.push_back(f);
    }
    return out;
}

bool WriteStore(const std::vector<std::string>& roots, const Scene& scene, std::string* error) {
    if (roots.empty()) return false;
    for (const auto& r : roots) {
        std::error_code ec;
        fs::create_directories(r, ec);
    }
    if (scene.hasContinuous && !WritePartition(roots, scene, scene.continuous, 0, error)) return false;
    if (scene.hasEvent && !WritePartition(roots, scene, scene.event, 1, error)) return false;
    return true;
}

// Finds the day's table or appends an empty one. Appending can move the tables, so the reference
// must not be kept across another call.
std::vector<TimeTables::Minute>& TimeTables::Day(uint32_t kind, uint32_t date) {
    for (auto& f : m_Files)
        if (f.first == std::make_pair(kind, date)) return f.second;
    m_Files.push_back({{kind, date}, std::vector<Minute>(1440)});
    return m_Files.back().second;
}

void TimeTables::Mark(uint32_t kind, uint32_t fromUtc, uint32_t toUtc, int channel, uint8_t value, bool setMask) {
    // The start is rounded down to its minute, and a minute touched in part counts whole: 125 to
    // 190 marks the minutes at 120 and 180. The 64-bit counter cannot wrap near the top of the
    // 32-bit range.
    for (uint64_t t = fromUtc - fromUtc % 60; t < toUtc; t += 60) {
        const time_t s = static_cast<time_t>(t);
        struct tm utc {};
        gmtime_r(&s, &utc);
        const uint32_t date =
            static_cast<uint32_t>((utc.tm_year + 1900) * 10000 + (utc.tm_mon + 1) * 100 + utc.tm_mday);
        Minute& m = Day(kind, date)[static_cast<size_t>(utc.tm_hour * 60 + utc.tm_min)];
        // Other channels mark nothing, but Day has already created the table, so Write still
        // produces a file for that date.
        if (channel >= 0 && channel < 24) {
            m.bytes[channel] = value;
            if (setMask) m.mask |= 1u << channel;
        }
    }
}

bool TimeTables::Write(const std::string& root, bool bigEndian, uint32_t shortBy) const {
    for (const auto& [key, minutes] : m_Files) {
        const fs::path dir = fs::path(root) / "timetable" / (key.first ? "saevtdb" : "sacondb");
        std::error_code ec;
        fs::create_directories(dir, ec);
        // A minute takes 28 bytes: the 4-byte mask, then 24 channel bytes that have no byte order.
        Rec r(1440 * 28, bigEndian);
        for (size_t i = 0; i < minutes.size(); ++i) {
            r.u32(i * 28, minutes[i].mask);
            std::memcpy(&r.b[i * 28 + 4], minutes[i].bytes, 24);
        }
        char name[32];
        std::snprintf(name, sizeof name, "%08u.tlm", key.second);
        File f(dir / name);
        // The cut is limited to the table's 40320 bytes, so a larger shortBy leaves an empty file.
        if (!f.put(r.b.data(), r.b.size() - std::min<size_t>(shortBy, r.b.size()))) return false;
    }
    return true;
}

bool WriteMultiPartInfo(const std::string& folder, const MultiPart& info) {
    // bigTag selects the byte order of the numbers as well as the tag; the code and the name are
    // copied as plain bytes.
    Rec r(64, info.bigTag);
    if (info.bigTag) r.text(4, std::string("BIG\0", 4), 4);
    r.u32(8, info.partCount);
    std::memcpy(&r.b[24], info.code, 4);
    // Names are cut at 11 bytes, so byte 39 stays zero and ends the text before the set number at
    // 40.
    r.text(28, info.setName, 11);
    r.u32(40, info.setNumber);
    r.u32(52, info.channels);
    File f(fs::path(folder) / "multiPartInfo.dat");
    return f.put(r.b.data(), 64);
}

Frame LinkedAudioAfter(const Frame& video, uint32_t usecAfter) {
    // Starting from a copy keeps the picture's other fields, including its lead bytes and any
    // damage settings.
    Frame a = video;
    // Nothing is carried into sec, so the sum has to stay below 1000000 to remain a normal time.
    a.usec += usecAfter;
    a.channel = 5;
    a.recordKind = 2;
    a.frameKind = 0;
    a.codec = "G726";
    a.payload = 40;
    a.audioWord1 = 8000;
    a.audioWord2 = 16;
    return a;
}

}  // namespace store_writer
