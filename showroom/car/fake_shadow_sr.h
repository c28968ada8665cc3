#pragma once
// The soft contact shadows under the car: one textured quad on the floor under the body and one
// small quad under each tyre, drawn in the main pass whenever the scene's node event renders.
#include <array>
#include <string>

#include "core/game_object.h"
#include "render/texture_ref.h"

class Node;
class NodeEvent;
class Shader;
struct OnNodeRenderEvent;

// The car nodes the shadows rely on. Index i of the suspension table is tyre i everywhere:
// suspension node i, offset i and picture "tyre_" + i + "_shadow.png". The wheel table only
// serves to check that the wheels exist.
inline const std::array<std::wstring, 4> kFakeShadowWheelNames = {L"WHEEL_LF", L"WHEEL_RF", L"WHEEL_RR",
                                                                  L"WHEEL_LR"};
inline const std::array<std::wstring, 4> kFakeShadowSuspensionNames = {L"SUSP_LF", L"SUSP_RF", L"SUSP_LR",
                                                                       L"SUSP_RR"};

class CarFakeShadowSR : public GameObject {
public:
    // The car must hold the four wheel and the four suspension nodes; a missing one is fatal.
    // The caller adds the object as its child.
    CarFakeShadowSR(Node* carRoot, NodeEvent* nodeEvent, Game* game, const std::wstring& carName);
    // Stops listening, so a node event that outlives the object never calls into it.
    ~CarFakeShadowSR() override;

    void loadTextures(const std::wstring& carName);
    void onNodeRender(const OnNodeRenderEvent& event);

    float bodyHalfWidth = 2.0f;   // along the car root's X axis
    float bodyHalfLength = 4.0f;  // along the car root's Z axis
    Node* carRoot;                // not owned
    Shader* shader = nullptr;
    TextureRef bodyTexture;
    std::array<TextureRef, 4> tyreTextures;
    std::array<Node*, 4> suspensionNodes{};
    std::array<float, 4> tyreOffsets{};  // sideways shift of each tyre quad
    float tyreHalfSize = 0.3f;

private:
    void drawBody();
    void drawTyre(int index);

    NodeEvent* nodeEvent;  // not owned
};
