#pragma once
// The recorder description and the user block a test hands a plug-in, built
// from "key=value,key=value" lists. Numbers are decimal or 0x-hexadecimal.
//
// DEVICE_INFO keys: channels, audio, video, model, sensors, relays, ipmask,
//   flags, capability. Session keys in the same list: lang (LANGID, default
//   1033) and firmware (default 0).
// SETUP_USER_INFO keys: user, ddns, restricted, allowed.
#include "common/setup_entry/device_info.h"

#include <cstdint>
#include <map>
#include <string>
#include <string_view>

namespace setup_host {

struct DeviceRecord {
    DEVICE_INFO info{};
    int32_t langId = 1033;
    int32_t firmware = 0;
};

// "a=1,b=2" into its pairs; false (with `error` saying why) for an item
// without '=', an empty key or a key given twice.
bool ParseKeyValues(std::string_view list, std::map<std::string, std::string>* out, std::string* error);

bool BuildDeviceRecord(std::string_view list, DeviceRecord* out, std::string* error);
bool BuildSetupUserInfo(std::string_view list, SETUP_USER_INFO* out, std::string* error);

}  // namespace setup_host
