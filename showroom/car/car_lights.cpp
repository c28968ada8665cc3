/*
 * Builds lists of emissive variables from the car's lights file, each with its on and off colours,
 * and writes those colours when the lights or brakes switch. Each variable is pushed together with
 * its colours, so a variable and its colours share one index across the parallel lists that
 * writeColours walks. The car model's render calls setLights every frame and, while braking, calls
 * applyBrakeColours after it.
 */
#include "showroom/car/car_lights.h"

#include "core/ini_reader.h"
#include "render/scene/material.h"
#include "render/scene/mesh.h"
#include "showroom/car/car_model.h"

namespace {

void writeColour(MaterialVar* variable, const vec3f& colour) {
    variable->valueFloat3 = colour;
    variable->apply();
}

void writeColours(const std::vector<MaterialVar*>& variables, const std::vector<vec3f>& colours) {
    for (size_t i = 0; i < variables.size(); ++i) writeColour(variables[i], colours[i]);
}

std::wstring numbered(const wchar_t* prefix, int n) { return prefix + std::to_wstring(n); }

}  // namespace

CarLights::CarLights(CarModel* car_, const std::wstring& carName) : GameObject(L"CAR_LIGHTS", car_->game), car(car_) {
    INIReader ini(L"content/cars/" + carName + L"/data/lights.ini");
    if (!ini.ready) return;
    // No HEADER section means version 1; below version 2, released brake lights get black instead
    // of an OFF_COLOR.
    const int version = ini.hasSection(L"HEADER") ? ini.getInt(L"HEADER", L"VERSION") : 1;

    // Sections are read from number 0 up to the first one missing, so a gap in the numbering ends
    // the list.
    for (int n = 0; ini.hasSection(numbered(L"BRAKE_", n)); ++n) {
        const std::wstring section = numbered(L"BRAKE_", n);
        for (MaterialVar* variable : copyEmissiveMaterials(ini.getString(section, L"NAME"))) {
            brakeVariables.push_back(variable);
            brakeColours.push_back(ini.getVec3f(section, L"COLOR"));
            brakeOffColours.push_back(version < 2 ? vec3f() : ini.getVec3f(section, L"OFF_COLOR"));
        }
    }

    for (int n = 0; ini.hasSection(numbered(L"LIGHT_", n)); ++n) {
        const std::wstring section = numbered(L"LIGHT_", n);
        const std::wstring name = ini.getString(section, L"NAME");
        // A section with a SPECIAL key adds no variables at all.
        if (ini.hasKey(section, L"SPECIAL")) continue;
        for (MaterialVar* variable : copyEmissiveMaterials(name)) {
            lightVariables.push_back(variable);
            lightColours.push_back(ini.getVec3f(section, L"COLOR"));
            const bool ownOffColour = version >= 3 && ini.hasKey(section, L"OFF_COLOR");
            // Without its own off colour, a light falls back to the emissive value its material
            // copy holds now, before any write.
            lightOffColours.push_back(ownOffColour ? ini.getVec3f(section, L"OFF_COLOR") : variable->valueFloat3);
        }
    }
}

CarLights::~CarLights() = default;

std::vector<MaterialVar*> CarLights::copyEmissiveMaterials(const std::wstring& nodeName) {
    std::vector<Node*> found;
    car->carRoot->findAll(nodeName, found);
    std::vector<MaterialVar*> variables;
    for (Node* node : found) {
        auto* mesh = dynamic_cast<Mesh*>(node);
        if (!mesh || !mesh->material) continue;
        auto copy = std::make_shared<Material>(*mesh->material);
        mesh->material = copy;
        materialCopies.push_back(copy);
        if (MaterialVar* variable = copy->getVar(L"tzEmissive")) variables.push_back(variable);
    }
    return variables;
}

void CarLights::setLights(bool on) {
    if (on) {
        writeColours(lightVariables, lightColours);
        writeColours(brakeVariables, brakeOffColours);
    } else {
        writeColours(lightVariables, lightOffColours);
        // When the lights are off, brake lights go black whatever their off colours say.
        for (MaterialVar* variable : brakeVariables) writeColour(variable, vec3f());
    }
}

void CarLights::applyBrakeColours() { writeColours(brakeVariables, brakeColours); }
