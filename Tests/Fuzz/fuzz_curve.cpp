// Feeds arbitrary bytes to the curve reader as a curve file of the settings and samples what loads the ways
// the game does: along the spline at a few steps, point by point along the path, and as relative steps.
#include <cstdint>
#include <exception>

#include "Engine/engine_curve.h"
#include "Engine/engine_filesys.h"
#include "Engine/ulk.h"
#include "fuzz_folder.h"

namespace
{
const char* const kCurveFile = "Settings\\Curves\\Fuzz.xml";
}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    const std::string folder = fuzz::MakeProcessFolder("curve");
    std::filesystem::current_path(folder);
    // Kept to the end of the process: libFuzzer leaves through exit() at any point of a run.
    static ulk::global_slot<CFileSystem> files(g_FileSystem, "the file system", "Data.pak");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (!fuzz::WriteDataFile(kCurveFile, data, size))
        return 0;
    CCurve curve;
    try
    {
        curve.Load(kCurveFile);
    }
    catch (const std::exception&)
    {
        return 0;
    }
    for (float step : {1.0f, 0.25f, 0.01f, 0.0f, -1.0f})
    {
        const bool built = curve.BuildPath(step);
        const int count = curve.GetPathPointCount();
        if (count > CCurve::kMaxPathPoints + 1 || (built && count == 0))
            __builtin_trap();
        float x = 0.0f;
        float y = 0.0f;
        for (int i = 0; i <= count && i < 4096; ++i)
            curve.GetPathPoint(static_cast<float>(i) + 0.5f, x, y);
    }
    curve.SetFlip(true, true);
    curve.BuildRelativePath(400.0f, 300.0f);
    if (curve.GetPathPointCount() > static_cast<int>(curve.GetPoints().size()) + 1)
        __builtin_trap();
    return 0;
}
