#pragma once
// The text messages of the Veltro protocol: a command line, then key=value
// lines. Lines end at an LF; a CR ends a line only when no LF follows in the
// rest of the message. The parameters end at the end of the message, an empty
// line or a line without '='.
#include "bclib/brask_api.h"
#include "nssvr/stream_server.h"

#include <cstdint>
#include <string_view>
#include <vector>

namespace brask {

struct VeltroParam {
    std::string_view key;
    std::string_view value;
};

class BRASK_API VeltroMessage {
public:
    static constexpr int kMaxParams = 128;  // a request holds at most 255 characters

    // Splits the text (which must outlive the message). False for an empty
    // command line.
    bool Parse(std::string_view text);
    // Splits a client's answer, which has key=value lines only. False when
    // it holds none.
    bool ParseFields(std::string_view text);

    std::string_view Command() const { return m_command; }
    int ParamCount() const { return m_count; }
    const VeltroParam& Param(int i) const { return m_params[i]; }

    // The last value of the key (keys match exactly); false when absent.
    bool Find(std::string_view key, std::string_view* value) const;
    bool Has(std::string_view key) const { return Find(key, nullptr); }
    // Decimal value, optionally signed, saturated at the 64-bit limits; the
    // default when the key is absent or its value is no number.
    int64_t Decimal(std::string_view key, int64_t absent = 0) const;
    // Hexadecimal value with an optional "0x"; the default as above.
    uint64_t Hex(std::string_view key, uint64_t absent = 0) const;

private:
    void ParseFrom(std::string_view text, size_t pos);
    std::string_view m_command;
    VeltroParam m_params[kMaxParams];
    int m_count = 0;
};

// Number parsers of the grammar: false when the text is no number.
BRASK_API bool ParseVeltroDecimal(std::string_view text, int64_t* out);
BRASK_API bool ParseVeltroHex(std::string_view text, uint64_t* out);

// Collects the ch and chflags lines of a message, in their order, into entries
// for a server of the given channel count: only channels below the count,
// each kind and channel once, at most three entries per channel.
BRASK_API void ParseChannelList(const VeltroMessage& m, int channels, std::vector<STREAM_CHLIST_ENTRY>* out);

// A file name a client may name for a transfer: not empty, no separator, no
// drive, no "..", not "." and not absolute.
BRASK_API bool ValidTransferName(std::string_view name);

}  // namespace brask
