/*
 * Checks the named setup blocks and their file form. The first test has one MakeQdBlock call fill
 * both a device record and a block, then compares the two with a table of expected counts. The
 * second writes a block to a scratch folder, reads it back for a byte comparison, and then reuses
 * the same path for files that have to be refused.
 */
#include "testing/setup_host/qd_block_fixture.h"

#include "testing/support/temp_folder.h"

#include <gtest/gtest.h>

#include <fstream>

namespace {

using setup_host::DeviceRecord;
using setup_host::MakeQdBlock;

TEST(QdBlockFixture, NamedBlocksCarryTheCountsTheHostWritesFromTheirDevice) {
    // The second name carries a folder and an extension, so that row also requires the block to be
    // found by the bare name within a path.
    struct Case {
        const char* name;
        uint32_t cameras, audio, sensors, model, alarmOuts;
    } cases[] = {
        {"qd-16", 16, 4, 8, 12, 4},
        {"work/qd-8.bin", 8, 2, 4, 12, 4},
        {"qd-kv57", 4, 1, 4, 11, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DeviceRecord device;
        const auto block = MakeQdBlock(c.name, &device);
        ASSERT_TRUE(block);
        EXPECT_EQ(device.info.wChannelCount, c.cameras);
        EXPECT_EQ(device.info.dwModelIndex, c.model);
        EXPECT_EQ(block->channelCount, c.cameras);
        EXPECT_EQ(block->audioCount, c.audio);
        EXPECT_EQ(block->sensorCount, c.sensors);
        EXPECT_EQ(block->alarmOutCount, c.alarmOuts);
        // One camera per audio input; the users by their fixed IDs.
        for (uint32_t cam = 0; cam < 16; ++cam) EXPECT_EQ(block->cameras[cam].audioOn, cam < c.audio ? 1u : 0u);
        EXPECT_EQ(std::u16string(block->users[3].id), u"user3");
        EXPECT_EQ(block->secondPort, block->recorderPort + 1);
    }
    // An unknown name must give a null block.
    EXPECT_FALSE(MakeQdBlock("qd-32", nullptr));
}

TEST(QdBlockFixture, BlockFilesHaveTheBlocksSizeExactly) {
    testutil::TempFolder folder;
    const std::string path = folder.path() + "/block.bin";
    const auto block = MakeQdBlock("qd-16", nullptr);
    ASSERT_TRUE(setup_host::WriteQdBlockFile(path, block.get()));
    std::vector<uint8_t> read;
    std::string error;
    ASSERT_TRUE(setup_host::ReadQdBlockFile(path, &read, &error)) << error;
    EXPECT_EQ(setup_host::CountDifferentBytes(read.data(), block.get()), 0u);

    // Besides the empty file, the sizes lie one byte either side of the valid one, so a check that
    // tolerates short or long files fails here.
    for (size_t size : {size_t{0}, kQdSetupDataSize - 1, kQdSetupDataSize + 1}) {
        SCOPED_TRACE(size);
        const std::vector<char> bytes(size, 0);
        // The stream is a temporary that closes at the end of this statement, so the bytes are in
        // the file before the read below opens it.
        std::ofstream(path, std::ios::binary | std::ios::trunc).write(bytes.data(), static_cast<std::streamsize>(size));
        EXPECT_FALSE(setup_host::ReadQdBlockFile(path, &read, &error));
        EXPECT_NE(error.find("not a setup block"), std::string::npos) << error;
    }
    EXPECT_FALSE(setup_host::ReadQdBlockFile(folder.path() + "/missing.bin", &read, &error));
}

}  // namespace
