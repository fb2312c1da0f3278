/*
 * Builds and draws the city view. Load reads the layout file into a background, two optional
 * scroll arrows, the help dialog and one construction per placed id. SyncWithShop then rebuilds
 * every construction to the level the shop bought. Scrolling moves the background and shifts every
 * construction by the same amount, and ResetScroll decides after each load or sync whether the
 * city may scroll at all. Update runs once per frame: it draws, moves the highlight to the hovered
 * construction and keeps the help page open while the right button stays down.
 */
#include "Project/City/City.h"

#include <algorithm>
#include <stdexcept>

#include "Engine/engine_core.h"
#include "Engine/engine_input.h"
#include "Engine/engine_log.h"
#include "Engine/engine_sprite.h"
#include "Engine/engine_xml.h"
#include "Project/Graph/Background.h"
#include "Project/City/ConstructDepot.h"
#include "Project/City/Construction.h"
#include "Project/City/Shop.h"
#include "Project/GameField/Balls/BallsDepot.h"

CCity* g_City = nullptr;

namespace
{

// A construction that overhangs the screen by less than this stays where it is while the city cannot
// scroll, so a city that fits the screen is not made scrollable by a roof edge.
constexpr int kOverhang = 85;

// The mouse scrolls the city near the screen's side edges, but not over the top and bottom panels.
constexpr int kScrollEdge = 60;
constexpr int kScrollTop = 90;
constexpr int kScrollBottom = 71;
constexpr int kScrollStep = 5;

// Places the arrow sprite at the node's pos_x and pos_y, 0 when absent, with the graphics that the
// same node describes.
std::shared_ptr<CSprite> LoadArrow(const CXMLNode& node)
{
    GraphicsDesc graphics;
    LoadGraphicsDesc(node, graphics);
    auto arrow = std::make_shared<CSprite>();
    arrow->Set(node.GetAttributeFloat("pos_x", 0.0f), node.GetAttributeFloat("pos_y", 0.0f), graphics, false);
    return arrow;
}

} // namespace

CCityHelpDialog::~CCityHelpDialog() = default;

CCity::CCity() = default;

CCity::~CCity() = default;

void CCity::Reset()
{
    GetLog().Info("Reset city visualization...");
    _hover_enabled = true;
    _help_open = false;
    _scroll_enabled = false;
    Load();
}

void CCity::Load()
{
    _constructions.clear();
    _highlighted.reset();
    CXMLFile file(kCityFile);
    CXMLNode root = file.SelectNode("//City");
    VERIFY_THROW(root.IsValid());
    LoadBackground(root);

    // An arrow node missing from the file leaves any arrow from an earlier load in place.
    CXMLNode left = root.SelectNode("LeftScrollArrow");
    if (left.IsValid())
        _left_arrow = LoadArrow(left);
    CXMLNode right = root.SelectNode("RightScrollArrow");
    if (right.IsValid())
        _right_arrow = LoadArrow(right);

    LoadHelpDialog(root);

    CXMLNodeList places = root.SelectNodes("Constructions/Construction");
    for (int i = 0; i < places.GetCount(); ++i)
    {
        auto construction = std::make_shared<CConstruction>();
        VERIFY_THROW(construction != NULL);
        VERIFY_THROW(_background.get() != NULL);
        // Example: pos_x 300 with the background at offset -100 and start 50 gives 300 - 100 - 100
        // = 100. A later entry with an equal id replaces the earlier one in the map.
        const int id = places[i].GetAttributeInt("id", 0);
        // The file places constructions on the background; the background may not sit at its start.
        const int x =
            places[i].GetAttributeInt("pos_x", 0) + _background->GetOffsetX() - 2 * _background->GetStartX();
        const int y =
            places[i].GetAttributeInt("pos_y", 0) + _background->GetOffsetY() - 2 * _background->GetStartY();
        construction->Create(id, 0, static_cast<float>(x), static_cast<float>(y), false);
        _constructions[id] = construction;
    }
    // Scrolling is decided only after every construction is placed, since ResetScroll looks at
    // each built one.
    ResetScroll();
    _help_open = false;
}

void CCity::LoadBackground(const CXMLNode& root)
{
    VERIFY_THROW(root.IsValid());
    // A reload keeps the background and the place the player scrolled it to.
    if (_background)
        return;
    _background = CreateComplexBackground();
    CBackgroundDesc desc;
    ReadBackgroundDescription(root.SelectNode("Background"), desc);
    _background->Init(desc);
}

void CCity::LoadHelpDialog(const CXMLNode& root)
{
    _help_dialog.ClearControls();
    _help_dialog.Load(root.SelectNode("ConstructionsHelpDialog"));
    _help_dialog.ShowPage(0);
}

void CCity::SyncWithShop(const CShop& shop)
{
    // Every construction is recreated in place first, so the loops below rebuild from nothing
    // instead of adding to the previous sync.
    ResetConstructions();
    auto build = [this](const ShopConstruct& construct, int upgrade)
    {
        // A rule may have raised a construction past its last level; the city shows the last one.
        ConstructionType info;
        // Without a depot, or for a type it does not know, the shop's upgrade is used as it
        // stands.
        if (g_ConstructDepot && g_ConstructDepot->GetConstructionInfo(construct.id, info) &&
            !info.upgrades.empty() && upgrade >= static_cast<int>(info.upgrades.size()))
        {
            const int last = static_cast<int>(info.upgrades.size()) - 1;
            GetLog().Warning("Warning: %s, construction %d has no upgrade %d, upgrade %d is shown.",
                             kCityFile, construct.id, upgrade, last);
            upgrade = last;
        }
        // A construction bought at upgrade u takes u + 1 builds: the first builds it and each
        // later one raises it. Example: upgrade 5 with three known upgrades is clamped to 2 above,
        // so it gets three builds.
        for (int level = 0; level <= upgrade; ++level)
            BuildConstruction(construct.id, false);
    };
    for (std::size_t epoch = 0; epoch < shop.GetEpochCount(); ++epoch)
    {
        for (std::size_t i = 0; i < shop.GetConstructCount(epoch); ++i)
        {
            const ShopConstruct& construct = shop.GetConstruct(epoch, i);
            if (!construct.bought)
                continue;
            build(construct, construct.upgrade);
            if (construct.has_ball && g_BallsDepot)
                g_BallsDepot->SetFresh(construct.ball_graph_type, false);
            SetConstructionState(construct.id, CConstruction::kIdle);
        }
    }
    for (std::size_t i = 0; i < shop.GetBonusConstructCount(); ++i)
    {
        const ShopConstruct& construct = shop.GetBonusConstruct(i);
        if (!construct.bought)
            continue;
        // Bonus constructions are built once and never raised, whatever upgrade the shop holds.
        build(construct, 0);
        SetConstructionState(construct.id, CConstruction::kIdle);
    }
    ResetScroll();
}

void CCity::ResetConstructions()
{
    // Keeps the coordinates that any scroll has given each construction. The balls depot's
    // availability is reset along with it.
    for (auto& [id, construction] : _constructions)
        construction->Create(id, 0, construction->GetX(), construction->GetY(), false);
    if (g_BallsDepot)
        g_BallsDepot->ResetAvailability();
    _hover_enabled = true;
    _help_open = false;
}

void CCity::BuildConstruction(int id, bool show)
{
    auto pos = _constructions.find(id);
    VERIFY_THROW(pos != _constructions.end());
    pos->second->Upgrade(show);
    // This only ever turns scrolling on. It is asked while scrolling is off, so the 85-pixel
    // overhang still counts as on screen.
    if (pos->second->IsBuilt() && !_scroll_enabled && GetScrollToShow(id) != 0.0f)
        _scroll_enabled = true;
}

void CCity::SetConstructionState(int id, int state)
{
    Find(id).SetState(state);
}

bool CCity::IsConstructionShowing() const
{
    return std::any_of(_constructions.begin(), _constructions.end(),
                       [](const auto& entry) { return entry.second->IsBuildShowing(); });
}

void CCity::UpdateConstructions()
{
    for (auto& entry : _constructions)
        entry.second->UpdateAnimation();
}

void CCity::ResetScroll()
{
    VERIFY_THROW(_background.get() != NULL);
    // Scrolling stays off while each built construction is tested, so GetScrollToShow tolerates
    // the overhang. One that still needs a scroll leaves scrolling on.
    _scroll_enabled = false;
    for (const auto& [id, construction] : _constructions)
    {
        if (construction->IsBuilt() && GetScrollToShow(id) != 0.0f)
        {
            _scroll_enabled = true;
            return;
        }
    }
    // Everything built fits the screen: the city goes back to its start and stays there.
    _scroll_enabled = true;
    // ScrollBy ignores calls while scrolling is off, so the flag is raised around this one move.
    // Example: offset -300 with start 0 scrolls by +300.
    ScrollBy(static_cast<float>(_background->GetStartX() - _background->GetOffsetX()),
             static_cast<float>(_background->GetStartY() - _background->GetOffsetY()));
    _scroll_enabled = false;
}

float CCity::GetScrollToShow(int id) const
{
    auto it = _constructions.find(id);
    VERIFY_THROW(it != _constructions.end());
    const CConstruction& construction = *it->second;
    const float x = construction.GetX();
    const float right = x + construction.GetWidth();
    const float centre = x + construction.GetWidth() / 2.0f;
    const int screen = g_Engine->GetScreenWidth();
    const float half = static_cast<float>(screen / 2);
    // Example on an 800-pixel screen: a construction at x = -50 and 200 wide ends at 150. With
    // scrolling off it counts as on screen; with scrolling on it asks for 400 - 50 = 350 to centre
    // its middle.
    if (x >= -kOverhang && right < static_cast<float>(screen + kOverhang) && !_scroll_enabled)
        return 0.0f;
    // The test uses >=, so a right edge exactly at the screen width already asks for a scroll.
    if (x < 0.0f || right >= static_cast<float>(screen))
        return half - centre;
    return 0.0f;
}

void CCity::ScrollBy(float dx, float dy)
{
    if (!_scroll_enabled || _help_open || !_background)
        return;
    const int old_x = _background->GetOffsetX();
    const int old_y = _background->GetOffsetY();
    // Fractions of dx and dy are cut toward zero, so 4.7 scrolls by 4.
    _background->ScrollBy(static_cast<int>(dx), static_cast<int>(dy));
    // Constructions follow by how far the offset actually changed, not by what was asked, so they
    // stay on the background where it stops.
    const int moved_x = _background->GetOffsetX() - old_x;
    const int moved_y = _background->GetOffsetY() - old_y;
    if (moved_x == 0 && moved_y == 0)
        return;
    for (auto& entry : _constructions)
        entry.second->MoveBy(static_cast<float>(moved_x), static_cast<float>(moved_y));
}

int CCity::GetScrollSpeed(int x, int y) const
{
    // Example on an 800 by 600 screen: y must lie between 91 and 528. Then x up to 60 gives +5,
    // and x from 739 gives -5.
    if (y <= kScrollTop || y >= g_Engine->GetScreenHeight() - kScrollBottom)
        return 0;
    if (x <= kScrollEdge)
        return kScrollStep;
    if (x >= g_Engine->GetScreenWidth() - kScrollEdge - 1)
        return -kScrollStep;
    return 0;
}

void CCity::Update()
{
    if (_background)
        _background->Update(true);

    // Constructions are visited by ascending id, so when several are hovered, the one with the
    // highest id becomes the candidate.
    std::shared_ptr<CConstruction> candidate;
    for (auto& entry : _constructions)
    {
        entry.second->Draw();
        if (!_help_open && _hover_enabled && entry.second->IsHovered())
            candidate = entry.second;
    }

    if (_scroll_enabled && _arrows_shown && _background)
    {
        // The left arrow says there is more city to the left, the right one more to the right.
        if (_left_arrow && _background->CanScrollRight())
            _left_arrow->Draw();
        if (_right_arrow && _background->CanScrollLeft())
            _right_arrow->Draw();
    }

    bool hold_help = false;
    if (_help_open)
    {
        // While the page is open, the mouse is pinned to where it opened and the cursor stays
        // hidden. Releasing the right button, or hover being off, resets the page to 0, shows the
        // cursor and closes it.
        g_Mouse->SetPos(static_cast<int>(_help_mouse_x), static_cast<int>(_help_mouse_y));
        if (g_Mouse->IsDown(mbRight) && _hover_enabled)
        {
            hold_help = true;
        }
        else
        {
            _help_dialog.ShowPage(0);
            g_Mouse->ShowCursor(true);
            _help_open = false;
        }
    }
    else if (candidate)
    {
        // The highlight only moves to a new candidate. Leaving every construction keeps
        // _highlighted until another one is hovered or hover is turned off.
        if (candidate->GetState() != CConstruction::kHighlighted)
            candidate->SetState(CConstruction::kHighlighted);
        if (candidate != _highlighted)
        {
            if (_highlighted)
                _highlighted->SetHighlightWanted(false);
            _highlighted = candidate;
        }
        // Help page 0 means the construction has none, so the right button does nothing over it.
        if (g_Mouse->IsDown(mbRight) && candidate->GetHelpPage() != 0)
        {
            _help_dialog.ShowPage(candidate->GetHelpPage());
            _help_mouse_x = static_cast<float>(g_Mouse->GetX());
            _help_mouse_y = static_cast<float>(g_Mouse->GetY());
            g_Mouse->ShowCursor(false);
            _help_open = true;
        }
    }

    // Turning hover off drops the highlight in the same frame that closes any open help page.
    if (!hold_help && !_hover_enabled && _highlighted)
    {
        _highlighted->SetHighlightWanted(false);
        _highlighted.reset();
    }
    if (_help_open)
        _help_dialog.Tick();
}

void CCity::Destroy()
{
    // With the background gone, the next Load creates it anew from the file instead of keeping the
    // scroll.
    _constructions.clear();
    _highlighted.reset();
    _background.reset();
    _help_dialog.ClearControls();
}

const CConstruction* CCity::FindConstruction(int id) const
{
    auto it = _constructions.find(id);
    return it == _constructions.end() ? nullptr : it->second.get();
}

// Throws on an unknown id. The construction is handed out mutable even from a const city, because
// the map holds non-const pointers.
CConstruction& CCity::Find(int id) const
{
    auto pos = _constructions.find(id);
    VERIFY_THROW(pos != _constructions.end());
    return *pos->second;
}
