#pragma once
// The private font collection: the faces of every ".ttf" file of one folder, in the order the
// folder lists them, so the same folder always gives the same indices.
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "platform/text/font_face.h"
#include "platform/text/font_matcher.h"
#include "platform/text/result.h"

namespace txt {

class FreeTypeLibrary;

class FontCollection {
public:
    // An empty collection; FreeType starts here, for every face added later.
    FontCollection();
    // The collection of every font file of the folder (see addFolder).
    explicit FontCollection(const std::wstring& folder);
    ~FontCollection();
    FontCollection(FontCollection&&) noexcept;
    FontCollection& operator=(FontCollection&&) noexcept;

    // The ".ttf" files of the folder (the extension in any letter case), as the folder joined with
    // the name, sorted by name ignoring case. A missing folder gives an empty list.
    static std::vector<std::wstring> listFontFiles(const std::wstring& folder);

    // Adds the faces of listFontFiles(folder) and returns how many were added. A file that does
    // not load is reported with an "ERROR:" line and skipped; the others still load.
    int addFolder(const std::wstring& folder);
    // Adds the face of one font file at the end. Prints an "ERROR:" line when it does not load.
    Result addFile(const std::wstring& path);

    int count() const { return static_cast<int>(faces_.size()); }
    // Path, family and style of every face, by index.
    std::span<const FontFaceInfo> infos() const { return infos_; }
    // Null for an index out of range.
    FontFace* face(int index) const;

    FontMatch match(const FontQuery& query) const { return matchFont(infos_, query); }
    // The face match() chooses; null only for an empty collection.
    FontFace* find(const FontQuery& query) const { return face(match(query).index); }

private:
    std::shared_ptr<FreeTypeLibrary> library_;
    std::vector<std::unique_ptr<FontFace>> faces_;
    std::vector<FontFaceInfo> infos_;  // infos_[i] describes faces_[i]; kept apart for matching
};

}  // namespace txt
