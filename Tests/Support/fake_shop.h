/*
 * Stands in for the shop that scenes read: each getter ignores its epoch arguments and returns the
 * public field the test set beforehand, so every epoch gets the same answers.
 */
#pragma once

#include "Project/Basis/SceneServices.h"

// A shop whose answers the test sets: the same music, background and help pages for every epoch.
class FakeShop : public IShopInfo
{
public:
    int GetBackground(int, int) const override { return background; }
    int GetBonusBackground(int, int) const override { return bonus_background; }
    MusicTrack GetMusic(int, int) const override { return music; }
    MusicTrack GetBonusMusic(int, int) const override { return bonus_music; }
    int GetHelpLimit01(int) const override { return limit01; }
    int GetHelpLimit03(int) const override { return limit03; }
    int GetHelpDefaultPage01(int) const override { return page01; }
    int GetHelpDefaultPage03(int) const override { return page03; }
    bool IsAllComplete() const override { return complete; }

    int background = 0;
    int bonus_background = 0;
    // Defaults a test gets without setting anything: these music aliases on track 0, both help
    // limits at 10, pages 0 and a game that is not complete.
    MusicTrack music{"MUS_GAME1", 0};
    MusicTrack bonus_music{"MUS_GAME4", 0};
    int limit01 = 10;
    int limit03 = 10;
    int page01 = 0;
    int page03 = 0;
    bool complete = false;
};
