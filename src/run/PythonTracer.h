#pragma once

namespace ostrel {

// The source of the Python tracer: `python3 tracer.py SOCKET CONFIG.json PROGRAM.py` runs the
// program and reports its steps to SOCKET. CONFIG holds {"lines": {LINE: PATH}, "breakpoints":
// [PATH], "trace": bool, "stopOnEntry": bool}. It sends {"event": "stopped" | "step", "reason",
// "line", "path", "stack": [{"name", "line", "path", "id", "variables": [[name, value, type]]}]},
// {"event": "error", "line", "path", "message"} and {"event": "exited", "status"}, and takes
// {"cmd": "continue" | "stepIn" | "next" | "stepOut"} while paused, {"cmd": "pause"} and
// {"cmd": "breakpoints", "paths": [PATH]} at any time, the latter two followed by SIGUSR1.
const char* pythonTracerSource();

} // namespace ostrel
