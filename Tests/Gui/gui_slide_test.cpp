#include "Gui/gui_slide.h"

#include <vector>

#include <gtest/gtest.h>

#include "Support/log_watch.h"

namespace
{

// The vertical displacements at which a slide is drawn, one per tick, until it stops.
std::vector<float> DrawnOffsets(CSlideAnimator& slide, int limit = 1000)
{
    std::vector<float> offsets;
    while (slide.IsSliding() && limit-- > 0)
    {
        offsets.push_back(slide.GetOffset().y);
        slide.Step();
    }
    return offsets;
}

} // namespace

TEST(SlideAnimatorTest, DefaultSlideComesDownFourteenPixelsATick)
{
    CSlideAnimator slide;
    slide.Set({0, 0}, {0, 600}, 14.0f);
    slide.StartShow();
    std::vector<float> offsets = DrawnOffsets(slide);
    ASSERT_EQ(offsets.size(), 43u);
    for (size_t i = 0; i < offsets.size(); ++i)
        EXPECT_FLOAT_EQ(offsets[i], -600.0f + 14.0f * static_cast<float>(i)) << i;
    // The last step stops short of the target; the dialog then jumps into place.
    EXPECT_FLOAT_EQ(slide.GetCurrent().y, 588.0f);

    slide.StartHide();
    offsets = DrawnOffsets(slide);
    ASSERT_EQ(offsets.size(), 43u);
    EXPECT_FLOAT_EQ(offsets.front(), 0.0f);
    EXPECT_FLOAT_EQ(offsets.back(), -588.0f);
}

TEST(SlideAnimatorTest, SlidesThatCannotMoveStopAtTheirFirstStep)
{
    struct Case
    {
        float distance;
        float speed;
    };
    // A speed beyond the distance, and speeds that would never arrive.
    for (Case c : {Case{10.0f, 14.0f}, Case{10.0f, 10.0f}, Case{600.0f, 0.0f}, Case{600.0f, -14.0f}})
    {
        SCOPED_TRACE(c.speed);
        CSlideAnimator slide;
        slide.Set({0, 0}, {0, c.distance}, c.speed);
        slide.StartShow();
        EXPECT_EQ(DrawnOffsets(slide), std::vector<float>{-c.distance});
        EXPECT_FLOAT_EQ(slide.GetCurrent().y, 0.0f);
    }
}

TEST(SlideAnimatorTest, SpeedThatCannotMoveIsReported)
{
    LogWatch log;
    CSlideAnimator slide;
    slide.Set({0, 0}, {0, 600}, 0.0f);
    EXPECT_TRUE(log.Saw("Warning: slide speed 0 is not above 0"));
    slide.Set({0, 0}, {0, 600}, 14.0f);
    EXPECT_EQ(log.Count("slide speed"), 1);
}

TEST(SlideAnimatorTest, DiagonalSlideStepsAlongTheLine)
{
    CSlideAnimator slide;
    slide.Set({0, 0}, {30, 40}, 10.0f);
    slide.StartShow();
    slide.Step();
    EXPECT_FLOAT_EQ(slide.GetCurrent().x, 6.0f);
    EXPECT_FLOAT_EQ(slide.GetCurrent().y, 8.0f);
    slide.Stop();
    EXPECT_FALSE(slide.IsSliding());
    EXPECT_FLOAT_EQ(slide.GetOffset().x, 0.0f);
    EXPECT_FLOAT_EQ(slide.GetOffset().y, 0.0f);
}
