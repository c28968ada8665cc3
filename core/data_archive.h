#pragma once
// The encoded data archive ".vqd": a flat folder in one file, its content bytes
// encoded with a key worked out from the name of the folder that holds the archive.
//
// Layout (32-bit signed little-endian integers): an optional header {marker -1111, format word},
// then records {n, n name bytes (UTF-8), c, c words}; content byte i = (low 8 bits of word i) -
// (low 8 bits of key character i mod k), modulo 256.
//
// Corrupt archives are read defensively (offsets are 64-bit and checked against the file size):
// - the walk stops, finding nothing further, at the first record whose head does not fit in the
//   file: a name length that is negative, 1024 or more, or longer than what remains; a word count
//   that is negative, or whose 4 * c bytes (computed in 64 bits) run past the end of the file;
// - every record moves the walk forward by at least 8 bytes, so it always ends;
// - the found record: a missing or negative word count gives empty content. A record cut short by
//   the end of the file still gives c bytes, the missing words counting as 0, when c is at most the
//   size of the archive file; a larger c (a corrupt count, not a cut-short file) gives only the
//   words the file holds (a partly present last word counts, its low byte is there). So nothing
//   allocates more than the file's size.
#include <cstdint>
#include <cstdio>
#include <string>

constexpr int32_t archiveMarker = -1111;
constexpr int32_t archiveMaxNameLength = 1023;

// The archive file opens and holds a record named exactly entryName.
bool archiveHasEntry(const std::wstring& archivePath, const std::wstring& entryName);

// The decoded bytes of the first record named exactly entryName; the 9 bytes "NOT FOUND" when the
// archive does not open or holds no such record.
std::string readArchiveEntry(const std::wstring& archivePath, const std::wstring& entryName);

// Positions an open archive (binary stream) at its first record: after the header when the file
// begins with the marker, else at offset 0. The offset of the first record (0 or 8), or -1 when
// the stream cannot be positioned.
int64_t readArchiveHeader(std::FILE* stream);

// The name whose key encodes the archive: the last component of the archive path's folder part
// (content/cars/x/data.vqd gives x).
std::wstring archiveKeyFolder(const std::wstring& archivePath);
