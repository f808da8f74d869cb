#pragma once

#include <QString>

#include <array>
#include <span>

namespace ostrel {

// Node kinds: the integer `Mode` attribute of every element is the kind and nothing else.
enum NodeMode : int
{
    ModeFileAlt = -1,
    ModeFile = 0,
    ModeCode = 210,
    ModeTryBodyAlt = 214,
    ModeSet = 216,
    ModeCircleSet = 217,
    ModeIf = 301,
    ModeIfExpr = 302,
    ModeYes = 303,
    ModeElse = 304,
    ModeNo = 305,
    ModeFor = 501,
    ModeForBody = 503,
    ModeWhile = 601,
    ModeWhileExpr = 602,
    ModeWhileBody = 603,
    ModeRepeat = 701,
    ModeRepeatBody = 702,
    ModeSwitch = 801,
    ModeCaseItem = 804,
    ModeCaseDefault = 805,
    ModeTry = 901,
    ModeTryBody = 902,
    ModeCatch = 903,
    ModeCatchAlt = 905,
    ModeFinally = 906,
    ModeGoto = 1002,
    ModeBreak = 1003,
    ModeContinue = 1004,
    ModeReturn = 1005,
    ModeFunction = 1201,
};

// Kinds that take a new statement as their last child. 0 is listed twice; only membership counts.
inline constexpr std::array<int, 12> ContainerModes{0, 1201, 303, 304, 903, 902, 906, 804, 805, 503, 217, 0};
// Fixed parts of a compound statement that cannot be deleted on their own.
inline constexpr std::array<int, 6> StructuralModes{303, 304, 503, 902, 903, 906};
// The parts of a SWITCH and of a TRY.
inline constexpr std::array<int, 4> SectionModes{804, 805, 903, 906};
// The jump statements.
inline constexpr std::array<int, 4> JumpModes{1003, 1004, 1005, 1002};

QString GetModeName(int mode);
int GetModeImageIndex(int mode);

inline bool IsModeInList(int mode, std::span<const int> list)
{
    for (int m : list) {
        if (m == mode)
            return true;
    }
    return false;
}

} // namespace ostrel
