/*
 * Writes the sample folder in a fixed order through FolderWriter. FolderWriter writes each file,
 * appends its relative path to the summary, and throws std::runtime_error naming the path on the
 * first failure, leaving earlier files in place. For the car, each level of detail is built,
 * counted into the summary and written as a model. Then the data files are written and packed into
 * an archive, followed by the animations, skins and textures.
 */
#include "tools/make-sample/sample/sample_writer.h"

#include <span>
#include <stdexcept>

#include "tools/archive/archive_writer.h"
#include "tools/dw5/write_dw5.h"
#include "tools/make-sample/sample/car_animations.h"
#include "tools/make-sample/sample/car_data_files.h"
#include "tools/make-sample/sample/car_model.h"
#include "tools/make-sample/sample/car_skins.h"
#include "tools/make-sample/sample/gui_pictures.h"
#include "tools/make-sample/sample/help_text.h"
#include "tools/make-sample/sample/model_builder.h"
#include "tools/make-sample/sample/post_filters.h"
#include "tools/make-sample/sample/settings_files.h"
#include "tools/make-sample/sample/showroom_studio.h"
#include "tools/make-sample/sample/sound_content.h"
#include "tools/make-sample/sample/texture_painter.h"
#include "tools/make-sample/sample/weather_content.h"
#include "tools/tzanim/write_tzanim.h"

namespace sample {
namespace {

// Format versions handed to writeDW5 for every model and to writeTzanim for every animation file.
constexpr int kModelVersion = 6;
constexpr int kAnimationVersion = 2;

class FolderWriter {
public:
    FolderWriter(const std::filesystem::path& root, SampleSummary& summary) : root_(root), summary_(summary) {}

    void bytes(const std::string& relative, std::span<const uint8_t> content) {
        if (!dw5::writeBytesToFile(root_ / relative, content)) fail(relative);
        // Reached only after a successful write, since fail throws, so summary.files lists only
        // what was written.
        summary_.files.push_back(relative);
    }
    void text(const std::string& relative, const std::string& content) {
        // Views the string's characters as bytes, so the text is written as is.
        bytes(relative, {reinterpret_cast<const uint8_t*>(content.data()), content.size()});
    }
    void files(const std::vector<OutputFile>& files) {
        for (const OutputFile& file : files) text(file.path, file.bytes);
    }
    void model(const std::string& relative, const dw5::Model& model) { bytes(relative, dw5::writeDW5(model, kModelVersion)); }

    void archive(const std::string& folder, const std::string& archive) {
        // Packs a folder that must already be on disk. The folder's files stay listed, and the
        // archive is listed after them.
        if (!archive_tool::packFolder((root_ / folder).wstring(), (root_ / archive).wstring())) fail(archive);
        summary_.files.push_back(archive);
    }

private:
    [[noreturn]] static void fail(const std::string& relative) {
        throw std::runtime_error("cannot write " + relative);
    }

    std::filesystem::path root_;
    SampleSummary& summary_;
};

void writeCar(FolderWriter& out, SampleSummary& summary) {
    const std::string folder = "content/cars/" + car::kCarName + "/";
    for (const car::LevelOfDetail& level : car::levelsOfDetail()) {
        const dw5::Model model = car::buildCarModel(level.detail);
        // carTriangles gets one count per level, in levelsOfDetail order.
        summary.carTriangles.push_back(countTriangles(model.root));
        out.model(folder + level.file, model);
    }

    for (const TextFile& file : car::buildDataFiles()) out.text(folder + "data/" + file.name, file.text);
    // Runs after the data loop, because packFolder reads the files just written.
    out.archive(folder + "data", folder + "data.vqd");

    for (const car::AnimationFile& file : car::buildAnimations())
        out.bytes(folder + "animations/" + file.fileName, tzanim::writeTzanim(file.tracks, kAnimationVersion));

    for (const car::Skin& skin : car::skins())
        for (const car::PictureFile& picture : car::skinFiles(skin))
            out.bytes(folder + "skins/" + skin.folder + "/" + picture.name, picture.bytes);

    out.bytes(folder + "body_shadow.png", bodyShadowTexture());
    const Png tyreShadow = tyreShadowTexture();
    // The same tyre shadow image is written four times, once for each tyre index from 0 to 3.
    for (int i = 0; i < 4; ++i) out.bytes(folder + "tyre_" + std::to_string(i) + "_shadow.png", tyreShadow);
    out.bytes(folder + "logo.png", logoTexture());
}

void writeShowroom(FolderWriter& out) {
    const std::string folder = "content/showroom/" + studio::kShowroomName + "/";
    out.model(folder + studio::kShowroomName + ".dw5", studio::buildStudioModel());
    const TextFile settings = studio::settingsFile();
    out.text(folder + settings.name, settings.text);
}

}  // namespace

SampleSummary writeSample(const std::filesystem::path& root) {
    SampleSummary summary;
    // out keeps a reference to summary; both live in this scope, so the reference stays valid
    // while writing.
    FolderWriter out(root, summary);
    for (const TextFile& file : systemSettingsFiles()) out.text("system/cfg/" + file.name, file.text);
    for (const TextFile& file : userSettingsFiles()) out.text("cfg/" + file.name, file.text);
    for (const TextFile& file : postFilterSets()) out.text("system/cfg/ppfilters/" + file.name, file.text);
    const TextFile help = helpText();
    out.text("system/locales/showroom/" + help.name, help.text);
    writeCar(out, summary);
    writeShowroom(out);
    out.files(sounds::soundFiles());
    out.files(weather::weatherFiles());
    out.files(gui::guiFiles());
    return summary;
}

}  // namespace sample
