#pragma once
// The small COM-shaped base of the font loader objects: result codes, interface ids and the
// reference-counted interfaces the collection loader and its enumerator implement.
#include <atomic>
#include <cstdint>
#include <string>

namespace fontcom {

using HRESULT = int32_t;
constexpr HRESULT S_OK = 0;
constexpr HRESULT E_FAIL = static_cast<HRESULT>(0x80004005u);
constexpr HRESULT E_INVALIDARG = static_cast<HRESULT>(0x80070057u);
constexpr HRESULT E_NOINTERFACE = static_cast<HRESULT>(0x80004002u);
constexpr HRESULT E_FILE_NOT_FOUND = static_cast<HRESULT>(0x80070002u);
inline bool failed(HRESULT hr) { return hr < 0; }

enum class InterfaceId { Unknown, FontFile, FontFileEnumerator, FontCollectionLoader, Other };

class IUnknownBase {
public:
    virtual HRESULT QueryInterface(InterfaceId id, void** out) = 0;
    virtual uint32_t AddRef() = 0;
    virtual uint32_t Release() = 0;

protected:
    ~IUnknownBase() = default;  // objects go through Release
};

// A reference to one font file (path only; the collection reads it).
class IFontFile : public IUnknownBase {
public:
    virtual const std::wstring& path() const = 0;
};

class IFontFileEnumerator : public IUnknownBase {
public:
    virtual HRESULT MoveNext(bool* hasCurrentFile) = 0;
    virtual HRESULT GetCurrentFontFile(IFontFile** fontFile) = 0;
};

// What a collection loader gets to make its file references.
class IFontFileFactory {
public:
    // A reference to an existing file; E_FILE_NOT_FOUND when it does not open.
    virtual HRESULT CreateFontFileReference(const std::wstring& path, const void* lastWriteTime,
                                            IFontFile** out) = 0;

protected:
    ~IFontFileFactory() = default;
};

class IFontCollectionLoader : public IUnknownBase {
public:
    virtual HRESULT CreateEnumeratorFromKey(IFontFileFactory* factory, const void* key, uint32_t keySize,
                                            IFontFileEnumerator** out) = 0;
};

struct NoInterface {};

// The reference count of an object that deletes itself at its last Release; it starts at 1 for
// the one who made it. AddRef and Release implement Interface's when it declares them. Object
// declares this base a friend when its destructor is private.
template <class Object, class Interface = NoInterface>
class RefCounted : public Interface {
public:
    uint32_t AddRef() { return refCount_.fetch_add(1) + 1; }
    uint32_t Release() {
        const uint32_t left = refCount_.fetch_sub(1) - 1;
        if (left == 0) delete static_cast<Object*>(this);
        return left;
    }

protected:
    ~RefCounted() = default;

private:
    std::atomic<uint32_t> refCount_{1};
};

template <class T>
inline void safeRelease(T*& p) {
    if (p) {
        p->Release();
        p = nullptr;
    }
}

}  // namespace fontcom
