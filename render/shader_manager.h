#pragma once
// Loads shaders by name on first request and keeps them until the program ends.
#include <string>
#include <vector>

class GraphicsManager;
class Shader;

class ShaderManager {
public:
    explicit ShaderManager(GraphicsManager* graphics) : graphics(graphics) {}
    virtual ~ShaderManager();
    ShaderManager(const ShaderManager&) = delete;
    ShaderManager& operator=(const ShaderManager&) = delete;

    // The loaded shader of that name, else loads "system/shaders/win/" + name; null (after its
    // message) when a blob file is missing.
    Shader* getShader(const std::wstring& name);
    // Deletes every shader; the list keeps its (dangling) entries until the manager goes.
    void releaseAll();

    GraphicsManager* graphics = nullptr;
    std::vector<Shader*> shaders;

private:
    bool released = false;
};
