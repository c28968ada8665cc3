// vqd-pack [--no-header] <folder> [archive]: packs the files directly inside folder into an
// encoded data archive. The archive defaults to the folder's path followed by ".vqd"
// (content/cars/x/data -> content/cars/x/data.vqd); its content is encoded with the key of the
// folder that holds the archive, so the program reads it in place of the folder.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/os/utf8.h"
#include "tools/archive/archive_writer.h"

int main(int argc, char** argv) {
    archive_tool::WriteOptions options;
    std::vector<std::string> arguments;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--no-header") == 0)
            options.header = false;
        else
            arguments.emplace_back(argv[i]);
    }
    if (arguments.empty() || arguments.size() > 2 || arguments[0].empty()) {
        std::fprintf(stderr, "usage: vqd-pack [--no-header] <folder> [archive]\n");
        return 2;
    }
    std::wstring folder = os::fromUtf8(arguments[0]);
    while (folder.size() > 1 && (folder.back() == L'/' || folder.back() == L'\\')) folder.pop_back();
    const std::wstring archive = arguments.size() == 2 ? os::fromUtf8(arguments[1]) : folder + L".vqd";

    std::vector<std::wstring> packed;
    if (!archive_tool::packFolder(folder, archive, options, &packed)) {
        std::fprintf(stderr, "vqd-pack: cannot pack %s into %s\n", os::toUtf8(folder).c_str(),
                     os::toUtf8(archive).c_str());
        return 1;
    }
    std::printf("vqd-pack: %zu files -> %s (key folder %s)\n", packed.size(), os::toUtf8(archive).c_str(),
                os::toUtf8(archive_tool::keyFolderFor(archive)).c_str());
    return 0;
}
