#pragma once

// Small utility pieces shared by the whole engine.
namespace ulk
{

// Base for objects that own a unique resource (a window, a device, a file) and must never be copied.
class noncopyable
{
protected:
    noncopyable() = default;
    ~noncopyable() = default;

public:
    noncopyable(const noncopyable&) = delete;
    noncopyable& operator=(const noncopyable&) = delete;
};

} // namespace ulk
