/*
 * Maps a node kind to its display name and image index through one table, searched front to back
 * on every call.
 */
#include "model/NodeKinds.h"

namespace ostrel {

namespace {

// One table row: a null name leaves the kind without a name of its own, and an image of -1 gives
// it no image index.
struct KindInfo
{
    int mode;
    const char* name;
    int image;
};

constexpr KindInfo kKinds[] = {
    {ModeFileAlt, "FILE", 0},
    {ModeFile, "FILE", -1},
    {ModeCode, "Code", 6},
    {ModeTryBodyAlt, nullptr, 16},
    {ModeSet, "Set", 2},
    {ModeCircleSet, "Set", 2},
    {ModeIf, "IF", 3},
    {ModeIfExpr, "IF_EXPR", -1},
    {ModeYes, "YES", 4},
    {ModeElse, "ELSE", 5},
    {ModeNo, "NO", 5},
    {ModeFor, "FOR", 7},
    {ModeForBody, "Circle", 2},
    {ModeWhile, "WHILE", 12},
    {ModeWhileExpr, "WHILE_Expr", -1},
    {ModeWhileBody, "Circle", 2},
    {ModeRepeat, "DO-WHILE", 11},
    {ModeRepeatBody, "Circle", 2},
    {ModeSwitch, "SWITCH", 8},
    {ModeCaseItem, "Case_Item", 9},
    {ModeCaseDefault, "Case_Default", 10},
    {ModeTry, "TRY", 13},
    {ModeTryBody, "TRY-BODY", 16},
    {ModeCatch, "CATCH", 14},
    {ModeCatchAlt, nullptr, 14},
    {ModeFinally, "FINALLY", 15},
    {ModeGoto, "Goto", -1},
    {ModeBreak, "Break", 17},
    {ModeContinue, "Continue", 18},
    {ModeReturn, "Return", 19},
    {ModeFunction, "Function", 1},
};

const KindInfo* findKind(int mode)
{
    for (const KindInfo& k : kKinds) {
        if (k.mode == mode)
            return &k;
    }
    return nullptr;
}

} // namespace

QString GetModeName(int mode)
{
    const KindInfo* k = findKind(mode);
    // For example, 216 gives "Set", while 214 (listed without a name) gives "UNDEF 214" and 999
    // (not listed) gives "UNDEF 999".
    if (k && k->name)
        return QString::fromLatin1(k->name);
    return QStringLiteral("UNDEF ") + QString::number(mode);
}

int GetModeImageIndex(int mode)
{
    const KindInfo* k = findKind(mode);
    // Unlisted kinds give -1, just like listed ones such as ModeFile.
    return k ? k->image : -1;
}

} // namespace ostrel
