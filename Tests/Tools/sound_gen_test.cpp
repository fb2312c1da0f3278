#include "SoundGen/sound_gen.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

// The content must come out byte for byte the same on every build.
TEST(SoundGen, ContentIsReproducible)
{
    EXPECT_EQ(soundgen::MakeSamples().size(), soundgen::MakeSamples().size());
    auto a = soundgen::MakeTunes(), b = soundgen::MakeTunes();
    ASSERT_EQ(a.size(), b.size());
    for (size_t i = 0; i < a.size(); ++i)
        EXPECT_EQ(a[i].bytes, b[i].bytes) << a[i].path;
    auto s1 = soundgen::MakeSamples(), s2 = soundgen::MakeSamples();
    for (size_t i = 0; i < s1.size(); ++i)
        EXPECT_EQ(s1[i].bytes, s2[i].bytes) << s1[i].path;
}

TEST(SoundGen, ModuleLayout)
{
    soundgen::ModSong song;
    song.title = "t";
    song.instruments.push_back({"i", std::vector<std::int8_t>(64, 5), 40, 0, 64});
    song.patterns.push_back(soundgen::ModSong::EmptyPattern());
    song.patterns.push_back(soundgen::ModSong::EmptyPattern());
    soundgen::ModSong::Cell(song.patterns[1], 0, 2) = {12, 1, 0xC, 0x20}; // C-2 on the third channel
    song.orders = {1, 0, 1};
    soundgen::Bytes mod = soundgen::WriteMod(song);
    ASSERT_EQ(mod.size(), 1084u + 2 * 1024 + 64);
    EXPECT_EQ(std::string(mod.begin() + 1080, mod.begin() + 1084), "M.K.");
    EXPECT_EQ(mod[950], 3);     // song length
    EXPECT_EQ(mod[952], 1);     // first order
    EXPECT_EQ(mod[20 + 22], 0); // sample length in words, big-endian
    EXPECT_EQ(mod[20 + 23], 32);
    EXPECT_EQ(mod[20 + 25], 40); // volume
    EXPECT_EQ(mod[20 + 29], 32); // loop length in words
    size_t cell = 1084 + 1024 + 2 * 4;
    EXPECT_EQ(mod[cell], 0x01); // instrument high bits, period 428 = 0x1AC
    EXPECT_EQ(mod[cell + 1], 0xAC);
    EXPECT_EQ(mod[cell + 2], 0x1C); // instrument low bits, effect C
    EXPECT_EQ(mod[cell + 3], 0x20);
}

// The time tally's clock and the fireworks' tune loop for as long as they are wanted: each must be silent at
// both ends, or every turn of the loop clicks.
TEST(SoundGen, LoopingSamplesLoopWithoutASeam)
{
    struct Case
    {
        const char* path;
        size_t samples;
    };
    for (const Case& c : {Case{"Sounds/time_left.wav", 11025u}, Case{"Sounds/episode_complete.wav", 88200u}})
    {
        SCOPED_TRACE(c.path);
        std::vector<std::int16_t> pcm;
        for (const soundgen::ContentFile& file : soundgen::MakeSamples())
            if (file.path == c.path)
                for (size_t i = 44; i + 1 < file.bytes.size(); i += 2)
                    pcm.push_back(static_cast<std::int16_t>(file.bytes[i] | (file.bytes[i + 1] << 8)));
        ASSERT_EQ(pcm.size(), c.samples);
        auto peak = [&](size_t from, size_t to)
        {
            int top = 0;
            for (size_t i = from; i < to; ++i)
                top = std::max(top, std::abs(static_cast<int>(pcm[i])));
            return top;
        };
        EXPECT_GT(peak(0, 2205), 10000) << "the first beat is heard";
        EXPECT_LT(std::abs(static_cast<int>(pcm.front())), 300);
        EXPECT_LT(peak(pcm.size() - 441, pcm.size()), 300) << "the last 20 ms are silent";
    }
}
