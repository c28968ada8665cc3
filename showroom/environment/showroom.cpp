#include "showroom/environment/showroom.h"

#include "audio/audio_engine.h"
#include "audio/audio_event.h"
#include "core/ini_reader.h"
#include "core/path.h"
#include "platform/os/print.h"
#include "render/graphics_manager.h"
#include "render/scene/dw5_io.h"
#include "render/scene/node.h"
#include "showroom/app/game.h"
#include "showroom/sound_bank.h"

namespace {

const std::wstring kFolder = L"content/showroom/";

std::wstring asciiLower(std::wstring s) {
    for (wchar_t& c : s)
        if (c >= L'A' && c <= L'Z') c = c - L'A' + L'a';
    return s;
}

// Track models mark their pit and start places with "<prefix>0", "<prefix>1", ...; the numbering
// ends at the first number that is missing.
void hideNumberedMarkers(Node* model, const std::wstring& prefix) {
    for (int k = 0;; ++k) {
        Node* marker = model->findChild(prefix + std::to_wstring(k), true);
        if (!marker) return;
        marker->setActive(false);
    }
}

}  // namespace

Showroom::Showroom(Game* game_, Node* parent_) : game(game_), parent(parent_) {
    {
        INIReaderDocuments levels(L"cfg/audio.ini");
        // A file without the key gives 0: the music runs silent.
        if (levels.ready) musicLevel = levels.getFloat(L"LEVELS", L"MUSIC");
    }
    INIReaderDocuments start(L"cfg/showroom_start.ini");
    const std::wstring track = start.getString(L"SHOWROOM", L"TRACK");
    names.push_back(track);

    const std::vector<std::wstring> folders = Path::getFolders(kFolder + L"*.*");
    models.assign(folders.size(), nullptr);
    soundBanks.assign(folders.size(), nullptr);
    musicEvents.assign(folders.size(), nullptr);
    for (const std::wstring& folder : folders)
        if (folder != track) names.push_back(folder);

    select(0);
}

Showroom::~Showroom() {
    // Events before banks: an event must not outlive the bank that holds its sounds.
    for (AudioEvent* music : musicEvents) delete music;
    for (SoundBank* bank : soundBanks) delete bank;
}

bool Showroom::select(std::uint32_t index) {
    if (index >= models.size()) return false;
    current = index;
    for (Node* model : models)
        if (model) model->setActive(false);
    if (!models[index]) load(index);
    models[index]->setActive(true);
    return true;
}

void Showroom::load(std::uint32_t index) {
    const std::wstring& name = names[index];
    // The start settings may name anything; only a single folder name stays in "content/showroom/".
    // No name at all goes to the reader, which reports the model it cannot open.
    if (!name.empty() && !Path::isSingleFolderName(name)) {
        os::print("ERROR: showroom \"%S\" is not a folder of %S\n", name.c_str(), kFolder.c_str());
        // The empty node an unreadable model gives, so the slot counts as loaded.
        Node* empty = new Node(L"");
        empty->setActive(false);
        models[index] = empty;
        parent->addChild(empty);
        return;
    }

    const std::wstring folder = kFolder + name + L"/";
    Node* model = DW5IO(game->graphics).load(folder + name + L".dw5");
    hideNumberedMarkers(model, L"VQ_PIT_");
    hideNumberedMarkers(model, L"VQ_START_");
    game->graphics->compile(model);
    model->setActive(false);
    models[index] = model;
    parent->addChild(model);

    // Read here so that the control bar finds it in the settings cache.
    INIReader settings(folder + L"settings.ini");

    if (game->audio) loadMusic(index, name);
}

void Showroom::loadMusic(std::uint32_t index, const std::wstring& name) {
    AudioEngine* audio = game->audio;
    const std::wstring guids = kFolder + name + L"/GUIDs.txt";
    if (Path::fileExists(guids)) audio->loadGUIDs(guids);

    const std::wstring lower = asciiLower(name);
    const std::wstring bankPath = kFolder + lower + L"/" + lower + L".bank";
    if (!Path::fileExists(bankPath)) return;

    SoundBank* oldBank = soundBanks[index];
    soundBanks[index] = new SoundBank(audio, bankPath);
    delete oldBank;

    AudioEvent* oldMusic = musicEvents[index];
    AudioEvent* music = new AudioEvent(audio, L"event:/showrooms/" + name);
    musicEvents[index] = music;
    delete oldMusic;

    // Ready at its start, paused until updateMusic lets it play.
    music->setBaseVolume(musicLevel);
    music->start();
    music->setPaused(true);
}

void Showroom::updateMusic() {
    for (std::uint32_t i = 0; i < musicEvents.size(); ++i)
        if (musicEvents[i]) musicEvents[i]->setActive(i == current);
}
