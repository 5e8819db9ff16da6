#pragma once
// The TK message frame shared by both directions, the time record of request
// bodies and the command codes, with the small builders every sender uses.
//
// Frame: u32 little-endian length of what follows (command, flag, body),
// three ASCII digits of command, a flag byte (1 = the body is Blowfish-CBC
// enciphered with the protocol key), the body. A message without body has
// length 4. An enciphered body is padded to the next multiple of 8 above its
// plain length.
#include <cstddef>
#include <cstdint>

#include "common/blowfish/blowfish_cipher.h"
#include "platform/win/win_types.h"

namespace orvik {

struct TK_MSG_HEADER {
    uint32_t dwLength;  // bytes after this word: 4 + body
    char szCommand[3];  // three ASCII digits
    uint8_t byFlag;     // 1 = enciphered body
};
static_assert(sizeof(TK_MSG_HEADER) == 8);

// Largest length word a receiver accepts.
constexpr uint32_t TK_MAX_MESSAGE_LENGTH = 0x400021;

// The 16-byte time of request bodies (UTC).
struct TK_TIME {
    uint16_t wYear;
    uint16_t wMonth;  // 1 to 12
    uint16_t wDay;
    uint16_t wHour;
    uint16_t wMinute;
    uint16_t wSecond;
    uint16_t wReserved[2];  // 0
};
static_assert(sizeof(TK_TIME) == 16);

inline TK_TIME ToTkTime(const win::SYSTEMTIME& st) {
    return TK_TIME{st.wYear, st.wMonth, st.wDay, st.wHour, st.wMinute, st.wSecond, {0, 0}};
}

// Command codes; the value is the number the three digits spell.
enum E_TK_CMD : int {
    TK_LOGIN = 112,              // "112" log-in request
    TK_LOGIN_ACCEPTED = 110,     // "110" reply: level
    TK_LOGIN_LIMITED = 113,      // "113" reply: limited user's rights
    TK_LOGIN_REFUSED = 911,      // "911" reply: failure code
    TK_LIVE_VIDEO = 221,         // "221" live channel mask
    TK_VIDEO_FRAME = 201,        // "201" media frame
    TK_AUDIO_BLOCK = 202,        // "202" audio block
    TK_CAMERA_TABLE = 211,       // "211" camera table request
    TK_AUDIO_PORT = 208,         // "208" audio-link port request
    TK_KEEP_ALIVE_ANSWER = 240,  // "240"
    TK_RECORD_TABLE = 321,       // "321" record table of a month
    TK_TIME_SEARCH = 327,        // "327" search by time
    TK_PLAY = 331,               // "331" player start
    TK_PLAY_NEXT = 343,          // "343" player, forward
    TK_PLAY_BACK = 344,          // "344" player, backward
    TK_PLAY_FIRST_FRAME = 340,   // "340" reply
    TK_SMART_SEARCH = 351,       // "351" smart search, default kind
    TK_SMART_SEARCH_2 = 353,     // "353" smart search kind 2
    TK_SMART_CONTINUE = 354,     // "354" next smart-search picture
    TK_SMART_PICTURE = 355,      // "355" reply: smart-search picture
    TK_SMART_SEARCH_3 = 356,     // "356" smart search kind 3
    TK_SETUP_DATA = 411,         // "411"
    TK_SETUP_UPLOAD = 413,       // "413"
    TK_SITE_STATUS = 421,        // "421"
    TK_SERVER_TIME = 423,        // "423" the PC's time; the recorder answers with its own
    TK_SITE_INFO = 431,          // "431"
    TK_SETUP_USER = 451,         // "451"
    TK_UPDATE_CHUNK = 461,       // "461" software update chunk
    TK_UPDATE_END = 463,         // "463"
    TK_REBOOT = 465,             // "465"
    TK_PTZ_FIRST = 501,          // "501" to "540" PTZ codes
    TK_PTZ_STOP = 537,           // "537"
    TK_PTZ_LAST = 540,
    TK_SENSOR_TABLE = 613,        // "613"
    TK_INPUT_STATES = 621,        // "621"
    TK_OUTPUT_STATES = 631,       // "631"
    TK_EVENT_SEARCH = 721,        // "721"
    TK_EVENT_PAGE = 723,          // "723"
    TK_EVENT_PAGE_2 = 724,        // "724"
    TK_LOG_LIST = 742,            // "742"
    TK_LOG_SEARCH = 751,          // "751"
    TK_LOG_NEXT = 753,            // "753"
    TK_BOOKMARK_NEXT = 771,       // "771"
    TK_BOOKMARK = 773,            // "773"
    TK_PROTECT_NEXT = 783,        // "783"
    TK_PROTECT_NEXT_2 = 784,      // "784"
    TK_PROTECT = 785,             // "785"
    TK_KEEP_ALIVE = 802,          // "802"
    TK_RECORDING_FLAGS = 813,     // "813"
    TK_EXPORT = 816,              // "816"
    TK_EXPORT_CANCEL = 818,       // "818"
    TK_PLAY_EXTEND = 821,         // "821" reply: the recorder still seeks
    TK_ATMPOS_SEARCH = 851,       // "851"
    TK_ATMPOS_NEXT = 852,         // "852"
    TK_ATMPOS_PAGE = 853,         // "853"
    TK_RELAY_ON = 860,            // "860"
    TK_RELAY_OFF = 861,           // "861"
    TK_HDD_NOTICE_ACK = 871,      // "871"
    TK_IPCAM_VERIFY = 872,        // "872"
    TK_IPCAM_VERIFY_REPLY = 873,  // "873"
    TK_PLAY_NO_DATA = 933,        // "933" reply

    // ---- received from the recorder ----
    TK_LIVE_ACK = 220,                   // "220" live channel mask acknowledged
    TK_AUDIO_PORT_REPLY = 209,           // "209" audio-link port
    TK_RECORDER_QUERY = 241,             // "241" answered with "240"
    TK_SETUP_USER_REPLY = 452,           // "452" setup user block
    TK_RECORDER_KEEP_ALIVE = 801,        // "801" answered with "802"
    TK_RECORDER_KEEP_ALIVE_QUIET = 804,  // "804" keep-alive without answer
    TK_PTZ_NOTICE = 500,                 // "500"
    TK_RESULT_950 = 950,                 // result notices
    TK_RESULT_951 = 951,
    TK_RESULT_972 = 972,
    TK_RESULT_975 = 975,
    TK_RESULT_977 = 977,
    TK_RESULT_978 = 978,
    TK_RESULT_980 = 980,
    TK_MONTH_RECORD = 322,        // "322" days with recordings
    TK_LOG_MONTH_RECORD = 743,    // "743" days with log entries
    TK_DAY_TABLE = 328,           // "328" day time table
    TK_EMPTY_DAY_TABLE = 932,     // "932" a day without recordings
    TK_EVENT_SEARCH_REPLY = 722,  // "722"
    TK_LOG_SEARCH_REPLY = 752,    // "752"
    TK_BOOKMARK_LIST = 772,       // "772"
    TK_PROTECT_LIST = 782,        // "782"
    TK_SMART_SEARCH_REPLY = 352,  // "352" smart search result times
    TK_ATMPOS_REPLY = 854,        // "854"
    TK_SETUP_FILES = 412,         // "412" setup files
    TK_UPDATE_ACK = 462,          // "462" software update chunk acknowledged
    TK_UPDATE_REFUSED = 946,      // "946"
    TK_EXPORT_CHUNK = 817,        // "817" export data chunk
    TK_EXPORT_END = 819,          // "819"
    TK_STATUS_REPLY = 422,        // "422" recorder description
    TK_CAMERA_STATUS = 212,       // "212" camera table
    TK_SENSOR_LINKS = 614,        // "614"
    TK_SITE_INFO_REPLY = 432,     // "432" storage record; ends the start-up chain
    TK_SERVER_TIME_REPLY = 424,   // "424" recorder time and zone
    TK_EVENT_STATES = 442,        // "442" per-camera event states
    TK_RECORDING_STATES = 814,    // "814" per-camera recording flags
    TK_RECORD_SETTINGS = 820,     // "820" per-camera record settings
    TK_INPUT_STATE_REPLY = 622,   // "622"
    TK_OUTPUT_STATE_REPLY = 632,  // "632"
    TK_NO_VIDEO = 811,            // "811" one camera without video
    TK_VIDEO_PRESENCE = 812,      // "812" video presence of all cameras
    TK_HDD_DAMAGED = 837,         // "837"
    TK_HDD_CHANGED = 870,         // "870"
    TK_EMAP_ALARM_IN = 843,       // "843"
    TK_EMAP_MOTION = 833,         // "833"
    TK_EMAP_VIDEO_LOSS = 831,     // "831"
    TK_CALL_UP = 845,             // "845" call-up notice
};

// Writes the three digits of a code 0..999; false for any other value.
bool WriteCommandCode(int code, char out[3]);
// The code the three digits spell; -1 when they are not three digits.
int ReadCommandCode(const char code[3]);

// Builds one message into `out` (capacity bytes): header, then the body
// copied in. Plain: returns 8 + bodyLength. Enciphered (cipher given): the
// body is padded and enciphered in place, the length word is 4 + the padded
// length and the result is 8 + the padded length. 0 when the code is not
// 0..999, the body is negative or the message does not fit.
int BuildTkMessage(int code, const void* body, int bodyLength, const common::CBlowfishCipher* cipher, uint8_t* out,
                   int capacity);

}  // namespace orvik
