// Tag documents.
#include "core/tag_document_reader.h"
#include "tests/fuzz/fuzz_input.h"

// Loads the input as a locale tag file, then looks up one key in it.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    TagDocumentReader reader;
    reader.load(fuzz::writeInput(data, size, "locales/en.tag"));
    reader.get(L"TITLE");
    return 0;
}
