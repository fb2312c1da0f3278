// The control kinds the game ships: every kind loads cleanly and every piece points at a drawn part of
// its texture.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Engine/engine_texture.h"
#include "Gui/gui_kinds.h"
#include "Platform/plat_gfx.h"
#include "Support/game_folder.h"
#include "Support/headless_engine.h"
#include "Support/log_watch.h"
#include "Support/scoped_global.h"

namespace
{

// Fixture shared by the kind checks; members are built in declaration order, so the game folder is
// set up before kinds loads and kindsGuard makes g_ControlKinds point at it.
class DataControls : public HeadlessEngineTest
{
protected:
    // A texture rectangle lies inside its texture and shows something there.
    void ExpectDrawn(const std::string& texture, const FloatRect& r, const std::string& what)
    {
        SCOPED_TRACE(what);
        TexturePtr t = textures.GetTexture(texture);
        // An ASSERT here only leaves this helper, so the test goes on to the next piece.
        ASSERT_NE(t->GetDeviceTexture(), nullptr) << texture;
        EXPECT_LT(r.left, r.right);
        EXPECT_LT(r.top, r.bottom);
        EXPECT_GE(r.left, 0.0f);
        EXPECT_GE(r.top, 0.0f);
        EXPECT_LE(r.right, t->GetWidth());
        EXPECT_LE(r.bottom, t->GetHeight());
        // ReadTexturePixels fills pixels_read; when it returns false, pixels stays null and the
        // assertion below stops the helper before any read.
        std::vector<std::uint32_t> pixels_read;
        const std::uint32_t* pixels =
            plat::Gfx::ReadTexturePixels(t->GetDeviceTexture(), pixels_read) ? pixels_read.data() : nullptr;
        ASSERT_NE(pixels, nullptr);
        bool seen = false;
        int width = static_cast<int>(t->GetWidth());
        // Bounds are truncated to ints, so a rect 0.5..2.7 scans columns 0 and 1. The index y *
        // width + x reads rows packed at the texture's width. The scan stops at the first pixel
        // whose top byte is nonzero.
        for (int y = static_cast<int>(r.top); y < static_cast<int>(r.bottom) && !seen; ++y)
            for (int x = static_cast<int>(r.left); x < static_cast<int>(r.right) && !seen; ++x)
                seen = (pixels[y * width + x] >> 24) != 0;
        EXPECT_TRUE(seen) << "only clear pixels";
    }

    void ExpectSkin(const SkinDesc& skin, const std::string& what)
    {
        const SkinPiece* pieces[] = {&skin.top,      &skin.bottom,    &skin.left,        &skin.right,
                                     &skin.top_left, &skin.top_right, &skin.bottom_left, &skin.bottom_right};
        // A piece of width 0 is one the skin does not draw, so it is skipped rather than failed.
        for (const SkinPiece* piece : pieces)
            if (piece->width != 0)
                ExpectDrawn(skin.texture, piece->tex_rect, what);
        // Glass is optional and is checked only when its rectangle has width.
        if (skin.glass.tex_rect.Width() != 0.0f)
            ExpectDrawn(skin.texture, skin.glass.tex_rect, what + " glass");
    }

    InGameFolder game;
    CControlKinds kinds;
    ScopedGlobal<CControlKinds> kindsGuard{g_ControlKinds, &kinds};
};

} // namespace

TEST_F(DataControls, EveryKindLoadsAndShowsItsPieces)
{
    // Problems logged anywhere in the test are collected here and must be none at the end.
    LogWatch watch;
    // Each minimum count keeps an empty or short list from passing the loop below without checking
    // anything.
    ASSERT_GE(g_ControlKinds->Panels().size(), 1u);
    for (const PanelDesc& panel : g_ControlKinds->Panels())
        ExpectSkin(panel, "panel");
    ASSERT_GE(g_ControlKinds->Buttons().size(), 2u);
    for (const ButtonDesc& button : g_ControlKinds->Buttons())
        ExpectSkin(button, "button");
    ASSERT_GE(g_ControlKinds->CheckBoxes().size(), 1u);
    for (const CheckBoxDesc& box : g_ControlKinds->CheckBoxes())
    {
        ExpectDrawn(box.box.texture, box.box.tex_rect, "check box");
        ExpectDrawn(box.check.texture, box.check.tex_rect, "check mark");
    }
    ASSERT_GE(g_ControlKinds->ProgressBars().size(), 5u);
    for (const ProgressBarDesc& bar : g_ControlKinds->ProgressBars())
    {
        // An empty texture name means the bar has no frame or no top bar, but every bar must have
        // at least one picture.
        if (!bar.background.texture.empty())
            ExpectSkin(bar.background, "progress frame");
        EXPECT_FALSE(bar.discretes.empty());
        for (const ProgressDiscrete& d : bar.discretes)
            ExpectDrawn(d.graphics.texture, d.graphics.tex_rect, "progress picture");
        if (!bar.top_bar.texture.empty())
            ExpectDrawn(bar.top_bar.texture, bar.top_bar.tex_rect, "top bar");
    }
    ASSERT_GE(g_ControlKinds->TrackBars().size(), 2u);
    for (const TrackBarDesc& bar : g_ControlKinds->TrackBars())
    {
        // The two arrows and the thumb are each checked in both their normal and hovered states,
        // all on the bar's one texture.
        for (const TrackButtonDesc* piece : {&bar.left_button, &bar.right_button, &bar.thumb})
        {
            ExpectDrawn(bar.texture, piece->tex_normal, "track bar piece");
            ExpectDrawn(bar.texture, piece->tex_hover, "track bar piece, hovered");
        }
        EXPECT_TRUE(bar.has_thumb);
        // This is an ASSERT because back.tex_rect is used next.
        ASSERT_TRUE(bar.has_back);
        ExpectDrawn(bar.texture, bar.back.tex_rect, "track bar back");
    }
    ASSERT_GE(g_ControlKinds->ListBoxes().size(), 1u);
    const ListBoxDesc& list = g_ControlKinds->ListBoxes()[0];
    ASSERT_TRUE(list.has_scroll_bar);
    // scroll_kind indexes TrackBars, so it is bounds-checked first.
    ASSERT_LT(static_cast<std::size_t>(list.scroll_kind), g_ControlKinds->TrackBars().size());
    const TrackBarDesc& scroll = g_ControlKinds->TrackBars()[static_cast<std::size_t>(list.scroll_kind)];
    EXPECT_EQ(scroll.orientation, orVertical);
    // The scroll bar's groove fills it from arrow to arrow with whole pieces.
    const int groove = static_cast<int>(list.scroll_height) - scroll.back.mg_left - scroll.back.mg_right;
    EXPECT_EQ(groove % scroll.back.height, 0);
    // Only the selector texture's top-left pixel must show.
    ExpectDrawn(list.selector_texture, FloatRect(0, 0, 1, 1), "list selector");
    EXPECT_EQ(watch.Problems(), std::vector<std::string>());
}
