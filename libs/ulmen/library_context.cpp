/*
 * Turns the host's device description, firmware number and user flags into the one set of facts
 * the setup pages read. The order of the assignments matters: the traits need the model type, and
 * the channel split needs both the traits and the channel count already cut to its maximum.
 */
#include "libs/ulmen/library_context.h"

#include <algorithm>

#include "common/recorder_model/recorder_model.h"

namespace ulmen {

uint32_t IpChannelCount(uint32_t modelType, uint32_t channelCount) {
    return zr_model::IpChannelCount(modelType, channelCount);
}

CLibraryContext MakeLibraryContext(const win::RECT& hostRect, win::HWND parent, win::HWND notify,
                                   const DEVICE_INFO& device, uint32_t langId, uint32_t firmwareVersion,
                                   const SETUP_USER_INFO& user) {
    CLibraryContext c;
    c.host_rect = hostRect;
    c.parent = parent;
    c.notify = notify;
    c.channel_count = std::min<uint32_t>(device.wChannelCount, kMaxChannels);
    c.audio_count = device.wAudioCount;
    c.video_word = device.wVideoSystem;
    c.model_type = device.dwModelIndex;
    c.recorder = zr_model::Traits(c.model_type);
    c.sensor_count = std::min<uint32_t>(device.byInputCount, kMaxSensors);
    c.relay_count = device.byOutputCount;
    c.ip_channel_mask = device.dwIpChannelMask;
    c.host_byte_order = (device.dwCapability & DI_CAP_SETUP_HOST_ORDER) != 0;
    c.lang_id = langId;
    c.firmware_version = firmwareVersion;
    c.all_ip_model = c.recorder.allIp;
    if (c.all_ip_model) {
        // Both counts hold the full total here, so their sum is twice the number of channels.
        c.ip_channel_count = c.channel_count;
        c.local_channel_count = c.channel_count;
    } else {
        // The subtraction below is unsigned: 16 channels with 8 IP leave 8 local, while 4 with 8
        // give 0 instead of wrapping. ip_channel_count itself stays uncut.
        c.ip_channel_count = IpChannelCount(c.model_type, c.channel_count);
        // A recorder with fewer channels than its model's IP channels has no local ones.
        c.local_channel_count = c.channel_count - std::min(c.ip_channel_count, c.channel_count);
    }
    c.ip_list_offset = c.recorder.hybridInputs ? c.local_channel_count / 2 : 0;
    c.model_3_or_4 = c.recorder.ipChannelMask;
    c.model_is_9 = c.recorder.onvifWebClient;
    c.utf8_names = firmwareVersion >= 3597;
    c.ipcam_ext_enabled = firmwareVersion >= 3604 && c.recorder.newerEx2555;
    c.fw3605_ip = firmwareVersion >= 3605 && c.recorder.networkCameras;
    c.admin_pw_restricted = user.byAdminPwRestricted == 1;
    // Also false for a user who is not restricted at all, so read it together with
    // admin_pw_restricted.
    c.admin_pw_allowed = c.admin_pw_restricted && user.byAdminPwChangeAllowed == 1;
    return c;
}

}  // namespace ulmen
