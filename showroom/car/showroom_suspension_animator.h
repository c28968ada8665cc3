#pragma once
// Keeps the suspension parts of a car model pointing at their markers: a node "DIR_" + X marks
// where part X must point. The pairs are found once per model; every frame each part is turned
// about its own origin so that its local X axis points at the marker, at its rest position.
#include <string>
#include <vector>

#include "core/curve.h"
#include "core/game_object.h"
#include "core/mat44f.h"

class CarModel;
class Node;

struct AimConstraint {
    Node* node = nullptr;    // the part that is turned; owned by the model
    mat44f restMatrix;       // the part's local matrix when the pair was found
    Node* target = nullptr;  // its "DIR_" marker
};

struct SuspensionRecord {
    // Tuning slots of the model; the showroom writes none of them, so they stay zero.
    float baseValues[4] = {};
    float values[4] = {};
    float secondValues[4] = {};
    float table[128] = {};
    float extraValues[4] = {};
    Curve curves[4];  // left empty: nothing in the showroom fills or evaluates them

    Node* model = nullptr;
    std::vector<AimConstraint> constraints;  // in discovery order
};

class ShowroomSuspensionAnimator : public GameObject {
public:
    explicit ShowroomSuspensionAnimator(CarModel* car);

    // Appends a record for the model and finds its "DIR_" pairs.
    virtual void addModel(Node* model);
    // Element i (0 to 3) of the first record's value groups; 0 without a record.
    virtual float getValue(int i);
    virtual float getSecondValue(int i);

    // Aims every part at its marker; a later pair sees the turns made by earlier ones.
    void updateConstraints();

    CarModel* car;  // not owned
    std::vector<SuspensionRecord> records;

private:
    void collectConstraints(Node* node, SuspensionRecord& record);
};
