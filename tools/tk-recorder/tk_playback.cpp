/*
 * Turns one playback request into an ordered list of replies, read from the recorded timeline. The
 * request is checked first; then a start seeks a new position, while a step moves on from the
 * connection's cursor and not from the time it carries. Pictures go into the list first, then
 * sound, then a jump notice. The cursor moves only when a position was found, so after a step past
 * either end the client can still step the other way from where it was.
 */
#include "tools/tk-recorder/tk_playback.h"

#include <cmath>
#include <ctime>

#include "platform/win/byte_order.h"
#include "tools/tk-recorder/tk_media_source.h"
#include "tools/tk-recorder/tk_records.h"

namespace tk_recorder {

namespace {

constexpr size_t kTimeSize = 16;
constexpr uint32_t kNoAudio = 0xFFFFFFFF;
constexpr uint32_t kNoData = 1;
constexpr uint32_t kEndOfData = 9;
constexpr uint32_t kBeginningOfData = 10;
constexpr int64_t kJumpSeconds = 5;        // a longer step than this (and the mode's own) is a jump
constexpr int64_t kAudioBlockUs = 100000;  // one recorded sound block
// The longest stretch a step fills with sound: 10 blocks of 100 ms, one second.
constexpr int64_t kMaxAudioBlocks = 10;

bool Fail(std::string* error, const std::string& why) {
    if (error) *error = why;
    return false;
}

// Widened to 64 bits before multiplying, since seconds since 1970 times 1,000,000 do not fit in 32
// bits.
int64_t Microseconds(uint32_t time, uint32_t us) { return int64_t(time) * 1000000 + us; }

void AddPictures(const TkScenario& s, const std::vector<TkTimelinePicture>& pictures, std::vector<TkReply>* out) {
    for (const TkTimelinePicture& p : pictures) {
        MediaFrameFields f;
        f.time = p.time;
        f.camera = static_cast<uint8_t>(p.camera);
        f.codec = static_cast<uint8_t>(p.codec);
        f.kind = 1;  // recorded
        // The stamp holds the microseconds first and the seconds second.
        f.stamp = {p.microseconds, p.time};
        f.info = {static_cast<uint32_t>(p.payload->size()), uint32_t(p.width), uint32_t(p.height), 0};
        out->push_back({"201", BuildMediaFrame(f, *p.payload, VideoWordsBigEndian(s, p.codec))});
    }
}

// The sound the masked cameras recorded from after `from` up to the pictures' time, in 100 ms blocks.
void AddSound(const TkScenario& s, const std::vector<TkTimelinePicture>& pictures, int64_t fromUs,
              std::vector<TkReply>* out) {
    for (const TkTimelinePicture& p : pictures) {
        const int codec = s.camera[size_t(p.camera)].audioCodec;
        std::shared_ptr<const AudioClip> clip = codec ? AudioClipFor(codec) : nullptr;
        if (!clip) continue;
        const int64_t toUs = Microseconds(p.time, p.microseconds);
        // Normally starts at the block after the one holding the previous position: from 10.25 s
        // to 10.50 s gives blocks 103, 104 and 105, and the next step goes on at 106, so none is
        // repeated or left out. With no previous position, a stretch of over one second or a time
        // that went back, only the block holding the picture's time is sent.
        int64_t block = fromUs < 0 || toUs - fromUs > kMaxAudioBlocks * kAudioBlockUs || toUs < fromUs
                            ? toUs / kAudioBlockUs
                            : fromUs / kAudioBlockUs + 1;
        for (; block * kAudioBlockUs <= toUs; ++block) {
            // The block is chosen by absolute time, so the clip repeats endlessly and the same
            // moment gives the same sound whenever it is played.
            const std::vector<uint8_t>& payload = clip->blocks[size_t(block % int64_t(clip->blocks.size()))];
            const int64_t at = block * kAudioBlockUs;
            MediaFrameFields f;
            f.time = static_cast<uint32_t>(at / 1000000);
            f.camera = static_cast<uint8_t>(p.camera);
            f.codec = static_cast<uint8_t>(codec);
            f.kind = 1;
            f.stamp = {static_cast<uint32_t>(at % 1000000), f.time};
            f.info = {static_cast<uint32_t>(payload.size()), clip->info1, clip->info2, 0};
            out->push_back({"202", BuildMediaFrame(f, payload, !s.LittleEndian())});
        }
    }
}

}  // namespace

bool IsPlayRequest(const std::string& code) { return code == "331" || code == "343" || code == "344"; }

std::vector<uint8_t> PlaybackTimeBody(int64_t time) {
    const std::time_t t = static_cast<std::time_t>(time);
    std::tm tm{};
    gmtime_r(&t, &tm);
    // The weekday stands before the day of the month, and the last field, milliseconds, is 0. Time
    // 0 gives 1970, 1, 4 (Thursday), 1, then four zeros.
    const int fields[8] = {tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_wday, tm.tm_mday,
                           tm.tm_hour,        tm.tm_min,     tm.tm_sec,  0};
    std::vector<uint8_t> body(kTimeSize);
    for (int i = 0; i < 8; ++i) win::StoreLE16(body.data() + 2 * i, static_cast<uint16_t>(fields[i]));
    return body;
}

bool AnswerPlayRequest(const TkScenario& s, const CTkTimeline& timeline, const TkMessage& m, TkPlayCursor* cursor,
                       std::vector<TkReply>* replies, std::string* error) {
    // The smallest size accepted: 28 bytes for "343", which has the audio word, and 24 for the
    // others. Longer bodies pass and their rest is ignored.
    const size_t need = m.code == "343" ? kTimeSize + 12 : kTimeSize + 8;
    if (!IsPlayRequest(m.code)) return Fail(error, m.code + " is no playback request");
    if (m.body.size() < need) return Fail(error, m.code + " shorter than " + std::to_string(need));
    int64_t asked = 0;
    if (!ReadTkTime(m.body.data(), &asked)) return Fail(error, m.code + " with a time that is none");
    // Drops the bits of cameras the recorder does not have: with 16 cameras only the low 16 bits
    // count.
    const uint32_t mask = win::LoadLE32(m.body.data() + kTimeSize) & ((1u << s.cameras) - 1);
    const int mode =
        m.code == "331" ? PLAY_EVERY_PICTURE : static_cast<int>(win::LoadLE32(m.body.data() + kTimeSize + 4));
    const bool sound = m.code == "343" && win::LoadLE32(m.body.data() + kTimeSize + 8) != kNoAudio;
    const bool forward = m.code != "344";

    // A start, or a step without one, seeks the first key picture at or after the time.
    if (m.code == "331" || cursor->index < 0) {
        const int64_t index = timeline.Seek(asked, mask);
        if (index < 0) {
            // Code 9 means the cameras have recordings but none from the asked time on. The cursor
            // keeps its old position.
            replies->push_back({"933", Word(timeline.HasRecording(mask) ? kEndOfData : kNoData)});
            return true;
        }
        cursor->index = index;
        // Key pictures only, whatever mode was asked, because a decoder has nothing earlier to
        // build on after a seek. A start sends no sound.
        const std::vector<TkTimelinePicture> pictures = timeline.PicturesAt(index, mask, PLAY_KEY_PICTURES);
        AddPictures(s, pictures, replies);
        uint32_t time = 0, us = 0;
        timeline.IndexTime(index, &time, &us);
        // Asked for second 100, a picture at 105 brings no notice and one at 106 does.
        if (int64_t(time) - asked > kJumpSeconds) replies->push_back({"340", PlaybackTimeBody(time)});
        return true;
    }

    const int64_t index = timeline.Step(cursor->index, mask, mode, forward);
    if (index < 0) {
        replies->push_back({"933", Word(forward ? kEndOfData : kBeginningOfData)});
        return true;
    }
    uint32_t before = 0, beforeUs = 0, time = 0, us = 0;
    // Must be read before the cursor is overwritten: the old position is where the sound starts
    // and what the jump is measured from.
    timeline.IndexTime(cursor->index, &before, &beforeUs);
    timeline.IndexTime(index, &time, &us);
    cursor->index = index;
    const std::vector<TkTimelinePicture> pictures = timeline.PicturesAt(index, mask, mode);
    AddPictures(s, pictures, replies);
    if (sound) AddSound(s, pictures, Microseconds(before, beforeUs), replies);
    // The sign is turned for a backward step, so a positive value means time moved the way that
    // was asked.
    const int64_t stepUs = (Microseconds(time, us) - Microseconds(before, beforeUs)) * (forward ? 1 : -1);
    // The mode's own step is added so that a mode with wide steps does not report a jump each
    // time: a step of 1 s allows 6 s in all.
    const int64_t longest = (kJumpSeconds * 1000000) + int64_t(std::ceil(timeline.StepSeconds(mode) * 1000000));
    if (stepUs < 0 || stepUs > longest) replies->push_back({"340", PlaybackTimeBody(time)});
    return true;
}

}  // namespace tk_recorder
