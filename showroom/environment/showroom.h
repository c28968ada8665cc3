#pragma once
// The 3-D environments the car stands in: one per folder under "content/showroom/", each with
// its model, its settings file and, when it has a sound bank, a looping music event. The start
// environment named in the user's start settings is loaded at once, any other the first time it
// is selected; only the selected one is shown and only its music plays.
#include <cstdint>
#include <string>
#include <vector>

class AudioEvent;
class Game;
class Node;
class SoundBank;

class Showroom {
public:
    // Lists the environments (the start one first) and selects index 0.
    Showroom(Game* game, Node* parent);
    // Releases the music events and bank references; the models stay in the node tree.
    ~Showroom();
    Showroom(const Showroom&) = delete;
    Showroom& operator=(const Showroom&) = delete;

    // False when index is not below the slot count; else makes that environment the only visible
    // one, loading it on first use.
    bool select(std::uint32_t index);
    void load(std::uint32_t index);
    // Plays the current environment's music and pauses the others; called every frame.
    void updateMusic();
    std::wstring getCurrentName() const { return names[current]; }

    std::vector<Node*> models;             // one slot per folder; the nodes belong to parent's tree
    std::vector<SoundBank*> soundBanks;    // owned
    std::vector<AudioEvent*> musicEvents;  // owned
    // The start environment first, then the other folders; one entry more than the slots when the
    // start environment is not among the folders.
    std::vector<std::wstring> names;
    std::uint32_t current = 0;
    Game* game;
    Node* parent;  // "BLURRED_NODE"
    float musicLevel = 1;

private:
    void loadMusic(std::uint32_t index, const std::wstring& name);
};
