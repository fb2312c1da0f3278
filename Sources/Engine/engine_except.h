#pragma once

#include <cstdint>
#include <stdexcept>

#include "Platform/plat_fault.h"

// A fault of the game's own code (division by zero, illegal instruction...) as an exception, so that the
// code that reports failures can name it like any other. Carries the place of the fault and its code.
class win32_exception : public std::runtime_error
{
public:
    explicit win32_exception(const plat::FaultRecord& record);
    ~win32_exception() override = default;

    std::uintptr_t where() const { return _where; }
    std::uint32_t code() const { return _code; }

private:
    std::uintptr_t _where;
    std::uint32_t _code;
};

// A bad memory access: whether it was a write, and the address that was accessed.
class access_violation : public win32_exception
{
public:
    explicit access_violation(const plat::FaultRecord& record);

    bool isWrite() const { return _write; }
    std::uintptr_t badAddress() const { return _badAddress; }

private:
    bool _write;
    std::uintptr_t _badAddress;
};

// Turns a fault record into its exception: an access_violation for a bad memory access, a win32_exception
// for every other fault.
[[noreturn]] void TranslateFault(const plat::FaultRecord& record);

// Called first by the entry function. A fault cannot be resumed on Linux, so instead of throwing, the
// handler writes a crash row naming the fault and the running stage into the log and ends the process with
// the stage's number.
void InstallSETranslator();
