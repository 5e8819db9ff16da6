/*
 * Takes a fresh snapshot of the installation's DNS and DDNS settings on each call, and wipes
 * buffers with explicit_bzero, which the optimiser may not drop as a dead store.
 */
#include "libs/pallant/setup_defaults.h"

#include "platform/win/install_settings.h"

#include <cstring>

namespace pallant {

SetupDefaults CurrentSetupDefaults() {
    const win::InstallSettings s = win::CurrentInstallSettings();
    SetupDefaults d;
    d.dns1 = s.qdDefaultDns1;
    d.dns2 = s.qdDefaultDns2;
    d.ddnsServer = s.qdDdnsServer;
    if (!s.qdDdnsDomain.empty()) d.ddnsHostName = std::string(12, '_') + "." + s.qdDdnsDomain;
    return d;
}

void SecureZero(void* data, size_t size) { explicit_bzero(data, size); }

}  // namespace pallant
