#include "Engine/engine_except.h"

#include <string>

#include "Engine/engine_log.h"

win32_exception::win32_exception(const plat::FaultRecord& record)
    : std::runtime_error(plat::FaultMessage(record.code)), _where(record.address), _code(record.code)
{
}

access_violation::access_violation(const plat::FaultRecord& record)
    : win32_exception(record), _write(record.write), _badAddress(record.accessed)
{
}

void TranslateFault(const plat::FaultRecord& record)
{
    if (record.code == plat::kFaultAccessViolation)
        throw access_violation(record);
    throw win32_exception(record);
}

void InstallSETranslator()
{
    CLog& log = GetLog();
    // The crash row is the log's own error row with the message cut out of it, written without any
    // allocation by the handler.
    const char* marker = "\x01";
    std::string row = CLog::FormatRow(llError, "crash", marker);
    size_t at = row.find(marker);
    std::string path = log.IsDisabled() ? std::string() : log.GetPath();
    plat::InstallFaultHandlers(path, row.substr(0, at), row.substr(at + 1));
    plat::SetFaultRowsToStderr(log.IsOnStderr());
}
