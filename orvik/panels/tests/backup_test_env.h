#pragma once
// Backup sets for the backup tests: recorder stores written by
// testing/store into folders, and a working folder for backup.ini.
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "testing/store/store_writer.h"

namespace backuptest {

namespace fs = std::filesystem;

// A store of recorder `model` with a second of frames on channel 0 in each
// partition and a minute of its time table, in `root`; with `text`, a
// transaction line of a cash desk as well.
inline bool WriteBackupStore(const std::string& root, const std::string& model = "TK9881D", bool bigEndian = false,
                             bool text = false) {
    store_writer::Scene s;
    s.model = model;
    s.bigEndian = bigEndian;
    store_writer::Box b;
    b.fileNumber = 1;
    b.frames = store_writer::Run(1710072000, 5, 200000, {0});
    if (text) b.texts.push_back({1710072000, 0, 0, 0, "SALE 1"});
    b.writeTexts = text;
    s.continuous.ring = {b};
    s.hasEvent = true;
    s.event.ring = {b};
    if (!store_writer::WriteStore({root}, s)) return false;
    store_writer::TimeTables tables;
    tables.Mark(0, 1710072000, 1710072060, 0);
    return tables.Write(root, bigEndian);
}

// Empty entries under `root`: names ending in '/' are folders.
inline void MakeEntries(const std::string& root, const std::vector<std::string>& names) {
    for (const std::string& name : names) {
        if (name.back() == '/') {
            fs::create_directories(fs::path(root) / name);
        } else {
            fs::create_directories((fs::path(root) / name).parent_path());
            std::ofstream(fs::path(root) / name).put('x');
        }
    }
}

inline void WriteBytes(const std::string& file, const std::string& bytes) {
    std::ofstream(file, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

inline std::string ReadBytes(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

}  // namespace backuptest

#include "orvik/core/site_info.h"

namespace backuptest {

// The backup's pseudo-site of `cameras` cameras appended and shown as
// backup playback shows it (view mode 3: its cameras fill the tiles); its
// index.
inline int ShowPseudoSite(orvik::CSiteInfo& store, const std::u16string& name, int cameras, int kind = 3) {
    store.SetBackupInfo(name, static_cast<uint16_t>(cameras), 0, kind);
    store.AttachBackupSite(0);
    store.GetTileMap().SetViewMode(3, 0);
    return store.GetBackupSiteIndex();
}

}  // namespace backuptest
