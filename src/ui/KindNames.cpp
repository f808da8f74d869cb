/*
 * Maps a node's mode number to the label shown to the user. Modes that look alike to the user are
 * folded into one label, and any mode not listed falls back to GetModeName.
 */
#include "ui/KindNames.h"

#include "model/NodeKinds.h"

namespace ostrel {

QString kindDisplayName(int mode)
{
    switch (mode) {
    // Both file modes share one label, as do the NO branches, the loop bodies, the TRY bodies and
    // the EXCEPT parts below.
    case ModeFileAlt:
    case ModeFile:
        return QStringLiteral("File");
    case ModeFunction:
        return QStringLiteral("Function");
    case ModeCode:
        return QStringLiteral("Code block");
    case ModeSet:
        return QStringLiteral("Set");
    case ModeIf:
        return QStringLiteral("IF");
    case ModeYes:
        return QStringLiteral("YES branch");
    case ModeElse:
    case ModeNo:
        return QStringLiteral("NO branch");
    case ModeFor:
        return QStringLiteral("FOR");
    case ModeWhile:
        return QStringLiteral("WHILE");
    case ModeRepeat:
        return QStringLiteral("REPEAT");
    case ModeCircleSet:
    case ModeForBody:
    case ModeWhileBody:
    case ModeRepeatBody:
        return QStringLiteral("Loop body");
    case ModeSwitch:
        return QStringLiteral("SWITCH");
    case ModeCaseItem:
        return QStringLiteral("CASE item");
    case ModeCaseDefault:
        return QStringLiteral("Default");
    case ModeTry:
        return QStringLiteral("TRY");
    case ModeTryBody:
    case ModeTryBodyAlt:
        return QStringLiteral("TRY body");
    case ModeCatch:
    case ModeCatchAlt:
        return QStringLiteral("EXCEPT");
    case ModeFinally:
        return QStringLiteral("FINALLY");
    case ModeBreak:
        return QStringLiteral("BREAK");
    case ModeContinue:
        return QStringLiteral("CONTINUE");
    case ModeReturn:
        return QStringLiteral("EXIT");
    // A mode without a case here keeps the model's own name, so it still shows something.
    default:
        return GetModeName(mode);
    }
}

} // namespace ostrel
