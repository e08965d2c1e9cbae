// The colour map: the set chosen for the desktop's window colour, the four modes, single colours
// switching to custom mode, assignment without notification, and system colour resolution.
#include "view/THexViewColorMap.h"

#include "view/TSystemColors.h"

#include <gtest/gtest.h>

namespace
{

// Keeps the notification codes in the order they arrive, so a test can check which changes were
// reported as well as how many. Nothing resets the list between steps; a test clears it when only
// later notifications matter.
struct RecordingOwner : IColorMapOwner {
    std::vector<TViewChangeCode> Codes;
    void DoChange(TViewChangeCode ACode) override { Codes.push_back(ACode); }
};

// The resolver is a plain function without a context argument, so the window colour it returns has
// to live in a global that the tests change directly.
TColor GWindowColor = clWhite;
TColor FakePalette(int32_t AIndex)
{
    // Index 5 is the window colour. Any other index gets its default with the lowest bit of each
    // channel flipped, so a colour resolved through this palette differs from the built-in one.
    return AIndex == 5 ? GWindowColor : DefaultSystemColor(AIndex) ^ 0x010101;
}

class ColorMapTest : public ::testing::Test
{
protected:
    void SetUp() override { SetSystemColorResolver(FakePalette); }
    // The resolver and the window colour outlive a single test. Without this reset the plain
    // SystemColorsTest cases, which expect the default white window, would depend on what ran
    // before them.
    void TearDown() override
    {
        SetSystemColorResolver(nullptr);
        GWindowColor = clWhite;
    }

    RecordingOwner Owner;
};

} // namespace

TEST_F(ColorMapTest, NewMapTakesTheSetThatSuitsTheWindowColour)
{
    const std::pair<TColor, bool> cases[] = { { clWhite, false }, { RGB(33, 33, 33), true } };
    for (const auto& [window, dark] : cases) {
        // The window colour has to be in place before the map is built, because the constructor
        // picks the set.
        GWindowColor = window;
        THexViewColorMap map(&Owner);
        EXPECT_EQ(map.ColorMode(), TColorMode::cmAuto);
        EXPECT_EQ(map.IsDarkMode(), dark);
        EXPECT_EQ(map.Colors(), dark ? HexViewDarkColors : HexViewLightColors);
    }
    // Picking the initial set is not a change: the owner hears nothing from a constructor.
    EXPECT_TRUE(Owner.Codes.empty());
}

TEST_F(ColorMapTest, ModesLoadTheirSetsAndNotifyOnce)
{
    THexViewColorMap map(&Owner);
    map.SetColorMode(TColorMode::cmDark);
    EXPECT_EQ(map.Colors(), HexViewDarkColors);
    EXPECT_TRUE(map.IsDarkMode());
    EXPECT_EQ(map.TextColor(), RGB(224, 224, 224));

    // Setting the mode that is already active must not notify, so the list still holds the single
    // code of the first call.
    map.SetColorMode(TColorMode::cmDark);
    EXPECT_EQ(Owner.Codes, std::vector<TViewChangeCode> { TViewChangeCode::vccColorMap });

    map.SetColorMode(TColorMode::cmCustom); // keeps the colours
    EXPECT_EQ(map.Colors(), HexViewDarkColors);
    map.SetColorMode(TColorMode::cmLight);
    EXPECT_EQ(map.Colors(), HexViewLightColors);
    EXPECT_FALSE(map.IsDarkMode());
    EXPECT_EQ(map.BackgroundColor(), clWindow);

    // Auto decides when applied, by the window colour of that moment.
    GWindowColor = RGB(20, 20, 20);
    map.SetColorMode(TColorMode::cmAuto);
    EXPECT_EQ(map.Colors(), HexViewDarkColors);
    // One code each for dark, custom, light and auto. The repeated dark call added none.
    EXPECT_EQ(Owner.Codes.size(), 4u);
}

TEST_F(ColorMapTest, SettingAColourSwitchesToCustomAndFollowsTheBackground)
{
    THexViewColorMap map(&Owner);
    map.SetColorMode(TColorMode::cmDark);
    // Drops the code of the mode switch, so the counts below cover the colour setters alone.
    Owner.Codes.clear();
    map.SetSelectColor(RGB(1, 2, 3));
    EXPECT_EQ(map.ColorMode(), TColorMode::cmCustom);
    EXPECT_EQ(map.SelectColor(), RGB(1, 2, 3));
    EXPECT_TRUE(map.IsDarkMode()); // background still 33, 33, 33
    EXPECT_TRUE(map.IsColorStored());

    map.SetBackgroundColor(RGB(227, 224, 255));
    EXPECT_FALSE(map.IsDarkMode());
    map.SetBackgroundColor(clWindow); // a system colour is judged by its current value
    EXPECT_FALSE(map.IsDarkMode());
    // No setter runs here, yet the answer flips: the map keeps clWindow itself and resolves it at
    // each query.
    GWindowColor = clBlack;
    EXPECT_TRUE(map.IsDarkMode());
    // The select colour and the two background changes make three. Repainting the palette adds
    // nothing.
    EXPECT_EQ(Owner.Codes.size(), 3u);

    map.SetBackgroundColor(clWindow); // the same value again
    EXPECT_EQ(Owner.Codes.size(), 3u);
}

TEST_F(ColorMapTest, SameColourInAnotherModeChangesNothing)
{
    THexViewColorMap map(&Owner);
    map.SetColorMode(TColorMode::cmLight);
    Owner.Codes.clear();
    // This is the caret colour the light set already holds, so the setter must return before it
    // switches to custom mode or notifies.
    map.SetCaretColor(RGB(31, 31, 255));
    EXPECT_EQ(map.ColorMode(), TColorMode::cmLight);
    EXPECT_FALSE(map.IsColorStored());
    EXPECT_TRUE(Owner.Codes.empty());
}

TEST_F(ColorMapTest, AssignCopiesModeAndColoursWithoutNotifying)
{
    THexViewColorMap source(nullptr);
    source.SetTextColor(RGB(9, 9, 9)); // no owner: stores and switches mode silently
    source.SetGroupColor(RGB(8, 8, 8));
    THexViewColorMap target(&Owner);
    target.Assign(source);
    EXPECT_EQ(target.ColorMode(), TColorMode::cmCustom);
    EXPECT_EQ(target.Colors(), source.Colors());
    EXPECT_TRUE(Owner.Codes.empty());
}

TEST(SystemColorsTest, SystemColoursResolveThroughTheInstalledPalette)
{
    EXPECT_EQ(ColorToRGB(RGB(1, 2, 3)), RGB(1, 2, 3));
    EXPECT_EQ(ColorToRGB(clNone), clNone);
    EXPECT_EQ(ColorToRGB(clWindow), clWhite);
    EXPECT_EQ(ColorToRGB(clWindowText), clBlack);
    // An identity palette exposes the index that is looked up: clHotLight must ask for 26.
    SetSystemColorResolver([](int32_t AIndex) { return TColor(AIndex); });
    EXPECT_EQ(ColorToRGB(clHotLight), 26u);
    SetSystemColorResolver(nullptr);
    EXPECT_EQ(ColorToRGB(clHighlight), DefaultSystemColor(13));
}
