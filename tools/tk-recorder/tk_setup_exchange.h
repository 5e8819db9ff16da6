#pragma once
// The recorder's side of remote setup. The recorder keeps its setup as the
// exchange files the setup pages read: "411" is answered with "412", those
// files; "413" replaces them with the files the client sends back, so a
// second "411" shows the change; "872", the IP-camera check, is answered
// with "873".
//
// The files come from the setup design the scenario names (the exchange
// files of an Ex2555-series, a first-design or a Tindra recorder, written
// by the setup-page fixtures) or, without one, are the scenario's own list
// (setup.cfg with the scenario's version word, a name that climbs out of
// the client's folder among them, as a hostile recorder might send).
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "tools/tk-recorder/tk_scenario.h"

namespace tk_recorder {

constexpr size_t kSetupFileNameSize = 32;

struct TkSetupFile {
    std::string name;
    std::vector<uint8_t> bytes;
};

// What one "413" changed in one file.
struct TkSetupChange {
    std::string file;
    size_t oldSize = 0;
    size_t newSize = 0;
    size_t changedBytes = 0;  // bytes that differ, counting those one side lacks
    size_t firstAt = 0;       // first and last differing offset (changedBytes > 0)
    size_t lastAt = 0;
};
// "setup.cfg: 3 of 12124 bytes changed at 60..75".
std::string DescribeSetupChange(const TkSetupChange& change);

// The setup designs a scenario may name; "" for the scenario's own files.
bool IsSetupDesign(const std::string& name);
// The files of a named design, and the recorder facts that go with them
// (model, channels, inputs, outputs and byte order) written into the
// scenario. False with a reason when the files cannot be made.
bool LoadSetupDesign(TkScenario& scenario, std::vector<TkSetupFile>* files, std::string* error);

// "413" body: u32 count, then per file a 32-byte name (ANSI, or UTF-16 as
// the first-design panel sends it), u32 size and the bytes. False with a
// reason for a body that does not hold its files whole or names a file
// twice; nothing is taken then.
bool ParseSetupUpload(const std::vector<uint8_t>& body, std::vector<TkSetupFile>* files, std::string* error);

// The camera names setup.cfg holds (first design or Ex2555 series, as the
// scenario's design says), at most `cameras`; empty when the file is none
// of those or too short.
std::vector<std::string> SetupCameraNames(const TkScenario& scenario, const std::vector<TkSetupFile>& files);

class CTkSetupStore {
public:
    void Reset(std::vector<TkSetupFile> files);
    // "412": u32 count, then per file a 32-byte name, u32 size and the content.
    std::vector<uint8_t> BuildReply() const;
    // Takes the uploaded files as the new setup (a file not named keeps its
    // bytes, a new name is added) and says what changed in each.
    std::vector<TkSetupChange> TakeUpload(const std::vector<TkSetupFile>& uploaded);
    std::vector<TkSetupFile> Files() const;

private:
    mutable std::mutex m_lock;
    std::vector<TkSetupFile> m_files;
};

// The scenario's own files ("setup-files"; setup.cfg carries the scenario's
// version word at bytes 4 (little-endian) and 12 (in the recorder's order)).
std::vector<TkSetupFile> ScenarioSetupFiles(const TkScenario& scenario);
// "412" of those files.
std::vector<uint8_t> BuildSetupFiles(const TkScenario& scenario);

// "873" for an "872" block {u32, u32 rows, u32 row size, request text}:
// status 1 and one row of 32 bytes naming the checked driver.
std::vector<uint8_t> BuildIpCamVerifyReply(const std::vector<uint8_t>& request);

}  // namespace tk_recorder
