/*
 * Holds the tracer script, as one raw string, that PythonRunner writes to tracer.py. The script
 * connects to the runner's socket and runs the program with exec under sys.settrace. It sends JSON
 * lines for steps, stops and errors, and after each stop it blocks until a command arrives. Pause
 * and breakpoint commands that arrive while the program runs are read by its SIGUSR1 handler,
 * which installs or removes tracing depending on whether anything still needs it. At the end it
 * sends an exit message and leaves through os._exit with the program's status.
 */
#include "run/PythonTracer.h"

namespace ostrel {

// clang-format off
const char* pythonTracerSource()
{
    return R"PY(# Runs a program under sys.settrace and reports its steps to Ostrel over a Unix socket, in JSON
# lines. A step is the first line of a node reached in a frame (from the line map Ostrel passes).
# Arguments: SOCKET CONFIG.json PROGRAM.py. Nothing is traced while the program runs freely with no
# breakpoints and no trace asked: a pause (SIGUSR1) installs the trace function again.
import builtins
import json
import os
import signal
import socket
import sys
import types

SKIPPED_TYPES = (types.ModuleType, types.FunctionType, types.BuiltinFunctionType, type)


class Tracer:
    def __init__(self, sock, config, program):
        self.sock = sock
        self.buffer = b""
        self.pending = []
        self.program = program
        self.lines = {int(k): v for k, v in config["lines"].items()}
        self.breakpoints = set(config.get("breakpoints", []))
        self.trace_all = bool(config.get("trace", False))
        self.mode = "into" if config.get("stopOnEntry", False) else "run"
        self.base_depth = 0
        self.frame_state = {}

    # ---- the channel ----
    def send(self, message):
        timeout = self.sock.gettimeout()
        self.sock.settimeout(None)
        try:
            self.sock.sendall((json.dumps(message) + "\n").encode("utf-8"))
        finally:
            self.sock.settimeout(timeout)

    def split_lines(self):
        while b"\n" in self.buffer:
            line, self.buffer = self.buffer.split(b"\n", 1)
            if line.strip():
                self.pending.append(json.loads(line.decode("utf-8")))

    def next_command(self):
        while True:
            self.split_lines()
            for i, cmd in enumerate(self.pending):
                if cmd.get("cmd") == "breakpoints":
                    self.breakpoints = set(cmd.get("paths", []))
                    del self.pending[i]
                    break
            else:
                if self.pending:
                    return self.pending.pop(0)
                # Short waits: a signal handler may take the command off the socket meanwhile.
                try:
                    data = self.sock.recv(65536)
                except (socket.timeout, BlockingIOError, InterruptedError):
                    continue
                if not data:
                    os._exit(137)
                self.buffer += data

    def on_signal(self, signum, frame):
        # Called between two bytecodes of the main thread: read what Ostrel sent without waiting.
        timeout = self.sock.gettimeout()
        self.sock.setblocking(False)
        try:
            while True:
                data = self.sock.recv(65536)
                if not data:
                    break
                self.buffer += data
        except (BlockingIOError, InterruptedError):
            pass
        finally:
            self.sock.settimeout(timeout)
        self.split_lines()
        keep = []
        for cmd in self.pending:
            name = cmd.get("cmd")
            if name == "pause":
                self.mode = "pause"
            elif name == "breakpoints":
                self.breakpoints = set(cmd.get("paths", []))
            else:
                keep.append(cmd)
        self.pending = keep
        self.update_tracing(frame)

    # ---- tracing ----
    def needs_trace(self):
        return self.trace_all or self.mode != "run" or bool(self.breakpoints)

    def update_tracing(self, frame):
        if self.needs_trace():
            sys.settrace(self.global_trace)
            f = frame
            while f is not None:
                if f.f_code.co_filename == self.program and f.f_trace is None:
                    f.f_trace = self.local_trace
                    f.f_trace_lines = True
                f = f.f_back
        else:
            sys.settrace(None)
            f = frame
            while f is not None:
                f.f_trace = None
                f = f.f_back

    def global_trace(self, frame, event, arg):
        if frame.f_code.co_filename == self.program:
            return self.local_trace
        return None

    def local_trace(self, frame, event, arg):
        if event == "line":
            node = self.lines.get(frame.f_lineno)
            if node is not None:
                key = id(frame)
                last = self.frame_state.get(key)
                if last is None or last[0] != node or frame.f_lineno <= last[1]:
                    self.frame_state[key] = (node, frame.f_lineno)
                    self.step(frame, node)
                else:
                    self.frame_state[key] = (node, frame.f_lineno)
        elif event == "return":
            self.frame_state.pop(id(frame), None)
        return self.local_trace

    def depth(self, frame):
        n = 0
        while frame is not None:
            if frame.f_code.co_filename == self.program:
                n += 1
            frame = frame.f_back
        return n

    def step(self, frame, node):
        reason = None
        if node in self.breakpoints:
            reason = "breakpoint"
        elif self.mode in ("into", "pause"):
            reason = "step" if self.mode == "into" else "pause"
        elif self.mode == "over" and self.depth(frame) <= self.base_depth:
            reason = "step"
        elif self.mode == "out" and self.depth(frame) < self.base_depth:
            reason = "step"
        if reason is None and not self.trace_all:
            return
        try:
            sys.stdout.flush()
        except Exception:
            pass
        message = {"event": "stopped" if reason else "step", "reason": reason or "",
                   "line": frame.f_lineno, "path": node, "stack": self.stack(frame)}
        self.send(message)
        if reason is None:
            return
        cmd = self.next_command()
        name = cmd.get("cmd")
        self.mode = {"continue": "run", "stepIn": "into", "next": "over", "stepOut": "out"}.get(name, "run")
        self.base_depth = self.depth(frame)
        self.update_tracing(frame)

    def stack(self, frame):
        frames = []
        while frame is not None:
            if frame.f_code.co_filename == self.program:
                frames.append({"name": frame.f_code.co_name, "line": frame.f_lineno,
                               "path": self.lines.get(frame.f_lineno), "id": id(frame),
                               "variables": variables(frame)})
            frame = frame.f_back
        return frames


def text_of(value):
    try:
        text = repr(value)
    except Exception as e:
        text = "<%s>" % type(e).__name__
    return text if len(text) <= 1000 else text[:1000] + "..."


def variables(frame):
    names = frame.f_globals if frame.f_code.co_name == "<module>" else frame.f_locals
    result = []
    for name, value in list(names.items()):
        if name.startswith("__") or isinstance(value, SKIPPED_TYPES):
            continue
        result.append([name, text_of(value), type(value).__name__])
    return result


def main():
    sock_path, config_path, program = sys.argv[1:4]
    with open(config_path, encoding="utf-8") as f:
        config = json.load(f)
    with open(program, encoding="utf-8") as f:
        source = f.read()
    sock = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
    tracer = Tracer(sock, config, program)
    # The handler is in place before Ostrel can send its first signal, which follows the connection.
    signal.signal(signal.SIGUSR1, tracer.on_signal)
    sock.connect(sock_path)
    sock.settimeout(0.05)
    try:
        sys.stdout.reconfigure(line_buffering=True)
    except Exception:
        pass
    sys.argv = [program]
    sys.path[0] = os.path.dirname(program)
    globals_ = {"__name__": "__main__", "__file__": program, "__builtins__": builtins}
    status = 0
    try:
        code = compile(source, program, "exec")
        if tracer.needs_trace():
            sys.settrace(tracer.global_trace)
        exec(code, globals_)
    except SystemExit as e:
        sys.settrace(None)
        status = e.code if isinstance(e.code, int) else (0 if e.code is None else 1)
        if e.code is not None and not isinstance(e.code, int):
            print(e.code, file=sys.stderr)
    except BaseException as e:
        sys.settrace(None)
        tb = e.__traceback__
        line = e.lineno if isinstance(e, SyntaxError) and e.filename == program else None
        while tb is not None:
            if tb.tb_frame.f_code.co_filename == program:
                line = tb.tb_lineno
            tb = tb.tb_next
        message = "".join(__import__("traceback").format_exception_only(type(e), e)).strip()
        tracer.send({"event": "error", "line": line, "path": tracer.lines.get(line), "message": message})
        status = 1
    sys.settrace(None)
    try:
        sys.stdout.flush()
    except Exception:
        pass
    tracer.send({"event": "exited", "status": status})
    sock.close()
    try:
        sys.stderr.flush()
    except Exception:
        pass
    os._exit(status & 0xFF if isinstance(status, int) else 1)


main()
)PY";
}
// clang-format on

} // namespace ostrel
