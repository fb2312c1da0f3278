/*
 * Keeps a list of rising score labels, each a text label carrying an integer parameter and
 * optionally a sprite placed against the text's laid-out box. The add methods append entries. Draw
 * renders them in insertion order and then calls Update, so every Draw is also one animation tick.
 * In each tick an entry moves up by its speed, waits out its delay, then loses alpha until it is
 * erased. _not_empty tracks whether entries remain and lets Draw skip an empty list.
 */
#include "Project/GameField/ScoreLabels.h"

#include <cstdint>

#include "Engine/engine_helpers.h"
#include "Engine/engine_label.h"
#include "Engine/engine_sprite.h"

CScoreLabels::CScoreLabels() = default;
CScoreLabels::~CScoreLabels() = default;

// The returned reference points into _entries and stays valid only until the next push_back, so
// callers must use it at once, as AddWithPicture does.
CScoreLabels::Entry& CScoreLabels::Append(const FloatPoint& at, int value, const std::string& alias,
                                          float speed, int delay)
{
    Entry entry;
    entry.text = std::make_unique<CStaticLabel>(at.x, at.y, alias);
    entry.text->SetIntParam(value);
    entry.delay = delay;
    entry.speed = speed;
    _entries.push_back(std::move(entry));
    _not_empty = true;
    return _entries.back();
}

void CScoreLabels::AddText(const FloatPoint& at, int value, const std::string& alias, float speed, int delay)
{
    if (value == 0)
        return;
    Append(at, value, alias, speed, delay);
}

void CScoreLabels::AddWithPicture(const FloatPoint& at, int value, const std::string& alias,
                                  const FloatPoint& offset, const GraphicsDesc& picture, float speed,
                                  int delay)
{
    if (value == 0)
        return;
    Entry& entry = Append(at, value, alias, speed, delay);
    // The picture stands beside the text as it is laid out, whatever the label's alignment.
    entry.text->Refresh();
    const FloatRect box = entry.text->GetBox();
    entry.picture = std::make_unique<CSprite>();
    entry.picture->Set(box.left + offset.x, box.top + offset.y, picture, false);
}

void CScoreLabels::Draw()
{
    if (!_not_empty)
        return;
    for (Entry& entry : _entries)
    {
        if (entry.picture)
            entry.picture->Draw();
        entry.text->Draw();
    }
    // The labels move and fade at the rate Draw is called, since nothing else here drives Update.
    Update();
}

void CScoreLabels::Update()
{
    bool removed = false;
    for (auto it = _entries.begin(); it != _entries.end();)
    {
        Entry& entry = *it;
        if (entry.picture)
            entry.picture->MoveBy(0.0f, -entry.speed);
        entry.text->MoveBy(0.0f, -entry.speed);
        if (entry.delay > 0)
        {
            --entry.delay;
            ++it;
            continue;
        }
        // Fading starts at 255 and drops 16 a tick. After 15 steps alpha is 15, and the 16th step
        // takes it to -1, which erases the entry.
        entry.alpha -= entry.alpha_step;
        if (entry.alpha < 1)
        {
            it = _entries.erase(it);
            removed = true;
            continue;
        }
        // The alpha goes into the top byte of the colour, and each object keeps its current RGB in
        // the low 24 bits.
        const std::uint32_t alpha = static_cast<std::uint32_t>(entry.alpha) << 24;
        if (entry.picture)
            entry.picture->SetColor(alpha | (entry.picture->GetColor() & 0x00FFFFFFu));
        entry.text->SetColor(alpha | (entry.text->GetDesc().color & 0x00FFFFFFu));
        ++it;
    }
    // Only an erase here can clear _not_empty; Append is what sets it.
    if (removed)
        _not_empty = !_entries.empty();
}

void CScoreLabels::Clear()
{
    _entries.clear();
    _not_empty = false;
}

const CStaticLabel& CScoreLabels::GetText(int index) const
{
    // at() throws std::out_of_range past the end; a negative index becomes a huge size_t and
    // throws too.
    return *_entries.at(static_cast<std::size_t>(index)).text;
}

const CSprite* CScoreLabels::GetPicture(int index) const
{
    return _entries.at(static_cast<std::size_t>(index)).picture.get();
}
