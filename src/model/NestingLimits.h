#pragma once

// How deep a tree may nest, in one place: every walk over the tree may rely on these bounds.

namespace ostrel {

// The deepest nesting of elements below `Root` that a project may have; files that nest deeper
// are refused when they are loaded.
inline constexpr int MaxNestingDepth = 4000;

// The deepest nesting of statement lists, bodies and bracketed literals that a source reader
// follows; deeper code is refused, which keeps the readers' recursion within bounds.
inline constexpr int MaxStatementDepth = 800;

} // namespace ostrel
