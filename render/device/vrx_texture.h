#pragma once
// Device textures from image files, from images in memory and from render targets.
#include <cstddef>
#include <cstdint>
#include <string>

#include "render/device/vrx_records.h"

// A texture from a PNG, JPEG, BMP or DDS file (recognised by content) with its mip chain (a full
// generated one when the file has none). On failure the record has no view and no name. A file
// read only in part gets a "WARNING:" line naming it and what was lost.
vrxTexture* vrxLoadTexture(const std::wstring& path);
// An immutable texture from an image file held in memory; kind 4, no name. A failure's line names
// the origin (the image and what asked for it, when given) and why it cannot be used; with an
// origin it goes to standard error too. An image read only in part gets a "WARNING:" line.
vrxTexture* vrxLoadTextureFromMemory(const void* bytes, int32_t size, const std::wstring& origin = L"");
// A texture record borrowing the target's shader view (owned 0, kind 4, format 0).
vrxTexture* vrxCreateTextureFromTarget(vrxRenderTarget* target);
void vrxFreeTexture(vrxTexture* texture);
// Binds the texture to a pixel-shader slot; null (or a texture without view) unbinds it.
void vrxSetTexture(int32_t slot, vrxTexture* texture);
// Binds the target's shader view to a pixel-shader slot; null (or a target without view) unbinds it.
void vrxSetTextureFromTarget(int32_t slot, vrxRenderTarget* target);
// The widest and tallest texture the device makes; before start-up, the first adapter's (0 when
// there is none).
int32_t vrxMaxTextureSize();
