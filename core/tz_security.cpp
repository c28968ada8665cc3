#include "core/tz_security.h"

#include <cstdint>
#include <cwchar>

namespace {

// Every running value is reduced modulo this prime after each step: |value| < 65521, so the
// largest intermediate (65520 * 258 + 65520 * 128 + ...) stays far inside 32 bits.
constexpr int32_t modulus = 65521;

int32_t signedChar(wchar_t c) {
    return static_cast<int32_t>(static_cast<int8_t>(static_cast<uint8_t>(static_cast<uint32_t>(c) & 0xFFu)));
}

int32_t lowByte(int32_t v) { return static_cast<int32_t>(static_cast<uint32_t>(v) & 0xFFu); }

// A bounded position term (0 .. 250): the name may be longer than any int.
int32_t positionTerm(std::size_t i, std::size_t stride) { return static_cast<int32_t>(i % stride); }

}  // namespace

tzSecurity::~tzSecurity() = default;

std::wstring tzSecurity::getKey(const std::wstring& folderName) const {
    const std::size_t n = folderName.size();
    int32_t k[8];

    // 1. Running sum from 90.
    int32_t a = 90;
    for (std::size_t i = 0; i < n; ++i) a = (a + signedChar(folderName[i])) % modulus;
    k[0] = a;

    // 2. Running difference of every second character, times 3, from 17.
    a = 17;
    for (std::size_t i = 0; i < n; i += 2) a = (a - signedChar(folderName[i]) * 3) % modulus;
    k[1] = a;

    // 3. Running product of (character + 131) (never 0: 3 .. 258), from 1.
    a = 1;
    for (std::size_t i = 0; i < n; ++i) a = (a * (signedChar(folderName[i]) + 131)) % modulus;
    k[2] = a;

    // 4. Running quotient by (low 3 bits + 1) (1 .. 8), plus 1000 + 7 * character, from 12345.
    a = 12345;
    for (std::size_t i = 0; i < n; ++i) {
        const int32_t s = signedChar(folderName[i]);
        a = (a / ((s & 7) + 1) + 1000 + 7 * s) % modulus;
    }
    k[3] = a;

    // 5. Polynomial over every third character from the last one backwards, base 31, from 7.
    a = 7;
    for (std::size_t r = 0; r < n; r += 3) a = (a * 31 + signedChar(folderName[n - 1 - r])) % modulus;
    k[4] = a;

    // 6. Weighted sum: (position mod 251 + 1) * character, from 51.
    a = 51;
    for (std::size_t i = 0; i < n; ++i) a = (a + (positionTerm(i, 251) + 1) * signedChar(folderName[i])) % modulus;
    k[5] = a;

    // 7. Differences of neighbours (the first character against 41) times (character + 5), from 99.
    a = 99;
    int32_t previous = 41;
    for (std::size_t i = 0; i < n; ++i) {
        const int32_t s = signedChar(folderName[i]);
        a = (a + (s - previous) * (s + 5)) % modulus;
        previous = s;
    }
    k[6] = a;

    // 8. Running a * 7 - character squared + position mod 97, from 13 * (length mod 241) + 77.
    a = 13 * static_cast<int32_t>(n % 241) + 77;
    for (std::size_t i = 0; i < n; ++i) {
        const int32_t s = signedChar(folderName[i]);
        a = (a * 7 - s * s + positionTerm(i, 97)) % modulus;
    }
    k[7] = a;

    wchar_t buffer[64];
    std::swprintf(buffer, sizeof buffer / sizeof buffer[0], L"%d-%d-%d-%d-%d-%d-%d-%d", lowByte(k[0]),
                  lowByte(k[1]), lowByte(k[2]), lowByte(k[3]), lowByte(k[4]), lowByte(k[5]), lowByte(k[6]),
                  lowByte(k[7]));
    return buffer;
}
