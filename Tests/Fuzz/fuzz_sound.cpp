// Feeds arbitrary bytes to every reader the game hears its sounds through, as a sample and as a music: WAV
// files through SDL, tracker modules through the module player and, with the mixer open as on a player's
// machine, the compressed formats through SDL2_mixer. What loads offline plays for a few blocks of the mix.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "Platform/plat_audio.h"
#include "fuzz_folder.h"

namespace
{

std::string g_file;

// Rates a sample's settings may ask for: its own, and the edges of the range.
constexpr int kRates[] = {-1, 8000, plat::Audio::kRate, 100000};

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    g_file = fuzz::MakeProcessFolder("sound") + "/input";
    // The mixer opens on SDL's silent driver, never on the machine's sound card.
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (!fuzz::WriteBytes(g_file, data, size))
        return 0;
    // Kept to the end of the process: the mixer opens once.
    static plat::Audio device(plat::Audio::Mode::Device);
    if (plat::Audio::Handle sample = device.LoadSample(g_file, 1, -1))
        device.FreeSample(sample);
    if (plat::Audio::Handle stream = device.LoadStream(g_file))
        device.FreeMusic(stream);

    plat::Audio audio(plat::Audio::Mode::Offline);
    const int rate = kRates[size > 0 ? data[size - 1] % 4 : 0];
    std::vector<plat::Audio::Handle> musics = {audio.LoadModule(g_file), audio.LoadStream(g_file)};
    for (plat::Audio::Handle music : musics)
        if (music)
            audio.PlayMusic(music, 0);
    plat::Audio::Handle sample = audio.LoadSample(g_file, 2, rate);
    if (sample)
    {
        audio.PlayChannel(audio.GetSampleChannel(sample));
        audio.PlayChannel(audio.GetSampleChannel(sample));
    }
    std::vector<std::int16_t> pcm(2 * 4096);
    audio.Render(pcm.data(), 4096);
    return 0;
}
