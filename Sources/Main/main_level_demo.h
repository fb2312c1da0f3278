#pragma once

#include <string>
#include <vector>

#include "Engine/ulk.h"
#include "Gui/gui_scene.h"
#include "Project/GameField/Balls/BallsField.h"
#include "Project/GameField/Tiles/TilesField.h"
#include "Project/Statistics/User.h"

// Stand-in until the level play scene exists, and to be removed with it: a level file shown on the plain
// screen, its empty cells filled by the refill, where a click plays one cell the way a chain of one ball
// would. A covered cell takes the hit on its cover first (the wall, else the box, else the lock: one layer
// per click; a cell whose wall is gone plays again). A bare ball at rest dies, the puzzle layer under it
// breaks, the balls above it slide down the column as a moving chain and the refill fills the top. Locked,
// boxed and closed cells hold their balls and split the column. Nothing here reckons score, resources or
// matches. Needs the start-up's globals (configurations, bases, depot, stores) while a level is loaded.
class CLevelDemo : ulk::noncopyable
{
public:
    // Reads the level file in the game's order (the level configuration, the tiles, the balls) and fills
    // every empty cell. false, with an error in the log, for a file without a level or a grid; a missing or
    // broken file and the readers' own faults throw, as they do for the game.
    bool Load(const std::string& path);
    // A left click at a screen point; true when it hit a cell. Clicks wait while a column is sliding.
    bool Click(float x, float y);
    // One tick of the game step: the balls (the sliding column, the dead balls going), the tiles (broken
    // layers, waves), then the refill of every empty cell.
    void Update();
    // Draws the tiles and the balls over them, ticking their effects.
    void Draw();
    // Frees the level.
    void Clear();

    const CBallsField& GetBalls() const { return _balls; }
    const CTilesField& GetTiles() const { return _tiles; }
    const CLevelInfo& GetInfo() const { return _info; }

private:
    // The column from its top cell down to the clicked one, as a moving chain: a cell that holds its ball
    // (locked, boxed, closed or missing) is a locked entry.
    std::vector<MovingChainEntry> ColumnPath(int cell_index) const;
    bool HoldsItsBall(int cell_index) const;
    void Refill();

    CLevelInfo _info;
    CTilesField _tiles;
    CBallsField _balls;
};

// The plain screen showing a level through the stand-in above instead of the demonstration dialog, when
// the program is given a level file. Built and owned by the program's stages like the plain scene.
class CLevelDemoScene : public AScene
{
public:
    // The level file as given on the command line, with '/' or '\' between folders.
    explicit CLevelDemoScene(std::string path);

    bool Init() override;
    void ClearScreen() override;
    void OnFrame() override;
    void Destroy() override;

private:
    std::string _path;
    CLevelDemo _level;
};
