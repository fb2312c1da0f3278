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

// Base that links every live object of a class into one process-wide chain: an object joins on construction
// and leaves on destruction, so the chain answers whether any object of the class is still alive.
template <typename T> class object_chain
{
protected:
    object_chain() : _chain_next(s_chain_head)
    {
        if (s_chain_head)
            s_chain_head->_chain_prev = this;
        s_chain_head = this;
    }
    ~object_chain()
    {
        if (_chain_prev)
            _chain_prev->_chain_next = _chain_next;
        else
            s_chain_head = _chain_next;
        if (_chain_next)
            _chain_next->_chain_prev = _chain_prev;
    }

public:
    object_chain(const object_chain&) = delete;
    object_chain& operator=(const object_chain&) = delete;

    // The number of live objects of the class.
    static int chain_size()
    {
        int n = 0;
        for (const object_chain* o = s_chain_head; o; o = o->_chain_next)
            ++n;
        return n;
    }

private:
    object_chain* _chain_prev = nullptr;
    object_chain* _chain_next;
    static inline object_chain* s_chain_head = nullptr;
};

} // namespace ulk
