#pragma once
// What the simulated recorder is and how it behaves. One format serves the
// command line and scenario files: every setting is a key and a value,
// written "--key value" on the command line or "key = value" on a line of a
// scenario file ('#' starts a comment). The keys are listed in README.md.
#include <array>
#include <cstdint>
#include <set>

#include "tools/tk-recorder/tk_event_push.h"
#include "tools/tk-recorder/tk_export.h"
#include "tools/tk-recorder/tk_search_entries.h"
#include <string>
#include <vector>

namespace tk_recorder {

constexpr int kMaxCameras = 24;

enum class ByteOrder { Auto, Big, Little };

struct TkAccount {
    std::string user;
    std::string password;
    int level = 1;                             // wire level of "110" (1, 2, 3); 0 = limited user answered with "113"
    uint32_t refuseCode = 0;                   // non-zero: this account is always refused with "911" and this code
    std::array<uint32_t, 5> functionRights{};  // "113"
    std::array<uint32_t, kMaxCameras> cameraRights{};  // "113"
};

struct TkCamera {
    std::string name;  // empty: "CAM %d"
    int codec = 6;     // media codec byte of its frames: 4, 5, 6, 7 or 8
    int width = 352;
    int height = 240;
    int audioCodec = 0;  // 0 none; 9, 12, 13, 14 or 17
    bool covert = false;
    bool ptz = false;            // PTZ byte (42) of the camera table
    bool off = false;            // camera-off flag in the camera table
    uint8_t recording = 1;       // its "814" recording flag
    uint32_t alarmOutputs = 0;   // alarm-output mask of the camera table
    uint32_t recordedHours = 0;  // bit h: hour h of the record date is recorded (tk_timeline.h)
};

enum class FaultKind {
    SplitLength,      // the length word goes out in pieces of split-bytes
    SmallPieces,      // the rest of the message goes out in pieces of piece-bytes
    ShortLength,      // the message is replaced by a length word below 4 and that many bytes
    LongLength,       // the message is replaced by a length word above the limit and its header
    BadPadding,       // the message goes out flagged with a body whose padding is bad
    UnknownCode,      // a message with an unknown code goes out before it
    CloseMidMessage,  // half the message goes out, then the connection is closed
    Silent,           // nothing is ever sent on a connection
    Refuse,           // connections are refused (the port is bound but not listening)
    Late,             // the message goes out late-ms later than it would
    CountBeyond,      // the count word promises more records than follow (tk_body_faults.h)
    CutRecord,        // the body ends inside its last record
    GarbageRecords,   // junk in place of the records behind a true count word
};

struct TkFault {
    FaultKind kind;
    std::string code;  // the outgoing code it hits; empty = every message
};

// Answers to software-update chunks: "462" 0 per chunk and 1 after the
// last; "462" 0x10000 (failed); "462" 0x10005 (changes nothing); "946"; none.
enum class UpdateReply { Ack, Fail, Pending, Refuse, None };

struct TkScenario {
    std::string host = "127.0.0.1";
    int port = 9001;     // 0 = any free port
    int audioPort = -1;  // audio link listener: -1 none, 0 any free port
    int model = 5;       // model index of "422"
    int cameras = 16;    // channel count
    int inputs = -1;     // -1: the count that goes with the channel count
    int outputs = -1;
    bool newForm = true;  // "422" in the newer form (form word 256)
    ByteOrder byteOrder = ByteOrder::Auto;
    uint32_t capabilities = 0x80;   // "422" capability bits (0x20 is added for little-endian in the newer form)
    bool variantF = false;          // "422" option flag: the F variant of the model (TPS4535 and the like)
    uint32_t deviceFlags = 0;       // "422" word at byte 24 (bit 0: an ATM/POS text input)
    int timeZoneMinutes = 0;        // east of UTC
    std::array<int, 5> dstStart{};  // month 1-12 (0 = no daylight saving), week 1-5, weekday, hour, minute
    std::array<int, 5> dstEnd{};
    int dstBias = -60;
    int clockOffsetSeconds = 0;       // the recorder's clock against the PC's
    std::vector<TkAccount> accounts;  // empty: one account "admin" with an empty password, level 1
    uint32_t unknownUserCode = 1;     // "911" codes
    uint32_t wrongPasswordCode = 2;
    uint32_t busyCode = 25;
    int maxUsers = 8;                  // logged-in connections at the same time
    std::set<std::string> ignore;      // requests recorded but not answered
    std::set<std::string> enciphered;  // reply codes sent with flag 1 ("all" = every one)
    std::array<TkCamera, kMaxCameras> camera{};
    int fps = 10;  // live pictures per second per channel
    int gop = 10;
    bool stampCounter = false;                         // frame-counter stamps instead of clock stamps
    uint32_t streamFlag = 0;                           // info word 3 of live video
    int keepAliveMs = 0;                               // "801" period, 0 = none
    uint32_t inputStates = 0;                          // "622"
    uint32_t outputStates = 0;                         // "632"
    std::vector<std::array<uint32_t, 2>> sensorLinks;  // "614": {alarm-output mask, camera mask} per input
    std::array<uint32_t, 7> storage{};                 // "432": seven words
    bool talkRefused = false;                          // audio link: "205" answered with "912"
    int talkCodec = 13;                                // audio link: codec word of "206"
    UpdateReply updateReply = UpdateReply::Ack;        // the answer to "461" chunks
    uint32_t updateRefuseCode = 0;                     // the code word of "946"
    std::vector<TkFault> faults;
    int splitBytes = 1;
    int pieceBytes = 3;
    int pieceDelayMs = 5;
    int lateMs = 2000;  // how much later a `late` message goes out
    uint32_t shortLengthValue = 2;
    std::string unknownCode = "999";
    int maxConnections = 32;
    bool quiet = false;     // no log lines on standard error
    TkExport exportStream;  // what "816" is answered with
    int ports = 1;          // recorders on consecutive ports in one process (the program)
    int searchRecords = 0;  // records of each search answer of the scenario's own content
    // Scripted search records; a kind with any of them reports only those
    // (in time order) instead of search-records generated ones.
    std::vector<TkEventEntry> events;
    std::vector<TkBookmarkEntry> bookmarks;
    std::vector<TkProtectEntry> protectedRanges;
    std::vector<TkAtmPosEntry> atmPos;
    // Scripted smart-search hits: "352" reports those of the asked range,
    // and the "355" pictures change at each of them (else every second).
    std::vector<uint32_t> smartHits;
    std::vector<TkLogEntry> logs;  // the system log (code, time, detail text)
    int searchPageSize = 20;       // records of one page of the paged answers ("722", "782", "854")
    std::vector<std::string> setupFiles{"setup.cfg", "ptz.protocol", "../escape.cfg", "extsetupinfo.dat"};  // "412"
    uint32_t setupVersion = 3;  // version word of the "412" setup.cfg
    // A recorder design whose exchange files "412" sends instead
    // (tk_setup_exchange.h); it also sets the model, channels and byte order.
    std::string setupDesign;
    // The recorded timeline (tk_timeline.h): the cameras' recorded hours of
    // one UTC day, gaps cut out of every camera's recording, and an hour
    // recorded twice because the recorder's clock was set back at its end.
    int64_t recordDate = 1773100800;           // 2026-03-10 00:00 UTC
    std::vector<std::array<int64_t, 2>> gaps;  // [from, to) seconds of the record date
    int duplicateHour = -1;
    int playSeekMs = 0;      // a playback start takes this long; "821" meanwhile
    int playUnanswered = 0;  // the first this many "331" of a connection are left unanswered
    // Where a start's "340" (the position) goes: only after a jump, behind
    // its pictures (the default); before every start's pictures; behind
    // every start's pictures. The second part follows the first this much later.
    enum class PositionOrder { OnJump, First, After };
    PositionOrder playPosition = PositionOrder::OnJump;
    int playPositionDelayMs = 0;
    // Event reports pushed to a tray program (tk_event_push.h): its
    // loopback HOST:PORT (empty: none), the recorder's name in them, and
    // each report with its time after the start.
    std::string eventReportTo;
    std::string eventReportFrom = "TK recorder";
    std::vector<TkEventReport> eventReports;

    TkScenario();
    // Little-endian record words, as the client derives it from "422".
    bool LittleEndian() const;
    const TkFault* FaultFor(const std::string& code, FaultKind kind) const;
    bool HasFault(FaultKind kind) const;
    bool Enciphers(const std::string& code) const;
};

// Sets one key; false with a reason for an unknown key or a bad value.
bool ApplySetting(TkScenario& scenario, const std::string& key, const std::string& value, std::string* error);

// "key = value" lines.
bool LoadScenarioText(TkScenario& scenario, const std::string& text, std::string* error);
bool LoadScenarioFile(TkScenario& scenario, const std::string& path, std::string* error);

// "--key value" pairs; "--scenario FILE" loads a file at that point, so that
// later options override it.
bool ParseCommandLine(TkScenario& scenario, const std::vector<std::string>& args, std::string* error);

}  // namespace tk_recorder
