#pragma once
// Switches the glow of the car's head and brake lights. Every mesh of the nodes that
// "data/lights.ini" names gets a private copy of its material, so writing the copy's
// "tzEmissive" lights only that mesh and no other that shared the material.
#include <memory>
#include <string>
#include <vector>

#include "core/game_object.h"
#include "core/vectors.h"

class CarModel;
class INIReader;
class Material;
class MaterialVar;

class CarLights : public GameObject {
public:
    // Reads the car's lights file and makes the material copies; no file gives no lights.
    CarLights(CarModel* car, const std::wstring& carName);
    ~CarLights() override;

    // On: head lights glow, brake lights show their released colour. Off: head lights go back
    // to their off colour, brake lights to black.
    void setLights(bool on);
    void applyBrakeColours();

    CarModel* car;  // the owner
    std::vector<MaterialVar*> lightVariables;
    std::vector<MaterialVar*> brakeVariables;
    std::vector<vec3f> brakeColours;
    std::vector<vec3f> brakeOffColours;
    std::vector<vec3f> lightColours;
    std::vector<vec3f> lightOffColours;

private:
    // Gives every mesh named `nodeName` its own copy of its material and returns the copies'
    // "tzEmissive" variables (copies without one add nothing).
    std::vector<MaterialVar*> copyEmissiveMaterials(const std::wstring& nodeName);

    // Keeps every variable above alive even when a later copy replaced its material on the mesh.
    std::vector<std::shared_ptr<Material>> materialCopies;
};
