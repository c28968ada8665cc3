#pragma once
// The sounds of the sample content: the common bank with the UI click, the car's bank with its
// door event (parameter "state": 1 opening, 0 closing) and the showroom's looping music. Every
// sample is synthesised here, mono at a low rate so the files stay small.
#include <vector>

#include "tools/make-sample/sample/output_file.h"

namespace sample::sounds {

inline constexpr int kSampleRate = 22050;

// Banks, their GUID listings and their WAV files, with paths below the working folder.
std::vector<OutputFile> soundFiles();

}  // namespace sample::sounds
