// The loader objects of the private font collection: reference counts and result codes.
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/text/font_collection.h"
#include "render/font_collection_loader.h"
#include "tests/support/temp_folder.h"

using namespace fontcom;

namespace {

// Fails for one file name, so the loader's first-failure path is reachable.
class RefusingFactory final : public IFontFileFactory {
public:
    // Delegates to the real factory in files, except that a path ending in b.ttf is refused with
    // E_FILE_NOT_FOUND; b.ttf is the second of the three font files in enumeration order.
    HRESULT CreateFontFileReference(const std::wstring& path, const void* time, IFontFile** out) override {
        if (path.ends_with(L"b.ttf")) return E_FILE_NOT_FOUND;
        return files.CreateFontFileReference(path, time, out);
    }
    FontFileFactory files;
};

class CollectionLoaderTest : public ::testing::Test {
protected:
    // Writes three files with a ttf extension in mixed case and one text file, all holding text
    // instead of font data, so enumeration can be checked apart from parsing.
    void SetUp() override {
        for (const char* name : {"content/fonts/a.ttf", "content/fonts/b.ttf", "content/fonts/c.TTF",
                                 "content/fonts/readme.txt"})
            folder_.write(name, "not a font");
    }
    testing_support::TempFolder folder_;
};

TEST_F(CollectionLoaderTest, EnumeratesTheFolderInOrderWithCountedReferences) {
    auto* loader = new CCollectionLoader();
    FontFileFactory factory;
    IFontFileEnumerator* enumerator = nullptr;
    ASSERT_EQ(loader->CreateEnumeratorFromKey(&factory, nullptr, 0, &enumerator), S_OK);
    IFontFile* file = nullptr;
    // With no current file yet, the enumerator answers E_FAIL instead of handing out a null
    // reference.
    EXPECT_EQ(enumerator->GetCurrentFontFile(&file), E_FAIL);  // before the first MoveNext
    EXPECT_EQ(enumerator->MoveNext(nullptr), E_INVALIDARG);
    EXPECT_EQ(enumerator->GetCurrentFontFile(nullptr), E_INVALIDARG);
    std::vector<std::wstring> names;
    bool more = false;
    // MoveNext still returns S_OK at the end and sets more to false, so the loop stops on that
    // flag.
    while (enumerator->MoveNext(&more) == S_OK && more) {
        ASSERT_EQ(enumerator->GetCurrentFontFile(&file), S_OK);
        names.push_back(file->path());
        // The count of 3 is the enumerator's own hold, the one GetCurrentFontFile gave us, and
        // this AddRef; the two Releases bring it back to the enumerator's one.
        EXPECT_EQ(file->AddRef(), 3u);  // the enumerator's, ours, this one
        file->Release();
        file->Release();
    }
    // readme.txt is left out while c.TTF is kept, so the extension match ignores case; the paths
    // come back relative, as written under the temporary folder.
    EXPECT_EQ(names, (std::vector<std::wstring>{L"content/fonts/a.ttf", L"content/fonts/b.ttf",
                                                L"content/fonts/c.TTF"}));
    EXPECT_EQ(enumerator->GetCurrentFontFile(&file), E_FAIL);  // past the end
    EXPECT_EQ(enumerator->MoveNext(&more), S_OK);
    EXPECT_FALSE(more);

    void* out = nullptr;
    EXPECT_EQ(enumerator->QueryInterface(InterfaceId::FontCollectionLoader, &out), E_NOINTERFACE);
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(enumerator->QueryInterface(InterfaceId::FontFileEnumerator, nullptr), E_INVALIDARG);
    // Asking for Unknown yields the enumerator itself with one more reference, which is why two
    // Releases follow, the second reaching 0.
    ASSERT_EQ(enumerator->QueryInterface(InterfaceId::Unknown, &out), S_OK);
    EXPECT_EQ(out, enumerator);
    EXPECT_EQ(enumerator->Release(), 1u);
    EXPECT_EQ(enumerator->Release(), 0u);

    // The loader starts at a count of 1 from its construction and the query adds one, so the
    // Releases return 1 and then 0.
    ASSERT_EQ(loader->QueryInterface(InterfaceId::FontCollectionLoader, &out), S_OK);
    EXPECT_EQ(loader->Release(), 1u);
    EXPECT_EQ(loader->Release(), 0u);
}

TEST_F(CollectionLoaderTest, NullArgumentsAndTheFirstFailingFileAreReported) {
    auto* loader = new CCollectionLoader();
    FontFileFactory factory;
    IFontFileEnumerator* enumerator = nullptr;
    EXPECT_EQ(loader->CreateEnumeratorFromKey(nullptr, nullptr, 0, &enumerator), E_INVALIDARG);
    EXPECT_EQ(loader->CreateEnumeratorFromKey(&factory, nullptr, 0, nullptr), E_INVALIDARG);
    RefusingFactory refusing;
    // The factory's refusal code comes back unchanged, and the output pointer stays null.
    EXPECT_EQ(loader->CreateEnumeratorFromKey(&refusing, nullptr, 0, &enumerator), E_FILE_NOT_FOUND);
    EXPECT_EQ(enumerator, nullptr);
    // Files that are no fonts are skipped by the collection, which stays usable and empty.
    HRESULT result = E_FAIL;
    // None of the four files holds font data, yet the collection is still built with S_OK and
    // counts no fonts.
    auto collection = createCustomFontCollection(loader, &factory, nullptr, 0, result);
    EXPECT_EQ(result, S_OK);
    ASSERT_NE(collection, nullptr);
    EXPECT_EQ(collection->count(), 0);
    loader->Release();
}

}  // namespace
