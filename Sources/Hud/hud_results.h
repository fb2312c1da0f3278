#pragma once

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "Engine/engine_helpers.h"
#include "Gui/gui_score.h"
#include "Gui/gui_slide.h"
#include "Project/Statistics/User.h"

class CGameIndicator;
class CMenuImage;
class CXMLNode;

// The multipliers of the bonus resources reels once they stop: three equal types give every reel 3,
// exactly two equal give those two reels 2, and no reel multiplies by more types than the city has enabled.
std::array<int, 3> BonusResourceMultipliers(const std::array<int, 3>& types, int enabledTypes);

// A sliding result dialog with the game-value indicators of its element, drawn after its controls.
class CResultDialog : public CSlideableBaseDialog
{
public:
    // The base load, then every "Indicator" child.
    bool Load(const CXMLNode& node) override;
    void ClearControls() override;
    void DrawOverlay() override;

protected:
    // Starts the next group once a counting group has finished, at most one a frame, so the figures
    // count one after another.
    static void AdvanceGroups(const std::vector<std::shared_ptr<ScoreWinder::CGroup>>& groups);
    static void StartAllGroups(const std::vector<std::shared_ptr<ScoreWinder::CGroup>>& groups);
    // A mouse button or a key went down this frame.
    static bool AnyInputPressed();

    std::vector<std::shared_ptr<CGameIndicator>> _indicators;
};

// The result of a won regular level: the player's time counts up, then the best time and its holder
// appear, then the money, staff and food earned and the bonus resource gained count up in turn. A click or
// a key starts every figure at once. "ID_OK" answers 1; the level scene fills, opens and hides it.
class CStatisticsDialog : public CResultDialog
{
public:
    void OnClick(CBaseControl* control) override;
    void DrawOverlay() override;
    void EndDraw() override;

    // Takes the level result and builds the figures: the time counting, the rest waiting for their turn.
    void Fill(const CLevelStatistics& result);

    const std::vector<std::shared_ptr<ScoreWinder::CGroup>>& GetGroups() const { return _groups; }
    const CLevelStatistics& GetLevelResult() const { return _result; }

private:
    CLevelStatistics _result;
    std::vector<std::shared_ptr<ScoreWinder::CGroup>> _groups;
};

// The end of a bonus level; "ID_OK" hides it and answers 1. Owned by the level scene.
class CBonusLevelCompleteDialog : public CResultDialog
{
public:
    void OnClick(CBaseControl* control) override;
};

// Shown when the last life is lost; "ID_OK" hides it and answers 1. Owned by the level scene.
class CGameOverDialog : public CResultDialog
{
public:
    void OnClick(CBaseControl* control) override;
};

// The page of the player's new title, with what the promotion offers: the bonus level (answer 4), the
// bonus resources reels (answer 5), both, or only "ID_OK" (answer 1). Every answer hides it. Owned by the
// level scene.
class CPromotionDialog : public CSlideableBaseDialog
{
public:
    void OnClick(CBaseControl* control) override;
    void OnShow(bool immediate) override;

private:
    void ShowTitlePage();
    void SetupButtons();
    // The line "ID_OFFER" of the title pages shows only when both rewards are offered.
    void ShowOfferLine(bool choice);
};

// Three reels spin through the pictures of the city resource types until "ID_GET" stops them; equal reels
// multiply their amounts, which then count up with the multiplier beside them. With fewer than two enabled
// resource types there is nothing to spin and the amounts count at once. "ID_OK" hides it and answers 1.
// Owned by the level scene, which rolls the reels' types and amounts.
class CBonusResourcesDialog : public CResultDialog
{
public:
    bool Load(const CXMLNode& node) override;
    void OnClick(CBaseControl* control) override;
    void OnShow(bool immediate) override;
    void DrawOverlay() override;
    void EndDraw() override;
    void Update() override;

    // Builds the three counters from the level result's prize lines and shows each reel's type.
    void Prepare(const CLevelStatistics& result);

    bool IsSpinning() const { return _spinning; }
    const std::vector<std::shared_ptr<ScoreWinder::CGroup>>& GetGroups() const { return _groups; }
    // The reel's two images, upper first as loaded.
    CMenuImage* GetReelImage(int reel, int index) const { return _reels[reel][index]; }
    float GetWindowLine() const { return _window_line; }

private:
    void SetReelPicture(CMenuImage* image, int type);
    void StopReels();
    void SetQuestionsVisible(bool visible);

    std::vector<std::shared_ptr<ScoreWinder::CGroup>> _groups;
    bool _spinning = false;
    std::array<GraphicsDesc, 3> _type_pictures;
    std::string _change_sound;
    std::string _stop_sound;
    std::string _multiplier_prefix;
    std::array<std::array<CMenuImage*, 2>, 3> _reels = {};
    float _window_line = 0.0f;
};
