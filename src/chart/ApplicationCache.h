#pragma once

#include <QCoreApplication>
#include <QThread>

#include <memory>

namespace ostrel {

// One object of type T for each thread that asks, made on first use. Fonts and their glyphs
// belong to the thread that loaded them, and the caches are not locked, so a thread never sees
// another thread's cache. The main thread's goes with the application object (caches that hold
// on to fonts must be gone before the font system shuts down); any other thread's goes when the
// thread ends.
template <typename T> T& applicationCache()
{
    thread_local std::unique_ptr<T> cache;
    if (!cache) {
        cache = std::make_unique<T>();
        const QCoreApplication* app = QCoreApplication::instance();
        if (!app || QThread::currentThread() == app->thread())
            qAddPostRoutine([] { cache.reset(); });
    }
    return *cache;
}

} // namespace ostrel
