#include "core/tag_document_reader.h"

#include "core/path.h"
#include "core/text.h"
#include "platform/os/files.h"
#include "platform/os/print.h"

namespace {

// Line reading with the end-of-file rule of a text stream: a read that reaches the end of the text
// sets eof, and a read at the end itself yields the empty line. Every read either consumes at least
// one character or sets eof, so a loop "until eof" always ends.
class LineStream {
public:
    explicit LineStream(std::wstring text) : text_(std::move(text)) {}

    std::wstring next() {
        if (pos_ >= text_.size()) {
            eof_ = true;
            return {};
        }
        const std::size_t lf = text_.find(L'\n', pos_);
        if (lf == std::wstring::npos) {
            std::wstring line = text_.substr(pos_);
            pos_ = text_.size();
            eof_ = true;
            return line;
        }
        std::wstring line = text_.substr(pos_, lf - pos_);
        pos_ = lf + 1;
        return line;
    }

    bool eof() const { return eof_; }

private:
    std::wstring text_;
    std::size_t pos_ = 0;
    bool eof_ = false;
};

bool beginsWithBracket(const std::wstring& line) { return !line.empty() && line[0] == L'['; }

std::wstring tagOf(const std::wstring& tagLine) {
    if (tagLine.size() < 2) return {};
    return tagLine.substr(1, tagLine.size() - 2);
}

}  // namespace

TagDocumentReader::TagDocumentReader(const std::wstring& path) { load(path); }

void TagDocumentReader::load(const std::wstring& path) {
    if (!Path::fileExists(path)) {
        os::print("TagDocumentReader:: couldn't load %S\n", path.c_str());
        return;
    }
    std::string bytes;
    const bool opened = os::readWholeFile(path, bytes);
    entries.clear();
    if (!opened) return;  // only in an archive: nothing to read from disk

    crLfToLf(bytes);

    LineStream in(utf8ToWString(bytes));
    std::wstring tagLine = in.next();
    std::wstring last;
    while (!in.eof()) {
        last = in.next();
        std::wstring text = last + L"\n";
        int count = 0;
        while (!in.eof()) {
            if (beginsWithBracket(last)) break;
            last = in.next();
            if (!beginsWithBracket(last)) {
                text += last + L"\n";
                ++count;
            }
        }
        entries[tagOf(tagLine)] = TagEntry{text, count};
        if (beginsWithBracket(last)) tagLine = last;
    }
}

TagEntry TagDocumentReader::get(const std::wstring& tag) { return entries[tag]; }
