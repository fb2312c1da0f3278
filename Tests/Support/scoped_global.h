#pragma once

// Points a global at a test's object for the life of the guard and puts the old value back.
template <typename T> class ScopedGlobal
{
public:
    ScopedGlobal(T*& global, T* value) : _global(global), _previous(global) { _global = value; }
    ~ScopedGlobal() { _global = _previous; }
    ScopedGlobal(const ScopedGlobal&) = delete;
    ScopedGlobal& operator=(const ScopedGlobal&) = delete;

private:
    T*& _global;
    T* _previous;
};
