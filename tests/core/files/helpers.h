#pragma once
#include <string>
#include <vector>

#include "core/ini_reader.h"

namespace files_test {

// Collects what the settings reader's error path sends to the listener; uninstalls itself.
class CollectingListener : public INIErrorListener {
public:
    CollectingListener() { INIReader::errorListener = this; }
    ~CollectingListener() { INIReader::errorListener = nullptr; }
    void onError(const std::wstring& message) override { messages.push_back(message); }
    std::vector<std::wstring> messages;
};

}  // namespace files_test
