/*
 * Caches shaders by name. After releaseAll the list holds deleted pointers, so lookups skip it,
 * and the next successful load empties it first.
 */
#include "render/shader_manager.h"

#include "core/path.h"
#include "platform/os/print.h"
#include "render/shader.h"

ShaderManager::~ShaderManager() { releaseAll(); }

Shader* ShaderManager::getShader(const std::wstring& name) {
    if (!released)
        for (Shader* s : shaders)
            if (s->name == name) return s;
    const std::wstring path = L"system/shaders/win/" + name;
    if (!Path::fileExists(path + L"_ps.fxo") || !Path::fileExists(path + L"_vs.fxo")) {
        os::print("ERROR: Shader %S NOT FOUND, RETURNING NULL\n", name.c_str());
        os::flushAll();
        return nullptr;
    }
    // A failed load above leaves the dangling list and the flag as they are.
    if (released) {
        shaders.clear();
        released = false;
    }
    auto* shader = new Shader(graphics, path);
    shaders.push_back(shader);
    return shader;
}

void ShaderManager::releaseAll() {
    // The flag keeps the destructor from deleting the same shaders a second time.
    if (released) return;
    for (Shader* s : shaders) delete s;
    released = true;
}
