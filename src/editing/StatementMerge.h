#pragma once

#include <pugixml.hpp>

#include <string>
#include <vector>

namespace ostrel {

class ProjectSession;

// Code edited on the Code page, read back into statements, replaces the document's statements as
// one undo step ("Apply code").
//
// `baseline` is what the reader made of the code as it was generated, before the user touched it;
// `edited` is what it made of the edited code. Both are `Root` elements of their own documents.
// What the user changed is what differs between the two: only those statements and attributes
// change in the document, so a statement whose code stayed keeps its caption, comment and
// everything else the code does not show. Of a changed statement only `shownAttributes` are taken
// (those the code was generated with: `Source`, and `Caption` and `Comment` when the code showed
// them); new statements come whole. Disabled statements, which write no code, stay where they
// are.
//
// Where the document's statements do not match the baseline's kind for kind (a statement whose
// code the reader structures differently), they stay as they are while the edit leaves their code
// alone, and are replaced by the edited statements where it does not. Without a baseline every
// statement below `Root` is replaced. Returns false when the edit changed nothing.
bool applyEditedStatements(ProjectSession& session, pugi::xml_node baseline, pugi::xml_node edited,
                           const std::vector<std::string>& shownAttributes);

} // namespace ostrel
