#pragma once

#include <string>
#include <vector>

class CGraphObj;

inline constexpr const char* kAppearCfgFile = "Settings\\AppearCfg.xml";

// The tuning of the field's way in and out, read from "AppearCfg.xml"; the defaults stand when the file
// leaves a value out.
struct AppearSettings
{
    // Ticks between two rows when the cells go row by row.
    int delay_between_rows = 2;
    // Length of each picture's grow-and-fade, in ticks.
    int effect_time = 16;
    // The highest random start delay, in ticks.
    int random_appearing_frame = 20;
    // How far a picture swells past its size, per cent.
    int oversize_percent = 20;
    // Whether the cells start after a random delay instead of row by row, coming in and going away.
    bool appear_random = true;
    bool disappear_random = false;
};

enum EAppearMode
{
    amIdle = 0,
    amAppearing = 1,
    amDisappearing = 2
};

// Brings the level grid in when a level starts and takes it away when it ends: every picture of every cell
// grows from a point while it fades in (or swells and shrinks away while it fades out), cell after cell,
// row by row or in random order. While it runs the game field does nothing else. A member of the game
// field for the field's life; it holds the cells' pictures without owning them, so the field keeps them
// alive and unmoved until the appearer is idle again. The pictures' effects are ticked by their owners.
class CFieldAppearer
{
public:
    CFieldAppearer() = default;

    // Reads the tuning from the settings file. A missing file throws from the XML layer; a missing
    // "Options" element only warns and leaves the defaults. A value that would stall the field is
    // reported and replaced by its default.
    void LoadConfig();
    const AppearSettings& GetSettings() const { return _settings; }

    // Start the grid's way in or out over the pictures of every cell, the outer index being the cell's.
    // Every picture's running effect is finished first, and the run collected earlier is dropped.
    void StartAppear(const std::vector<std::vector<CGraphObj*>>& cells);
    void StartDisappear(const std::vector<std::vector<CGraphObj*>>& cells);

    // Once per tick while running: plays the run's sound at the first update, starts the cells whose delay
    // ran out and forgets the pictures whose effect ended; idle at the first update after the last one.
    void Update();

    EAppearMode GetMode() const { return _mode; }
    bool IsRunning() const { return _mode != amIdle; }

private:
    // A picture with the size and top-left corner it had when the run began.
    struct Picture
    {
        CGraphObj* obj = nullptr;
        int width = 0;
        int height = 0;
        int left = 0;
        int top = 0;
    };

    struct CellState
    {
        int delay = 0;
        bool pending = false;
    };

    void Collect(const std::vector<std::vector<CGraphObj*>>& cells);
    void Start(const std::vector<std::vector<CGraphObj*>>& cells, EAppearMode mode);
    void StartCell(std::vector<Picture>& pictures);

    AppearSettings _settings;
    EAppearMode _mode = amIdle;
    std::vector<std::vector<Picture>> _cells;
    std::vector<CellState> _states;
    int _pending_cells = 0;
    std::vector<CGraphObj*> _started;
    std::string _sound;
};
