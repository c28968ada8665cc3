#pragma once
// The loader of the private font collection: every ".ttf" file of "content/fonts/", in the order
// the folder lists them, enumerated as font-file references.
#include <memory>
#include <vector>

#include "render/font_com.h"

namespace txt {
class FontCollection;
}

// A font-file reference: the path of an existing file.
class CFontFile final : public fontcom::RefCounted<CFontFile, fontcom::IFontFile> {
public:
    explicit CFontFile(std::wstring path) : path_(std::move(path)) {}
    fontcom::HRESULT QueryInterface(fontcom::InterfaceId id, void** out) override;
    const std::wstring& path() const override { return path_; }

private:
    friend RefCounted;
    ~CFontFile() = default;
    std::wstring path_;
};

// Makes references to files that open.
class FontFileFactory final : public fontcom::IFontFileFactory {
public:
    fontcom::HRESULT CreateFontFileReference(const std::wstring& path, const void* lastWriteTime,
                                             fontcom::IFontFile** out) override;
};

class CFontEnum final : public fontcom::RefCounted<CFontEnum, fontcom::IFontFileEnumerator> {
public:
    // Takes a reference of its own on each file.
    explicit CFontEnum(const std::vector<fontcom::IFontFile*>& files);
    fontcom::HRESULT QueryInterface(fontcom::InterfaceId id, void** out) override;
    fontcom::HRESULT MoveNext(bool* hasCurrentFile) override;
    fontcom::HRESULT GetCurrentFontFile(fontcom::IFontFile** fontFile) override;

private:
    friend RefCounted;
    ~CFontEnum();
    std::vector<fontcom::IFontFile*> files_;
    int index_ = -1;
};

class CCollectionLoader final : public fontcom::RefCounted<CCollectionLoader, fontcom::IFontCollectionLoader> {
public:
    fontcom::HRESULT QueryInterface(fontcom::InterfaceId id, void** out) override;
    fontcom::HRESULT CreateEnumeratorFromKey(fontcom::IFontFileFactory* factory, const void* key, uint32_t keySize,
                                             fontcom::IFontFileEnumerator** out) override;

private:
    friend RefCounted;
    ~CCollectionLoader() = default;
};

// The collection of every file the loader enumerates; a file that does not load is skipped with
// its "ERROR:" line. Null with the failing result when there is no enumerator.
std::shared_ptr<txt::FontCollection> createCustomFontCollection(fontcom::IFontCollectionLoader* loader,
                                                                fontcom::IFontFileFactory* factory,
                                                                const void* key, uint32_t keySize,
                                                                fontcom::HRESULT& result);
