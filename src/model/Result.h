#pragma once

#include <QString>

#include <new>
#include <utility>

namespace ostrel {

// Errors travel as values: a result is either success or a message that says what failed.
class Result
{
public:
    static Result success() { return Result(); }
    static Result failure(QString message) { return Result(std::move(message)); }

    bool ok() const { return m_ok; }
    explicit operator bool() const { return m_ok; }
    const QString& error() const { return m_error; }

private:
    Result() = default;
    explicit Result(QString message) : m_ok(false), m_error(std::move(message)) {}

    bool m_ok = true;
    QString m_error;
};

// The failure of work on `path` that ran out of memory.
inline Result notEnoughMemory(const QString& path)
{
    return Result::failure(QStringLiteral("Cannot write %1: not enough memory").arg(path));
}

// Runs `work`, which gives a Result, and turns running out of memory on the way into a failure
// that names `path`: a picture or a document too large for the machine is an error to report,
// not a reason to abort. What the work was writing is dropped with it (a file is replaced only by
// a complete one).
template <typename Work> Result guardMemory(const QString& path, Work&& work)
{
    try {
        return work();
    } catch (const std::bad_alloc&) {
        return notEnoughMemory(path);
    }
}

} // namespace ostrel
