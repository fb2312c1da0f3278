#pragma once

#include <algorithm>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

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

// A way into a class's insides that only the test build defines: a class that lets its tests reach past
// its public face names its own instance of this as a friend. The game defines none, so nothing in it can.
template <typename T> struct test_access;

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

// A list that a walk's own handlers may change: a dialog's controls, a scene's dialogs, bonuses, emitters.
// While a walk (or a scope) is under way, additions and removals are queued; the outermost one applies them
// in order when it ends, so the list never changes under a walk's feet. A walk skips items removed since it
// began and never meets items added since. An owner that wants its list to change only between ticks holds
// a scope for the whole tick. Items are compared with ==, and the list holds each item once.
template <typename T> class walked_list
{
public:
    // Queues the list's changes while it lives; the outermost scope applies them as it ends.
    class scope
    {
    public:
        explicit scope(walked_list& list) : _list(list) { ++_list._walks; }
        ~scope()
        {
            if (--_list._walks == 0)
                _list.apply();
        }
        scope(const scope&) = delete;
        scope& operator=(const scope&) = delete;

    private:
        walked_list& _list;
    };

    // Calls `f` with every listed item, in order, that has not been removed since the walk began.
    template <typename F> void for_each(F f)
    {
        scope walk(*this);
        for (const T& item : _items)
            if (holds(item))
                f(item);
    }
    // The same for a walk that changes nothing.
    template <typename F> void for_each(F f) const
    {
        for (const T& item : _items)
            if (holds(item))
                f(item);
    }

    // Appends an item, at once or when the walks are over; false when the list holds it already.
    bool add(const T& item)
    {
        if (holds(item))
            return false;
        if (_walks > 0)
            _queued.push_back({item, true});
        else
            _items.push_back(item);
        return true;
    }
    // Takes an item out, at once or when the walks are over; false when the list does not hold it.
    bool remove(const T& item)
    {
        if (!holds(item))
            return false;
        if (_walks > 0)
            _queued.push_back({item, false});
        else
            take_out(std::find(_items.begin(), _items.end(), item));
        return true;
    }
    // Takes every item out, at once or when the walks are over.
    void clear()
    {
        if (_walks == 0)
        {
            std::vector<T> gone;
            gone.swap(_items); // the items go once the list is whole again
            return;
        }
        for (const T& item : held())
            _queued.push_back({item, false});
    }

    // Whether the item is in the list, or will be once the queued changes are applied.
    bool holds(const T& item) const
    {
        for (auto c = _queued.rbegin(); c != _queued.rend(); ++c)
            if (c->item == item)
                return c->add;
        return std::find(_items.begin(), _items.end(), item) != _items.end();
    }
    // The first item that `pred` accepts of those the list holds (listed ones first, then queued
    // additions); a value-initialised T when none is.
    template <typename P> T find_if(P pred) const
    {
        for (const T& item : held())
            if (pred(item))
                return item;
        return T{};
    }
    // Whether the list holds nothing, queued changes counted.
    bool empty() const { return held().empty(); }
    // The items as the last applied change left them.
    const std::vector<T>& items() const { return _items; }
    bool walking() const { return _walks > 0; }

private:
    struct change
    {
        T item;
        bool add;
    };

    // Every item the list holds: the listed ones that stay, then the queued additions, in order.
    std::vector<T> held() const
    {
        std::vector<T> out;
        for (const T& item : _items)
            if (holds(item))
                out.push_back(item);
        for (const change& c : _queued)
            if (c.add && holds(c.item) && std::find(out.begin(), out.end(), c.item) == out.end())
                out.push_back(c.item);
        return out;
    }
    void apply()
    {
        std::vector<change> queued;
        queued.swap(_queued);
        for (change& c : queued)
        {
            auto at = std::find(_items.begin(), _items.end(), c.item);
            if (c.add && at == _items.end())
                _items.push_back(c.item);
            else if (!c.add && at != _items.end())
                take_out(at);
        }
    }

    void take_out(typename std::vector<T>::iterator at)
    {
        // The item outlives its place, so whatever its end does finds the list whole.
        [[maybe_unused]] T gone = std::move(*at);
        _items.erase(at);
    }

    std::vector<T> _items;
    std::vector<change> _queued;
    int _walks = 0;
};

} // namespace ulk
