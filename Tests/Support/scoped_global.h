#pragma once

// Gives a global a test's value for the life of the guard and puts the old value back.
template <typename T> class ScopedValue
{
public:
    ScopedValue(T& global, T value) : _global(global), _previous(global) { _global = value; }
    ~ScopedValue() { _global = _previous; }
    ScopedValue(const ScopedValue&) = delete;
    ScopedValue& operator=(const ScopedValue&) = delete;

private:
    T& _global;
    T _previous;
};

// Points a global at a test's object (or at nothing) for the life of the guard.
template <typename T> using ScopedGlobal = ScopedValue<T*>;
