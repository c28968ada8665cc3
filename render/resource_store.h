#pragma once
// The texture cache of the graphics manager: keyed by name exactly as passed in, owning every
// texture it loads.
#include <cstdint>
#include <map>
#include <string>

#include "render/texture_ref.h"

class GraphicsManager;

class ResourceStore {
public:
    explicit ResourceStore(GraphicsManager* graphics) : graphics(graphics) {}
    virtual ~ResourceStore();
    ResourceStore(const ResourceStore&) = delete;
    ResourceStore& operator=(const ResourceStore&) = delete;

    // The cached entry; else, unless cacheOnly, the file when it exists (kept also when it cannot
    // be decoded); else an empty reference.
    TextureRef getTexture(const std::wstring& name, bool cacheOnly = false);
    // The cached entry, else the image in memory; `origin` names it and what asked for it in the
    // line of a failure.
    TextureRef getTextureFromMemory(const std::wstring& name, const void* bytes, int32_t byteCount,
                                    const std::wstring& origin = L"");
    bool hasTexture(const std::wstring& name) const;

    std::map<std::wstring, TextureRef> entries;
    GraphicsManager* graphics = nullptr;
};
