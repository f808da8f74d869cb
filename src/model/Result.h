#pragma once

#include <QString>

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

} // namespace ostrel
