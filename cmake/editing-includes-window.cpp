// Built only by the layering test, which expects it to fail: the editing layer cannot see the
// window's headers.
#include "editing/ProjectSession.h"
#include "ui/NodeTreeView.h"
