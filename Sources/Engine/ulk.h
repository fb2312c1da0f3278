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

// Links every live object of a class into one list, newest first. Copies join the list too; assignment
// leaves the links alone.
template <typename T> class object_chain
{
public:
    static T* head() { return Cast(_head); }
    T* next_object() const { return Cast(_next); }
    T* prev_object() const { return Cast(_prev); }
    // The number of live objects of the class.
    static int chain_size()
    {
        int n = 0;
        for (const object_chain* o = _head; o; o = o->_next)
            ++n;
        return n;
    }

protected:
    object_chain() { link(); }
    object_chain(const object_chain&) { link(); }
    object_chain& operator=(const object_chain&) { return *this; }
    ~object_chain()
    {
        if (_prev)
            _prev->_next = _next;
        else
            _head = _next;
        if (_next)
            _next->_prev = _prev;
    }

private:
    // The links point at the chain part, which exists from the start of construction to the end of
    // destruction; the whole object is reached only once it is built.
    static T* Cast(object_chain* link) { return link ? static_cast<T*>(link) : nullptr; }

    void link()
    {
        _next = _head;
        _prev = nullptr;
        if (_head)
            _head->_prev = this;
        _head = this;
    }

    static inline object_chain* _head = nullptr;
    object_chain* _next = nullptr;
    object_chain* _prev = nullptr;
};

} // namespace ulk
