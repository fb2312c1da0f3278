#pragma once

#include <deque>

#include <gtest/gtest.h>

#include "Platform/plat_window.h"
#include "Support/manual_clock.h"

// A message queue with a script: each message arrives at its time on the manual clock. Waiting moves the
// clock forward instead of sleeping, so a frame loop runs at full speed under test.
class FakePump : public plat::MessagePump
{
public:
    // A run that goes on past `limitMs` of game time is ended with a quit and a test failure.
    explicit FakePump(ManualClock& clock, std::uint32_t limitMs = 60000)
        : _clock(clock), _deadline(clock.Now() + limitMs)
    {
    }

    void At(std::uint32_t time, plat::Message msg) { _script.push_back({time, msg}); }

    bool Peek(plat::Message& msg) override
    {
        if (PastDeadline(msg))
            return true;
        if (!_posted.empty())
        {
            msg = _posted.front();
            _posted.pop_front();
            return true;
        }
        if (!_script.empty() && _script.front().time <= _clock.Now())
        {
            msg = _script.front().msg;
            _script.pop_front();
            return true;
        }
        return false;
    }

    plat::Message Wait() override
    {
        ++waits;
        plat::Message msg;
        if (Peek(msg))
            return msg;
        if (_script.empty())
        {
            ADD_FAILURE() << "the loop waits for a message that never comes";
            return plat::Message{plat::MsgType::Quit, 0, 0};
        }
        if (_script.front().time > _clock.Now())
            _clock.Set(_script.front().time);
        Peek(msg);
        return msg;
    }

    void WaitForMessage(std::uint32_t timeoutMs) override
    {
        ++timedWaits;
        if (!_posted.empty())
            return;
        std::uint32_t wake = _clock.Now() + timeoutMs;
        if (!_script.empty() && _script.front().time < wake)
            wake = _script.front().time > _clock.Now() ? _script.front().time : _clock.Now();
        _clock.Set(wake);
    }

    void Post(const plat::Message& msg) override { _posted.push_back(msg); }

    int waits = 0;
    int timedWaits = 0;

private:
    bool PastDeadline(plat::Message& msg)
    {
        if (static_cast<std::int32_t>(_clock.Now() - _deadline) <= 0)
            return false;
        ADD_FAILURE() << "the scene ran past the test's time limit";
        msg = plat::Message{plat::MsgType::Quit, 0, 0};
        return true;
    }

    struct Scripted
    {
        std::uint32_t time;
        plat::Message msg;
    };
    ManualClock& _clock;
    std::uint32_t _deadline;
    std::deque<Scripted> _script;
    std::deque<plat::Message> _posted;
};

// Installs a message queue for the life of the guard.
class ScopedPump
{
public:
    explicit ScopedPump(plat::MessagePump& pump) : _previous(plat::SetMessagePump(&pump)) {}
    ~ScopedPump() { plat::SetMessagePump(_previous); }
    ScopedPump(const ScopedPump&) = delete;
    ScopedPump& operator=(const ScopedPump&) = delete;

private:
    plat::MessagePump* _previous;
};
