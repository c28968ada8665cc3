/*
 * Checks how GraphicsSettings fills its fields: the constructor's defaults, then what load() reads
 * from video.ini. Each test makes a TempFolder and writes paths relative to it, so the folder
 * stands as the working folder. With system/cfg/inireaderdocuments.ini naming the program, the
 * copy under Documents/<name>/cfg is read, otherwise cfg/video.ini. load() writes zero or false
 * over the defaults for keys the file lacks, except shadowMapSize, and stores the path it read in
 * sourceFile for later warnings.
 */
#include <gtest/gtest.h>

#include "core/graphics_settings.h"
#include "core/ini_reader.h"
#include "tests/support/temp_folder.h"

using testing_support::TempFolder;

TEST(GraphicsSettings, ConstructorDefaults) {
    GraphicsSettings s;
    EXPECT_EQ(s.aaSamples, 1);
    EXPECT_EQ(s.width, 1680);
    EXPECT_EQ(s.height, 1050);
    EXPECT_TRUE(s.fullscreen);
    EXPECT_EQ(s.anisotropy, 4);
    EXPECT_EQ(s.shadowMapSize, 2048);
    EXPECT_EQ(s.worldDetail, 5);
    EXPECT_EQ(s.quality, 5);
    EXPECT_EQ(s.glare, 5);
    EXPECT_EQ(s.dof, 5);
    EXPECT_EQ(s.refreshRate, 0.0f);
}

// Only WIDTH and HEIGHT are given, so every other field takes the reader's zero and loses its
// constructor default (1 for aaSamples, 5 for the levels); shadowMapSize alone keeps 2048.
TEST(GraphicsSettings, MissingKeysReadAsZeroNotAsDefaults) {
    TempFolder folder;
    folder.write("cfg/video.ini", "[VIDEO]\nWIDTH=1920\nHEIGHT=1080\n");
    GraphicsSettings s;
    s.load();
    EXPECT_EQ(s.width, 1920);
    EXPECT_EQ(s.height, 1080);
    EXPECT_EQ(s.aaSamples, 0);
    EXPECT_EQ(s.anisotropy, 0);
    EXPECT_FALSE(s.fullscreen);
    EXPECT_EQ(s.shadowMapSize, 2048);
    EXPECT_EQ(s.worldDetail, 0);
    EXPECT_EQ(s.quality, 0);
    EXPECT_EQ(s.glare, 0);
    EXPECT_EQ(s.dof, 0);
    // No per-user file: the working folder's copy is what was read, and what warnings name.
    EXPECT_EQ(s.sourceFile, L"cfg/video.ini");
}

// Every key is set to a value unlike its default, so each expectation below shows that its key was
// really read.
TEST(GraphicsSettings, ReadsEveryKeyFromThePerUserFile) {
    TempFolder folder;
    folder.write("Documents/Velquor/cfg/video.ini",
                 "[VIDEO]\nWIDTH=1280\nHEIGHT=720\nAASAMPLES=4\nANISOTROPIC=8\nFULLSCREEN=2\nVSYNC=1\n"
                 "SHADOW_MAP_SIZE=4096\nFPS_CAP_MS=16.6\nINDEX=3\n[VELQUOR]\nWORLD_DETAIL=4\n"
                 "[POST_PROCESS]\nENABLED=1\nHEAT_SHIMMER=1\nFXAA=1\nRAYS_OF_GOD=1\nQUALITY=2\nGLARE=3\nDOF=1\n");
    // This settings file names the program, which selects Documents/Velquor/cfg/video.ini over the
    // working-folder copy.
    folder.write("system/cfg/inireaderdocuments.ini", "[FOLDER]\nPROGRAM_NAME=Velquor\n");
    // A width of 1 would show that the wrong copy was read; 1280 shows the per-user file won.
    folder.write("cfg/video.ini", "[VIDEO]\nWIDTH=1\n");  // the working-folder copy loses
    GraphicsSettings s;
    s.load();
    EXPECT_EQ(s.width, 1280);
    EXPECT_EQ(s.height, 720);
    EXPECT_EQ(s.aaSamples, 4);
    EXPECT_EQ(s.anisotropy, 8);
    EXPECT_TRUE(s.fullscreen);
    EXPECT_TRUE(s.vsync);
    EXPECT_EQ(s.shadowMapSize, 4096);
    EXPECT_NEAR(s.fpsCapMs, 16.6, 1e-5);
    EXPECT_EQ(s.index, 3);
    EXPECT_EQ(s.worldDetail, 4);
    EXPECT_TRUE(s.postProcessEnabled && s.heatShimmer && s.fxaa && s.raysOfGod);
    EXPECT_EQ(s.quality, 2);
    EXPECT_EQ(s.glare, 3);
    EXPECT_EQ(s.dof, 1);
    // userPath gives the same per-user path that load() chose, so warnings name the file actually
    // read.
    EXPECT_EQ(s.sourceFile, INIReaderDocuments::userPath(L"cfg/video.ini"));
    EXPECT_NE(s.sourceFile, L"cfg/video.ini");
}

// With no file anywhere, load() still leaves a usable record: a zero-sized windowed mode with the
// shadow map at its default.
TEST(GraphicsSettings, NoFileGivesAZeroSizedWindowedRecord) {
    TempFolder folder;
    GraphicsSettings s;
    s.load();
    EXPECT_EQ(s.width, 0);
    EXPECT_EQ(s.height, 0);
    EXPECT_FALSE(s.fullscreen);
    EXPECT_FALSE(s.vsync);
    EXPECT_EQ(s.aaSamples, 0);
    EXPECT_EQ(s.shadowMapSize, 2048);
}
