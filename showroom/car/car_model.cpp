/*
 * Builds the showroom car from the per-user start settings: the door sound, the model with its
 * skin and optional suspension animator and, outside picture mode, the door and part animations
 * and optionally the lights. The constructor's order counts: carName is read before carFolder()
 * names the lods file, and loadModel sets carRoot before the belt node, the door pose and the tyre
 * marking use it. render rewrites the lights' colours every frame from lightsOn and brakeOn.
 */
#include "showroom/car/car_model.h"

#include "audio/audio_engine.h"
#include "audio/audio_event.h"
#include "core/ini_reader.h"
#include "core/path.h"
#include "core/user_report.h"
#include "platform/os/print.h"
#include "platform/os/utf8.h"
#include "render/graphics_manager.h"
#include "render/scene/dw5_io.h"
#include "render/scene/material.h"
#include "render/scene/mesh.h"
#include "render/shader.h"
#include "showroom/app/game.h"
#include "showroom/car/car_lights.h"
#include "showroom/car/showroom_skin_manager.h"
#include "showroom/car/showroom_suspension_animator.h"
#include "showroom/sound_bank.h"

namespace {

const std::wstring kStartSettings = L"cfg/showroom_start.ini";

// Names from the per-user settings become folders below "content/cars/"; one that is not a
// single folder name would reach outside it. An empty name is no name: nothing to report.
std::wstring checkedFolderName(const std::wstring& name, const char* what) {
    if (name.empty() || Path::isSingleFolderName(name)) return name;
    os::print("ERROR: %s name \"%S\" is not a folder name, ignored\n", what, name.c_str());
    return {};
}

std::wstring carNameFromStartSettings(INIReader& start) {
    return checkedFolderName(start.getString(L"SHOWROOM", L"CAR"), "car");
}

std::vector<vec3f> cockpitPath(Node* root, const std::wstring& prefix) {
    std::vector<vec3f> path;
    // Points are numbered from 0 and read until the first missing one; each adds the translation
    // of its own matrix.
    for (int i = 0;; ++i) {
        Node* point = root->find(prefix + std::to_wstring(i), true);
        if (!point) break;
        path.push_back(point->matrix.getTranslation());
    }
    return path;
}

}  // namespace

CarModelSounds::CarModelSounds() = default;
CarModelSounds::~CarModelSounds() = default;

CarModel::CarModel(ShowroomScreen* screen_, Game* game_, bool pictureMode_)
    : GameObject(L"CAR_MODEL", game_), screen(screen_), pictureMode(pictureMode_) {
    setUpDoorSound();

    // Lights load unless the start settings hold LOAD_LIGHTS set to 0; a missing file or a missing
    // key keeps them on.
    bool loadLights = true;
    {
        INIReaderDocuments start(kStartSettings);
        if (start.ready) {
            carName = carNameFromStartSettings(start);
            if (start.hasKey(L"SHOWROOM", L"LOAD_LIGHTS")) loadLights = start.getInt(L"SHOWROOM", L"LOAD_LIGHTS") != 0;
        }
    }

    modelFile = INIReader(carFolder() + L"/data/lods.ini").getString(L"LOD_0", L"FILE");
    loadModel();

    // In picture mode lights stays empty, so render returns at once.
    if (!pictureMode) {
        loadDoorAnimations();
        if (loadLights) lights = std::make_unique<CarLights>(this, carName);
        loadPartAnimations();
    }

    if (Node* belts = carRoot->find(L"CINTURE_ON", true)) belts->setActive(false);
    setDoorsClosed();
    markTyreMaterials(carRoot);
}

CarModel::~CarModel() {
    // The lights and the door event are released before the sound bank and the animations.
    lights.reset();
    doorSound.door.reset();
    doorSound.bank.reset();
    deleteAnimations();
}

std::wstring CarModel::carFolder() const { return L"content/cars/" + carName; }

void CarModel::setUpDoorSound() {
    doorSound.enabled = true;
    // The UI sound level stays 1 when the audio settings file is not there.
    float level = 1.0f;
    {
        INIReaderDocuments audioSettings(L"cfg/audio.ini");
        if (audioSettings.ready) level = audioSettings.getFloat(L"UISOUNDS", L"LEVELS");
    }
    std::wstring car;
    {
        INIReaderDocuments start(kStartSettings);
        // The name is read here again because this runs before the constructor sets carName.
        if (start.ready) car = carNameFromStartSettings(start);
    }

    AudioEngine* audio = game->audio;
    // With no audio engine there is no door sound, though enabled stays set.
    if (!audio) return;

    const std::wstring sfx = L"content/cars/" + car + L"/sfx/";
    if (Path::fileExists(sfx + L"GUIDs.txt")) audio->loadGUIDs(sfx + L"GUIDs.txt");

    const std::wstring bankFile = sfx + car + L".bank";
    if (!Path::fileExists(bankFile)) return;
    doorSound.door.reset();
    doorSound.bank = std::make_unique<SoundBank>(audio, bankFile);
    const std::wstring doorEvent = L"event:/cars/" + car + L"/door";
    // A bank without this car's door event is dropped, so the bank is kept only together with its
    // event.
    if (audio->hasEvent(doorEvent)) {
        doorSound.door = std::make_unique<AudioEvent>(audio, doorEvent);
        doorSound.door->setBaseVolume(level);
    } else {
        doorSound.bank.reset();
    }
}

void CarModel::loadModel() {
    GraphicsManager* graphics = game->graphics;
    DW5IO reader(graphics);
    carRoot = new Node(L"CAR_ROOT");

    const std::wstring modelPath = carFolder() + L"/" + modelFile;
    Node* model = reader.load(modelPath);
    // A partly read model still goes on: what was read is compiled and shown, and modelDamage
    // keeps the reason.
    if (!reader.firstError.empty()) {
        modelDamage = L"model file " + modelPath + L" could not be read whole: " + os::fromUtf8(reader.firstError);
        // The viewer shows what was read; picture mode gives up on its preview and says why then.
        if (!pictureMode)
            reportToUser("ERROR: " + os::toUtf8(modelDamage) + "; the car shows only what was read before it\n",
                         ReportDialog::None);
        // A part missing later (a wheel, say) is most likely this fault's doing.
        damagedModelNote = std::make_unique<CriticalErrorNote>("While reading model file " + os::toUtf8(modelPath) +
                                                               ": " + reader.firstError);
    }
    graphics->compile(model);

    skinManager = new ShowroomSkinManager(graphics);
    skinManager->addChild(model);

    // The suspension animator is added only when car.ini asks for animated suspensions with a
    // non-zero value.
    if (INIReader(carFolder() + L"/data/car.ini").getInt(L"GRAPHICS", L"USE_ANIMATED_SUSPENSIONS") != 0) {
        suspensionAnimator = addChild(new ShowroomSuspensionAnimator(this));
        suspensionAnimator->addModel(model);
    }

    std::wstring skin;
    INIReaderDocuments start(kStartSettings);
    // With start settings the skin is SKIN alone, and an empty or refused name means no skin; the
    // first skin folder is taken only when that file is missing.
    if (start.ready) {
        skin = checkedFolderName(start.getString(L"SHOWROOM", L"SKIN"), "skin");
    } else {
        const std::vector<std::wstring> skins = listSkins();
        if (!skins.empty()) skin = skins.front();
    }
    // Without a skin name there is nothing to apply: the model keeps its own textures.
    if (!skin.empty()) skinManager->setSkin(carFolder() + L"/skins/" + skin);

    carRoot->addChild(skinManager);

    cockpitPathLeft = cockpitPath(carRoot, L"FLYCAM_L_");
    cockpitPathRight = cockpitPath(carRoot, L"FLYCAM_R_");
    steeringWheel = carRoot->find(L"STEER_HR", true);
    // A cockpit needs both camera paths with at least one point each and a STEER_HR node.
    hasCockpit = !cockpitPathLeft.empty() && !cockpitPathRight.empty() && steeringWheel;
}

std::vector<std::wstring> CarModel::listSkins() const { return Path::getFolders(carFolder() + L"/skins/*.*"); }

void CarModel::render(float) {
    if (pictureMode || !lights) return;
    lights->setLights(lightsOn);
    // Brake colours are written after the switch so they cover the released colour.
    if (brakeOn) lights->applyBrakeColours();
}

void CarModel::markTyreMaterials(Node* root) {
    // The filter accepts every node, and a material shared by several meshes is marked through any
    // one of them.
    Node::traverse(root, [](Node*) { return true; }, [](Node* node) {
        auto* mesh = dynamic_cast<Mesh*>(node);
        Material* material = mesh ? mesh->material.get() : nullptr;
        if (material && material->shader && material->shader->name == L"tzTyres") material->isTyre = true;
    });
}
