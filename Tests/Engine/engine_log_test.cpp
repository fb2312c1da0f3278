/*
 * Checks the HTML game log: each CLog writes a fixed header when it opens its file, appends one
 * table row per message with a timestamp, a level colour and the text, and writes a footer when it
 * is destroyed. The two helpers read the file back. LastRowText cuts out the text of the newest
 * row, and CountRows counts rows by their table tag. Other tests cover how long texts are cut,
 * logs that cannot be written, and the VERIFY and ERROR_THROW macros, which write to the global
 * log from GetLog().
 */
#include "Engine/engine_log.h"

#include <regex>
#include <string>

#include <gtest/gtest.h>

#include "Support/expect_throw.h"
#include "Support/temp_dir.h"

namespace
{

// The exact opening of every log file; tests compare it as a prefix, and after a restart as the
// whole file.
const char* const kHeader = "<Title>Log File</Title><Html> <Body BgColor = Cornsilk>"
                            "<B><Font Size = 3 Color = DarkBlue Face = Verdana>Game Log File</B><BR><BR>";

// The message text of the last row written to a log file.
std::string LastRowText(const std::string& path)
{
    std::string text = ReadFileText(path);
    // Both markers are searched from the end, so only the newest row is cut out.
    auto start = text.rfind(" Face = Verdana>");
    auto end = text.rfind("</Font></td></tr></Table>");
    // No complete row yields an empty string, which the tests then see as a plain mismatch.
    if (start == std::string::npos || end == std::string::npos || end < start)
        return std::string();
    // Skips the marker itself: for a row ending in 'Face = Verdana>abc</Font></td></tr></Table>'
    // the result is "abc".
    start += std::string(" Face = Verdana>").size();
    return text.substr(start, end - start);
}

int CountRows(const std::string& path)
{
    std::string text = ReadFileText(path);
    int rows = 0;
    // Each row is its own table, and the header holds no '<Table', so an empty log counts 0;
    // searching from pos + 1 steps past each match.
    for (auto pos = text.find("<Table"); pos != std::string::npos; pos = text.find("<Table", pos + 1))
        ++rows;
    return rows;
}

} // namespace

TEST(Log, WritesHeaderThenOneExactRowPerMessage)
{
    TempDir dir;
    std::string path = dir.File("log.html");
    CLog log(path);
    log.Info("Engine %s.", "initialized");
    std::string text = ReadFileText(path);
    ASSERT_EQ(text.rfind(kHeader, 0), 0u) << text;
    // regex_match must cover everything after the header, so the pattern pins exactly one row: the
    // timestamp, the green time cell, the Info text in black and a single newline.
    std::regex row(
        "<Table cellspacing=0 cellpadding=0 border=0><tr><td width='18%'><Font Size = 1 Color = GREEN>"
        "\\d{2}\\.\\d{2}\\.\\d{4} \\d{2}:\\d{2}:\\d{2}\\.\\d{3}&nbsp;&nbsp;-&nbsp;&nbsp;</Font></td>"
        "<td align=left><Font Size = 1 Color = BLACK Face = Verdana>Engine initialized\\."
        "</Font></td></tr></Table>\n");
    EXPECT_TRUE(std::regex_match(text.substr(std::string(kHeader).size()), row)) << text;
}

TEST(Log, LevelsHaveTheirColours)
{
    struct Case
    {
        int level;
        const char* colour;
    };
    // Level 7 is not one of the named levels, and its row is expected in GREEN.
    const Case cases[] = {{llTrace, "DARKCYAN"},  {llInfo, "BLACK"}, {llSystem, "BLUE"},
                          {llWarning, "#FF00FF"}, {llError, "RED"},  {7, "GREEN"}};
    TempDir dir;
    CLog log(dir.File("log.html"));
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.level);
        EXPECT_STREQ(CLog::LevelColor(c.level), c.colour);
        // Bold rows wrap the text in <B>, so the search below can tie this row's colour to its own
        // text; rfind looks at the newest match first.
        log.MessageBold(c.level, "level %d", c.level);
        std::string text = ReadFileText(dir.File("log.html"));
        EXPECT_NE(text.rfind(std::string("Color = ") + c.colour + " Face = Verdana><B>level " +
                             std::to_string(c.level) + "</B>"),
                  std::string::npos);
    }
}

// A log the game cannot write (a folder that is not there or read-only, a device in its place) says why once
// on standard error and sends every message there, without the page's mark-up.
TEST(Log, AFileThatCannotBeWrittenSendsTheMessagesToStandardError)
{
    struct Case
    {
        const char* what;
        std::string path;
        std::string named; // the first line on standard error
    };
    TempDir dir;
    const Case cases[] = {
        {"a folder that is not there", dir.File("missing/log.html"),
         "Warning: the folder " + dir.File("missing/") +
             " cannot be written; the log goes to standard error.\n"},
        {"a device in the log's place", "/dev/full",
         "Warning: /dev/full is not a regular file; the log goes to standard error.\n"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // The log lives in an inner block so that its destructor runs before the capture stops,
        // and anything written on closing is checked too.
        testing::internal::CaptureStderr();
        {
            CLog log(c.path);
            log.Error("Error: failed to write %s!", "Profiles.xml");
            // Angle brackets in a message must come out unchanged on standard error.
            log.InfoBold("Saving %s...", "<Profiles>");
            EXPECT_TRUE(log.IsOnStderr());
        }
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(err.rfind(c.named, 0), 0u) << err;
        // Searching from index 1 skips the leading warning, so any second "Warning" means the
        // cause was told again.
        EXPECT_EQ(err.find("Warning", 1), std::string::npos) << "the cause is told once:\n" << err;
        // Messages on standard error are indented by two spaces.
        EXPECT_NE(err.find("  Error: failed to write Profiles.xml!\n"), std::string::npos) << err;
        EXPECT_NE(err.find("  Saving <Profiles>...\n"), std::string::npos) << err;
        EXPECT_EQ(err.find("Font"), std::string::npos) << err;
    }
}

TEST(Log, PlainMessageAtTraceLevelWritesNothing)
{
    TempDir dir;
    CLog log(dir.File("log.html"));
    // An llTrace Message writes no row, while the llInfo one does.
    log.Message(llTrace, "hidden");
    log.Message(llInfo, "shown");
    EXPECT_EQ(CountRows(dir.File("log.html")), 1);
}

TEST(Log, CutsLongTextsAndAddsAsMuchOfTheSuffixAsFits)
{
    TempDir dir;
    std::string path = dir.File("log.html");
    CLog log(path);

    log.Info("%s", std::string(300, 'a').c_str());
    // A plain row keeps at most 255 characters of text: 300 become 255.
    EXPECT_EQ(LastRowText(path), std::string(255, 'a'));

    log.InfoBold("%s", std::string(300, 'b').c_str());
    // The opening <B> counts toward the same 255: 3 + 252 = 255.
    EXPECT_EQ(LastRowText(path), "<B>" + std::string(252, 'b'));

    log.WarningAt(12, "game.cpp", "%s", "x");
    // WarningAt appends the place in grey after the text.
    EXPECT_EQ(LastRowText(path), "x<Font Color = DARKGRAY>  [game.cpp, line 12]</Font>");

    log.WarningAt(12, "game.cpp", "%s", std::string(490, 'c').c_str());
    // Here the limit is 500: 490 characters of text leave room for only 10 of the suffix.
    EXPECT_EQ(LastRowText(path), std::string(490, 'c') + "<Font Colo");

    // A text that did not fit gets no suffix at all.
    log.ErrorAt(12, "game.cpp", "%s", std::string(600, 'd').c_str());
    EXPECT_EQ(LastRowText(path), std::string(500, 'd'));
}

TEST(Log, DataTextIsNeverAFormat)
{
    TempDir dir;
    std::string path = dir.File("log.html");
    CLog log(path);
    // The data goes in through "%s", so its own percent signs must be written literally and never
    // expanded.
    log.Error("%s", "100%s %n %d");
    EXPECT_EQ(LastRowText(path), "100%s %n %d");
}

TEST(Log, SeparatorIsAHorizontalRule)
{
    TempDir dir;
    CLog log(dir.File("log.html"));
    log.Separator();
    EXPECT_EQ(LastRowText(dir.File("log.html")), "<hr width=100% noshade size='1px'>");
}

TEST(Log, SecondStartEmptiesTheOldLogAndFooterEndsIt)
{
    TempDir dir;
    std::string path = dir.File("log.html");
    {
        // The first log is destroyed at the end of the block, which writes the footer.
        CLog first(path);
        first.Info("first run");
    }
    EXPECT_NE(ReadFileText(path).find("</Body> </Html>"), std::string::npos);
    // Opening the same path again truncates it, so only the new header remains.
    CLog second(path);
    std::string text = ReadFileText(path);
    EXPECT_EQ(text.find("first run"), std::string::npos);
    EXPECT_EQ(text, kHeader);
}

TEST(Log, UnwritableFolderLosesMessagesButNothingElse)
{
    // A folder that is really a file: nobody, not even root, can write below it.
    TempDir dir;
    // A regular file stands where the folder should be, so no path below it can be opened.
    WriteFileText(dir.File("blocked"), "x");
    std::string path = dir.File("blocked") + "/log.html";
    CLog log(path);
    log.Info("lost");
    log.ErrorAt(1, "x.cpp", "lost too");
    log.LogSystemInfo();
    EXPECT_FALSE(log.IsDisabled()); // each message tries again
    // The blocking file keeps its one character; nothing was written into it.
    EXPECT_EQ(ReadFileText(dir.File("blocked")), "x");
}

TEST(Log, MissingFolderKeepsTheGameRunning)
{
    // Writes to an absent folder must not throw; SUCCEED marks that the end was reached.
    CLog log("/nonexistent-folder-for-kelmirane/log.html");
    log.Info("lost");
    log.Separator();
    log.LogSystemInfo();
    SUCCEED();
}

TEST(Log, EmptyPathSwitchesTheLogOff)
{
    // An empty path starts the log disabled, and Disable(false) is expected to answer true.
    CLog log("");
    EXPECT_TRUE(log.IsDisabled());
    EXPECT_TRUE(log.Disable(false));
}

TEST(Log, SystemSectionNamesTheMachine)
{
    TempDir dir;
    std::string path = dir.File("log.html");
    CLog log(path);
    log.LogSystemInfo();
    std::string text = ReadFileText(path);
    EXPECT_NE(text.find("<B>Operating System</B>"), std::string::npos);
    EXPECT_NE(text.find("<B>CPU info</B>"), std::string::npos);
    EXPECT_NE(text.find("<B>Memory status</B>"), std::string::npos);
    // Memory figures are whole megabytes; the regex accepts any digits.
    EXPECT_TRUE(std::regex_search(text, std::regex("Physical Memory \\(free/total\\): \\d+Mb / \\d+Mb")));
    EXPECT_TRUE(std::regex_search(text, std::regex("Page File \\(free/total\\): \\d+Mb / \\d+Mb")));
}

TEST(CheckMacros, VerifyLogsAndGoesOn)
{
    int x = 0;
    VERIFY(x > 0);
    // __LINE__ - 1 is the line holding VERIFY, the place the macro records.
    int line = __LINE__ - 1;
    std::string row = LastRowText(GetLog().GetPath());
    // The place is the project's own path, never the folder the game was built in.
    EXPECT_EQ(row, "Verify {x > 0} failed<Font Color = DARKGRAY>  [Tests/Engine/engine_log_test.cpp, line " +
                       std::to_string(line) + "]</Font>");
    // The colour shared with llWarning shows that a failed VERIFY is logged as a warning.
    EXPECT_NE(ReadFileText(GetLog().GetPath()).rfind("Color = #FF00FF Face = Verdana>Verify {x > 0}"),
              std::string::npos);
}

TEST(CheckMacros, VerifyThrowCarriesTheExpression)
{
    const void* p_d3d = nullptr;
    // The exception text starts with lowercase "verify", while the log row starts with "Verify".
    EXPECT_THROW_TEXT(VERIFY_THROW(p_d3d != NULL), std::exception, "verify {p_d3d != NULL} failed");
    EXPECT_NE(LastRowText(GetLog().GetPath()).find("Verify {p_d3d != NULL} failed"), std::string::npos);
}

TEST(CheckMacros, ErrorThrowKeepsTheQuotationMarks)
{
    // The argument is a string literal, and its quotation marks stay in both the exception and the
    // log row.
    EXPECT_THROW_TEXT(ERROR_THROW("no languages found!"), std::exception, "\"no languages found!\"");
    EXPECT_EQ(
        LastRowText(GetLog().GetPath()).rfind("Error: \"no languages found!\"<Font Color = DARKGRAY>", 0),
        0u);
}

TEST(CheckMacros, TrueConditionsWriteNothing)
{
    // Rows are counted before and after, so a true condition must add none.
    int rows = CountRows(GetLog().GetPath());
    VERIFY(1 + 1 == 2);
    VERIFY_THROW(true);
    EXPECT_EQ(CountRows(GetLog().GetPath()), rows);
}
