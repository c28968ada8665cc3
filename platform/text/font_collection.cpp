/*
 * Keeps the faces loaded from font files together with a list of their descriptions used for
 * matching. One FreeType library is created per collection and shared with every face it loads.
 * addFile appends to both lists in step, so a match index addresses the face directly; files that
 * fail to load are printed and skipped.
 */
#include "platform/text/font_collection.h"

#include "platform/os/files.h"
#include "platform/os/print.h"
#include "platform/text/freetype_library.h"

namespace txt {

FontCollection::FontCollection() : library_(FreeTypeLibrary::create()) {
    if (!library_) os::print("ERROR: the font library did not start\n");
}

FontCollection::FontCollection(const std::wstring& folder) : FontCollection() { addFolder(folder); }

FontCollection::~FontCollection() = default;
FontCollection::FontCollection(FontCollection&&) noexcept = default;
FontCollection& FontCollection::operator=(FontCollection&&) noexcept = default;

std::vector<std::wstring> FontCollection::listFontFiles(const std::wstring& folder) {
    std::wstring prefix = folder;
    // A separator is added only when missing, so "fonts" becomes "fonts/" while an empty folder
    // stays empty and the pattern is just "*.ttf".
    if (!prefix.empty() && prefix.back() != L'/' && prefix.back() != L'\\') prefix += L'/';
    std::vector<std::wstring> paths;
    for (const os::FindEntry& entry : os::findFiles(prefix + L"*.ttf"))
        if (!entry.isFolder) paths.push_back(prefix + entry.name);
    return paths;
}

int FontCollection::addFolder(const std::wstring& folder) {
    int added = 0;
    for (const std::wstring& path : listFontFiles(folder))
        if (addFile(path) == Result::Ok) ++added;
    return added;
}

Result FontCollection::addFile(const std::wstring& path) {
    Result result = Result::Failed;
    std::unique_ptr<FontFace> face = FontFace::load(library_, path, result);
    if (!face) {
        os::print("ERROR: font file %S skipped: %s\n", path.c_str(), describe(result));
        return result;
    }
    // The info is copied before the face is moved into faces_, and both vectors grow by one
    // together so their indices stay aligned.
    infos_.push_back(face->info());
    faces_.push_back(std::move(face));
    return Result::Ok;
}

FontFace* FontCollection::face(int index) const {
    if (index < 0 || index >= count()) return nullptr;
    return faces_[static_cast<std::size_t>(index)].get();
}

}  // namespace txt
