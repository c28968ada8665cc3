#pragma once
// Settings files: a parsed INI file with typed getters. Files come from the process-wide cache,
// else from the encoded archive of their folder, else from disk. Per-user files ("cfg/...") are
// read by INIReaderDocuments straight from disk under the per-user folder.
#include <map>
#include <string>
#include <vector>

#include "core/vectors.h"
#include "platform/os/settings_text.h"

class INIErrorListener {
public:
    virtual void onError(const std::wstring& message) = 0;

protected:
    ~INIErrorListener() = default;
};

class INIReader {
public:
    using KeyMap = std::map<std::wstring, std::wstring>;
    using SectionMap = std::map<std::wstring, KeyMap>;

    INIReader();
    explicit INIReader(const std::wstring& fileName);
    virtual ~INIReader();

    std::wstring getString(const std::wstring& section, const std::wstring& key);
    int getInt(const std::wstring& section, const std::wstring& key);
    float getFloat(const std::wstring& section, const std::wstring& key);
    vec2f getVec2f(const std::wstring& section, const std::wstring& key);
    vec3f getVec3f(const std::wstring& section, const std::wstring& key);
    // getVec3f refuses a value of this many characters or more: it reports it and answers (0, 0, 0).
    static constexpr std::size_t kVec3fTextLimit = 1256;
    vec4f getVec4f(const std::wstring& section, const std::wstring& key);
    bool hasSection(const std::wstring& section) const;
    bool hasKey(const std::wstring& section, const std::wstring& key) const;
    void setVerbose(bool on);

    // The key-value pairs of a section; asking for a missing section adds it, empty.
    KeyMap& getKeys(const std::wstring& section);

    bool ready = false;
    bool silent = false;
    std::wstring fileName;
    SectionMap sections;
    bool fromArchive = false;
    bool verbose = false;
    std::wstring text;
    // What was wrong with the file's text: a damaged end that was left out, or no text at all
    // (then the reader is not ready).
    os::SettingsTextFault textFault = os::SettingsTextFault::None;

    // Process-wide switches, set by the program entry.
    static bool warningsAsErrors;
    static INIErrorListener* errorListener;
    // Whether readers keep what they read by file name (on by default). Off drops the cache and
    // keeps nothing of later reads, for tools that read changing files under one name.
    static void setCacheEnabled(bool on);

protected:
    void readFromDisk(const std::wstring& path);
    void readFromArchive(const std::wstring& entryName, const std::wstring& archivePath);
    void parse();
    // The settings text as UTF-8, whether the file is 8-bit or UTF-16 text, without a damaged end;
    // bytes empty when it is no text at all. A fault is named in a warning, once per source in a
    // run.
    static os::SettingsTextFault decodeText(std::string& bytes, const std::wstring& source);
    void reportError(const std::wstring& message);
};

// A reader for per-user files: the relative name is resolved under the per-user folder; when the
// file is missing there, the working folder's copy is read instead. Never cached.
class INIReaderDocuments : public INIReader {
public:
    explicit INIReaderDocuments(const std::wstring& relativeName, bool createIfMissing = false);
    ~INIReaderDocuments() override;

    // The per-user base folder worked out on the first construction (empty before).
    static std::wstring baseFolder();
    // The per-user base folder, worked out now when no reader has done it yet. When the working
    // folder has no "system/cfg/inireaderdocuments.ini", the one of the folder its "redirect.ini"
    // points to counts. The bypass and a relative CUSTOM_PATH name folders of the folder that
    // holds that file; they come out absolute, so a later change of the working folder moves no
    // per-user file.
    static std::wstring resolveBaseFolder();
    // The per-user path of a relative name such as "cfg/video.ini": the per-user base folder
    // followed by the name. Reading, the seeding of the defaults and every write of a per-user
    // file go through it, so they all work on one file.
    static std::wstring userPath(const std::wstring& relativeName);
};
