#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The game's sample sounds and tracker tunes, made from code so the same sources always give the same
// bytes. Used by the content tool and by tests that need small sound files.
namespace soundgen
{

using Bytes = std::vector<std::uint8_t>;

// A 16-bit mono PCM WAV file.
Bytes MakeWav(const std::vector<std::int16_t>& samples, int rate);

// One ProTracker note cell. `note` counts semitones from C-1 (0) to B-3 (35); -1 is no note.
struct ModCell
{
    int note = -1;
    int instrument = 0; // 1..31, 0 keeps the channel's instrument
    int effect = 0;     // 0..15
    int param = 0;      // 0..255
};

struct ModInstrument
{
    std::string name;
    std::vector<std::int8_t> data; // signed 8-bit, an even number of bytes
    int volume = 64;               // 0..64
    int loopStart = 0;             // in bytes, even
    int loopLength = 0;            // in bytes, even; 0 = no loop
};

// A four-channel ProTracker module: 64 rows per pattern.
struct ModSong
{
    static constexpr int kChannels = 4;
    static constexpr int kRows = 64;
    using Pattern = std::vector<ModCell>; // kRows x kChannels, row by row

    std::string title;
    std::vector<ModInstrument> instruments; // at most 31
    std::vector<Pattern> patterns;
    std::vector<int> orders; // pattern numbers, 1..128 of them

    static Pattern EmptyPattern() { return Pattern(kRows * kChannels); }
    static ModCell& Cell(Pattern& p, int row, int channel) { return p[row * kChannels + channel]; }
};

// The "M.K." file of a song.
Bytes WriteMod(const ModSong& song);

// A file of the game's content, by its path under the game folder.
struct ContentFile
{
    std::string path;
    Bytes bytes;
};

// Every sample the game's sound settings name, as WAV files under "Sounds/".
std::vector<ContentFile> MakeSamples();
// Every tune the music settings name, as modules under "Music/".
std::vector<ContentFile> MakeTunes();

} // namespace soundgen
