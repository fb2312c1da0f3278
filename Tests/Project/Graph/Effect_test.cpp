/*
 * Checks the timed effects that a CGraphObj runs on its layers: alpha fades, scaling about the
 * centre, and the appear effect that swells and settles. Each case builds a picture from the
 * two-layer state, gives it an effect through SetEffect, and calls UpdateEffect until HasEffect
 * turns false, recording one value per tick. The inherited counter tracks running effects, so
 * several cases check that it rises on SetEffect and falls back to zero however an effect ends.
 */
#include "Project/Graph/Effect.h"

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Project/Graph/GraphObj.h"
#include "Support/graph_fixture.h"

namespace
{

class Effects : public GraphObjTest
{
protected:
    // A 36 x 36 picture of two layers at (100, 100).
    std::unique_ptr<CGraphObj> Picture()
    {
        auto obj = std::make_unique<CGraphObj>(&state, 36, 36, &keeper, 0);
        obj->SetPos(100, 100);
        return obj;
    }

    static std::unique_ptr<CAlphaEffect> Fade(unsigned alpha, std::uint32_t ticks)
    {
        auto e = std::make_unique<CAlphaEffect>();
        // These effects start with no object and get one later, from SetEffect or Attach; calling
        // Tick before then throws, as a later case checks.
        e->Start(nullptr, alpha, ticks);
        return e;
    }

    static std::unique_ptr<CScaleEffect> Scale(float w, float h, std::uint32_t ticks)
    {
        auto e = std::make_unique<CScaleEffect>();
        e->Start(nullptr, w, h, ticks);
        return e;
    }

    // The appearing form of the field: the picture's own size as low and final size, a 50 % overshoot.
    static std::unique_ptr<CAppearEffect> Appear(std::uint32_t ticks)
    {
        auto e = std::make_unique<CAppearEffect>();
        e->Start(nullptr, 255, 36, 36, 36, 36, 10, 20, 50, ticks);
        return e;
    }

    // Runs f and returns the runtime_error message it throws, or "no throw", so a check's exact
    // text can be compared.
    static std::string Thrown(const std::function<void()>& f)
    {
        try
        {
            f();
        }
        catch (const std::runtime_error& e)
        {
            return e.what();
        }
        return "no throw";
    }

    GraphObjState state =
        State(gosDefault, {Layer("a.tga", 0xFFFFFFFF, 0xFFFFFFFF), Layer("b.tga", 0xFFFFFFFF, 0xFFFFFFFF)});
};

} // namespace

TEST_F(Effects, AlphaFadeStepsByTruncatedQuartersOnEveryLayer)
{
    auto obj = Picture();
    obj->SetAlpha(0);
    obj->SetEffect(Fade(255, 4));
    // The counter reaches 1 as soon as the effect is set, before any tick.
    EXPECT_EQ(counter.GetCount(), 1);
    std::vector<unsigned> seen;
    while (obj->HasEffect())
    {
        obj->UpdateEffect();
        EXPECT_EQ(obj->GetAlpha(1), obj->GetAlpha(0));
        seen.push_back(obj->GetAlpha(0));
    }
    // Alpha is 255 * done / 4, truncated, with done counted before each step: 0, then 63.75 -> 63,
    // then 127.5 -> 127, and the last tick lands exactly on the target.
    EXPECT_EQ(seen, (std::vector<unsigned>{0, 63, 127, 255}));
    EXPECT_FALSE(counter.IsRunning());
}

TEST_F(Effects, ScaleReachesItsSizeAtTheLastTick)
{
    // Each pair is a tick count and the width expected after each tick. Over 2 ticks the width
    // goes 36 -> 23 (half of the 26 drop) -> 10; over 1 tick it goes straight to 10.
    const std::vector<std::pair<std::uint32_t, std::vector<float>>> cases = {{1, {10}}, {2, {23, 10}}};
    for (const auto& [ticks, widths] : cases)
    {
        SCOPED_TRACE(ticks);
        auto obj = Picture();
        obj->SetEffect(Scale(10, 4, ticks));
        std::vector<float> seen;
        while (obj->HasEffect())
        {
            obj->UpdateEffect();
            seen.push_back(obj->GetWidth(1));
        }
        EXPECT_EQ(seen, widths);
        EXPECT_EQ(obj->GetHeight(0), 4.0f);
        // It shrank about its centre.
        EXPECT_FLOAT_EQ(obj->GetX(0), 113.0f);
        EXPECT_FLOAT_EQ(obj->GetY(0), 116.0f);
    }
}

TEST_F(Effects, AppearSwellsTurnsAtItsPeakAndEndsInPlace)
{
    auto obj = Picture();
    obj->SetAlpha(0);
    obj->SetEffect(Appear(4));
    // Peak 54; the way 36 -> 54 -> 36 in four steps of 9.
    std::vector<float> heights;
    std::vector<unsigned> alphas;
    while (obj->HasEffect())
    {
        obj->UpdateEffect();
        heights.push_back(obj->GetHeight(0));
        alphas.push_back(obj->GetAlpha(1));
    }
    // Alpha follows the same truncated quarters as a plain fade. Height climbs to 36 * 1.5 = 54
    // and comes back in steps of 9.
    EXPECT_EQ(heights, (std::vector<float>{45, 54, 45, 36}));
    EXPECT_EQ(alphas, (std::vector<unsigned>{0, 63, 127, 255}));
    // A full run leaves the picture at (10, 20) instead of at (100, 100).
    EXPECT_EQ(obj->GetX(1), 10.0f);
    EXPECT_EQ(obj->GetY(1), 20.0f);

    // Finished early: final size and alpha, but the place stays where the swell left it.
    auto other = Picture();
    other->SetAlpha(0);
    other->SetEffect(Appear(4));
    other->UpdateEffect();
    // Stopping after a single tick must still lower the counter, as the last check shows.
    other->StopEffect();
    EXPECT_EQ(other->GetWidth(0), 36.0f);
    EXPECT_EQ(other->GetAlpha(0), 255u);
    EXPECT_FLOAT_EQ(other->GetX(0), 100.0f);
    EXPECT_FALSE(counter.IsRunning());
}

TEST_F(Effects, AReplacedEffectPutsItsFinalValuesBeforeTheNewOneMeasures)
{
    auto obj = Picture();
    obj->SetAlpha(0);
    obj->SetEffect(Fade(255, 10));
    obj->UpdateEffect();
    EXPECT_EQ(obj->GetAlpha(0), 0u);
    // Setting a new effect first finishes the old one, so alpha jumps to 255. The counter stays at
    // 1 because one effect left and one came.
    obj->SetEffect(Fade(0, 2));
    EXPECT_EQ(obj->GetAlpha(0), 255u);
    EXPECT_EQ(counter.GetCount(), 1);
    obj->UpdateEffect(); // the new fade starts from the old one's target
    EXPECT_EQ(obj->GetAlpha(0), 255u);
    obj->UpdateEffect();
    // The two-tick fade gives 255 * (1 - 0 / 2) = 255 first, then lands on 0 and lowers the
    // counter.
    EXPECT_EQ(obj->GetAlpha(0), 0u);
    EXPECT_EQ(counter.GetCount(), 0);
}

TEST_F(Effects, CounterReturnsToZeroHoweverTheEffectGoes)
{
    // Each entry is one way the first effect can go away: running out its two ticks, StopEffect,
    // SetState on the object, or destroying the object.
    const std::vector<std::pair<const char*, std::function<void(std::unique_ptr<CGraphObj>&)>>> endings = {
        {"end",
         [](auto& obj)
         {
             obj->UpdateEffect();
             obj->UpdateEffect();
         }},
        {"stop", [](auto& obj) { obj->StopEffect(); }},
        {"state change", [this](auto& obj) { obj->SetState(&state, 20, 20, 0); }},
        {"destruction", [](auto& obj) { obj.reset(); }}};
    for (const auto& [name, ending] : endings)
    {
        SCOPED_TRACE(name);
        auto obj = Picture();
        auto second = Picture();
        obj->SetEffect(Scale(1, 1, 2));
        second->SetEffect(Fade(0, 5));
        // Two objects with one effect each count 2. Ending only the first must leave 1, so the
        // count follows single effects and is not reset wholesale.
        EXPECT_EQ(counter.GetCount(), 2);
        ending(obj);
        EXPECT_EQ(counter.GetCount(), 1);
        second->StopEffect();
        EXPECT_FALSE(counter.IsRunning());
    }
    // Lowering the counter when it is already zero is refused by a verify check.
    EXPECT_EQ(Thrown([&] { counter.Lower(); }), "verify {_effect_counter} failed");
}

TEST_F(Effects, ChecksThrowForNoTicksAndNoTarget)
{
    EXPECT_EQ(Thrown([] { Fade(255, 0); }), "verify {interval != 0} failed");
    EXPECT_EQ(Thrown([] { Scale(1, 1, 0); }), "verify {interval != 0} failed");
    EXPECT_EQ(Thrown([] { Appear(0); }), "verify {interval != 0} failed");
    auto loose = Fade(255, 3);
    // Tick on an effect that was never attached fails its check rather than reaching a null
    // object.
    EXPECT_EQ(Thrown([&] { loose->Tick(); }), "verify {_obj != NULL} failed");
}

// Nothing in the game pauses an effect, but a paused one must not run away: it keeps going and stepping,
// and a fade that steps past 0 stays invisible instead of wrapping round to opaque.
TEST_F(Effects, APausedFadeGoesOnAndStaysWithinRange)
{
    auto obj = Picture();
    obj->SetEffect(Fade(0, 2));
    obj->GetEffect()->SetPaused(true);
    std::vector<unsigned> seen;
    for (int i = 0; i < 4; ++i)
    {
        obj->UpdateEffect();
        seen.push_back(obj->GetAlpha(0));
    }
    // While paused, the ticks left stay at 2, yet each update still steps the alpha: 255, 127, 0.
    // The next step would fall below 0 and is held at 0.
    EXPECT_EQ(seen, (std::vector<unsigned>{255, 127, 0, 0}));
    EXPECT_TRUE(obj->HasEffect());
    EXPECT_EQ(obj->GetEffect()->GetTicksLeft(), 2u);
}

TEST_F(Effects, ACloneKeepsItsProgressAndMeasuresItsNewObject)
{
    auto ball = Picture();
    auto lock = Picture();
    ball->SetAlpha(0);
    lock->SetAlpha(51);
    auto fade = Fade(255, 4);
    fade->Attach(ball.get());
    fade->Tick();
    // The clone keeps the one tick already done but takes its start alpha from lock, not from
    // ball.
    lock->SetEffect(fade->Clone(lock.get()));
    EXPECT_EQ(lock->GetEffect()->GetTicksLeft(), 3u);
    std::vector<unsigned> seen;
    while (lock->HasEffect())
    {
        lock->UpdateEffect();
        seen.push_back(lock->GetAlpha(0));
    }
    // The values run from 51 toward 255 over the three remaining ticks: 51, then 51 + 204 / 3 =
    // 119, then the target.
    EXPECT_EQ(seen, (std::vector<unsigned>{51, 119, 255}));
}
