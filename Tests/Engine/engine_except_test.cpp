#include "Engine/engine_except.h"

#include <csignal>
#include <cstdint>
#include <filesystem>
#include <string>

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
    // A null-pointer read by the instruction at 0x401A2C; the other faults name that instruction too.
    constexpr std::uintptr_t instruction = 0x401A2C;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.message);
        plat::FaultRecord record = plat::FaultFromSignal(c.signal, c.code, 0, instruction);
        try
        {
            TranslateFault(record);
        }
        catch (const access_violation& e)
        {
            EXPECT_TRUE(c.accessViolation);
            EXPECT_STREQ(e.what(), c.message);
            EXPECT_EQ(e.where(), instruction);
            EXPECT_FALSE(e.isWrite());
            EXPECT_EQ(e.badAddress(), 0u);
        }
        catch (const win32_exception& e)
        {
            EXPECT_FALSE(c.accessViolation);
            EXPECT_STREQ(e.what(), c.message);
            EXPECT_EQ(e.code(), record.code);
            EXPECT_EQ(e.where(), instruction);
        }
    }
    // The stage handlers catch them as ordinary failures.
    EXPECT_THROW(TranslateFault(plat::FaultFromSignal(SIGFPE, FPE_INTDIV, 0, instruction)),
                 std::runtime_error);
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

// Where the log cannot be written (a folder or a pipe in its place, a folder that takes no files) or its rows
// already go to standard error, a fault's rows go there too, as the log's own lines do.
TEST(FaultDeathTest, FaultRowsGoToStandardErrorWhereTheLogsRowsGo)
{
    GTEST_FLAG_SET(death_test_style, "fast"); // the child must see this test's folder
    TempDir dir;
    const std::string file = dir.File("crash.html");
    const char* const rows = "crash  Crush with exception raised: Access violation at 0: Bad read on 0 "
                             "\\(WinMain, SIGSEGV\\)\ncrash  Application crushed on stage 3\\.\n";
    EXPECT_EXIT(
        {
            plat::InstallFaultHandlers(dir.Path(), "<row>", "</row>\n");
            plat::SetFaultStage(3);
            std::raise(SIGSEGV);
        },
        testing::ExitedWithCode(3), rows);
    EXPECT_EXIT(
        {
            plat::InstallFaultHandlers(file, "<row>", "</row>\n");
            plat::SetFaultRowsToStderr(true);
            plat::SetFaultStage(3);
            std::raise(SIGSEGV);
        },
        testing::ExitedWithCode(3), rows);
    EXPECT_FALSE(std::filesystem::exists(file)) << "the rows went into the file as well";
}

namespace
{

// A read through a pointer that points nowhere, as a bad pointer in the game's code would.
[[gnu::noinline]] int ReadThroughABadPointer()
{
    // Read through a volatile, so the compiler neither knows the address nor drops the read.
    volatile std::uintptr_t address = 0x10;
    return *reinterpret_cast<volatile int*>(address);
}

std::uintptr_t HexAfter(const std::string& text, const std::string& marker)
{
    size_t at = text.find(marker);
    return at == std::string::npos ? 0 : std::stoull(text.substr(at + marker.size()), nullptr, 16);
}

} // namespace

// A real memory fault names the instruction that faulted ("at") apart from the address it read ("on").
TEST(FaultDeathTest, AMemoryFaultNamesTheFaultingInstructionAndTheAddressItRead)
{
    GTEST_FLAG_SET(death_test_style, "fast"); // the child must see this test's folder and log
    TempDir dir;
    std::string path = dir.File("crash.html");
    EXPECT_EXIT(
        {
            plat::InstallFaultHandlers(path, "", "\n");
            plat::SetFaultStage(4);
            ReadThroughABadPointer();
        },
        testing::ExitedWithCode(4), "");
    const std::string row = ReadFileText(path);
    ASSERT_NE(row.find("Crush with exception raised: Access violation at "), std::string::npos) << row;
    EXPECT_NE(row.find(": Bad read on 10 (WinMain, SIGSEGV)\n"), std::string::npos) << row;
    // The instruction lies in the function that read, whatever the compiler made of it.
    const auto reader = reinterpret_cast<std::uintptr_t>(&ReadThroughABadPointer);
    const std::uintptr_t at = HexAfter(row, "Access violation at ");
    EXPECT_GE(at, reader) << row;
    EXPECT_LT(at, reader + 4096) << row;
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
