#include "render/font_collection_loader.h"

#include "core/path.h"
#include "platform/os/files.h"
#include "platform/text/font_collection.h"

using namespace fontcom;

namespace {

const wchar_t kFontFolder[] = L"content/fonts/";

// QueryInterface of an object that implements IUnknown and one interface of its own.
template <class Object>
HRESULT queryInterface(Object* self, InterfaceId own, InterfaceId id, void** out) {
    if (!out) return E_INVALIDARG;
    // A successful query adds a reference that the caller must release; a failed one nulls out.
    if (id == InterfaceId::Unknown || id == own) {
        self->AddRef();
        *out = self;
        return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
}


}  // namespace

HRESULT CFontFile::QueryInterface(InterfaceId id, void** out) {
    return queryInterface(this, InterfaceId::FontFile, id, out);
}

HRESULT FontFileFactory::CreateFontFileReference(const std::wstring& path, const void*, IFontFile** out) {
    if (!out) return E_INVALIDARG;
    *out = nullptr;
    // A file that does not open gives E_FILE_NOT_FOUND with out left null.
    if (!os::fileOpens(path)) return E_FILE_NOT_FOUND;
    *out = new CFontFile(path);
    return S_OK;
}

CFontEnum::CFontEnum(const std::vector<IFontFile*>& files) : files_(files) {
    for (IFontFile* file : files_)
        if (file) file->AddRef();
}

CFontEnum::~CFontEnum() {
    for (IFontFile*& file : files_) safeRelease(file);
}

HRESULT CFontEnum::QueryInterface(InterfaceId id, void** out) {
    return queryInterface(this, InterfaceId::FontFileEnumerator, id, out);
}

HRESULT CFontEnum::MoveNext(bool* hasCurrentFile) {
    if (!hasCurrentFile) return E_INVALIDARG;
    // index_ starts at -1; with two files, calls report true (0), true (1), false (2), and later
    // calls stay at 2.
    if (index_ < static_cast<int>(files_.size())) ++index_;  // stops one past the end
    *hasCurrentFile = index_ < static_cast<int>(files_.size());
    return S_OK;
}

HRESULT CFontEnum::GetCurrentFontFile(IFontFile** fontFile) {
    if (!fontFile) return E_INVALIDARG;
    *fontFile = nullptr;
    // Before the first MoveNext, or once past the end, there is no current file and E_FAIL is
    // returned.
    if (index_ < 0 || index_ >= static_cast<int>(files_.size()) || !files_[static_cast<std::size_t>(index_)])
        return E_FAIL;
    *fontFile = files_[static_cast<std::size_t>(index_)];
    (*fontFile)->AddRef();
    return S_OK;
}

HRESULT CCollectionLoader::QueryInterface(InterfaceId id, void** out) {
    return queryInterface(this, InterfaceId::FontCollectionLoader, id, out);
}

HRESULT CCollectionLoader::CreateEnumeratorFromKey(IFontFileFactory* factory, const void*, uint32_t,
                                                   IFontFileEnumerator** out) {
    if (!factory || !out) return E_INVALIDARG;
    *out = nullptr;
    std::vector<IFontFile*> files;
    HRESULT result = S_OK;
    for (const std::wstring& name : Path::getFiles(std::wstring(kFontFolder) + L"*.ttf")) {
        IFontFile* file = nullptr;
        result = factory->CreateFontFileReference(kFontFolder + name, nullptr, &file);
        // The first failing reference stops the listing and its result is returned without an
        // enumerator; the references already made are still released below.
        if (failed(result)) break;
        files.push_back(file);
    }
    // The enumerator takes its own references, so the release below leaves the files alive.
    if (!failed(result)) *out = new CFontEnum(files);
    for (IFontFile*& file : files) safeRelease(file);
    return result;
}

std::shared_ptr<txt::FontCollection> createCustomFontCollection(IFontCollectionLoader* loader,
                                                                IFontFileFactory* factory, const void* key,
                                                                uint32_t keySize, HRESULT& result) {
    // A null loader returns null with E_INVALIDARG.
    result = E_INVALIDARG;
    if (!loader) return nullptr;
    IFontFileEnumerator* enumerator = nullptr;
    result = loader->CreateEnumeratorFromKey(factory, key, keySize, &enumerator);
    if (failed(result)) return nullptr;
    auto collection = std::make_shared<txt::FontCollection>();
    bool more = false;
    // A failing MoveNext ends the walk like the end of the list, and result keeps the loader's
    // success.
    while (!failed(enumerator->MoveNext(&more)) && more) {
        IFontFile* file = nullptr;
        if (failed(enumerator->GetCurrentFontFile(&file))) continue;
        collection->addFile(file->path());
        // This drops the reference GetCurrentFontFile added; the collection keeps only the path.
        file->Release();
    }
    enumerator->Release();
    return collection;
}
