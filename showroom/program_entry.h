#pragma once
// The process entry: brings up the process-wide services in a fixed order, tests the per-user
// start settings before any window exists, then runs the showroom or lists the problems in a
// message box. Each step is a function of its own so tests can run it inside their process.
#include <string>
#include <vector>

struct GraphicsSettings;

// Remembers the process arguments for getCommandLineArgs; main calls it first.
void setCommandLine(int argc, const char* const* argv);
// The remembered arguments, argument 0 being the program path; each is printed as "%d:%S\n".
std::vector<std::wstring> getCommandLineArgs();
// Argument 1 is exactly "pictureMode".
bool isPictureMode(const std::vector<std::wstring>& args);

// True when the per-user start settings may be used: they must be readable, name a showroom and
// a car, the showroom's model file must exist and checkLodsINI must pass. Only appends to
// errorText; a refusal names the start settings file that was read, then each problem.
bool checkShowroomINI(std::wstring& errorText);
// True when every level-of-detail file named in the car's "data/lods.ini" exists. Only appends
// to errorText.
bool checkLodsINI(const std::wstring& car, std::wstring& errorText);

// Runs the checks and, when they pass, the showroom until it quits (the settings are lent to the
// application object); otherwise reports the problems to the user and the log (reportToUser),
// prints "checkShowroomINI failed\n" and opens no window. Picture mode shows no dialog at all,
// since no one waits at the screen. The exit status: 0 after a run, 1 after a refused start or a
// picture-mode run that saved no preview (reported to the user).
int runShowroom(GraphicsSettings& settings, bool pictureMode);

// The settings steps of the start, in this order: the per-user folder receives the defaults it
// lacks from the install's folder (where "redirect.ini" points, else the start folder), the video
// settings are read, then the redirect moves the working folder.
void prepareSettings(GraphicsSettings& settings);

// The whole start-up and teardown sequence; its result is runShowroom's.
int wWinMain(int argc, const char* const* argv);
