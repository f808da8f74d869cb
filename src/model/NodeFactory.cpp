/*
 * Builds new statements as pugixml elements. `appendNewStatement` picks a tag, kind, caption and
 * source for each `NewStatement` value and hangs the statement's fixed parts under it through
 * `add`. `newStatementXml` builds the same statement in a scratch document and turns it into text.
 */
#include "model/NodeFactory.h"

#include "model/NodeKinds.h"
#include "model/SubtreeXml.h"
#include "model/XmlAttributes.h"

namespace ostrel {

namespace {

// Appends one element carrying its four attributes; for an empty parent nothing is appended, and
// the attribute calls get an empty node.
pugi::xml_node add(pugi::xml_node parent, const char* tag, int mode, std::string_view caption,
                   std::string_view source)
{
    pugi::xml_node n = parent ? checkAllocated(parent.append_child(tag)) : pugi::xml_node();
    setAttrInt(n, "Mode", mode);
    setAttr(n, "Caption", caption);
    setAttr(n, "Source", source);
    setAttr(n, "Comment", std::string_view());
    return n;
}

} // namespace

pugi::xml_node appendNewStatement(pugi::xml_node parent, NewStatement kind)
{
    switch (kind) {
    case NewStatement::Function:
        return add(parent, "FUNCTION", ModeFunction, "NewFunction", "void NewFunction();");
    case NewStatement::Code:
        return add(parent, "CODE", ModeCode, "Code", "");
    // An IF gets two branches in this order: YES first, then a NO element whose kind is ModeElse.
    case NewStatement::If: {
        pugi::xml_node n = add(parent, "IF", ModeIf, "TRUE", "TRUE");
        add(n, "YES", ModeYes, "YES", "");
        add(n, "NO", ModeElse, "NO", "");
        return n;
    }
    case NewStatement::For: {
        pugi::xml_node n = add(parent, "FOR", ModeFor, "i:=0;i<10;i++", "i:=0;i<10;i++");
        add(n, "circle", ModeCircleSet, "", "");
        return n;
    }
    case NewStatement::While: {
        pugi::xml_node n = add(parent, "WHILE", ModeWhile, "TRUE", "TRUE");
        add(n, "circle", ModeCircleSet, "", "");
        return n;
    }
    case NewStatement::Repeat: {
        pugi::xml_node n = add(parent, "REPEAT", ModeRepeat, "TRUE", "TRUE");
        add(n, "circle", ModeCircleSet, "", "");
        return n;
    }
    // A new SWITCH starts with only its default part, which itself already holds one code element.
    case NewStatement::Switch: {
        pugi::xml_node n = add(parent, "CASE", ModeSwitch, "var", "var");
        pugi::xml_node d = add(n, "CASE", ModeCaseDefault, "default", "default");
        add(d, "code", ModeCode, "code", "");
        return n;
    }
    case NewStatement::Case: {
        pugi::xml_node n = add(parent, "CODE", ModeCaseItem, "value", "value");
        add(n, "code", ModeCode, "code", "");
        return n;
    }
    // A TRY gets two EXCEPT elements: first one of kind ModeCircleSet, then the ModeCatch part.
    case NewStatement::Try: {
        pugi::xml_node n = add(parent, "TRY", ModeTry, "Try", "");
        add(n, "EXCEPT", ModeCircleSet, "", "");
        add(n, "EXCEPT", ModeCatch, "Except", "Except");
        return n;
    }
    case NewStatement::Set:
        return add(parent, "SET", ModeSet, "", "");
    case NewStatement::Break:
        return add(parent, "BREAK", ModeBreak, "break;", "break;");
    case NewStatement::Continue:
        return add(parent, "CONTINUE", ModeContinue, "continue;", "continue;");
    case NewStatement::Exit:
        return add(parent, "RETURN", ModeReturn, "return;", "return;");
    }
    // Reached only for a value outside the enumerators; the result is then an empty node.
    return pugi::xml_node();
}

std::string newStatementXml(NewStatement kind)
{
    // The document node serves as the parent, so the new statement becomes its only child.
    pugi::xml_document scratch;
    return subtreeXml(appendNewStatement(scratch, kind));
}

} // namespace ostrel
