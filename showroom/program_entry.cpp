#include "showroom/program_entry.h"

#include <clocale>
#include <memory>

#include "core/crash_guard.h"
#include "core/debug_log.h"
#include "core/graphics_settings.h"
#include "core/ini_reader.h"
#include "core/path.h"
#include "core/per_user_defaults.h"
#include "core/redirect.h"
#include "core/render_window.h"
#include "core/user_report.h"
#include "platform/os/message_box.h"
#include "platform/os/print.h"
#include "platform/os/settings_text.h"
#include "platform/os/utf8.h"
#include "showroom/app/game.h"
#include "showroom/showroom_screen.h"

namespace {

std::vector<std::wstring>& commandLine() {
    static std::vector<std::wstring> args;
    return args;
}

// A file named in lods.ini may sit in a sub-folder of the car, never above or outside it.
bool staysInsideFolder(const std::wstring& relative) {
    if (relative.empty() || relative.front() == L'/' || relative.front() == L'\\') return false;
    if (relative.find(L':') != std::wstring::npos) return false;
    std::size_t start = 0;
    while (start <= relative.size()) {
        std::size_t end = relative.find_first_of(L"/\\", start);
        if (end == std::wstring::npos) end = relative.size();
        if (relative.compare(start, end - start, L"..") == 0) return false;
        start = end + 1;
    }
    return true;
}

// How a refusal begins: the start settings file that was read, and what was wrong with its text.
std::wstring refusalHeading(const INIReader& start) {
    std::wstring heading = L"Start settings " + start.fileName + L":\n";
    if (start.textFault != os::SettingsTextFault::None)
        heading += L"the file " + os::fromUtf8(os::describeSettingsTextFault(start.textFault)) + L"\n";
    return heading;
}

}  // namespace

void setCommandLine(int argc, const char* const* argv) {
    auto& args = commandLine();
    args.clear();
    for (int i = 0; i < argc; ++i) args.push_back(os::fromUtf8(argv[i]));
}

std::vector<std::wstring> getCommandLineArgs() {
    std::vector<std::wstring> result;
    int i = 0;
    for (const std::wstring& arg : commandLine()) {
        os::print("%d:%S\n", i++, arg.c_str());
        result.push_back(arg);
    }
    return result;
}

bool isPictureMode(const std::vector<std::wstring>& args) {
    return args.size() >= 2 && args[1] == L"pictureMode";
}

bool checkShowroomINI(std::wstring& errorText) {
    INIReaderDocuments start(L"cfg/showroom_start.ini", false);
    // A file that is there but holds no text is refused for what it is, not taken for missing.
    if (start.textFault == os::SettingsTextFault::NoText) {
        errorText += refusalHeading(start);
        return false;
    }
    // Without them there is no car or showroom to show: the start could only fail later.
    if (!start.ready) {
        errorText += L"cfg/showroom_start.ini : START SETTINGS NOT FOUND \n";
        return false;
    }

    // A name that cannot be read is reported as such: an empty name would say nothing.
    std::wstring problems;
    const std::wstring track = start.getString(L"SHOWROOM", L"TRACK");
    if (track.empty()) {
        problems += L"no TRACK in [SHOWROOM]\n";
    } else if (!Path::isSingleFolderName(track) ||
               !Path::fileExists(L"content/showroom/" + track + L"/" + track + L".dw5")) {
        problems += track + L" : TRACK NOT FOUND \n";
    }
    const std::wstring car = start.getString(L"SHOWROOM", L"CAR");
    if (car.empty()) {
        problems += L"no CAR in [SHOWROOM]\n";
    } else {
        checkLodsINI(car, problems);
    }
    if (problems.empty()) return true;
    // The file that was read: the user's own copy or the working folder's.
    errorText += refusalHeading(start) + problems;
    return false;
}

bool checkLodsINI(const std::wstring& car, std::wstring& errorText) {
    const std::wstring carFolder = L"content/cars/" + car;
    if (!Path::isSingleFolderName(car)) {
        errorText += car + L" : Error cannot find lods.ini for car " + car;
        return false;
    }
    INIReader lods(carFolder + L"/data/lods.ini");
    if (!lods.ready) {
        errorText += car + L" : Error cannot find lods.ini for car " + car;
        return false;
    }
    bool ok = true;
    for (int i = 0;; ++i) {
        const std::wstring section = L"LOD_" + std::to_wstring(i);
        if (!lods.hasSection(section)) break;
        const std::wstring file = lods.getString(section, L"FILE");
        const std::wstring path = carFolder + L"/" + file;
        if (!staysInsideFolder(file) || !Path::fileExists(path)) {
            errorText += path + L"   NOT FOUND!!";
            ok = false;
        }
    }
    return ok;
}

int runShowroom(GraphicsSettings& settings, bool pictureMode) {
    // No one waits at the screen for a picture: every reason goes to the log and standard error.
    if (pictureMode) os::disableDialogs();
    std::wstring errorText;
    if (!checkShowroomINI(errorText)) {
        // The reasons go to the log too, not only to the user.
        std::string reason = os::toUtf8(errorText);
        if (reason.empty() || reason.back() != '\n') reason += '\n';
        reportToUser(reason, ReportDialog::Show);
        os::print("checkShowroomINI failed\n");
        return 1;
    }
    windowClassName() = L"vqShowroomW";
    Game game(L"Velquor", settings);
    auto* screen = new ShowroomScreen(&game, pictureMode);
    game.root->addChild(screen);
    game.run();
    if (!pictureMode) return 0;
    // A caller that runs picture mode wants the image: a run without one has failed.
    const std::wstring failure = screen->previewFailure();
    if (failure.empty()) return 0;
    reportToUser(os::toUtf8(L"ERROR: picture mode saved no preview: " + failure + L"\n"), ReportDialog::None);
    return 1;
}

void prepareSettings(GraphicsSettings& settings) {
    // The defaults come from the install's own folder. The per-user folder is worked out here,
    // before the redirect moves the working folder, and names the same folder after it.
    copyPerUserDefaults(redirectTarget());
    settings.load();
    applyRedirect();
}

int wWinMain(int argc, const char* const* argv) {
    // Wide text goes out as UTF-8; numbers keep '.' as the decimal point.
    std::setlocale(LC_CTYPE, "C.UTF-8");
    setCommandLine(argc, argv);
    DebugLog log;
    CrashGuard crashGuard(L"vqShowroom.pdb");
    // COM has no counterpart here.
    GraphicsSettings settings;
    prepareSettings(settings);
    INIReader product(L"system/cfg/velquor.ini");
    INIReader::warningsAsErrors = product.getInt(L"VELQUOR", L"WARNINGS_AS_ERRORS") != 0;
    return runShowroom(settings, isPictureMode(getCommandLineArgs()));
}
