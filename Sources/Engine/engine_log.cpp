#include "Engine/engine_log.h"

#include <cstdio>
#include <cstring>

#include "Platform/plat_system.h"

namespace
{

constexpr size_t kPlainLimit = 255; // characters of a plain or bold message
constexpr size_t kAtLimit = 500;    // characters of a message with its source place

// Formats into at most limit characters; a longer text is cut.
std::string FormatCut(size_t limit, const char* format, va_list args) KEL_PRINTF(2, 0);
std::string FormatCut(size_t limit, const char* format, va_list args)
{
    std::string buffer(limit + 1, '\0');
    va_list copy;
    va_copy(copy, args);
    int written = std::vsnprintf(buffer.data(), buffer.size(), format, copy);
    va_end(copy);
    if (written < 0)
        return std::string();
    buffer.resize(std::min(static_cast<size_t>(written), limit));
    return buffer;
}

const char* const kRowStart = "<Table cellspacing=0 cellpadding=0 border=0><tr><td width='18%'>"
                              "<Font Size = 1 Color = GREEN>";
const char* const kRowMiddle = "&nbsp;&nbsp;-&nbsp;&nbsp;</Font></td><td align=left><Font Size = 1 Color = ";
const char* const kRowEnd = "</Font></td></tr></Table>";

} // namespace

// The user data folder is "Vornel/Kelmirane/" under the user's data home. When no data home can be found
// the path stays empty and every file goes to the working folder. A folder that cannot be created leaves
// the path as it is: each write then fails on its own and the game goes on.
void UserDataDir::Fill()
{
    if (filled)
        return;
    filled = true;
    std::string base = plat::GetDataHome();
    if (base.empty())
        return;
    path = base + "/Vornel";
    plat::MakeDirectory(path);
    path += "/Kelmirane";
    plat::MakeDirectory(path);
    path += "/";
}

UserDataDir& GetUserDataDir()
{
    static UserDataDir dir = []
    {
        UserDataDir d;
        d.Fill();
        return d;
    }();
    return dir;
}

static std::string LogFilePath()
{
    try
    {
        return GetUserDataDir().path + "log.html";
    }
    catch (...)
    {
        return std::string(); // no log for this run
    }
}

namespace
{
bool g_logAppends = false;
}

void SetLogAppendMode(bool append)
{
    g_logAppends = append;
}

CLog& GetLog()
{
    static CLog log(LogFilePath(), g_logAppends);
    return log;
}

CLog::CLog(const std::string& path, bool append) : _path(path), _append(append)
{
    if (_path.empty())
    {
        // No place to write: the game runs on without a log.
        _disabled = true;
        return;
    }
    if (append)
        return;
    // Never a wait: a pipe in the log's place must not hold the start, and a link there is replaced by the
    // log itself, never followed.
    plat::FileFault fault = plat::FileFault::kNone;
    FILE* f = plat::OpenFileToWrite(_path, plat::WriteOpen::kReplace, &fault);
    _not_a_file = fault == plat::FileFault::kNotAFile;
    if (!f || std::fclose(f) != 0)
        ToStderr();
    Append("<Title>Log File</Title>");
    Append("<Html> <Body BgColor = Cornsilk>");
    Append("<B><Font Size = 3 Color = DarkBlue Face = Verdana>Game Log File</B><BR><BR>");
}

CLog::~CLog()
{
    // The footer is only the page's frame: a log that cannot take it any more has nothing to say on
    // standard error.
    if (!_append && !_disabled && !_to_stderr)
        AppendToFile("<Title>Log File</Title></Body> </Html>");
    _disabled = true;
}

bool CLog::Disable(bool disable)
{
    if (disable)
        _disabled = true;
    return _disabled;
}

const char* CLog::LevelColor(int level)
{
    switch (level)
    {
    case llTrace:
        return "DARKCYAN";
    case llInfo:
        return "BLACK";
    case llSystem:
        return "BLUE";
    case llWarning:
        return "#FF00FF";
    case llError:
        return "RED";
    default:
        return "GREEN";
    }
}

void CLog::ToStderr()
{
    if (_to_stderr)
        return;
    _to_stderr = true;
    if (_not_a_file)
    {
        std::fprintf(stderr, "Warning: %s %s; the log goes to standard error.\n", _path.c_str(),
                     plat::DescribeFileFault(plat::FileFault::kNotAFile));
        return;
    }
    const std::size_t slash = _path.rfind('/');
    const std::string folder = slash == std::string::npos ? "./" : _path.substr(0, slash + 1);
    std::fprintf(stderr, "Warning: the folder %s cannot be written; the log goes to standard error.\n",
                 folder.c_str());
}

bool CLog::AppendToFile(const std::string& text)
{
    plat::FileFault fault = plat::FileFault::kNone;
    FILE* f = plat::OpenFileToWrite(_path, plat::WriteOpen::kAppend, &fault);
    _not_a_file = fault == plat::FileFault::kNotAFile;
    if (!f)
        return false;
    const bool written = std::fputs(text.c_str(), f) >= 0;
    return std::fclose(f) == 0 && written;
}

void CLog::Append(const char* text)
{
    // The page's frame means nothing on standard error.
    if (_disabled || _to_stderr)
        return;
    if (!AppendToFile(text))
        ToStderr();
}

void CLog::WriteRow(int level, const char* text)
{
    if (_disabled)
        return;
    plat::LocalTime t = plat::GetLocalTime();
    char stamp[64];
    std::snprintf(stamp, sizeof(stamp), "%02i.%02i.%i %02i:%02i:%02i.%03i", t.day, t.month, t.year, t.hour,
                  t.minute, t.second, t.millisecond);
    // A folder the game cannot write (read-only, a full disk) still leaves the player's errors somewhere.
    if (!_to_stderr && AppendToFile(FormatRow(level, stamp, text)))
        return;
    ToStderr();
    std::fprintf(stderr, "%s  %s\n", stamp, PlainText(text).c_str());
}

std::string CLog::PlainText(const char* text)
{
    // Only the log's own mark-up goes; any other '<' belongs to the message (an XML element's name).
    static const char* const kTags[] = {"<B>", "</B>", "<Font ", "</Font>", "<hr "};
    std::string plain;
    for (const char* p = text; *p;)
    {
        bool tag = false;
        for (const char* t : kTags)
            tag = tag || std::strncmp(p, t, std::strlen(t)) == 0;
        const char* close = tag ? std::strchr(p, '>') : nullptr;
        if (close)
            p = close + 1;
        else
            plain += *p++;
    }
    return plain;
}

std::string CLog::FormatRow(int level, const char* stamp, const char* text)
{
    return std::string(kRowStart) + stamp + kRowMiddle + LevelColor(level) + " Face = Verdana>" + text +
           kRowEnd + "\n";
}

void CLog::Plain(int level, const char* format, va_list args)
{
    if (_disabled || !format)
        return;
    WriteRow(level, FormatCut(kPlainLimit, format, args).c_str());
}

void CLog::Bold(int level, const char* format, va_list args)
{
    if (_disabled || !format)
        return;
    // The caller's format is wrapped first, so its own conversions still apply.
    std::string wrapped = "<B>" + std::string(format) + "</B>";
    if (wrapped.size() > kPlainLimit)
        wrapped.resize(kPlainLimit);
#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
#endif
    WriteRow(level, FormatCut(kPlainLimit, wrapped.c_str(), args).c_str());
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif
}

void CLog::At(int level, int line, const char* file, const char* format, va_list args)
{
    if (_disabled || !format)
        return;
    va_list copy;
    va_copy(copy, args);
    int full = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    std::string text = FormatCut(kAtLimit, format, args);
    bool fitted = full >= 0 && static_cast<size_t>(full) < kAtLimit;
    if (fitted && !text.empty() && file)
    {
        char suffix[kAtLimit + 64];
        std::snprintf(suffix, sizeof(suffix), "<Font Color = DARKGRAY>  [%s, line %d]</Font>", file, line);
        text += suffix;
        if (text.size() > kAtLimit)
            text.resize(kAtLimit);
    }
    WriteRow(level, text.c_str());
}

#define KEL_FORWARD(call)                                                                                    \
    va_list args;                                                                                            \
    va_start(args, format);                                                                                  \
    call;                                                                                                    \
    va_end(args)

void CLog::Message(int level, const char* format, ...)
{
    if (level == llTrace)
        return;
    KEL_FORWARD(Plain(level, format, args));
}

void CLog::MessageBold(int level, const char* format, ...)
{
    KEL_FORWARD(Bold(level, format, args));
}

void CLog::Info(const char* format, ...)
{
    KEL_FORWARD(Plain(llInfo, format, args));
}

void CLog::InfoBold(const char* format, ...)
{
    KEL_FORWARD(Bold(llInfo, format, args));
}

void CLog::Warning(const char* format, ...)
{
    KEL_FORWARD(Plain(llWarning, format, args));
}

void CLog::WarningAt(int line, const char* file, const char* format, ...)
{
    KEL_FORWARD(At(llWarning, line, file, format, args));
}

void CLog::Error(const char* format, ...)
{
    KEL_FORWARD(Plain(llError, format, args));
}

void CLog::ErrorBold(const char* format, ...)
{
    KEL_FORWARD(Bold(llError, format, args));
}

void CLog::ErrorAt(int line, const char* file, const char* format, ...)
{
    KEL_FORWARD(At(llError, line, file, format, args));
}

#undef KEL_FORWARD

void CLog::Separator()
{
    Message(llInfo, "<hr width=100%c noshade size='1px'>", '%');
}

void CLog::WriteRaw(const char* text)
{
    if (text)
        Append(text);
}

void CLog::LogSystemInfo()
{
    plat::SystemInfo info = plat::GetSystemInfo();
    Separator();
    MessageBold(llSystem, "Operating System");
    Message(llSystem, "%s", info.osName.c_str());
    Message(llInfo, " ");
    MessageBold(llSystem, "CPU info");
    if (!info.cpuVendor.empty())
        Message(llSystem, "%-31s Approx %iMhz", info.cpuVendor.c_str(), info.cpuMhz);
    LogMemoryStatus();
    Separator();
}

void CLog::LogMemoryStatus()
{
    plat::SystemInfo info;
    plat::GetMemoryInfo(info);
    Message(llSystem, " ");
    MessageBold(llSystem, "Memory status");
    Message(llSystem, "Physical Memory (free/total): %iMb / %iMb", static_cast<int>(info.physFree >> 20),
            static_cast<int>(info.physTotal >> 20));
    Message(llSystem, "Page File (free/total): %iMb / %iMb", static_cast<int>(info.swapFree >> 20),
            static_cast<int>(info.swapTotal >> 20));
}
