// The GUID registry and the bank records.
#include "audio_fixture.h"

namespace audio_test {
namespace {

// Each test starts from an engine that loaded the fixture's common GUID listing and common bank
// while it was constructed.
class AudioRegistryTest : public AudioTest {
protected:
    void SetUp() override {
        AudioTest::SetUp();
        printed([&] { engine = std::make_unique<AudioEngine>(); });
    }
    void TearDown() override {
        printed([&] { engine.reset(); });
        AudioTest::TearDown();
    }
    std::unique_ptr<AudioEngine> engine;
};

// 39 bytes hold the 36-character GUID, its two braces and the terminating null.
std::string guidText(const sound::Guid& g) {
    char text[39];
    sound::formatGuid(g, text);
    return text;
}

TEST_F(AudioRegistryTest, ListingLinesAreReadByPosition) {
    // Covers CRLF endings, empty and blank lines, lines too short for a GUID and a path, padding
    // around a line, and a last line with no line feed.
    write("listing.txt",
          "{0123abcd-4567-89ab-cdef-0123456789ab} event:/Showrooms/Hall\r\n"
          "\r\n"
          "   \t\n"
          "{FEDCBA98-7654-3210-FEDC-BA9876543210} bank:/Music\n"
          "{short} event:/x\n"
          "{0123abcd-4567-89ab-cdef-0123456789a}\n"
          "  {11111111-2222-3333-4444-555555555555} event:/padded   \n"
          "{99999999-9999-9999-9999-999999999999} event:/ui/tone");  // no line feed at the end
    // These entries add to those from the common listing, which already holds event:/ui/tone, so
    // that path ends up with this listing's GUID.
    engine->loadGUIDs(L"listing.txt");
    EXPECT_EQ(guidText(engine->getEventGUID(L"event:/showrooms/hall")), "{0123abcd-4567-89ab-cdef-0123456789ab}");
    // Upper-case hex digits are read as hex digits.
    EXPECT_EQ(guidText(engine->getEventGUID(L"bank:/music")), "{fedcba98-7654-3210-fedc-ba9876543210}");
    EXPECT_EQ(guidText(engine->getEventGUID(L"event:/padded")), "{11111111-2222-3333-4444-555555555555}");
    // A path listed again takes the later GUID.
    EXPECT_EQ(guidText(engine->getEventGUID(L"event:/ui/tone")), "{99999999-9999-9999-9999-999999999999}");
    // Lines too short to hold a GUID and a path are skipped.
    for (const auto& entry : engine->registeredGuids) EXPECT_GE(entry.first.size(), 1u);
    EXPECT_FALSE(engine->hasEvent(L"event:/x"));
    // An empty path finds nothing.
    EXPECT_FALSE(engine->hasEvent(L""));
}

// Keys are lower-cased when entered and queries are lower-cased too. The map itself therefore
// needs the lower-case key, while hasEvent and getEventGUID accept any case.
TEST_F(AudioRegistryTest, PathsAreStoredLowerCasedAndFoundUnderAnyCase) {
    ASSERT_TRUE(engine->registeredGuids.count(L"event:/cars/dw5/door"));
    EXPECT_FALSE(engine->registeredGuids.count(L"event:/cars/DW5/door"));
    EXPECT_TRUE(engine->hasEvent(L"event:/cars/DW5/door"));
    EXPECT_TRUE(engine->hasEvent(L"EVENT:/CARS/dw5/DOOR"));
    EXPECT_EQ(guidText(engine->getEventGUID(L"Event:/Cars/Dw5/Door")),
              sound_bank::Guid::fromName("event:/cars/DW5/door").toString());
}

TEST_F(AudioRegistryTest, UnknownPathsAreLookedUpWithoutBeingEntered) {
    const std::size_t before = engine->registeredGuids.size();
    // Looking up an unknown path leaves the map size unchanged, so a lookup never inserts an
    // entry.
    EXPECT_TRUE(engine->getEventGUID(L"event:/nothing").isZero());
    EXPECT_FALSE(engine->hasEvent(L"event:/nothing"));
    EXPECT_EQ(engine->registeredGuids.size(), before);
}

TEST_F(AudioRegistryTest, AListingThatDoesNotOpenAddsNothingAndPrintsNothing) {
    const std::size_t before = engine->registeredGuids.size();
    // A listing that cannot be opened is ignored without any output.
    const std::string out = printed([&] { engine->loadGUIDs(L"content/nothing/GUIDs.txt"); });
    EXPECT_EQ(out, "");
    EXPECT_EQ(engine->registeredGuids.size(), before);
}

// The second load of the same path logs again but reads the file only once and raises refCount to
// 2. Each unload lowers the count, and the record and its handle go away only when it reaches 0.
TEST_F(AudioRegistryTest, SameBankTwiceByPathIsOneLoadWithTwoReferences) {
    sound_bank::Bank music = bank("music", "event:/showrooms/hall");
    ASSERT_TRUE(sound_bank::writeBank("content/sfx/music.bank", music));
    ASSERT_TRUE(sound_bank::writeGuidListing("content/sfx/music.txt", sound_bank::guidEntries(music)));
    engine->loadGUIDs(L"content/sfx/music.txt");
    // Counters are reset after the listing is read, so bankFileLoads counts only the loads below.
    sound::hooks::resetCounters();
    std::string out = printed([&] {
        engine->loadBank(L"content/sfx/music.bank");
        engine->loadBank(L"content/sfx/music.bank");
    });
    EXPECT_EQ(count(out, R"(Audio log \(AudioEngine:\d+\): Loading bank content/sfx/music\.bank\n)"), 2) << out;
    EXPECT_EQ(out.find("error"), std::string::npos) << out;
    EXPECT_EQ(sound::hooks::bankFileLoads(), 1);
    // Record 0 is the common bank the engine loaded itself.
    ASSERT_EQ(engine->banks.size(), 2u);
    const BankRecord& record = engine->banks[1];
    EXPECT_EQ(record.refCount, 2);
    EXPECT_EQ(guidText(record.guid), music.guid.toString());
    const sound::studio::Bank handle = record.bank;
    engine->unloadBank(L"content/sfx/music.bank");
    ASSERT_EQ(engine->banks.size(), 2u);
    EXPECT_EQ(engine->banks[1].refCount, 1);
    EXPECT_TRUE(handle.isValid());
    engine->unloadBank(L"content/sfx/music.bank");
    EXPECT_EQ(engine->banks.size(), 1u);
    EXPECT_FALSE(handle.isValid());
    // Unknown paths: nothing happens.
    engine->unloadBank(L"content/sfx/music.bank");
    EXPECT_EQ(engine->banks.size(), 1u);
}

// Music.bank is matched to its listing entry bank:/music, so capitals in the file name do not
// cause a missing-entry error.
TEST_F(AudioRegistryTest, ABankNameWithCapitalsIsFound) {
    sound_bank::Bank music = bank("music", "event:/showrooms/hall");  // listed as "bank:/music"
    ASSERT_TRUE(sound_bank::writeBank("content/sfx/Music.bank", music));
    ASSERT_TRUE(sound_bank::writeGuidListing("content/sfx/music.txt", sound_bank::guidEntries(music)));
    engine->loadGUIDs(L"content/sfx/music.txt");
    const std::string out = printed([&] { engine->loadBank(L"content/sfx/Music.bank"); });
    EXPECT_EQ(out.find("not present"), std::string::npos) << out;
    ASSERT_EQ(engine->banks.size(), 2u);
    EXPECT_EQ(guidText(engine->banks[1].guid), music.guid.toString());
    EXPECT_TRUE(engine->banks[1].bank.isValid());
}

// Banks absent from every listing are still loaded, and each of the three calls logs the missing
// entry. Records are told apart by path, so loading a.bank again adds a second reference rather
// than a third file read.
TEST_F(AudioRegistryTest, DifferentUnregisteredBanksAreDifferentRecords) {
    ASSERT_TRUE(sound_bank::writeBank("content/sfx/a.bank", bank("a", "event:/a")));
    ASSERT_TRUE(sound_bank::writeBank("content/sfx/b.bank", bank("b", "event:/b")));
    sound::hooks::resetCounters();
    const std::string out = printed([&] {
        engine->loadBank(L"content/sfx/a.bank");
        engine->loadBank(L"content/sfx/b.bank");
        engine->loadBank(L"content/sfx/a.bank");
    });
    EXPECT_EQ(count(out, R"(Audio error \(AudioEngine:\d+\): registeredGuids\.count\(guidPath\)\. The specified bank )"
                         R"(was not present in any registered GUID file\n)"),
              3)
        << out;
    EXPECT_EQ(sound::hooks::bankFileLoads(), 2);
    ASSERT_EQ(engine->banks.size(), 3u);
    EXPECT_EQ(engine->banks[1].path, L"content/sfx/a.bank");
    EXPECT_EQ(engine->banks[1].refCount, 2);
    EXPECT_EQ(engine->banks[2].path, L"content/sfx/b.bank");
    EXPECT_EQ(engine->banks[2].refCount, 1);
    EXPECT_TRUE(engine->banks[2].bank.isValid());
    engine->unloadBank(L"content/sfx/b.bank");
    engine->unloadBank(L"content/sfx/a.bank");
    engine->unloadBank(L"content/sfx/a.bank");
    EXPECT_EQ(engine->banks.size(), 1u);  // every count reached 0
    EXPECT_EQ(engine->banks[0].path, L"content/sfx/common.bank");
}

// The same bank under another path is matched to the already loaded common record: no file is
// read, and that record's count rises to 2.
TEST_F(AudioRegistryTest, OneBankUnderTwoPathsIsOneLoad) {
    std::filesystem::create_directories("content/other");
    ASSERT_TRUE(sound_bank::writeBank("content/other/common.bank", common));
    sound::hooks::resetCounters();
    printed([&] { engine->loadBank(L"content/other/common.bank"); });
    EXPECT_EQ(sound::hooks::bankFileLoads(), 0);
    ASSERT_EQ(engine->banks.size(), 1u);
    EXPECT_EQ(engine->banks[0].refCount, 2);
    // Unloading goes by path: the second path finds no record.
    engine->unloadBank(L"content/other/common.bank");
    EXPECT_EQ(engine->banks[0].refCount, 2);
}

TEST_F(AudioRegistryTest, MissingAndForeignBankFiles) {
    // A missing file logs both the engine's existence check and the failed load, and it still gets
    // a record, with an invalid handle.
    std::string out = printed([&] { engine->loadBank(L"content/sfx/missing.bank"); });
    EXPECT_EQ(count(out, R"(Tried to add a reference to a bank file that does not exist: content/sfx/missing\.bank\n)"), 1)
        << out;
    EXPECT_EQ(count(out, R"(Audio FMOD call error \(AudioEngine:\d+\): An API call returned FMOD_ERR_FILE_NOTFOUND\n)"), 1)
        << out;
    ASSERT_EQ(engine->banks.size(), 2u);
    EXPECT_FALSE(engine->banks[1].bank.isValid());

    // A binary bank of another format.
    write("content/sfx/foreign.bank", std::string("RIFF\x40\0\0\0FEV FMT \x02\0\0\0", 20));
    // A file that exists but is not in the bank format fails with a format error and also leaves a
    // record with an invalid handle.
    out = printed([&] { engine->loadBank(L"content/sfx/foreign.bank"); });
    EXPECT_EQ(out.find("does not exist"), std::string::npos) << out;
    EXPECT_EQ(count(out, R"(Audio FMOD call error \(AudioEngine:\d+\): An API call returned FMOD_ERR_FORMAT\n)"), 1) << out;
    ASSERT_EQ(engine->banks.size(), 3u);
    EXPECT_FALSE(engine->banks[2].bank.isValid());
    engine->unloadBank(L"content/sfx/foreign.bank");  // unload of a failed load is harmless
    EXPECT_EQ(engine->banks.size(), 2u);
}

}  // namespace
}  // namespace audio_test
