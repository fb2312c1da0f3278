#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

#include "Platform/plat_gfx.h"

// The batches one frame draws, copied as the device receives them.
inline std::vector<plat::RecordedBatch> RecordFrame(const std::function<void()>& frame)
{
    std::vector<plat::RecordedBatch> batches;
    plat::g_RecordBatches = &batches;
    frame();
    plat::g_RecordBatches = nullptr;
    return batches;
}

// Draws recorded batches again on the device over a black screen, each under the transform it had, and reads
// the picture back (empty when it cannot be read).
inline std::vector<std::uint32_t> ReplayFrame(plat::Gfx& gfx, const std::vector<plat::RecordedBatch>& batches)
{
    gfx.Clear(0xFF000000);
    for (const plat::RecordedBatch& batch : batches)
    {
        gfx.SetTransform(batch.angle, batch.dx, batch.dy);
        gfx.DrawTriangles(batch.source, batch.vertices.data(), static_cast<int>(batch.vertices.size()),
                          batch.indices.data(), static_cast<int>(batch.indices.size()));
    }
    gfx.ResetTransform();
    std::vector<std::uint32_t> pixels;
    gfx.ReadPixels(pixels);
    return pixels;
}

// Draws the batches with the renderer's shortcuts and without them, and counts the pixels that differ (all of
// them when a picture cannot be read). `copied` gets the area the drawing with shortcuts copied without
// blending, which shows that they were taken.
inline std::size_t PixelsTheShortcutsChange(plat::Gfx& gfx, const std::vector<plat::RecordedBatch>& batches,
                                            double& copied)
{
    const double before = gfx.Copied().pixels;
    const std::vector<std::uint32_t> fast = ReplayFrame(gfx, batches);
    copied = gfx.Copied().pixels - before;
    plat::SetDrawShortcuts(false);
    const std::vector<std::uint32_t> slow = ReplayFrame(gfx, batches);
    plat::SetDrawShortcuts(true);
    if (fast.empty() || fast.size() != slow.size())
        return std::max<std::size_t>({fast.size(), slow.size(), 1});
    std::size_t differing = 0;
    for (std::size_t i = 0; i < fast.size(); ++i)
        differing += fast[i] != slow[i] ? 1 : 0;
    return differing;
}
