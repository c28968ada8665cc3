#pragma once
// The key builder of the encoded data archive: the key is never stored, it is worked
// out from the name of the folder that holds the archive.
#include <string>
#include <vector>

class tzSecurity {
public:
    virtual ~tzSecurity();

    // Eight numbers 0..255, each from its own fixed integer formula over the characters of
    // folderName (each character taken as the low 8 bits of its code unit, read as a signed 8-bit
    // value), joined by '-' as "%d-%d-%d-%d-%d-%d-%d-%d": 15 to 31 characters. Deterministic and
    // defined for any length (the empty name too); the arithmetic is 32-bit signed, every running
    // value is reduced after each step so nothing overflows, and no divisor is ever 0.
    std::wstring getKey(const std::wstring& folderName) const;

    // Nothing fills or reads it.
    std::vector<std::wstring> strings;
};
