#pragma once

#include <QString>

namespace ostrel {

// The questions and messages of the editing commands. The window shows them in message boxes;
// tests answer them from a script.
class EditPrompts
{
public:
    virtual ~EditPrompts() = default;
    virtual void information(const QString& text) = 0;
    // True for Yes.
    virtual bool askYesNo(const QString& text) = 0;
};

} // namespace ostrel
