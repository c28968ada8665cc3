/*
 * Parses the bank text format into BankData in one pass over its lines. Small helpers handle blank
 * trimming, token splitting, strict number and flag parsing and ASCII case-insensitive comparison.
 * parseBank checks the magic first line, then reads one keyword line at a time, attaching property
 * lines to the most recent event and enforcing the header's count limits. At the end it checks
 * that each conditional sample names a parameter of its own event. Any failure clears the output
 * and returns a code, with an optional message that starts with the line number.
 */
#include "platform/sound/bank_format.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <string_view>
#include <unordered_set>

namespace sound {
namespace {

// '\n' is not a blank because lines are split on it first. A '\r' left by a CRLF line end counts
// as a blank and is trimmed.
bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f'; }

std::string_view trimView(std::string_view s) {
    while (!s.empty() && isBlank(s.front())) s.remove_prefix(1);
    while (!s.empty() && isBlank(s.back())) s.remove_suffix(1);
    return s;
}

// The next blank-separated token of s; s keeps what follows it (leading blanks removed).
std::string_view nextToken(std::string_view& s) {
    s = trimView(s);
    std::size_t n = 0;
    while (n < s.size() && !isBlank(s[n])) ++n;
    std::string_view token = s.substr(0, n);
    // The remainder is trimmed as well, so callers detect trailing text with rest.empty(). For
    // example "  1.5  x" yields "1.5" and leaves "x".
    s = trimView(s.substr(n));
    return token;
}

bool parseFloat(std::string_view token, float* out) {
    if (token.empty()) return false;
    // from_chars rejects a leading '+', so it is stripped here, and "+2" parses as 2.
    if (token.front() == '+') token.remove_prefix(1);
    float v = 0;
    auto [end, ec] = std::from_chars(token.data(), token.data() + token.size(), v);
    // The whole token must be consumed and the value finite. "1.5s" fails the end check, "inf" and
    // "nan" fail isfinite, and a value beyond float range fails with an error code.
    if (ec != std::errc() || end != token.data() + token.size() || !std::isfinite(v)) return false;
    *out = v;
    return true;
}

// Only the exact tokens "0" and "1" are flags; "true" or "01" are rejected.
bool parseFlag(std::string_view token, bool* out) {
    if (token == "0") { *out = false; return true; }
    if (token == "1") { *out = true; return true; }
    return false;
}

bool equalsIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        // Only ASCII letters are folded; every other byte, including multi-byte UTF-8, must match
        // exactly.
        if (x >= 'A' && x <= 'Z') x = char(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z') y = char(y - 'A' + 'a');
        if (x != y) return false;
    }
    return true;
}

}  // namespace

Result parseBank(const std::string& text, BankData* out, std::string* error) {
    // A null out is rejected before anything is written, and error is left untouched.
    if (!out) return Result::ErrInvalidParam;
    *out = BankData{};
    // fail clears out again so a caller never sees a partly filled bank, and it prefixes the
    // message with the 1-based line number.
    auto fail = [&](Result r, std::size_t line, const std::string& what) {
        if (error) *error = "line " + std::to_string(line) + ": " + what;
        *out = BankData{};
        return r;
    };

    std::string_view all(text);
    // A leading three-byte marker, when present, is skipped before the first line is compared.
    if (all.size() >= 3 && std::memcmp(all.data(), "\xEF\xBB\xBF", 3) == 0) all.remove_prefix(3);
    std::size_t firstEnd = all.find('\n');
    std::string_view first = trimView(all.substr(0, firstEnd));
    // A first line that is not exactly the magic is split so a different numeric version can be
    // told from a foreign file. "VQBANK 2" gives ErrVersion, while "VQBANK", "VQBANK 2 x" or
    // "VQBANK v2" give ErrFormat.
    if (first != BANK_MAGIC) {
        std::string_view rest = first;
        if (nextToken(rest) == "VQBANK") {
            std::string_view version = nextToken(rest);
            if (rest.empty() && !version.empty() &&
                version.find_first_not_of("0123456789") == std::string_view::npos)
                return fail(Result::ErrVersion, 1, "unsupported bank format version");
        }
        return fail(Result::ErrFormat, 1, "not a bank of this format");
    }
    // A text that is only the magic line, with no newline, is rejected here before the loop.
    if (firstEnd == std::string_view::npos) return fail(Result::ErrFileBad, 1, "no bank line");

    bool haveBank = false;
    std::unordered_set<std::string> seenGuids;
    BankEvent* event = nullptr;
    std::size_t lineNumber = 1;
    std::size_t pos = firstEnd + 1;
    // Using <= lets a last line without a newline be read. When the text ends in '\n', the final
    // pass sees an empty line and skips it.
    while (pos <= all.size()) {
        std::size_t end = all.find('\n', pos);
        if (end == std::string_view::npos) end = all.size();
        std::string_view line = trimView(all.substr(pos, end - pos));
        pos = end + 1;
        // Every physical line is counted, including blank and comment lines, so messages point at
        // the line in the file.
        ++lineNumber;
        if (line.empty() || line.front() == '#') continue;

        std::string_view rest = line;
        const std::string_view key = nextToken(rest);
        if (key == "bank") {
            if (haveBank) return fail(Result::ErrFileBad, lineNumber, "second bank line");
            if (!out->events.empty()) return fail(Result::ErrFileBad, lineNumber, "bank line after events");
            std::string guidText(nextToken(rest));
            // The GUID is rejected when parseGuid fails or when isZero holds for the parsed value.
            if (!parseGuid(guidText.c_str(), &out->guid) || out->guid.isZero())
                return fail(Result::ErrFileBad, lineNumber, "bad bank GUID");
            // The name is the rest of the line as it stands, so it may hold blanks or be empty.
            out->name = std::string(rest);
            haveBank = true;
            continue;
        }
        if (key == "event") {
            if (!haveBank) return fail(Result::ErrFileBad, lineNumber, "event before the bank line");
            if (out->events.size() >= MAX_BANK_EVENTS) return fail(Result::ErrFileBad, lineNumber, "too many events");
            BankEvent e;
            std::string guidText(nextToken(rest));
            if (!parseGuid(guidText.c_str(), &e.guid) || e.guid.isZero())
                return fail(Result::ErrFileBad, lineNumber, "bad event GUID");
            if (rest.empty()) return fail(Result::ErrFileBad, lineNumber, "event without a path");
            // Duplicates are compared on formatGuid's text of the parsed value, so equal GUIDs
            // written in different ways still collide.
            char key[39];
            formatGuid(e.guid, key);
            if (!seenGuids.insert(std::string(key)).second)
                return fail(Result::ErrFileBad, lineNumber, "event GUID listed twice");
            e.path = std::string(rest);
            out->events.push_back(std::move(e));
            // event points into out->events and is refreshed after each push_back, which may
            // reallocate the vector and invalidate the earlier pointer.
            event = &out->events.back();
            continue;
        }
        if (!event) return fail(Result::ErrFileBad, lineNumber, "event property before the first event");

        if (key == "sample" || key == "sample_when") {
            if (event->samples.size() >= MAX_EVENT_SAMPLES) return fail(Result::ErrFileBad, lineNumber, "too many samples");
            BankSample sample;
            if (key == "sample_when") {
                sample.conditional = true;
                sample.parameter = std::string(nextToken(rest));
                // The range is inclusive and may be a single point when MIN equals MAX. For
                // example "sample_when speed 0 5 fast.wav" gives parameter "speed", range [0, 5]
                // and file "fast.wav". Whether the parameter exists is checked after all lines,
                // since it may be declared further down.
                if (sample.parameter.empty() || !parseFloat(nextToken(rest), &sample.minimum) ||
                    !parseFloat(nextToken(rest), &sample.maximum) || sample.minimum > sample.maximum)
                    return fail(Result::ErrFileBad, lineNumber, "bad sample condition");
            }
            if (rest.empty()) return fail(Result::ErrFileBad, lineNumber, "sample without a file");
            sample.file = std::string(rest);
            event->samples.push_back(std::move(sample));
        } else if (key == "length") {
            // Zero is allowed; nothing may follow the number.
            if (!parseFloat(nextToken(rest), &event->length) || event->length < 0 || !rest.empty())
                return fail(Result::ErrFileBad, lineNumber, "bad length");
        } else if (key == "fadeout") {
            if (!parseFloat(nextToken(rest), &event->fadeOut) || event->fadeOut < 0 || !rest.empty())
                return fail(Result::ErrFileBad, lineNumber, "bad fade-out time");
        } else if (key == "loop") {
            if (!parseFlag(nextToken(rest), &event->loop) || !rest.empty())
                return fail(Result::ErrFileBad, lineNumber, "bad loop flag");
        } else if (key == "3d") {
            if (!parseFlag(nextToken(rest), &event->is3D) || !rest.empty())
                return fail(Result::ErrFileBad, lineNumber, "bad 3d flag");
        } else if (key == "distance") {
            // Requiring MIN > 0 and MAX >= MIN keeps both positive, so the mixer's MIN / distance
            // and MIN / MAX ratios never divide by zero. MAX may equal MIN.
            if (!parseFloat(nextToken(rest), &event->minDistance) ||
                !parseFloat(nextToken(rest), &event->maxDistance) || !rest.empty() ||
                event->minDistance <= 0 || event->maxDistance < event->minDistance)
                return fail(Result::ErrFileBad, lineNumber, "bad distances");
        } else if (key == "parameter") {
            if (event->parameters.size() >= MAX_EVENT_PARAMETERS) return fail(Result::ErrFileBad, lineNumber, "too many parameters");
            BankParameter p;
            p.name = std::string(nextToken(rest));
            if (p.name.empty() || !parseFloat(nextToken(rest), &p.minimum) ||
                !parseFloat(nextToken(rest), &p.maximum) || p.minimum > p.maximum)
                return fail(Result::ErrFileBad, lineNumber, "bad parameter");
            // For example "parameter speed 0 10" defaults to 0, "parameter speed 0 10 4" to 4, and
            // "parameter speed 0 10 11" is rejected.
            p.defaultValue = p.minimum;
            if (!rest.empty()) {
                if (!parseFloat(nextToken(rest), &p.defaultValue) || !rest.empty() ||
                    p.defaultValue < p.minimum || p.defaultValue > p.maximum)
                    return fail(Result::ErrFileBad, lineNumber, "bad parameter default");
            }
            // Names are compared ignoring ASCII case, the same way the engine looks them up, so
            // "Speed" and "speed" count as the same parameter.
            for (const BankParameter& other : event->parameters)
                if (equalsIgnoringCase(other.name, p.name)) return fail(Result::ErrFileBad, lineNumber, "parameter listed twice");
            event->parameters.push_back(std::move(p));
        } else {
            return fail(Result::ErrFileBad, lineNumber, "unknown keyword '" + std::string(key) + "'");
        }
    }
    // A text holding only the magic line plus blank or comment lines ends up here.
    if (!haveBank) return fail(Result::ErrFileBad, lineNumber, "no bank line");
    // Conditions name parameters of their event.
    for (const BankEvent& e : out->events)
        for (const BankSample& s : e.samples) {
            if (!s.conditional) continue;
            bool found = false;
            // A condition may name only a parameter of the same event, matched ignoring ASCII
            // case.
            for (const BankParameter& p : e.parameters) found = found || equalsIgnoringCase(p.name, s.parameter);
            if (!found) return fail(Result::ErrFileBad, lineNumber, "sample condition names no parameter of " + e.path);
        }
    return Result::Ok;
}

}  // namespace sound
