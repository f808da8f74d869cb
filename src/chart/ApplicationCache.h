#pragma once

#include <QCoreApplication>

namespace ostrel {

// One object of type T for the whole program, made on first use and destroyed with the
// application object: caches that hold on to fonts (and through them to font engines) must be
// gone before the font system shuts down.
template <typename T> T& applicationCache()
{
    static T* cache = nullptr;
    if (!cache) {
        cache = new T;
        qAddPostRoutine([] {
            delete cache;
            cache = nullptr;
        });
    }
    return *cache;
}

} // namespace ostrel
