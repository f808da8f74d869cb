// The example projects are what a new user opens first: they must load as they are (no repair
// needed) and hold only the shapes that the insertion commands create.
#include "model/NodeKinds.h"
#include "model/ProjectDocument.h"
#include "model/XmlAttributes.h"

#include <gtest/gtest.h>

#include <QDir>

namespace ostrel {
namespace {

// Checks every example project against the node shapes that the insertion commands produce. The
// test lists the XML files in the examples folder, loads each through ProjectDocument and checks
// the root element itself. It then hands the root to shapeFaults, which walks every element below
// it and collects one message per broken rule, using expectPart to compare a fixed child against a
// Part row. Faults are gathered rather than asserted one by one, so a single run reports every
// problem in every file, each tagged with the file name by SCOPED_TRACE.
struct Part
{
    const char* tag;
    int mode;
    const char* caption;
    const char* source; // nullptr: any source
};

// What the command that creates a node of this kind puts below it; Children of fixed parts
// are checked against these, and fixed parts may appear nowhere else.
void expectPart(pugi::xml_node n, const Part& p, std::vector<std::string>& faults, const std::string& where)
{
    // A node passes only if tag, mode and caption all match exactly, so an empty caption in the
    // row demands an empty caption. Source is compared only when the row gives one: nullptr skips
    // the check, while an empty string requires an empty source.
    if (std::string(n.name()) != p.tag || modeOf(n) != p.mode || attrTextOrEmpty(n, "Caption") != p.caption ||
        (p.source && attrTextOrEmpty(n, "Source") != p.source))
        faults.push_back(where + ": expected the fixed part <" + p.tag + "> " + std::to_string(p.mode));
}

// Returns one message per broken rule, in document order; an empty vector means the tree passes.
// Root itself is never visited, because the XPath selects descendants only.
std::vector<std::string> shapeFaults(pugi::xml_node root)
{
    std::vector<std::string> faults;
    for (pugi::xpath_node x : root.select_nodes(".//*")) {
        const pugi::xml_node n = x.node();
        // Label at the head of every message; for example, an IF whose Caption is x > 0 gives IF
        // "x > 0".
        const std::string where =
            std::string(n.name()) + " \"" + std::string(attrTextOrEmpty(n, "Caption")) + "\"";
        // All three attributes must be present even when empty, so presence is checked apart from
        // the value.
        for (const char* name : {"Caption", "Source", "Comment"}) {
            if (!hasAttr(n, name))
                faults.push_back(where + ": no " + name);
        }
        if (!attrTextOrEmpty(n, "Comment").empty())
            faults.push_back(where + ": Comment is not empty");
        const int mode = modeOf(n);
        // The parent's kind lets the part kinds below check that they sit under the right
        // container.
        const int parentMode = modeOf(n.parent());
        const int count = childCount(n);
        auto tagIs = [&](std::initializer_list<const char*> tags) {
            for (const char* t : tags) {
                if (std::string(n.name()) == t)
                    return;
            }
            faults.push_back(where + ": tag does not match kind " + std::to_string(mode));
        };
        switch (mode) {
        case ModeFunction:
            tagIs({"FUNCTION"});
            break;
        case ModeCode:
            // Both spellings are accepted because the CASE item command puts a lowercase code
            // child below the item, as the NodeFactory shape in the placement tests shows.
            tagIs({"CODE", "code"});
            break;
        case ModeSet:
            tagIs({"SET"});
            break;
        case ModeBreak:
            tagIs({"BREAK"});
            break;
        case ModeContinue:
            tagIs({"CONTINUE"});
            break;
        case ModeReturn:
            tagIs({"RETURN"});
            break;
        case ModeIf:
            tagIs({"IF"});
            // Checking stops at a wrong count, so childAt is never asked for a branch that is
            // missing.
            if (count != 2) {
                faults.push_back(where + ": IF without two branches");
                break;
            }
            expectPart(childAt(n, 0), {"YES", ModeYes, "YES", ""}, faults, where);
            expectPart(childAt(n, 1), {"NO", ModeElse, "NO", ""}, faults, where);
            break;
        case ModeFor:
        case ModeWhile:
        case ModeRepeat:
            // The tag is chosen from the mode, so that the three loop kinds share one body check.
            tagIs({mode == ModeFor ? "FOR" : mode == ModeWhile ? "WHILE" : "REPEAT"});
            if (count != 1)
                faults.push_back(where + ": loop without exactly one body");
            else
                expectPart(childAt(n, 0), {"circle", ModeCircleSet, "", ""}, faults, where);
            break;
        case ModeSwitch:
            tagIs({"CASE"});
            if (count == 0) {
                faults.push_back(where + ": SWITCH without default part");
                break;
            }
            // Every child but the last must be a CASE item written as CODE; the last is checked
            // separately as the default part, so a SWITCH holding only its default passes.
            for (int i = 0; i + 1 < count; ++i) {
                if (modeOf(childAt(n, i)) != ModeCaseItem || std::string(childAt(n, i).name()) != "CODE")
                    faults.push_back(where + ": SWITCH child that is no CASE item");
            }
            expectPart(childAt(n, count - 1), {"CASE", ModeCaseDefault, "default", "default"}, faults, where);
            break;
        case ModeCaseItem:
            tagIs({"CODE"});
            // Requiring a next sibling keeps items in front of the default part: an item that is
            // the last child is reported.
            if (parentMode != ModeSwitch || !n.next_sibling())
                faults.push_back(where + ": CASE item outside a SWITCH or after its default part");
            break;
        case ModeTry:
            tagIs({"TRY"});
            if (count != 2) {
                faults.push_back(where + ": TRY without body and except part");
                break;
            }
            // The first child is the body, tagged EXCEPT but of the body kind; the second is the
            // except part, whose Source may be anything.
            expectPart(childAt(n, 0), {"EXCEPT", ModeCircleSet, "", ""}, faults, where);
            expectPart(childAt(n, 1), {"EXCEPT", ModeCatch, "Except", nullptr}, faults, where);
            break;
        case ModeYes:
        case ModeElse:
            if (parentMode != ModeIf)
                faults.push_back(where + ": branch outside an IF");
            break;
        case ModeCircleSet:
            if (parentMode != ModeFor && parentMode != ModeWhile && parentMode != ModeRepeat &&
                parentMode != ModeTry)
                faults.push_back(where + ": body outside a loop or TRY");
            break;
        case ModeCaseDefault:
            if (parentMode != ModeSwitch)
                faults.push_back(where + ": default part outside a SWITCH");
            break;
        case ModeCatch:
            if (parentMode != ModeTry)
                faults.push_back(where + ": except part outside a TRY");
            break;
        default:
            // Any mode not listed above is a kind that no insertion command produces.
            faults.push_back(where + ": a kind no command creates");
        }
        // Checked after the switch and apart from it, so a leaf with children gets this fault on
        // top of any tag fault.
        const bool leaf = mode == ModeCode || mode == ModeBreak || mode == ModeContinue || mode == ModeReturn;
        if (leaf && count != 0)
            faults.push_back(where + ": a leaf with children");
    }
    return faults;
}

TEST(Examples, EveryExampleHoldsOnlyTheShapesTheInsertionCommandsCreate)
{
    const QStringList files =
        QDir(QStringLiteral(OSTREL_EXAMPLES)).entryList({QStringLiteral("*.xml")}, QDir::Files);
    // At least four files are required, so that a wrong or empty examples folder fails instead of
    // passing with nothing checked.
    ASSERT_GE(files.size(), 4);
    for (const QString& name : files) {
        SCOPED_TRACE(name.toStdString());
        ProjectDocument doc;
        // A failed load ends the whole test here, leaving the remaining files unchecked, since a
        // document that did not load has no tree to walk.
        ASSERT_TRUE(doc.load(QStringLiteral(OSTREL_EXAMPLES "/") + name).ok());
        const pugi::xml_node root = doc.root();
        EXPECT_STREQ(root.name(), "Root");
        EXPECT_EQ(modeOf(root), ModeFile);
        EXPECT_EQ(attrQString(root, "FileType"), QStringLiteral("Ostrel"));
        EXPECT_TRUE(hasAttr(root, "Caption") && hasAttr(root, "Source") && hasAttr(root, "Comment"));
        // The XPath searches every depth below Root for that Mode value; the streamed message says
        // what a missing match means.
        EXPECT_TRUE(root.select_node(".//*[@Mode='1201']")) << "an example without a function";
        for (const std::string& fault : shapeFaults(root))
            ADD_FAILURE() << fault;
    }
}

} // namespace
} // namespace ostrel
