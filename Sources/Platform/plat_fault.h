#pragma once

#include <cstdint>
#include <string>

// Faults of the game's own code (bad memory access, division by zero, illegal instruction) and the program
// aborting itself (a library's failed check, an exception no handler takes). On Linux a fault cannot be
// resumed, so the handler only writes the crash rows into the log and ends the process with the number of
// the stage that was running, as a failed stage would.
namespace plat
{

// The fault codes the game's exception types know.
constexpr std::uint32_t kFaultAccessViolation = 0xC0000005;
constexpr std::uint32_t kFaultIllegalInstruction = 0xC000001D;
constexpr std::uint32_t kFaultFloatInvalid = 0xC0000090;
constexpr std::uint32_t kFaultFloatDivide = 0xC000008E;
constexpr std::uint32_t kFaultIntDivide = 0xC0000094;
constexpr std::uint32_t kFaultIntOverflow = 0xC0000095;
// The program ended itself: an abort.
constexpr std::uint32_t kFaultAbort = 0x40000015;

// What a fault was: its code, where it happened, and for an access violation whether it was a write and
// which address was accessed.
struct FaultRecord
{
    std::uint32_t code = 0;
    std::uintptr_t address = 0;
    bool write = false;
    std::uintptr_t accessed = 0;
};

// The record of a signal, from its number, its siginfo code and address, and the address of the
// instruction that faulted. The record's address is that instruction; a memory fault also names the
// address it accessed.
FaultRecord FaultFromSignal(int signal, int signalCode, std::uintptr_t faultAddress,
                            std::uintptr_t instructionAddress);

// "Access violation", "Division by zero" or "Win32 exception".
const char* FaultMessage(std::uint32_t code);

// The number of the program's stage now running; the fault handler exits with it.
void SetFaultStage(int stage);
int GetFaultStage();

// Where the game is running, named in the crash row: a string that lives for the whole run ("WinMain", or
// the scene loop's name with inSceneLoop set, whose fault row ends the game rather than a stage).
void SetFaultPlace(const char* place, bool inSceneLoop);

// Installs the handlers for SIGSEGV, SIGFPE, SIGILL, SIGBUS and SIGABRT on an alternate stack. A fault
// appends two rows, each between rowStart and rowEnd, to the file at logPath (empty: nothing is written): the
// fault with its place, then the stage that crashed (or the scene loop's end); then it exits with the stage
// number (128 + the signal before the first stage). Where the file cannot be written, or the rows are sent
// to standard error (below), they go there as plain lines. Everything the handler needs is copied here, so
// it allocates nothing.
void InstallFaultHandlers(const std::string& logPath, const std::string& rowStart, const std::string& rowEnd);

// The log's rows go to standard error rather than its file: so do a fault's.
void SetFaultRowsToStderr(bool toStderr);

// What the player reads on standard error when a fault ends the game (a line, copied here so the handler
// allocates nothing); empty: nothing.
void SetFaultReport(const std::string& text);

// The display's connection (its server's socket), -1 for none. A fault found with the server's end of it
// closed comes of the display's loss (a graphics driver faults when its server ends under it): the player
// reads the display-lost report instead (a line, copied here), and the log says the display was lost.
void SetFaultDisplayConnection(int fd);
void SetFaultDisplayLostReport(const std::string& text);

} // namespace plat
