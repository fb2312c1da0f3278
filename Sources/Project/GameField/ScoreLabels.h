#pragma once

#include <memory>
#include <string>
#include <vector>

#include "Engine/engine_types.h"

class CSprite;
class CStaticLabel;
struct GraphicsDesc;

// The amounts the player earns on the grid, shown as short texts that rise from where they were earned,
// wait and fade out: the resources of chain cells, the bag's rewards, a bonus level's move bonus (with a
// picture of the resource) and the no-moves warning. Each text is a label of the language's labels file
// with the amount as its parameter. A member of the game field; the labels live until they have faded or
// the field clears them.
class CScoreLabels
{
public:
    CScoreLabels();
    ~CScoreLabels();
    CScoreLabels(const CScoreLabels&) = delete;
    CScoreLabels& operator=(const CScoreLabels&) = delete;

    // A label at the point rising speed pixels a tick, fading after delay ticks; an amount of 0 shows
    // nothing.
    void AddText(const FloatPoint& at, int value, const std::string& alias, float speed, int delay);
    // The same with a picture that travels with it, standing at the offset from the label's top-left.
    void AddWithPicture(const FloatPoint& at, int value, const std::string& alias, const FloatPoint& offset,
                        const GraphicsDesc& picture, float speed, int delay);

    // Draws every label in the order they were added, each picture below its text, then moves them on.
    void Draw();
    // One tick: every label rises; those done waiting fade, and a faded one goes.
    void Update();
    void Clear();

    bool IsEmpty() const { return !_not_empty; }
    int GetCount() const { return static_cast<int>(_entries.size()); }
    // The text and the picture (null without one) of a label, oldest first.
    const CStaticLabel& GetText(int index) const;
    const CSprite* GetPicture(int index) const;

private:
    struct Entry
    {
        std::unique_ptr<CSprite> picture;
        std::unique_ptr<CStaticLabel> text;
        int delay = 0;
        float speed = 0.0f;
        int alpha = 255;
        int alpha_step = 16;
    };

    Entry& Append(const FloatPoint& at, int value, const std::string& alias, float speed, int delay);

    std::vector<Entry> _entries;
    bool _not_empty = false;
};
