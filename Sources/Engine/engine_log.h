#pragma once

#include <cstdarg>
#include <stdexcept>
#include <string>

#include "Engine/ulk.h"

// Log levels; each is written in its own colour.
enum ELogLevel
{
    llTrace = 0,
    llInfo = 1,
    llSystem = 2,
    llWarning = 3,
    llError = 4
};

// The one folder the game writes into (settings, profiles, hiscores, log, screenshots). The path is empty
// (files go to the working folder) or ends with a slash, so a bare file name can be appended.
struct UserDataDir
{
    std::string path;
    bool filled = false;

    // Finds and creates the folder once per record.
    void Fill();
};

// The record, built and filled on first use.
UserDataDir& GetUserDataDir();

#if defined(__GNUC__)
#define KEL_PRINTF(fmtIndex, firstArg) __attribute__((format(printf, fmtIndex, firstArg)))
#else
#define KEL_PRINTF(fmtIndex, firstArg)
#endif

// The game's HTML log, "log.html" in the user data folder. Each message is one table row with a time stamp
// and the colour of its level. The file is opened and closed for every message, so the log survives a crash
// up to the last row. Built before anything else (through GetLog) and destroyed after everything else.
// When the file cannot be written (a read-only folder, a full disk), a line naming the folder and from then
// on every message, as plain text, go to standard error; the game never stops for the log.
class CLog : ulk::noncopyable
{
public:
    // Builds a log that writes to the given file, emptying it and writing the header; one that appends
    // adds its rows to the file as it stands.
    explicit CLog(const std::string& path, bool append = false);
    // Writes the footer and switches the log off.
    ~CLog();

    void Message(int level, const char* format, ...) KEL_PRINTF(3, 4);
    void MessageBold(int level, const char* format, ...) KEL_PRINTF(3, 4);
    void Info(const char* format, ...) KEL_PRINTF(2, 3);
    void InfoBold(const char* format, ...) KEL_PRINTF(2, 3);
    void Warning(const char* format, ...) KEL_PRINTF(2, 3);
    void WarningAt(int line, const char* file, const char* format, ...) KEL_PRINTF(4, 5);
    void Error(const char* format, ...) KEL_PRINTF(2, 3);
    void ErrorBold(const char* format, ...) KEL_PRINTF(2, 3);
    void ErrorAt(int line, const char* file, const char* format, ...) KEL_PRINTF(4, 5);
    void Separator();
    void LogSystemInfo();
    void LogMemoryStatus();
    void WriteRaw(const char* text);

    // Given true, switches the log off; given false, leaves it alone. Returns the state in both cases.
    bool Disable(bool disable);
    bool IsDisabled() const { return _disabled; }
    // Whether the messages go to standard error because the file could not be written.
    bool IsOnStderr() const { return _to_stderr; }
    const std::string& GetPath() const { return _path; }

    // The colour word of a level's rows.
    static const char* LevelColor(int level);
    // One whole row of the file, as the log writes it.
    static std::string FormatRow(int level, const char* stamp, const char* text);
    // A message without the log's own mark-up, as standard error shows it.
    static std::string PlainText(const char* text);

private:
    void Plain(int level, const char* format, va_list args) KEL_PRINTF(3, 0);
    void Bold(int level, const char* format, va_list args) KEL_PRINTF(3, 0);
    void At(int level, int line, const char* file, const char* format, va_list args) KEL_PRINTF(5, 0);
    void WriteRow(int level, const char* text);
    void Append(const char* text);
    bool AppendToFile(const std::string& text);
    void ToStderr();

    std::string _path;
    bool _disabled = false;
    bool _append = false;
    bool _to_stderr = false;
    // The last failed open met something other than a file at the log's name (a pipe, a device, a folder).
    bool _not_a_file = false;
};

// The process-wide log, built on first use from the user data folder.
CLog& GetLog();
// Before the first GetLog: the log adds to the file as it stands, without header or footer (a second copy
// of the game must not empty the running copy's log).
void SetLogAppendMode(bool append);

// Check macros: VERIFY logs a failed condition and goes on; VERIFY_THROW logs it and throws;
// ERROR_THROW logs an error text (written with its quotation marks) and throws that text.
#define VERIFY(expr)                                                                                         \
    do                                                                                                       \
    {                                                                                                        \
        if (!(expr))                                                                                         \
            GetLog().WarningAt(__LINE__, __FILE__, "Verify {%s} failed", #expr);                             \
    } while (0)

#define VERIFY_THROW(expr)                                                                                   \
    do                                                                                                       \
    {                                                                                                        \
        if (!(expr))                                                                                         \
        {                                                                                                    \
            GetLog().WarningAt(__LINE__, __FILE__, "Verify {%s} failed", #expr);                             \
            throw std::runtime_error("verify {" #expr "} failed");                                           \
        }                                                                                                    \
    } while (0)

#define ERROR_THROW(text)                                                                                    \
    do                                                                                                       \
    {                                                                                                        \
        GetLog().ErrorAt(__LINE__, __FILE__, "Error: %s", #text);                                            \
        throw std::runtime_error(#text);                                                                     \
    } while (0)
