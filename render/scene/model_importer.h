#pragma once
// A reader that turns one model file into a node tree.
#include <string>

class Node;

class IModelImporter {
public:
    virtual void addTextureOverrideFolder(const std::wstring& folder) = 0;
    // The model's tree; the caller owns it.
    virtual Node* load(const std::wstring& path) = 0;
    virtual ~IModelImporter() = default;
};
