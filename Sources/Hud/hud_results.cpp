/*
 * Runs the dialogs shown after a level ends. CResultDialog loads and draws each dialog's
 * game-value indicators and gives its subclasses the group helpers. The figures count in sequence:
 * each frame DrawOverlay updates every ScoreWinder group, then EndDraw calls AdvanceGroups to
 * start the next one, and a click or key starts them all. The bonus resources dialog is used in a
 * fixed order. Load finds its six reel images. Prepare builds the counters and paints the first
 * reel pictures. OnShow lines the reels up and decides whether they spin. Update scrolls or
 * settles them, and "ID_GET" stops them and takes the multipliers from the game scene.
 */
#include "Hud/hud_results.h"

#include <algorithm>

#include "Engine/engine_input.h"
#include "Engine/engine_log.h"
#include "Engine/engine_xml.h"
#include "Project/Basis/SceneServices.h"
#include "Gui/gui_button.h"
#include "Gui/gui_game_indicator.h"
#include "Gui/gui_label.h"
#include "Gui/gui_panel.h"
#include "Gui/gui_sound.h"
#include "Project/Basis/Resource.h"

namespace
{

// Reels 1, 2 and 3 spin at different speeds so they never look locked together.
constexpr std::array<float, 3> kReelSpeed = {3.0f, 4.0f, 5.0f};
// How far a stopped reel moves a frame while it settles into the window.
constexpr float kSettleStep = 2.0f;

// Joins a prefix and a number with no separator, so ("ID_QUESTION_", 2) gives "ID_QUESTION_2".
std::string Numbered(const char* prefix, int n)
{
    return prefix + std::to_string(n);
}

// A key missing from the table counts as zero, so a resource type absent from the statistics adds
// nothing.
int CountOf(const std::map<int, int>& table, int key)
{
    auto it = table.find(key);
    return it == table.end() ? 0 : it->second;
}

// An empty alias, as Load leaves when the XML has no sound, or a missing sound manager plays
// nothing.
void QueueSound(const std::string& alias)
{
    if (!alias.empty() && g_SoundManager)
        g_SoundManager->PlaySound(alias);
}

// Without the resources service this gives 0, which Prepare treats as nothing to win and OnShow as
// nothing to spin.
int EnabledResourceTypes()
{
    return g_Resources ? static_cast<int>(g_Resources->GetEnabledTypes().size()) : 0;
}

// The elements join the group in list order.
std::shared_ptr<ScoreWinder::CGroup>
GroupOf(std::initializer_list<std::shared_ptr<ScoreWinder::CBaseElement>> elements)
{
    auto group = std::make_shared<ScoreWinder::CGroup>();
    for (const auto& element : elements)
        group->Add(element);
    return group;
}

} // namespace

// Trace: types {2,2,3} with 3 enabled gives {2,2,1}. Types {1,1,1} with 2 enabled gives {3,3,3},
// which is clamped to {2,2,2}. With 0 enabled every reel gets 1, because the lower clamp is 1.
std::array<int, 3> BonusResourceMultipliers(const std::array<int, 3>& types, int enabledTypes)
{
    std::array<int, 3> multipliers = {1, 1, 1};
    if (types[0] == types[1] && types[1] == types[2])
        multipliers = {3, 3, 3};
    else
    {
        // When the three types are not all equal, at most one pair can match, so at most two reels
        // get 2.
        for (int a = 0; a < 3; ++a)
            for (int b = a + 1; b < 3; ++b)
                if (types[static_cast<std::size_t>(a)] == types[static_cast<std::size_t>(b)])
                    multipliers[static_cast<std::size_t>(a)] = multipliers[static_cast<std::size_t>(b)] = 2;
    }
    for (int& m : multipliers)
        m = std::max(1, std::min(m, enabledTypes));
    return multipliers;
}

bool CResultDialog::Load(const CXMLNode& node)
{
    if (!CSlideableBaseDialog::Load(node))
        return false;
    // The list must be empty before appending; ClearControls empties it so a later Load starts
    // fresh.
    VERIFY(_indicators.empty());
    CXMLNodeList list = node.SelectNodes("Indicator");
    for (int i = 0; i < list.GetCount(); ++i)
    {
        auto indicator = std::make_shared<CGameIndicator>();
        indicator->Load(list[i]);
        _indicators.push_back(indicator);
    }
    return true;
}

void CResultDialog::ClearControls()
{
    CSlideableBaseDialog::ClearControls();
    _indicators.clear();
}

void CResultDialog::DrawOverlay()
{
    for (const auto& indicator : _indicators)
        indicator->Render();
}

// Only the first group that is winding, done and followed by a group not yet winding hands over,
// and the method returns at once. For example, once group 0 is done group 1 starts, and group 2
// waits until group 1 is done on a later frame.
void CResultDialog::AdvanceGroups(const std::vector<std::shared_ptr<ScoreWinder::CGroup>>& groups)
{
    for (std::size_t i = 0; i + 1 < groups.size(); ++i)
    {
        if (groups[i]->IsWinding() && groups[i]->IsDone() && !groups[i + 1]->IsWinding())
        {
            groups[i + 1]->Start();
            return;
        }
    }
}

void CResultDialog::StartAllGroups(const std::vector<std::shared_ptr<ScoreWinder::CGroup>>& groups)
{
    for (const auto& group : groups)
        group->Start();
}

// A missing mouse or keyboard counts as not pressed.
bool CResultDialog::AnyInputPressed()
{
    return (g_Mouse && g_Mouse->AnyPressed()) || (g_Keyboard && g_Keyboard->AnyPressed());
}

void CStatisticsDialog::OnClick(CBaseControl* control)
{
    // Clicks are ignored while the dialog is not shown.
    if (IsShown() && control->GetId() == "ID_OK")
        SetResult(1);
}

void CStatisticsDialog::DrawOverlay()
{
    CResultDialog::DrawOverlay();
    // Groups update here, after the indicators. A group started in EndDraw therefore first updates
    // on the next frame.
    for (const auto& group : _groups)
        group->Update();
}

void CStatisticsDialog::EndDraw()
{
    CResultDialog::EndDraw();
    AdvanceGroups(_groups);
    if (AnyInputPressed())
        StartAllGroups(_groups);
}

void CStatisticsDialog::Fill(const CLevelStatistics& result)
{
    using namespace ScoreWinder;
    _result = result;
    // The mouse buttons are cleared so that AnyInputPressed in EndDraw does not see an earlier
    // press and start every figure at once.
    if (g_Mouse)
        g_Mouse->ResetButtons();
    auto label = [this](const char* id) { return FindControl<CMenuLabel>(id); };
    // A resource counts from 0 to the collected amount plus the extra amount of its type. For
    // example, 120 collected plus 30 extra money counts 0 to 150.
    auto resource = [this, &label](int type, const char* id)
    {
        int amount = CountOf(_result.stats.collect, type) + CountOf(_result.extra, type);
        return GroupOf({std::make_shared<CCounterElement>(0, amount, nullptr, label(id))});
    };
    // The group order is fixed and AdvanceGroups follows it: your time, best time with its name,
    // money, staff, food, bonus resource.
    _groups.clear();
    _groups.push_back(GroupOf({std::make_shared<CTimeElement>(
        0, _result.stats.time, FindControl("ID_YOUR_TIME"), label("ID_YOUR_TIME_S"))}));
    // The best time goes from and to the same value, so it appears without counting.
    _groups.push_back(GroupOf(
        {std::make_shared<CTimeElement>(_result.best_time, _result.best_time, FindControl("ID_BEST_TIME"),
                                        label("ID_BEST_TIME_S")),
         std::make_shared<CStringElement>(_result.best_time_name, nullptr, label("ID_BEST_TIME_NAME_S"))}));
    _groups.push_back(resource(1, "ID_MONEY"));
    _groups.push_back(resource(2, "ID_STAFF"));
    _groups.push_back(resource(3, "ID_FOOD"));
    _groups.push_back(GroupOf(
        {std::make_shared<CCounterElement>(_result.stats.bonus_res_amount, _result.stats.bonus_res_amount,
                                           nullptr, label("ID_BONUS_RESOURCE_N"))}));
    // Only the player's time starts now; the others wait for AdvanceGroups or for input.
    _groups[0]->Start();
    _groups[1]->Show(false);
    for (std::size_t i = 2; i < _groups.size(); ++i)
        _groups[i]->Show(true);
}

void CBonusLevelCompleteDialog::OnClick(CBaseControl* control)
{
    if (IsShown() && control->GetId() == "ID_OK")
    {
        SetResult(1);
        Hide();
    }
}

void CGameOverDialog::OnClick(CBaseControl* control)
{
    if (IsShown() && control->GetId() == "ID_OK")
    {
        SetResult(1);
        Hide();
    }
}

void CPromotionDialog::OnClick(CBaseControl* control)
{
    if (!IsShown())
        return;
    const std::string& id = control->GetId();
    int result = 0;
    // The centred buttons give the same answers as the side ones. Any other control leaves the
    // result at 0 and the dialog open.
    if (id == "ID_BONUS" || id == "ID_BONUS_CENTER")
        result = 4;
    else if (id == "ID_RESOURCE" || id == "ID_RESOURCE_CENTER")
        result = 5;
    else if (id == "ID_OK")
        result = 1;
    if (result == 0)
        return;
    SetResult(result);
    Hide();
}

void CPromotionDialog::OnShow(bool immediate)
{
    // The title page is chosen first, then SetupButtons sets both the buttons and each page's
    // offer line.
    CSlideableBaseDialog::OnShow(immediate);
    ShowTitlePage();
    SetupButtons();
}

void CPromotionDialog::ShowTitlePage()
{
    auto* pages = FindControl<CMenuPageControl>("ID_PROMOTIONS");
    if (!pages)
        return;
    // A missing user or a title index outside the page range falls back to page 0. An empty page
    // control is left alone.
    int title = g_User ? g_User->GetTitleIndex() : 0;
    if (title < 0 || title >= pages->GetPageCount())
        title = 0;
    if (pages->GetPageCount() > 0)
        pages->SetPage(static_cast<unsigned>(title));
}

void CPromotionDialog::SetupButtons()
{
    // Exactly one layout shows. Upgradable and complete shows both side buttons; only upgradable
    // shows the centred bonus; only complete shows the centred resource; neither shows "ID_OK".
    const bool upgradable = g_BonusCredits && g_BonusCredits->HasUpgradable();
    const bool complete = g_ShopInfo && g_ShopInfo->IsAllComplete();
    GetControl<CMenuButton>("ID_BONUS")->SetVisible(upgradable && complete);
    GetControl<CMenuButton>("ID_RESOURCE")->SetVisible(upgradable && complete);
    GetControl<CMenuButton>("ID_BONUS_CENTER")->SetVisible(upgradable && !complete);
    GetControl<CMenuButton>("ID_RESOURCE_CENTER")->SetVisible(!upgradable && complete);
    GetControl<CMenuButton>("ID_OK")->SetVisible(!upgradable && !complete);
    ShowOfferLine(upgradable && complete);
}

void CPromotionDialog::ShowOfferLine(bool choice)
{
    // The title pages ask the player to choose a reward; with a single button there is nothing to choose.
    auto* pages = FindControl<CMenuPageControl>("ID_PROMOTIONS");
    for (int i = 0; pages && i < pages->GetPageCount(); ++i)
    {
        CBaseDialog* page = pages->GetPage(i);
        if (CBaseControl* offer = page ? page->FindControl("ID_OFFER") : nullptr)
            offer->SetVisible(choice);
    }
}

bool CBonusResourcesDialog::Load(const CXMLNode& node)
{
    if (!CResultDialog::Load(node))
        return false;
    // Missing "Sound" or "Settings" nodes leave these strings empty. QueueSound then skips the
    // sound, and a multiplier shows as a bare number.
    CXMLNode sound = node.SelectNode("Sound");
    _change_sound = sound.IsValid() ? sound.GetAttribute("change_res_types", "") : "";
    _stop_sound = sound.IsValid() ? sound.GetAttribute("get_res_types", "") : "";
    CXMLNode settings = node.SelectNode("Settings");
    _multiplier_prefix = settings.IsValid() ? settings.GetAttribute("multiplier_char", "") : "";
    for (int type = 1; type <= 3; ++type)
    {
        // Each picture is reset first, so a missing "ImageResType_n" leaves a default description.
        GraphicsDesc& picture = _type_pictures[static_cast<std::size_t>(type - 1)];
        picture = GraphicsDesc();
        CXMLNode element = node.SelectNode(Numbered("ImageResType_", type));
        if (element.IsValid())
            LoadGraphicsDesc(element, picture);
    }
    // The ids are reel then index, both from 1: reel 2, index 1 reads "ID_RES_IMAGE_32".
    for (int reel = 0; reel < 3; ++reel)
        for (int index = 0; index < 2; ++index)
            _reels[static_cast<std::size_t>(reel)][static_cast<std::size_t>(index)] = GetControl<CMenuImage>(
                "ID_RES_IMAGE_" + std::to_string(reel + 1) + std::to_string(index + 1));
    // The loaded Y of the first reel's upper image is the window line that all three reels share.
    _window_line = _reels[0][0]->GetY();
    return true;
}

// A type outside 1..3 leaves the image's picture as it was.
void CBonusResourcesDialog::SetReelPicture(CMenuImage* image, int type)
{
    if (type >= 1 && type <= 3)
        image->SetGraphics(_type_pictures[static_cast<std::size_t>(type - 1)]);
}

void CBonusResourcesDialog::Prepare(const CLevelStatistics& result)
{
    using namespace ScoreWinder;
    if (g_Mouse)
        g_Mouse->ResetButtons();
    _groups.clear();
    // A city without any enabled resource type has nothing to win: the reels pay nothing.
    const bool anything = EnabledResourceTypes() > 0;
    for (int reel = 0; reel < 3; ++reel)
    {
        const auto r = static_cast<std::size_t>(reel);
        // The reels keep their rolled types even when the amount is forced to 0.
        int amount = anything ? result.prize_amounts[r] : 0;
        auto* label = GetControl<CMenuLabel>(Numbered("ID_BONUS_RESOURCE_", reel + 1));
        _groups.push_back(GroupOf({std::make_shared<CCounterElement>(0, amount, nullptr, label)}));
        SetReelPicture(_reels[r][0], result.prize_types[r]);
    }
}

void CBonusResourcesDialog::SetQuestionsVisible(bool visible)
{
    for (int n = 1; n <= 3; ++n)
        GetControl<CMenuLabel>(Numbered("ID_QUESTION_", n))->SetVisible(visible);
}

void CBonusResourcesDialog::OnShow(bool immediate)
{
    CResultDialog::OnShow(immediate);
    for (auto& reel : _reels)
    {
        // The upper image sits on the window line and the lower one sits right below it, one image
        // height down, whatever positions spinning left.
        reel[0]->SetPos(reel[0]->GetX(), _window_line);
        reel[1]->SetPos(reel[1]->GetX(), _window_line + reel[0]->GetHeight());
    }
    // Spinning needs at least two enabled types. Otherwise the counters start at once and the
    // labels carry no multiplier text.
    _spinning = EnabledResourceTypes() >= 2;
    SetQuestionsVisible(_spinning);
    if (!_spinning)
    {
        StartAllGroups(_groups);
        for (int n = 1; n <= 3; ++n)
            GetControl<CMenuLabel>(Numbered("ID_BONUS_RESOURCE_", n))->SetParams(0, std::string());
    }
    GetControl<CMenuButton>("ID_GET")->SetVisible(_spinning);
    GetControl<CMenuButton>("ID_OK")->SetVisible(!_spinning);
}

void CBonusResourcesDialog::OnClick(CBaseControl* control)
{
    if (!IsShown())
        return;
    if (control->GetId() == "ID_OK")
    {
        SetResult(1);
        Hide();
    }
    else if (control->GetId() == "ID_GET")
        StopReels();
}

void CBonusResourcesDialog::StopReels()
{
    QueueSound(_stop_sound);
    _spinning = false;
    SetQuestionsVisible(false);
    // Without a game scene every reel keeps multiplier 1. A multiplier of 1 shows no text; 3 shows
    // the prefix followed by "3".
    std::array<int, 3> multipliers = {1, 1, 1};
    if (g_GameScene)
        multipliers = g_GameScene->ApplyBonusResourceDuplicates();
    for (int reel = 0; reel < 3; ++reel)
    {
        int m = multipliers[static_cast<std::size_t>(reel)];
        std::string text = m == 1 ? std::string() : _multiplier_prefix + std::to_string(m);
        GetControl<CMenuLabel>(Numbered("ID_BONUS_RESOURCE_", reel + 1))->SetParams(0, text);
    }
    // The counters start only after their labels have their multiplier text.
    StartAllGroups(_groups);
    GetControl<CMenuButton>("ID_GET")->SetVisible(false);
    GetControl<CMenuButton>("ID_OK")->SetVisible(true);
}

void CBonusResourcesDialog::Update()
{
    CResultDialog::Update();
    if (!IsShown())
        return;
    if (_spinning)
    {
        // Every frame each image moves down by its reel's speed. An image whose top passes the
        // window line plus its own height jumps above the window by the other image's height. With
        // the line at 100, height 50 and speed 5, an image at 151 moves to 50.
        std::array<bool, 3> wrapped = {false, false, false};
        for (std::size_t reel = 0; reel < 3; ++reel)
            for (CMenuImage* image : _reels[reel])
                image->MoveBy(0.0f, kReelSpeed[reel]);
        for (std::size_t reel = 0; reel < 3; ++reel)
        {
            for (std::size_t index = 0; index < 2; ++index)
            {
                CMenuImage* image = _reels[reel][index];
                CMenuImage* other = _reels[reel][1 - index];
                if (image->GetY() > _window_line + image->GetHeight())
                {
                    image->SetPos(image->GetX(), _window_line - other->GetHeight());
                    wrapped[reel] = true;
                }
            }
        }
        // A reel that wrapped asks the game scene for a new type, or uses type 1 without a scene.
        // The type is painted on its upper image, the one that just jumped. The change sound plays
        // once a frame however many reels wrapped.
        bool any = false;
        for (std::size_t reel = 0; reel < 3; ++reel)
        {
            if (!wrapped[reel])
                continue;
            any = true;
            int type = g_GameScene ? g_GameScene->RerollBonusResource(static_cast<int>(reel)) : 1;
            CMenuImage* first = _reels[reel][0];
            CMenuImage* second = _reels[reel][1];
            SetReelPicture(first->GetY() < second->GetY() ? first : second, type);
        }
        if (any)
            QueueSound(_change_sound);
        return;
    }
    // After the stop the images only move down, at most 2 pixels a frame. An upper image at 95
    // goes to 97, 99 and then 100, and its partner settles one image height below it.
    for (auto& reel : _reels)
    {
        CMenuImage* upper = reel[0]->GetY() < reel[1]->GetY() ? reel[0] : reel[1];
        CMenuImage* lower = upper == reel[0] ? reel[1] : reel[0];
        if (upper->GetY() < _window_line)
            upper->MoveBy(0.0f, std::min(kSettleStep, _window_line - upper->GetY()));
        const float below = _window_line + upper->GetHeight();
        if (lower->GetY() < below)
            lower->MoveBy(0.0f, std::min(kSettleStep, below - lower->GetY()));
    }
}

void CBonusResourcesDialog::DrawOverlay()
{
    CResultDialog::DrawOverlay();
    for (const auto& group : _groups)
        group->Update();
}

void CBonusResourcesDialog::EndDraw()
{
    CResultDialog::EndDraw();
    AdvanceGroups(_groups);
    // Input starts the counters only once the reels have stopped, so a click during spinning does
    // not skip them.
    if (!_spinning && AnyInputPressed())
        StartAllGroups(_groups);
}
