#include "Platform/plat_fault.h"

#include <atomic>
#include <csignal>
#include <cstdlib>
#include <cstring>

#include <fcntl.h>
#include <poll.h>
#include <ucontext.h>
#include <unistd.h>

#include "Platform/plat_system.h"

namespace plat
{

namespace
{

volatile std::sig_atomic_t g_stage = 0;
// Where the game was running: a string literal, and whether that is the scene loop.
const char* volatile g_place = "WinMain";
volatile std::sig_atomic_t g_inSceneLoop = 0;

// Copies made at installation, read by the handler only.
constexpr size_t kTextMax = 1024;
char g_logPath[kTextMax];
char g_rowStart[kTextMax];
char g_rowEnd[kTextMax];
char g_report[kTextMax];
char g_displayLostReport[kTextMax];
volatile std::sig_atomic_t g_rowsToStderr = 0;
// The thread telling a fault, 0 before one.
std::atomic<pid_t> g_tellingThread{0};
// The display's connection while a window stands on X11 (-1 otherwise), looked at when a fault is told.
volatile std::sig_atomic_t g_displayConnection = -1;

void CopyText(char* to, const std::string& from)
{
    size_t n = from.size() < kTextMax - 1 ? from.size() : kTextMax - 1;
    std::memcpy(to, from.data(), n);
    to[n] = '\0';
}

// Async-signal-safe output: a growing line in a fixed buffer.
class Line
{
public:
    void Text(const char* s)
    {
        while (*s && _n < sizeof(_buf))
            _buf[_n++] = *s++;
    }
    void Number(long value)
    {
        char digits[24];
        int k = 0;
        unsigned long v =
            value < 0 ? 0ul - static_cast<unsigned long>(value) : static_cast<unsigned long>(value);
        do
            digits[k++] = static_cast<char>('0' + v % 10);
        while ((v /= 10) != 0 && k < 23);
        if (value < 0)
            digits[k++] = '-';
        while (k > 0 && _n < sizeof(_buf))
            _buf[_n++] = digits[--k];
    }
    void Hex(std::uintptr_t value)
    {
        bool started = false;
        for (int shift = static_cast<int>(sizeof(value) * 8) - 4; shift >= 0; shift -= 4)
        {
            unsigned d = static_cast<unsigned>(value >> shift) & 0xF;
            if (d || started || shift == 0)
            {
                started = true;
                char c = static_cast<char>(d < 10 ? '0' + d : 'A' + d - 10);
                if (_n < sizeof(_buf))
                    _buf[_n++] = c;
            }
        }
    }
    // Whether every byte was written.
    bool WriteTo(int fd) const
    {
        size_t done = 0;
        while (done < _n)
        {
            ssize_t w = write(fd, _buf + done, _n - done);
            if (w <= 0)
                return false;
            done += static_cast<size_t>(w);
        }
        return true;
    }

private:
    char _buf[4096];
    size_t _n = 0;
};

const char* SignalName(int signal)
{
    switch (signal)
    {
    case SIGSEGV:
        return "SIGSEGV";
    case SIGFPE:
        return "SIGFPE";
    case SIGILL:
        return "SIGILL";
    case SIGBUS:
        return "SIGBUS";
    case SIGABRT:
        return "SIGABRT";
    }
    return "signal";
}

bool IsMemoryFault(int signal)
{
    return signal == SIGSEGV || signal == SIGBUS;
}

// The program counter at which the fault stopped the game: the instruction that faulted.
std::uintptr_t InterruptedInstruction(const void* context)
{
#if defined(__x86_64__)
    return static_cast<std::uintptr_t>(static_cast<const ucontext_t*>(context)->uc_mcontext.gregs[REG_RIP]);
#elif defined(__aarch64__)
    return static_cast<std::uintptr_t>(static_cast<const ucontext_t*>(context)->uc_mcontext.pc);
#else
    (void)context;
    return 0;
#endif
}

// Whether the display's server has gone: its end of the connection is closed (a hang-up, or a read that
// would find the stream's end). poll is async-signal-safe and never waits here.
bool DisplayConnectionGone()
{
    const int fd = g_displayConnection;
    if (fd < 0)
        return false;
    pollfd connection{fd, POLLIN | POLLRDHUP, 0};
    return poll(&connection, 1, 0) == 1 && (connection.revents & (POLLHUP | POLLRDHUP | POLLERR)) != 0;
}

// The two rows the crash report writes for an exception, with the signal's name added, each between
// rowStart and rowEnd: the fault with its place, then the stage that crashed (or the scene loop's end). A
// fault with the display gone adds a third row that says so.
Line CrashRows(const FaultRecord& record, int signal, int stage, bool displayLost, const char* rowStart,
               const char* rowEnd)
{
    Line line;
    line.Text(rowStart);
    line.Text("Crush with exception raised: ");
    line.Text(FaultMessage(record.code));
    if (record.code == kFaultAccessViolation)
    {
        line.Text(" at ");
        line.Hex(record.address);
        line.Text(record.write ? ": Bad write on " : ": Bad read on ");
        line.Hex(record.accessed);
    }
    else
    {
        line.Text(" (code ");
        line.Hex(record.code);
        line.Text(") at ");
        line.Hex(record.address);
    }
    line.Text(" (");
    line.Text(g_place);
    line.Text(", ");
    line.Text(SignalName(signal));
    line.Text(")");
    line.Text(rowEnd);
    line.Text(rowStart);
    if (g_inSceneLoop)
        line.Text("Exit game: application crushed by program bug.");
    else
    {
        line.Text("Application crushed on stage ");
        line.Number(stage);
        line.Text(".");
    }
    line.Text(rowEnd);
    if (displayLost)
    {
        line.Text(rowStart);
        line.Text("Error: the display was lost in stage ");
        line.Number(stage);
        line.Text("; the game ends.");
        line.Text(rowEnd);
    }
    return line;
}

void OnFault(int signal, siginfo_t* info, void* context)
{
    int stage = g_stage;
    // One fault is told. A second one met while it is (an abort inside the handler) ends the process at once;
    // one on another thread waits for the first thread's end of the process.
    const pid_t thread = gettid();
    pid_t telling = 0;
    if (!g_tellingThread.compare_exchange_strong(telling, thread))
    {
        if (telling == thread)
            _exit(stage > 0 ? stage : 128 + signal);
        for (;;)
            pause();
    }
    // A signal sent by a process (si_code <= 0) is no fault: it has neither a faulting instruction nor a
    // fault address (that field holds the sender).
    bool fromKernel = info && info->si_code > 0;
    std::uintptr_t faultAddress = fromKernel ? reinterpret_cast<std::uintptr_t>(info->si_addr) : 0;
    std::uintptr_t instruction = fromKernel && context ? InterruptedInstruction(context) : 0;
    // Without the registers, an arithmetic or illegal-instruction fault still names its instruction in
    // si_addr; a memory fault names only the address it touched there.
    if (instruction == 0 && !IsMemoryFault(signal))
        instruction = faultAddress;
    FaultRecord record = FaultFromSignal(signal, info ? info->si_code : 0, faultAddress, instruction);
#if defined(__x86_64__)
    // The page-fault error code says whether the access was a write.
    if (context && record.code == kFaultAccessViolation && signal == SIGSEGV)
        record.write = (static_cast<ucontext_t*>(context)->uc_mcontext.gregs[REG_ERR] & 2) != 0;
#else
    (void)context;
#endif
    // A graphics driver can fault when the display's server ends under it: that is the display's loss.
    const bool displayLost = DisplayConnectionGone();
    // The rows go where the log's rows go: into its file, else (a folder that cannot be written, a pipe or a
    // folder in the log's place) to standard error as the log writes them there.
    bool written = false;
    if (g_logPath[0] && !g_rowsToStderr)
    {
        // Opened as the log always is: never through a link, never into a pipe or a device.
        const int fd = OpenToWrite(g_logPath, WriteOpen::kAppend);
        if (fd >= 0)
        {
            written = CrashRows(record, signal, stage, displayLost, g_rowStart, g_rowEnd).WriteTo(fd);
            close(fd);
        }
    }
    if (!written && (g_logPath[0] || g_rowsToStderr))
        CrashRows(record, signal, stage, displayLost, "crash  ", "\n").WriteTo(2);
    const char* told = displayLost && g_displayLostReport[0] ? g_displayLostReport : g_report;
    if (told[0])
    {
        Line report;
        report.Text(told);
        report.Text("\n");
        report.WriteTo(2);
    }
    _exit(stage > 0 ? stage : 128 + signal);
}

} // namespace

FaultRecord FaultFromSignal(int signal, int signalCode, std::uintptr_t faultAddress,
                            std::uintptr_t instructionAddress)
{
    FaultRecord r;
    r.address = instructionAddress;
    switch (signal)
    {
    case SIGSEGV:
    case SIGBUS:
        r.code = kFaultAccessViolation;
        r.accessed = faultAddress;
        break;
    case SIGFPE:
        if (signalCode == FPE_INTDIV)
            r.code = kFaultIntDivide;
        else if (signalCode == FPE_FLTDIV)
            r.code = kFaultFloatDivide;
        else if (signalCode == FPE_INTOVF)
            r.code = kFaultIntOverflow;
        else
            r.code = kFaultFloatInvalid;
        break;
    case SIGABRT:
        r.code = kFaultAbort;
        break;
    default:
        r.code = kFaultIllegalInstruction;
        break;
    }
    return r;
}

const char* FaultMessage(std::uint32_t code)
{
    switch (code)
    {
    case kFaultAccessViolation:
        return "Access violation";
    case kFaultFloatDivide:
    case kFaultIntDivide:
        return "Division by zero";
    }
    return "Win32 exception";
}

void SetFaultStage(int stage)
{
    g_stage = stage;
}

int GetFaultStage()
{
    return g_stage;
}

void SetFaultPlace(const char* place, bool inSceneLoop)
{
    g_place = place;
    g_inSceneLoop = inSceneLoop ? 1 : 0;
}

void SetFaultRowsToStderr(bool toStderr)
{
    g_rowsToStderr = toStderr ? 1 : 0;
}

void SetFaultReport(const std::string& text)
{
    CopyText(g_report, text);
}

void SetFaultDisplayLostReport(const std::string& text)
{
    CopyText(g_displayLostReport, text);
}

void SetFaultDisplayConnection(int fd)
{
    g_displayConnection = fd;
}

void InstallFaultHandlers(const std::string& logPath, const std::string& rowStart, const std::string& rowEnd)
{
    CopyText(g_logPath, logPath);
    CopyText(g_rowStart, rowStart);
    CopyText(g_rowEnd, rowEnd);

    // An overflowed stack cannot run the handler: give it a stack of its own, kept for the process's life.
    static void* altStack = nullptr;
    if (!altStack)
    {
        size_t size = 64 * 1024;
        altStack = std::malloc(size);
        if (altStack)
        {
            stack_t ss{};
            ss.ss_sp = altStack;
            ss.ss_size = size;
            sigaltstack(&ss, nullptr);
        }
    }
    struct sigaction sa
    {
    };
    sa.sa_sigaction = &OnFault;
    sa.sa_flags = SA_SIGINFO | SA_ONSTACK | SA_RESETHAND;
    sigemptyset(&sa.sa_mask);
    for (int signal : {SIGSEGV, SIGFPE, SIGILL, SIGBUS, SIGABRT})
        sigaction(signal, &sa, nullptr);
}

} // namespace plat
