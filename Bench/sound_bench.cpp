// Cost of the sound mix: one second of two tunes and eight samples at 44100 Hz stereo, as a fraction of
// one core.
#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <unistd.h>

#include "Platform/plat_audio.h"
#include "SoundGen/sound_gen.h"

namespace
{

// The files the benchmark plays, written once into a temporary folder.
struct SoundFiles
{
    std::string folder;
    std::vector<std::string> tunes;
    std::vector<std::string> samples;

    SoundFiles()
    {
        char pattern[] = "/tmp/kelbench-XXXXXX";
        folder = mkdtemp(pattern) ? pattern : "/tmp";
        auto write = [&](const soundgen::ContentFile& file)
        {
            std::string path = folder + "/" + std::to_string(tunes.size() + samples.size()) + ".bin";
            std::ofstream(path, std::ios::binary)
                .write(reinterpret_cast<const char*>(file.bytes.data()),
                       static_cast<std::streamsize>(file.bytes.size()));
            return path;
        };
        auto tuneFiles = soundgen::MakeTunes();
        tunes = {write(tuneFiles.at(1)), write(tuneFiles.at(5))};
        for (const auto& s : soundgen::MakeSamples())
            if (s.path.find("constr_built") != std::string::npos ||
                s.path.find("salut_blow") != std::string::npos)
                samples.push_back(write(s)); // the longest, so all eight sound for the whole second
    }
    ~SoundFiles()
    {
        for (const auto& f : tunes)
            unlink(f.c_str());
        for (const auto& f : samples)
            unlink(f.c_str());
        rmdir(folder.c_str());
    }
};

void BM_MixOneSecond(benchmark::State& state)
{
    static SoundFiles files;
    const int block = 1024;
    std::vector<std::int16_t> out(block * 2);
    for (auto _ : state)
    {
        state.PauseTiming();
        plat::Audio audio(plat::Audio::Mode::Offline);
        for (const auto& t : files.tunes)
            audio.PlayMusic(audio.LoadModule(t), 0);
        std::vector<plat::Audio::Handle> sampleHandles;
        for (const auto& s : files.samples)
            sampleHandles.push_back(audio.LoadSample(s, 4, -1));
        for (int i = 0; i < 8; ++i)
            audio.PlayChannel(
                audio.GetSampleChannel(sampleHandles[static_cast<size_t>(i) % sampleHandles.size()]));
        state.ResumeTiming();
        for (int done = 0; done < plat::Audio::kRate; done += block)
        {
            audio.Render(out.data(), block);
            benchmark::DoNotOptimize(out.data());
        }
    }
    // Seconds of one core per second of sound.
    state.counters["core_fraction"] = benchmark::Counter(
        static_cast<double>(state.iterations()), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

BENCHMARK(BM_MixOneSecond)->Unit(benchmark::kMillisecond)->MinTime(1.0);

} // namespace
