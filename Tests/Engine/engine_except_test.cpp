#include "Engine/engine_except.h"

#include <csignal>

#include <gtest/gtest.h>

#include "Engine/engine_log.h"
#include "Support/temp_dir.h"

TEST(Fault, SignalsBecomeTheGameExceptions)
{
    struct Case
    {
        int signal;
        int code;
        const char* message;
        bool accessViolation;
    };
    const Case cases[] = {
        {SIGSEGV, SEGV_MAPERR, "Access violation", true}, {SIGBUS, BUS_ADRERR, "Access violation", true},
        {SIGFPE, FPE_INTDIV, "Division by zero", false},  {SIGFPE, FPE_FLTDIV, "Division by zero", false},
        {SIGFPE, FPE_FLTINV, "Win32 exception", false},   {SIGILL, ILL_ILLOPC, "Win32 exception", false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.message);
        plat::FaultRecord record = plat::FaultFromSignal(c.signal, c.code, 0);
        try
        {
            TranslateFault(record);
        }
        catch (const access_violation& e)
        {
            EXPECT_TRUE(c.accessViolation);
            EXPECT_STREQ(e.what(), c.message);
            EXPECT_FALSE(e.isWrite()); // a read of the null pointer
            EXPECT_EQ(e.badAddress(), 0u);
        }
        catch (const win32_exception& e)
        {
            EXPECT_FALSE(c.accessViolation);
            EXPECT_STREQ(e.what(), c.message);
            EXPECT_EQ(e.code(), record.code);
        }
    }
    // The stage handlers catch them as ordinary failures.
    EXPECT_THROW(TranslateFault(plat::FaultFromSignal(SIGFPE, FPE_INTDIV, 0)), std::runtime_error);
}

TEST(FaultDeathTest, FaultWritesACrashRowAndExitsWithTheStage)
{
    GTEST_FLAG_SET(death_test_style, "fast"); // the child must see this test's folder and log
    TempDir dir;
    std::string path = dir.File("crash.html");
    EXPECT_EXIT(
        {
            plat::InstallFaultHandlers(path, "<row>", "</row>\n");
            plat::SetFaultStage(3);
            std::raise(SIGSEGV);
        },
        testing::ExitedWithCode(3), "");
    EXPECT_EQ(ReadFileText(path), "<row>Crush with exception raised: Access violation at 0: Bad read on 0 "
                                  "(WinMain, SIGSEGV)</row>\n<row>Application crushed on stage 3.</row>\n");
    EXPECT_EXIT(
        {
            plat::InstallFaultHandlers(path, "", "\n");
            plat::SetFaultStage(4);
            plat::SetFaultPlace("CAppGame::RunGame", true);
            std::raise(SIGFPE);
        },
        testing::ExitedWithCode(4), "");
    EXPECT_NE(
        ReadFileText(path).find("Crush with exception raised: Win32 exception (code C0000090) at 0 "
                                "(CAppGame::RunGame, SIGFPE)\nExit game: application crushed by program "
                                "bug.\n"),
        std::string::npos);
    EXPECT_EXIT(
        {
            plat::InstallFaultHandlers(path, "", "\n");
            plat::SetFaultStage(0);
            std::raise(SIGFPE);
        },
        testing::ExitedWithCode(128 + SIGFPE), "");
}

TEST(FaultDeathTest, InstalledTranslatorWritesIntoTheLog)
{
    GTEST_FLAG_SET(death_test_style, "fast"); // the child must see this test's folder and log
    std::string log = GetLog().GetPath();
    EXPECT_EXIT(
        {
            InstallSETranslator();
            plat::SetFaultStage(4);
            std::raise(SIGILL);
        },
        testing::ExitedWithCode(4), "");
    std::string text = ReadFileText(log);
    EXPECT_NE(
        text.find(
            "Color = RED Face = Verdana>Crush with exception raised: Win32 exception (code C000001D) at 0 "
            "(WinMain, SIGILL)</Font></td></tr></Table>\n"),
        std::string::npos);
}
