#include "Engine/engine_input.h"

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
        std::uint8_t drain[256];
        plat::Keys().ReleaseAll();
        plat::Keys().Read(drain);
    }
    void TearDown() override { SetUp(); }

    CKeyboard keyboard;
};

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
    const int key = 0x1E;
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
    EXPECT_EQ(seen, (std::vector<EKeyState>{ksPressed, ksDown, ksDown, ksReleased, ksUp}));
}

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
    const int keys[] = {0x2C, 0x10, 0x11, 0x12, 0x13, 0x14, 0x15, 0x16, 0x17, 0x18, 0x19, 0x1E};
    for (int k : keys)
        plat::Keys().OnKey(k, true);
    keyboard.Update();
    int out[16] = {};
    ASSERT_EQ(keyboard.GetPressedKeys(out, 16), 10);
    EXPECT_EQ(out[0], 0x10);
    EXPECT_EQ(out[9], 0x19);
    EXPECT_EQ(keyboard.GetPressedKeys(out, 3), 3);
    EXPECT_EQ(keyboard.GetPressedKeys(nullptr, 3), 0);
    EXPECT_TRUE(keyboard.AnyPressed());
    keyboard.Update();
    EXPECT_FALSE(keyboard.AnyPressed());
    EXPECT_TRUE(keyboard.AnyDown());
    keyboard.Reset();
    EXPECT_FALSE(keyboard.AnyDown());
}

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
    }
}
