// Cost of the profiles file at its fullest: 8 players with 10 games each, every game in the middle of a
// 10 x 10 level. Saving into a folder in memory is the building of the document and its scrambling; the
// synced write of the same bytes to the disk is measured apart, and loading the file back on its own. Each
// must stay well inside the game's 16 ms tick.
#include <cstdio>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <unistd.h>

#include "Platform/plat_system.h"
#include "Project/Statistics/Profiles.h"
#include "Support/temp_dir.h"
#include "bench_game.h"

namespace
{

constexpr int kPlayers = 8;
constexpr int kSlots = 10;
constexpr int kSide = 10;

// A game in the middle of a regular level whose every cell has a place, a puzzle layer and a ball.
CGameSlot PlayingSlot(int n)
{
    CGameSlot slot;
    slot.game_state = ugsPlaying;
    slot.play_state = upsLevelPlaying;
    slot.level = n;
    slot.music = {"town", n};
    slot.score = 1000 * n;
    slot.collect = {{1, 100 + n}, {2, 20}, {3, 30}};
    slot.bonus = {{10, 4}, {11, 5}, {12, 6}};
    for (int id = 1; id <= 20; ++id)
        slot.constructions[id] = ConstructionState{true, id % 3};
    for (int id = 1; id <= 10; ++id)
        slot.people[id] = CPeopleRuleState{true, id, {10, 20, 30}, {11, 12}, false};
    CSavedLevel& level = slot.saved_level;
    level.has_level = true;
    level.elapsed_time = 30000;
    level.remained_time = 90000;
    level.stats.score = 5000;
    level.stats.collect = {{1, 30}, {2, 4}};
    level.stats.bonus_gains = {{10, 3000, 1}, {11, 5000, 2}};
    level.ball_types = {1, 3, 5, 7};
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x)
        {
            const float fx = static_cast<float>(x);
            const float fy = static_cast<float>(y);
            level.tiles.push_back(SavedTile{fx, fy, (x + y) % 3});
            level.places.push_back(SavedPlace{fx, fy, false, x % 2});
            level.balls.push_back(SavedBall{fx, fy, 1 + 2 * ((x + y) % 4), 0, 0});
        }
    return slot;
}

void Fill(CProfiles& profiles)
{
    for (int p = 0; p < kPlayers; ++p)
    {
        const std::string name = "Player " + std::to_string(p + 1);
        profiles.AddProfile(name);
        CProfile& profile = profiles.GetProfile(name);
        profile.GetData().shown_hints = {{1, true}, {2, true}, {300, false}};
        for (int s = 0; s < kSlots; ++s)
            profile.SetGame(PlayingSlot(s), s == 0 ? kCurrentGameSlot : "slot_" + std::to_string(s));
    }
}

// A folder in memory where the system has one, so the save's own sync costs next to nothing there.
std::string MemoryFolder()
{
    const std::string folder =
        (access("/dev/shm", W_OK) == 0 ? std::string("/dev/shm") : std::string("/tmp")) +
        "/kelbench-profiles-" + std::to_string(getpid());
    plat::MakeDirectory(folder);
    return folder;
}

void BM_ProfilesBuildAndScramble(benchmark::State& state)
{
    BenchGame();
    const std::string folder = MemoryFolder();
    CProfiles profiles(folder + "/Profiles.xml");
    Fill(profiles);
    for (auto _ : state)
        if (!profiles.Save())
            state.SkipWithError("the profiles were not written");
    std::remove((folder + "/Profiles.xml").c_str());
    rmdir(folder.c_str());
}
BENCHMARK(BM_ProfilesBuildAndScramble)->Unit(benchmark::kMillisecond);

void BM_ProfilesSyncedWrite(benchmark::State& state)
{
    BenchGame();
    TempDir dir;
    CProfiles profiles(dir.File("Profiles.xml"));
    Fill(profiles);
    profiles.Save();
    const std::string bytes = ReadFileText(profiles.GetPath());
    state.counters["file_kb"] = static_cast<double>(bytes.size()) / 1024.0;
    for (auto _ : state)
        if (!plat::WriteFileAtomic(profiles.GetPath(), bytes.data(), bytes.size()))
            state.SkipWithError("the file was not written");
}
BENCHMARK(BM_ProfilesSyncedWrite)->Unit(benchmark::kMillisecond);

void BM_ProfilesLoad(benchmark::State& state)
{
    BenchGame();
    TempDir dir;
    CProfiles written(dir.File("Profiles.xml"));
    Fill(written);
    written.Save();
    for (auto _ : state)
    {
        CProfiles profiles(written.GetPath());
        if (!profiles.Load())
            state.SkipWithError("the profiles did not load");
        benchmark::DoNotOptimize(profiles.GetActive());
    }
}
BENCHMARK(BM_ProfilesLoad)->Unit(benchmark::kMillisecond);

} // namespace
