#pragma once
// Tag documents: a UTF-8 text file of named blocks, each a tag line "[TAG]" followed
// by its text lines, read into a map from tag to text.
#include <map>
#include <string>

struct TagEntry {
    std::wstring text;   // each text line of the block followed by "\n", in file order
    int lineCount = 0;   // the number of text lines after the first one
};

class TagDocumentReader {
public:
    TagDocumentReader() = default;
    explicit TagDocumentReader(const std::wstring& path);

    // Reads the document. A path that Path::fileExists rejects prints
    // "TagDocumentReader:: couldn't load %S\n" and keeps the map; a document that passes that test
    // but does not open from disk (it lies only in an archive) leaves the map empty. The first line
    // is the first tag line; the tag is a tag line without its first and last characters (a first
    // line of 0 or 1 characters gives the empty tag).
    void load(const std::wstring& path);

    // A copy of the tag's entry; a tag that the document lacks gets an empty entry, which is added.
    TagEntry get(const std::wstring& tag);

    std::map<std::wstring, TagEntry> entries;
};
