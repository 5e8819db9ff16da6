#pragma once
// The command line of brask-host.
#include <string>
#include <vector>

namespace brask_host {

inline constexpr char kUsage[] =
    "usage: brask-host --user ID:PASSWORD [--port N] [--channels N] [--timeout S] [--fps N]\n"
    "                  [--size WIDTHxHEIGHT] [--status-seconds N]\n"
    "Serves synthetic H.264 video, G.711 sound, text frames and a status text of every\n"
    "channel through the streaming server on port N (9200 by default) of every local address.\n";

struct HostOptions {
    std::string user;  // the one log-in the host accepts
    std::string password;
    int port = 9200;
    int channels = 4;  // 1..16
    int timeoutSeconds = 30;
    int fps = 10;  // pictures a second on every channel, 1..30
    int width = 352;
    int height = 240;
    int statusSeconds = 1;  // a status text this often
};

// False with *error saying why for an unknown option, a missing value or a
// value out of range; --user is required.
bool ParseHostArgs(const std::vector<std::string>& args, HostOptions* out, std::string* error);

}  // namespace brask_host
