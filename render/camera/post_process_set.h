#pragma once
// Post-processing sets: "system/cfg/ppfilters/" + name + ".ini", else the same name under the
// user's Documents folder + "/cfg/ppfilters/". Reading a set writes every section it has into
// the parameter block and leaves the sections it lacks as they were.
#include <string>

#include "render/camera/post_process_params.h"

class INIReader;

// The name "NONE" loads "default". True when a set file was found and read. The set's COLOR
// brightness and saturation also go to *brightness and *saturation (when not null), which the
// camera keeps apart from the block's per-frame colour values.
bool loadPostProcessSet(const std::wstring& name, PostProcessParams& params, float* brightness = nullptr,
                        float* saturation = nullptr);

// Reads the sections the reader holds into the block, in the set order.
void readPostProcessSections(INIReader& ini, PostProcessParams& params);

// The file a set name is read from (after "NONE" became "default"), or empty when neither the
// working folder nor the Documents folder has it; prints the not-found lines.
std::wstring findPostProcessSet(const std::wstring& name);
