#pragma once
// The recorder's side of an export: the "816" request, and the "817" chunks
// of an export file of the asked camera and range (head, records, close, an
// optional head rewrite, finish), made with the test writer of export files
// from the pictures and sound the camera streams live, laid out by the rules
// of the export's model.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace tk_recorder {

// The "422" capability bit of a recorder that takes an export password.
constexpr uint32_t kCapabilityExportPassword = 0x8000;

struct TkExport {
    std::string model = "TK2555";
    // The export file's version; -1: the recorder's own, 5 (the version
    // with the password field) when it takes an export password, else 4.
    int version = -1;
    int records = 20;          // records of the file
    int channels = 16;         // the recorder's channels; any IP cameras would follow them
    bool headRewrite = false;  // a head rewrite (18) after the close
    enum class Fault { None, NoData, Fail, Stall } fault = Fault::None;
    int faultExports = 0;       // the fault hits the first this many exports; 0: every one
    uint32_t emptyCameras = 0;  // bit n: camera n (from 0) has nothing recorded to export
};

// The export `cfg` gives as the `number`-th export (counted from 1) the
// recorder answers: its fault cleared once the faulty exports are past.
TkExport NthExport(const TkExport& cfg, int number);
// The export of a recorder with these "422" capability bits: its own
// version when `cfg` names none.
TkExport ExportOfRecorder(const TkExport& cfg, uint32_t capabilities);

// What the asked camera records.
struct TkExportMedia {
    int codec = 6;  // media codec byte of its live pictures (4 to 8)
    int width = 352;
    int height = 240;
    int audioCodec = 0;  // 0 none; 9, 12, 13, 14 or 17
    int fps = 10;
    int gop = 10;
    std::string title;  // its name on the recorder; empty: "CAM %d"
};

struct TkExportRequest {
    uint32_t cameraMask = 0;
    int64_t start = 0;  // seconds since 1970 (UTC)
    int64_t end = 0;
    int layout = 1;  // 1: 40 bytes, 2: with the job's five extra words
    uint8_t flag = 0;
    uint8_t recorderTime = 0;
    // The second layout's words: the password-on word and the password's
    // 16 bytes (NUL-terminated).
    uint32_t passwordOn = 0;
    std::array<uint8_t, 16> password{};
};

// Reads the plain "816" body; false when it is too short or its times are
// not valid dates.
bool ParseExportRequest(const std::vector<uint8_t>& body, TkExportRequest* out);
// The "816" body for a request (the client's layout).
std::vector<uint8_t> BuildExportRequest(const TkExportRequest& request);

// The export file of one camera and range, protected by `password` when
// it is not empty and the version has the password field. Throws
// std::runtime_error when the model is not known or no picture can be made.
std::vector<uint8_t> BuildExportFile(const TkExport& cfg, const TkExportMedia& media, int camera, int64_t start,
                                     int64_t end, const std::string& password = std::string());

struct TkExportChunk {
    uint32_t type;
    uint32_t value;  // the camera counted from 0; 0xFFFFFFFF = no data
    std::vector<uint8_t> data;
};
// What the recorder sends for a request, the faults of the scenario applied
// and the request's password honoured where the version has its field;
// `endCode` receives the "819" code that follows (-1: none is sent).
// `mediaOf` gives what a camera (counted from 0) records.
std::vector<TkExportChunk> BuildExportStream(const TkExport& cfg, const std::vector<TkExportMedia>& mediaOf,
                                             const TkExportRequest& request, int* endCode);
// The "817" body of one chunk.
std::vector<uint8_t> ExportChunkBody(const TkExportChunk& chunk);

}  // namespace tk_recorder
