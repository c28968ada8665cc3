#pragma once
// The project's bank format: a UTF-8 text file whose first line is BANK_MAGIC.
//
//   VQBANK 1
//   # comment lines and blank lines are ignored; leading and trailing blanks too
//   bank {guid} [bank:/name]
//   event {guid} event:/path/of/the/event
//   sample FILE                         the event's sample (a WAV file, relative to the bank)
//   sample_when PARAM MIN MAX FILE      used instead when PARAM lies in [MIN, MAX] at start
//   length SECONDS                      timeline length; absent or 0: the sample's length
//   loop 0|1
//   fadeout SECONDS                     the fade of a stop that allows fade-out
//   3d 0|1                              attenuated by the distance from the listener
//   distance MIN MAX                    3-D: full volume up to MIN, MIN/d beyond, MIN/MAX from MAX
//   parameter NAME MIN MAX [DEFAULT]    DEFAULT: MIN when absent
//
// Lines after an "event" line describe that event; "bank" comes once, before the first event.
// FILE is the rest of the line. Numbers use '.' as the decimal point.
#include <string>
#include <vector>

#include "platform/sound/sound.h"

namespace sound {

inline constexpr const char* BANK_MAGIC = "VQBANK 1";
inline constexpr int BANK_FORMAT_VERSION = 1;
// Limits that keep a malformed file from asking for unbounded memory.
inline constexpr std::size_t MAX_BANK_FILE_BYTES = std::size_t(16) << 20;
inline constexpr std::size_t MAX_BANK_EVENTS = 65536;
inline constexpr std::size_t MAX_EVENT_PARAMETERS = 64;
inline constexpr std::size_t MAX_EVENT_SAMPLES = 64;

struct BankParameter {
    std::string name;
    float minimum = 0, maximum = 1, defaultValue = 0;
};

struct BankSample {
    std::string file;
    bool conditional = false;
    std::string parameter;
    float minimum = 0, maximum = 0;
};

struct BankEvent {
    Guid guid;
    std::string path;
    std::vector<BankSample> samples;
    float length = 0;
    bool loop = false;
    float fadeOut = 0;
    bool is3D = false;
    float minDistance = 1, maxDistance = 10000;
    std::vector<BankParameter> parameters;
};

struct BankData {
    Guid guid;
    std::string name;  // "bank:/..." when given
    std::vector<BankEvent> events;
};

// Ok; ErrFormat (first line is not a bank magic line); ErrVersion ("VQBANK n", n not 1);
// ErrFileBad (anything malformed; error, when given, says what and on which line).
Result parseBank(const std::string& text, BankData* out, std::string* error = nullptr);

}  // namespace sound
