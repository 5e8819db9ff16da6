#pragma once
// Values of a QD recorder's setup that the installation chooses (the DNS
// pair and the DDNS service), and wiping of clear-text passwords.
#include <cstddef>
#include <string>

namespace pallant {

struct SetupDefaults {
    std::string dns1;
    std::string dns2;
    std::string ddnsServer;
    std::string ddnsHostName;  // twelve underscores, a dot and the domain; empty without a domain
};

SetupDefaults CurrentSetupDefaults();

// Overwrites a buffer in a way the compiler keeps.
void SecureZero(void* data, size_t size);

}  // namespace pallant
