/*
 * Drives CKeyboard and CMouse through the shared platform tables behind plat::Keys(),
 * plat::Mouse() and plat::Text(): each test posts events into a table, then calls Update once per
 * simulated tick and checks that tick's states. The tables are shared between tests, so the
 * fixtures release everything and read the tables empty before and after each test. Other tests
 * compare the key-code mappings with fixed numbers and check the UTF-8 to code page 1252
 * conversions used for typed text.
 */
#include "Engine/engine_input.h"

#include <map>
#include <set>
#include <vector>

#include <gtest/gtest.h>

#include "Platform/plat_input.h"

namespace
{

// A keyboard on a clean key table.
class KeyboardTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // Releasing every key and then reading the table uses up transitions left by an earlier
        // test, so the first Update here starts with every key up.
        std::uint8_t drain[256];
        plat::Keys().ReleaseAll();
        plat::Keys().Read(drain);
    }
    void TearDown() override { SetUp(); }

    CKeyboard keyboard;
};

// Pressed is tested before down, because a key pressed on this tick also counts as down and would
// otherwise hide that tick.
EKeyState StateOf(const CKeyboard& k, int key)
{
    if (k.IsPressed(key))
        return ksPressed;
    if (k.IsReleased(key))
        return ksReleased;
    if (k.IsDown(key))
        return ksDown;
    return ksUp;
}

} // namespace

TEST_F(KeyboardTest, HeldKeyIsPressedOnceThenDownThenReleasedOnce)
{
    const int key = kcA;
    std::vector<EKeyState> seen;
    plat::Keys().OnKey(key, true);
    for (int tick = 0; tick < 3; ++tick)
    {
        keyboard.Update();
        seen.push_back(StateOf(keyboard, key));
    }
    plat::Keys().OnKey(key, false);
    for (int tick = 0; tick < 2; ++tick)
    {
        keyboard.Update();
        seen.push_back(StateOf(keyboard, key));
    }
    // The tick after the press is pressed, later ticks are down, the tick after the release is
    // released and the next is up.
    EXPECT_EQ(seen, (std::vector<EKeyState>{ksPressed, ksDown, ksDown, ksReleased, ksUp}));
}

// A press and a release that both arrive before one Update do not cancel: they show as pressed,
// then released on the next tick.
TEST_F(KeyboardTest, TapBetweenTwoTicksIsNotLost)
{
    plat::Keys().OnKey(kcReturn, true);
    plat::Keys().OnKey(kcReturn, false);
    keyboard.Update();
    EXPECT_TRUE(keyboard.IsPressed(kcReturn));
    keyboard.Update();
    EXPECT_TRUE(keyboard.IsReleased(kcReturn));
    keyboard.Update();
    EXPECT_TRUE(keyboard.IsUp(kcReturn));
    EXPECT_FALSE(keyboard.IsReleased(kcReturn));
}

// Codes outside 0..255 answer false to every query, IsUp included.
TEST_F(KeyboardTest, NumbersOutsideTheTableAreNeitherDownNorUp)
{
    for (int key : {-1, 256, 300})
    {
        SCOPED_TRACE(key);
        EXPECT_FALSE(keyboard.IsDown(key));
        EXPECT_FALSE(keyboard.IsUp(key));
        EXPECT_FALSE(keyboard.IsPressed(key));
        EXPECT_FALSE(keyboard.IsReleased(key));
    }
}

TEST_F(KeyboardTest, PressedKeysGiveTheTenLowestCodes)
{
    const int keys[] = {kcZ, kcQ, kcW, kcE, kcR, kcT, kcY, kcU, kcI, kcO, kcP, kcA};
    for (int k : keys)
        plat::Keys().OnKey(k, true);
    keyboard.Update();
    int out[16] = {};
    // Twelve keys are held but at most ten are returned, lowest codes first, so kcQ is first and
    // kcP tenth.
    ASSERT_EQ(keyboard.GetPressedKeys(out, 16), 10);
    EXPECT_EQ(out[0], kcQ);
    EXPECT_EQ(out[9], kcP);
    // A smaller max caps the count, and a null buffer gives 0.
    EXPECT_EQ(keyboard.GetPressedKeys(out, 3), 3);
    EXPECT_EQ(keyboard.GetPressedKeys(nullptr, 3), 0);
    // AnyPressed holds only on the tick of the press, while AnyDown stays true until Reset.
    EXPECT_TRUE(keyboard.AnyPressed());
    keyboard.Update();
    EXPECT_FALSE(keyboard.AnyPressed());
    EXPECT_TRUE(keyboard.AnyDown());
    keyboard.Reset();
    EXPECT_FALSE(keyboard.AnyDown());
}

// The numbers here are the published numberings themselves, not the names: they pin the names to them.
TEST(KeyCodes, VirtualKeysOfTheKeysTheGameTests)
{
    struct Case
    {
        int key;
        int vk;
    };
    const Case cases[] = {{0x1C, 13}, {0x9C, 13},  {0x01, 27},  {0xC8, 38},  {0xCB, 37},  {0xCD, 39},
                          {0xD0, 40}, {0x3B, 112}, {0x58, 123}, {0x1E, 'A'}, {0x0B, '0'}, {0x39, 32},
                          {0x0E, 8},  {0x2A, 16},  {0x36, 16},  {0x38, 18},  {0xB8, 18},  {0x8D, 146},
                          {0xB7, 44}, {0x70, 0},   {256, 0},    {-5, 0}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(plat::KeyToVirtualKey(c.key), c.vk);
        if (c.key >= 0)
        {
            // The table lookup is skipped for negative codes.
            EXPECT_EQ((*g_Dik2Vk)[static_cast<unsigned>(c.key)], c.vk);
        }
    }
}

// Every key the desktop can report becomes one game key with a virtual key of its own: two scan codes share
// a key only where keyboards differ, and two keys share a virtual key only where the desktop pairs them.
// A slip in a key's number shows here as two keys run together.
TEST(KeyCodes, DesktopKeysRoundTripToDistinctGameAndVirtualKeys)
{
    // Counts the scan codes that reach each game key and collects the game keys that share each
    // virtual key; a result of 0 means the scan code has no game key.
    std::map<int, int> scancodesOfKey;
    std::map<int, std::set<int>> keysOfVk;
    for (int scancode = 0; scancode < 512; ++scancode) // SDL numbers its scan codes below 512
    {
        int key = plat::ScancodeToKey(scancode);
        if (key == 0)
            continue;
        ASSERT_GT(key, 0);
        ASSERT_LT(key, 256);
        ++scancodesOfKey[key];
        keysOfVk[plat::KeyToVirtualKey(key)].insert(key);
    }
    for (int key = 0; key < 256; ++key)
    {
        SCOPED_TRACE(key);
        bool reached = scancodesOfKey.count(key) != 0;
        EXPECT_EQ(plat::KeyToVirtualKey(key) != 0, reached) << "a virtual key exactly for the keys reached";
        if (reached)
        {
            // Only kcBackslash and kcSysRq are reached from two scan codes each.
            EXPECT_EQ(scancodesOfKey[key], key == kcBackslash || key == kcSysRq ? 2 : 1);
        }
    }
    const std::map<int, std::set<int>> shared = {{vkShift, {kcLeftShift, kcRightShift}},
                                                 {vkControl, {kcLeftControl, kcRightControl}},
                                                 {vkAlt, {kcLeftAlt, kcRightAlt}},
                                                 {vkReturn, {kcReturn, kcNumpadEnter}}};
    // Only the four pairs in shared may share a virtual key; any other virtual key must belong to
    // one game key.
    for (const auto& [vk, keys] : keysOfVk)
    {
        SCOPED_TRACE(vk);
        auto pair = shared.find(vk);
        if (pair != shared.end())
        {
            EXPECT_EQ(keys, pair->second);
        }
        else
        {
            EXPECT_EQ(keys.size(), 1u);
        }
    }
}

namespace
{

// A mouse on a clean pointer table, the pointer inside the window.
class MouseTest : public testing::Test
{
protected:
    void SetUp() override { Drain(); }
    void TearDown() override { Drain(); }
    static void Drain()
    {
        plat::Mouse().ReleaseAll();
        // The pointer is also set inside the window, so each test starts with it inside and
        // nothing pending.
        plat::Mouse().OnInside(true);
        plat::MouseTable::Reading r;
        plat::Mouse().Read(r);
    }
    void Move(int x, int y)
    {
        plat::Mouse().OnMove(x, y);
        mouse.Update();
    }

    CMouse mouse;
};

} // namespace

TEST_F(MouseTest, FollowsThePointerExactlyAtTheDefaultSensitivity)
{
    Move(123, 456);
    // At the default sensitivity the position equals the pointer and deltas are plain differences:
    // 130-123 is 7 and 450-456 is -6.
    EXPECT_EQ(mouse.GetX(), 123);
    EXPECT_EQ(mouse.GetY(), 456);
    EXPECT_TRUE(mouse.HasMoved());
    Move(130, 450);
    EXPECT_EQ(mouse.GetDX(), 7);
    EXPECT_EQ(mouse.GetDY(), -6);
    mouse.Update();
    EXPECT_FALSE(mouse.HasMoved());
}

TEST_F(MouseTest, SensitivityScalesTravelAndSlowMovesAddUp)
{
    Move(100, 100);
    // 30 is twice the default, so the 10-pixel move from 100 becomes 20, giving 120; the next
    // 1-pixel move from 120 becomes 2, giving 122.
    mouse.SetSensitivity(30);
    Move(110, 100);
    EXPECT_EQ(mouse.GetX(), 120) << "twice the default doubles the travel";
    // The desktop pointer was put onto the game position, so the next movement starts there.
    Move(121, 100);
    EXPECT_EQ(mouse.GetX(), 122);

    // At 5, a third of the default, each nudge adds a third of a pixel and the fractions carry, so
    // six nudges take 122 to 124.
    mouse.SetSensitivity(5);
    for (int i = 1; i <= 6; ++i)
        Move(mouse.GetX() + 1, 100); // the player nudges the pointer from where the game put it
    EXPECT_EQ(mouse.GetX(), 124) << "six one-pixel moves at a third of the speed make two pixels";
}

TEST_F(MouseTest, ClicksShorterThanATickAndSwappedButtons)
{
    // A click shorter than a tick still reports pressed, then released on the next tick.
    plat::Mouse().OnButton(0, true);
    plat::Mouse().OnButton(0, false);
    mouse.Update();
    EXPECT_TRUE(mouse.IsPressed(mbLeft));
    EXPECT_TRUE(mouse.AnyPressed());
    mouse.Update();
    EXPECT_TRUE(mouse.IsReleased(mbLeft));

    // With swapped buttons, platform button 0 reports as mbRight, and an unknown button index is
    // never down.
    mouse.SetSwapButtons(true);
    plat::Mouse().OnButton(0, true);
    mouse.Update();
    EXPECT_TRUE(mouse.IsPressed(mbRight));
    EXPECT_FALSE(mouse.IsDown(mbLeft));
    EXPECT_FALSE(mouse.IsDown(static_cast<EMouseButton>(7)));
    // ClearTransitions drops this tick's pressed edge but keeps the button down.
    mouse.ClearTransitions();
    EXPECT_TRUE(mouse.IsDown(mbRight));
    EXPECT_FALSE(mouse.IsPressed(mbRight));
    plat::Mouse().OnButton(0, false);
    EXPECT_FALSE(mouse.IsDoubleClicked(mbLeft));
}

TEST_F(MouseTest, WheelNotchesAndLeavingTheWindow)
{
    plat::Mouse().OnWheel(2);
    mouse.Update();
    // Each notch counts 120, so two notches give 240; after one notch back the total is 240-120 =
    // 120.
    EXPECT_EQ(mouse.GetWheelDelta(), 240);
    plat::Mouse().OnWheel(-1);
    mouse.Update();
    EXPECT_EQ(mouse.GetWheelDelta(), -120);
    EXPECT_EQ(mouse.GetWheelTotal(), 120);

    Move(790, 300);
    plat::Mouse().OnInside(false);
    Move(900, 300);
    // Moves made outside the window do not change the position; on re-entry it jumps to the new
    // pointer.
    EXPECT_FALSE(mouse.IsInsideWindow());
    EXPECT_EQ(mouse.GetX(), 790) << "the position stays where the pointer left";
    plat::Mouse().OnInside(true);
    Move(10, 20);
    EXPECT_TRUE(mouse.IsInsideWindow());
    EXPECT_EQ(mouse.GetX(), 10);
    EXPECT_EQ(mouse.GetY(), 20);
}

TEST_F(MouseTest, SetPosClampsToTheMarginAndTellsInsideFromOutside)
{
    mouse.SetMargin(5);
    mouse.SetPos(400, 300);
    EXPECT_TRUE(mouse.IsInsideWindow());
    EXPECT_FALSE(mouse.HasMoved());
    // SetPos clamps to the window widened by the margin, so with margin 5 the point (-50,700)
    // becomes (-5,605), which counts as outside.
    mouse.SetPos(-50, 700);
    EXPECT_EQ(mouse.GetX(), -5);
    EXPECT_EQ(mouse.GetY(), 605);
    EXPECT_FALSE(mouse.IsInsideWindow());
    mouse.SetPos(800, 600);
    EXPECT_TRUE(mouse.IsInsideWindow()) << "edges are inside";
}

TEST(TypedText, CodePageConversionKeepsWhatFitsAndDropsTheRest)
{
    struct Case
    {
        const char* utf8;
        const char* cp1252;
    };
    // Characters the code page has become single bytes; anything else, including cut-off or stray
    // bytes, is dropped and the rest of the text is kept.
    const Case cases[] = {{"abc", "abc"},
                          {"caf\xC3\xA9", "caf\xE9"},
                          {"\xE2\x82\xAC 5", "\x80 5"},
                          {"\xC5\x93uvre", "\x9Cuvre"},
                          {"\xE4\xB8\xAD!", "!"},
                          {"\xF0\x9F\x98\x80", ""},
                          {"\xC3", ""},
                          {"\xFFz", "z"},
                          // Forms UTF-8 forbids are no characters at all, not the letters they spell.
                          {"A\xC0\x80Z\xC0\xBC", "AZ"},
                          {"\xE0\x80\xBC\xED\xA0\x80\xF4\x90\x80\x80!", "!"},
                          // An accent sent after its letter makes the code page's accented letter.
                          {"Cafe\xCC\x81 Z\xCC\x8Cofia Y\xCC\x88 c\xCC\xA7", "Caf\xE9 \x8Eofia \x9F \xE7"},
                          {"q\xCC\x81o\xCC\x81\xCC\x81", "q\xF3"}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.utf8);
        EXPECT_EQ(plat::Utf8ToCp1252(c.utf8), c.cp1252);
    }
}

// A name given on a command line is stored whole or refused: the first character the code page lacks, or
// bytes that are no UTF-8, are named so a terminal can show them, and nothing is converted.
TEST(TypedText, ExactCodePageConversionRefusesTheFirstCharacterItCannotKeep)
{
    struct Case
    {
        const char* utf8;
        const char* cp1252;  // null: refused
        const char* refused; // the character named
    };
    const Case cases[] = {{"D\xC3\xB6r \xC3\x9C", "D\xF6r \xDC", ""},
                          {"\xE2\x82\xAC\xC5\x93", "\x80\x9C", ""},
                          {"", "", ""},
                          {"Cafe\xCC\x81", "Caf\xE9", ""},
                          {"Ann \xE5\x90\x8D", nullptr, "U+540D"},
                          {"\xF0\x9F\x98\x80x\xE5\x90\x8D", nullptr, "U+1F600"},
                          {"a\xFFz", nullptr, "\\xFF"},
                          {"ab\xC3", nullptr, "\\xC3"},
                          {"\xC2\x81", nullptr, "U+0081"},
                          {"q\xCC\x81", nullptr, "U+0301"},
                          {"A\xC0\x80Z", nullptr, "\\xC0\\x80"},
                          {"\xE0\x80\xBC", nullptr, "\\xE0\\x80\\xBC"},
                          {"\xED\xA0\x80", nullptr, "\\xED\\xA0\\x80"},
                          {"\xF4\x90\x80\x80", nullptr, "\\xF4\\x90\\x80\\x80"}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.utf8);
        std::string out = "untouched";
        std::string refused;
        EXPECT_EQ(plat::Utf8ToCp1252Exact(c.utf8, out, refused), c.cp1252 != nullptr);
        // On refusal out keeps its old text, and refused names the code point as U+ hex or the bad
        // bytes as \xNN.
        EXPECT_EQ(out, c.cp1252 ? c.cp1252 : "untouched");
        EXPECT_EQ(refused, c.refused);
    }
}

TEST_F(KeyboardTest, TypedCharactersComeOnceAsSignedBytes)
{
    plat::Text().OnText("A\xC3\xA9");
    plat::Text().OnControl('\b');
    plat::Keys().OnKey(kcLeftShift, true);
    keyboard.Update();
    int chars[16];
    bool shift = false;
    // The shift state is read at Update, so the shift pressed after the text still counts.
    ASSERT_EQ(keyboard.GetTypedChars(chars, shift, 16), 3);
    EXPECT_EQ(chars[0], 'A');
    // Characters come back as signed bytes, so code page bytes above 127 are negative.
    EXPECT_EQ(chars[1], static_cast<signed char>('\xE9'));
    EXPECT_LT(chars[1], 0);
    EXPECT_EQ(chars[2], '\b');
    EXPECT_TRUE(shift);
    // A null buffer gives 0, and the next Update empties the queue.
    EXPECT_EQ(keyboard.GetTypedChars(nullptr, shift, 16), 0);
    keyboard.Update();
    EXPECT_EQ(keyboard.GetTypedChars(chars, shift, 16), 0);

    plat::Text().OnText("abcdefghijkl");
    keyboard.Update();
    // At most ten of the twelve typed characters are returned, and reading does not use them up,
    // so a second call with max 4 still gets 4.
    EXPECT_EQ(keyboard.GetTypedChars(chars, shift, 16), 10);
    EXPECT_EQ(keyboard.GetTypedChars(chars, shift, 4), 4);
}
