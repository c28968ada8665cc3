/*
 * Turns result codes into their printed names and compares, formats and parses GUIDs in the braced
 * hexadecimal form. resultName indexes a table laid out in the same order as the Result
 * enumeration and answers an unknown name for any value outside it. parseGuid checks the exact
 * layout first, then reads each field with readHex, which relies on hexValue. The Guid is built in
 * a local and copied out only when every field parses.
 */
#include <cstdio>
#include <cstring>

#include "platform/sound/sound.h"

namespace sound {
namespace {

// Indexed by the numeric Result value, so entries must stay in enumeration order; the array is
// sized by RESULT_COUNT.
const char* const RESULT_NAMES[RESULT_COUNT] = {
    "FMOD_OK",
    "FMOD_ERR_BADCOMMAND",
    "FMOD_ERR_CHANNEL_ALLOC",
    "FMOD_ERR_CHANNEL_STOLEN",
    "FMOD_ERR_DMA",
    "FMOD_ERR_DSP_CONNECTION",
    "FMOD_ERR_DSP_DONTPROCESS",
    "FMOD_ERR_DSP_FORMAT",
    "FMOD_ERR_DSP_INUSE",
    "FMOD_ERR_DSP_NOTFOUND",
    "FMOD_ERR_DSP_RESERVED",
    "FMOD_ERR_DSP_SILENCE",
    "FMOD_ERR_DSP_TYPE",
    "FMOD_ERR_FILE_BAD",
    "FMOD_ERR_FILE_COULDNOTSEEK",
    "FMOD_ERR_FILE_DISKEJECTED",
    "FMOD_ERR_FILE_EOF",
    "FMOD_ERR_FILE_ENDOFDATA",
    "FMOD_ERR_FILE_NOTFOUND",
    "FMOD_ERR_FORMAT",
    "FMOD_ERR_HEADER_MISMATCH",
    "FMOD_ERR_HTTP",
    "FMOD_ERR_HTTP_ACCESS",
    "FMOD_ERR_HTTP_PROXY_AUTH",
    "FMOD_ERR_HTTP_SERVER_ERROR",
    "FMOD_ERR_HTTP_TIMEOUT",
    "FMOD_ERR_INITIALIZATION",
    "FMOD_ERR_INITIALIZED",
    "FMOD_ERR_INTERNAL",
    "FMOD_ERR_INVALID_FLOAT",
    "FMOD_ERR_INVALID_HANDLE",
    "FMOD_ERR_INVALID_PARAM",
    "FMOD_ERR_INVALID_POSITION",
    "FMOD_ERR_INVALID_SPEAKER",
    "FMOD_ERR_INVALID_SYNCPOINT",
    "FMOD_ERR_INVALID_THREAD",
    "FMOD_ERR_INVALID_VECTOR",
    "FMOD_ERR_MAXAUDIBLE",
    "FMOD_ERR_MEMORY",
    "FMOD_ERR_MEMORY_CANTPOINT",
    "FMOD_ERR_NEEDS3D",
    "FMOD_ERR_NEEDSHARDWARE",
    "FMOD_ERR_NET_CONNECT",
    "FMOD_ERR_NET_SOCKET_ERROR",
    "FMOD_ERR_NET_URL",
    "FMOD_ERR_NET_WOULD_BLOCK",
    "FMOD_ERR_NOTREADY",
    "FMOD_ERR_OUTPUT_ALLOCATED",
    "FMOD_ERR_OUTPUT_CREATEBUFFER",
    "FMOD_ERR_OUTPUT_DRIVERCALL",
    "FMOD_ERR_OUTPUT_FORMAT",
    "FMOD_ERR_OUTPUT_INIT",
    "FMOD_ERR_OUTPUT_NODRIVERS",
    "FMOD_ERR_PLUGIN",
    "FMOD_ERR_PLUGIN_MISSING",
    "FMOD_ERR_PLUGIN_RESOURCE",
    "FMOD_ERR_PLUGIN_VERSION",
    "FMOD_ERR_RECORD",
    "FMOD_ERR_REVERB_CHANNELGROUP",
    "FMOD_ERR_REVERB_INSTANCE",
    "FMOD_ERR_SUBSOUNDS",
    "FMOD_ERR_SUBSOUND_ALLOCATED",
    "FMOD_ERR_SUBSOUND_CANTMOVE",
    "FMOD_ERR_TAGNOTFOUND",
    "FMOD_ERR_TOOMANYCHANNELS",
    "FMOD_ERR_TRUNCATED",
    "FMOD_ERR_UNIMPLEMENTED",
    "FMOD_ERR_UNINITIALIZED",
    "FMOD_ERR_UNSUPPORTED",
    "FMOD_ERR_VERSION",
    "FMOD_ERR_EVENT_ALREADY_LOADED",
    "FMOD_ERR_EVENT_LIVEUPDATE_BUSY",
    "FMOD_ERR_EVENT_LIVEUPDATE_MISMATCH",
    "FMOD_ERR_EVENT_LIVEUPDATE_TIMEOUT",
    "FMOD_ERR_EVENT_NOTFOUND",
    "FMOD_ERR_STUDIO_UNINITIALIZED",
    "FMOD_ERR_STUDIO_NOT_LOADED",
    "FMOD_ERR_INVALID_STRING",
    "FMOD_ERR_ALREADY_LOCKED",
    "FMOD_ERR_NOT_LOCKED",
};

// Returns -1 for anything that is not a hexadecimal digit in either case.
int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Reads exactly digits characters, most significant first, without checking for a terminator, so
// the caller must guarantee the length; *out is left untouched on failure.
bool readHex(const char* text, int digits, std::uint32_t* out) {
    std::uint32_t v = 0;
    for (int i = 0; i < digits; ++i) {
        int d = hexValue(text[i]);
        if (d < 0) return false;
        v = v << 4 | std::uint32_t(d);
    }
    *out = v;
    return true;
}

}  // namespace

const char* resultName(int result) {
    // The range check is done on the int, so any value cast from outside the enumeration gets the
    // unknown name instead of reading past the table.
    if (result < 0 || result >= RESULT_COUNT) return "FMOD_RESULT_UNKNOWN";
    return RESULT_NAMES[result];
}

const char* resultName(Result result) { return resultName(static_cast<int>(result)); }

bool Guid::isZero() const {
    // Zero only when all three integer fields and all eight bytes are zero.
    if (data1 || data2 || data3) return false;
    for (std::uint8_t b : data4)
        if (b) return false;
    return true;
}

bool Guid::operator==(const Guid& o) const {
    return data1 == o.data1 && data2 == o.data2 && data3 == o.data3 &&
           std::memcmp(data4, o.data4, sizeof data4) == 0;
}

// out needs 39 bytes: 38 characters plus the terminator; %x prints lower case.
void formatGuid(const Guid& g, char out[39]) {
    std::snprintf(out, 39, "{%08x-%04x-%04x-%02x%02x-%02x%02x%02x%02x%02x%02x}", unsigned(g.data1),
                  unsigned(g.data2), unsigned(g.data3), g.data4[0], g.data4[1], g.data4[2], g.data4[3],
                  g.data4[4], g.data4[5], g.data4[6], g.data4[7]);
}

bool parseGuid(const char* text, Guid* out) {
    // 38 is 32 hex digits, 4 hyphens and 2 braces; null pointers and any other length are rejected
    // before the layout is checked.
    if (!text || !out || std::strlen(text) != 38) return false;
    if (text[0] != '{' || text[9] != '-' || text[14] != '-' || text[19] != '-' || text[24] != '-' ||
        text[37] != '}')
        return false;
    // Fields are parsed into a local Guid, so a failure partway leaves *out unchanged.
    Guid g;
    std::uint32_t v;
    if (!readHex(text + 1, 8, &v)) return false;
    g.data1 = v;
    if (!readHex(text + 10, 4, &v)) return false;
    g.data2 = std::uint16_t(v);
    if (!readHex(text + 15, 4, &v)) return false;
    g.data3 = std::uint16_t(v);
    // Skips the hyphen at 24: two bytes at 20 and 22, then six bytes starting at 25.
    const int offsets[8] = {20, 22, 25, 27, 29, 31, 33, 35};
    for (int i = 0; i < 8; ++i) {
        if (!readHex(text + offsets[i], 2, &v)) return false;
        g.data4[i] = std::uint8_t(v);
    }
    *out = g;
    return true;
}

}  // namespace sound
