#pragma once
// What every page of a setup run reads about the recorder: the host's
// rectangle and windows, the counts of the recorder description, and the
// model and firmware gates, filled once per create.
#include "common/recorder_model/recorder_model.h"
#include "common/setup_entry/device_info.h"
#include "platform/win/win_types.h"

#include <cstdint>

namespace ulmen {

// Counts the pages can show; a recorder description claiming more is cut.
constexpr uint32_t kMaxChannels = 24;
constexpr uint32_t kMaxSensors = 24;

struct CLibraryContext {
    win::RECT host_rect{};
    win::HWND parent = 0;
    win::HWND notify = 0;  // receives the library's messages
    uint32_t channel_count = 0;
    uint32_t audio_count = 0;
    uint32_t video_word = 0;
    uint32_t model_type = 0;
    zr_model::RecorderModel recorder;  // the traits of model_type; pages ask these
    uint32_t sensor_count = 0;
    uint32_t relay_count = 0;
    uint32_t ip_channel_mask = 0;  // bit c: channel c is an IP camera (types 3 and 4)
    bool host_byte_order = false;  // setup.cfg numbers are in host order; clear: big-endian
    uint32_t lang_id = 0;
    uint32_t firmware_version = 0;
    bool all_ip_model = false;  // model type 7 or 9
    uint32_t ip_channel_count = 0;
    uint32_t local_channel_count = 0;
    uint32_t ip_list_offset = 0;
    bool model_3_or_4 = false;
    bool model_is_9 = false;
    bool utf8_names = false;         // firmware 3597 on: names are UTF-8
    bool ipcam_ext_enabled = false;  // firmware 3604 on, model type 5 on: ipcamexsetup.dat
    bool fw3605_ip = false;
    bool admin_pw_restricted = false;
    bool admin_pw_allowed = false;
};

// The IP channels of a model beside its analog ones (the model table's);
// 0 for more than 24 channels.
uint32_t IpChannelCount(uint32_t modelType, uint32_t channelCount);

CLibraryContext MakeLibraryContext(const win::RECT& hostRect, win::HWND parent, win::HWND notify,
                                   const DEVICE_INFO& device, uint32_t langId, uint32_t firmwareVersion,
                                   const SETUP_USER_INFO& user);

}  // namespace ulmen
