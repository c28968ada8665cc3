/*
 * Caches textures by exact name in a sorted map and loads from disk or memory only on a miss; it
 * frees every cached texture when the store is destroyed.
 */
#include "render/resource_store.h"

#include "core/path.h"
#include "render/device/vrx_texture.h"

ResourceStore::~ResourceStore() {
    for (auto& entry : entries) vrxFreeTexture(entry.second.texture);
}

TextureRef ResourceStore::getTexture(const std::wstring& name, bool cacheOnly) {
    auto found = entries.find(name);
    if (found != entries.end()) return found->second;
    // A missing file is not cached, so a later call checks the disk again.
    if (cacheOnly || !Path::fileExists(name)) return {};
    // Kept even when it cannot be decoded, so a broken file is not retried.
    return entries[name] = TextureRef::fromFile(name);
}

TextureRef ResourceStore::getTextureFromMemory(const std::wstring& name, const void* bytes, int32_t byteCount,
                                               const std::wstring& origin) {
    auto found = entries.find(name);
    if (found != entries.end()) return found->second;
    TextureRef ref = TextureRef::fromMemory(bytes, byteCount, origin);
    // The stored name is the cache key, replacing whatever fromMemory set.
    ref.name = name;
    return entries[name] = ref;
}

bool ResourceStore::hasTexture(const std::wstring& name) const { return entries.count(name) != 0; }
