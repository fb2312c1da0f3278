#pragma once

#include <memory>
#include <vector>

#include "Gui/gui_game_indicator.h"

// The game's values: the fixed vocabulary the dialogs show player and level figures with. Each is bound by
// an indicator through its name ("VAL_SCORE" and so on) in a dialog file; no code asks for one by name. A
// value pulls its figure from the live game when its indicator renders and flags only what changed. The
// sources are the player record, the level scene with its counters, top panel and field, and the bonus
// credit store; a source that does not exist gives 0 or an empty text.
//
// A value with a numeral in its name is a twin of the first: the same figure for a further indicator, since
// the indicator that renders first takes a value's change flags and a second one would miss the change.
//
// CreateGameValues builds all of them once, right after the game values store, and the start-up sequence
// keeps them until just before the store goes.

// The score the level's score counter shows now, rolling toward the player's total score.
class CGvScore : public AGameValue
{
public:
    CGvScore();
    void Update() override;
};

class CGvScore2 : public AGameValue
{
public:
    CGvScore2();
    void Update() override;
};

// The lives left in the player's game.
class CGvLives : public AGameValue
{
public:
    CGvLives();
    void Update() override;
};

class CGvLives2 : public AGameValue
{
public:
    CGvLives2();
    void Update() override;
};

// The number of the level in the player's game, counted from 1; 0 before the first level.
class CGvLevel : public AGameValue
{
public:
    CGvLevel();
    void Update() override;
};

class CGvLevel2 : public AGameValue
{
public:
    CGvLevel2();
    void Update() override;
};

// The number of the bonus level in the player's game, counted from 1; 0 before the first one.
class CGvBonusLevel : public AGameValue
{
public:
    CGvBonusLevel();
    void Update() override;
};

// A city resource as its counter shows it now, looking blinking while the top panel signals it.
class CGvMoney : public AGameValue
{
public:
    CGvMoney();
    void Update() override;
};

class CGvFood : public AGameValue
{
public:
    CGvFood();
    void Update() override;
};

class CGvStaff : public AGameValue
{
public:
    CGvStaff();
    void Update() override;
};

// The grade (0 to 4) a bonus resource has reached, over the range of all grades.
class CGvBonusDynamite : public AGameValue
{
public:
    CGvBonusDynamite();
    void Update() override;
};

// The amount of a bonus resource over the band of its current grade: a bar filling toward the next.
class CGvBonusDynamiteAmount : public AGameValue
{
public:
    CGvBonusDynamiteAmount();
    void Update() override;
};

class CGvBonusDynamiteGrade : public AGameValue
{
public:
    CGvBonusDynamiteGrade();
    void Update() override;
};

class CGvBonusMagicwand : public AGameValue
{
public:
    CGvBonusMagicwand();
    void Update() override;
};

class CGvBonusMagicwandAmount : public AGameValue
{
public:
    CGvBonusMagicwandAmount();
    void Update() override;
};

class CGvBonusMagicwandGrade : public AGameValue
{
public:
    CGvBonusMagicwandGrade();
    void Update() override;
};

class CGvBonusLightning : public AGameValue
{
public:
    CGvBonusLightning();
    void Update() override;
};

class CGvBonusLightningAmount : public AGameValue
{
public:
    CGvBonusLightningAmount();
    void Update() override;
};

class CGvBonusLightningGrade : public AGameValue
{
public:
    CGvBonusLightningGrade();
    void Update() override;
};

class CGvBonusSword : public AGameValue
{
public:
    CGvBonusSword();
    void Update() override;
};

class CGvBonusSwordAmount : public AGameValue
{
public:
    CGvBonusSwordAmount();
    void Update() override;
};

class CGvBonusSwordGrade : public AGameValue
{
public:
    CGvBonusSwordGrade();
    void Update() override;
};

class CGvBonusSandclock : public AGameValue
{
public:
    CGvBonusSandclock();
    void Update() override;
};

class CGvBonusSandclockAmount : public AGameValue
{
public:
    CGvBonusSandclockAmount();
    void Update() override;
};

class CGvBonusSandclockGrade : public AGameValue
{
public:
    CGvBonusSandclockGrade();
    void Update() override;
};

class CGvBonusStar : public AGameValue
{
public:
    CGvBonusStar();
    void Update() override;
};

class CGvBonusStarAmount : public AGameValue
{
public:
    CGvBonusStarAmount();
    void Update() override;
};

class CGvBonusStarGrade : public AGameValue
{
public:
    CGvBonusStarGrade();
    void Update() override;
};

class CGvBonusMixer : public AGameValue
{
public:
    CGvBonusMixer();
    void Update() override;
};

class CGvBonusMixerAmount : public AGameValue
{
public:
    CGvBonusMixerAmount();
    void Update() override;
};

class CGvBonusMixerGrade : public AGameValue
{
public:
    CGvBonusMixerGrade();
    void Update() override;
};

class CGvBonusPlus : public AGameValue
{
public:
    CGvBonusPlus();
    void Update() override;
};

class CGvBonusPlusAmount : public AGameValue
{
public:
    CGvBonusPlusAmount();
    void Update() override;
};

class CGvBonusPlusGrade : public AGameValue
{
public:
    CGvBonusPlusGrade();
    void Update() override;
};

// The bonus resource the level's time turned into: the amount as value, the city resource type as look.
class CGvBonusResource : public AGameValue
{
public:
    CGvBonusResource();
    void Update() override;
};

class CGvBonusResource2 : public AGameValue
{
public:
    CGvBonusResource2();
    void Update() override;
};

// The player's name.
class CGvUserName : public AGameValue
{
public:
    CGvUserName();
    void Update() override;
};

// The player's name, looking as the epoch the player's game has reached.
class CGvPublicStatus : public AGameValue
{
public:
    CGvPublicStatus();
    void Update() override;
};

// The player's title as text, looking as the title's rank.
class CGvTitle : public AGameValue
{
public:
    CGvTitle();
    void Update() override;
};

class CGvTitle2 : public AGameValue
{
public:
    CGvTitle2();
    void Update() override;
};

// The player's title rank as look only: it never has a value.
class CGvTitle3 : public AGameValue
{
public:
    CGvTitle3();
    void Update() override;
};

class CGvTitle4 : public AGameValue
{
public:
    CGvTitle4();
    void Update() override;
};

class CGvTitle5 : public AGameValue
{
public:
    CGvTitle5();
    void Update() override;
};

// The epoch the player's game has reached as look, one past the last once the whole city is built.
class CGvEpoch : public AGameValue
{
public:
    CGvEpoch();
    void Update() override;
};

// The upgrade level a bonus reached on the level as look.
class CGvUpgBonusDynamite : public AGameValue
{
public:
    CGvUpgBonusDynamite();
    void Update() override;
};

class CGvUpgBonusMagicwand : public AGameValue
{
public:
    CGvUpgBonusMagicwand();
    void Update() override;
};

class CGvUpgBonusLightning : public AGameValue
{
public:
    CGvUpgBonusLightning();
    void Update() override;
};

class CGvUpgBonusStar : public AGameValue
{
public:
    CGvUpgBonusStar();
    void Update() override;
};

class CGvUpgBonusSandclock : public AGameValue
{
public:
    CGvUpgBonusSandclock();
    void Update() override;
};

class CGvUpgBonusSword : public AGameValue
{
public:
    CGvUpgBonusSword();
    void Update() override;
};

class CGvUpgBonusPlus : public AGameValue
{
public:
    CGvUpgBonusPlus();
    void Update() override;
};

class CGvUpgBonusMixer : public AGameValue
{
public:
    CGvUpgBonusMixer();
    void Update() override;
};

// Builds the game's values in their fixed order; each joins the game values store as it is built.
std::vector<std::unique_ptr<AGameValue>> CreateGameValues();
