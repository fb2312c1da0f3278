#pragma once

#include <memory>
#include <stdexcept>
#include <string>
#include <utility>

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

// Owns one long-lived object and publishes it through its global for exactly as long as it lives: the
// global is set once the object is built and cleared before the object is destroyed, so no global ever
// points at a half-built or a freed object. An owner that holds several slots as members builds them in
// member order and, when one of them throws, destroys the ones already built in reverse order; its own
// destruction runs that same reverse order. The global type may be an interface of the object.
template <typename T, typename G = T> class global_slot : noncopyable
{
public:
    // Builds the object with the arguments. Throws std::logic_error naming the object when its global
    // already points somewhere (a second start, or a test that left its stand-in in place).
    template <typename... Args>
    explicit global_slot(G*& global, const char* name, Args&&... args) : _global(global)
    {
        if (_global)
            throw std::logic_error(std::string(name) + " already exists");
        _object = std::make_unique<T>(std::forward<Args>(args)...);
        _global = _object.get();
    }
    ~global_slot()
    {
        _global = nullptr;
        _object.reset();
    }

    T& operator*() const { return *_object; }
    T* operator->() const { return _object.get(); }
    T* get() const { return _object.get(); }

private:
    G*& _global;
    std::unique_ptr<T> _object;
};

} // namespace ulk
