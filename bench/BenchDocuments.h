#pragma once

// Generated documents of a given size for the benchmarks: flat (one long function), nested (a
// WHILE every few statements) and typical (functions of about forty statements with branches,
// loops, SWITCH and TRY up to four deep and long captions).

#include "model/NodeKinds.h"
#include "model/XmlAttributes.h"

#include <pugixml.hpp>

#include <cstdint>
#include <string>

namespace ostrel::bench {

// A statement mix as a user writes it: detailed Code blocks, plain Code, IF, FOR and BREAK.
inline void appendStatement(pugi::xml_node parent, int i)
{
    auto el = [](pugi::xml_node p, const char* tag, int mode, const std::string& caption) {
        pugi::xml_node n = p.append_child(tag);
        setAttrInt(n, "Mode", mode);
        setAttr(n, "Caption", caption);
        return n;
    };
    switch (i % 5) {
    case 0:
        el(parent, "CODE", ModeCode, "x" + std::to_string(i) + " = f(x" + std::to_string(i - 1) + ");");
        break;
    case 1: {
        pugi::xml_node c = el(parent, "CODE", ModeCode, "plain");
        setAttrInt(c, "ShowDetailCode", 2);
        break;
    }
    case 2: {
        pugi::xml_node n = el(parent, "IF", ModeIf, "a > " + std::to_string(i));
        el(n, "YES", ModeYes, "YES");
        el(n, "NO", ModeElse, "NO");
        break;
    }
    case 3: {
        pugi::xml_node n = el(parent, "FOR", ModeFor, "i:=0;i<" + std::to_string(i) + ";i++");
        el(n, "circle", ModeCircleSet, "");
        break;
    }
    default:
        el(parent, "BREAK", ModeBreak, "break;");
        break;
    }
}

// `count` statements in one function.
inline void buildFlat(pugi::xml_document& doc, int count)
{
    pugi::xml_node root = doc.append_child("Root");
    setAttrInt(root, "Mode", ModeFile);
    pugi::xml_node fn = root.append_child("FUNCTION");
    setAttrInt(fn, "Mode", ModeFunction);
    for (int i = 0; i < count; ++i)
        appendStatement(fn, i);
}

// `count` statements nested: every loop body holds three statements and the next loop, so the
// nesting grows to a quarter of the statements (2,500 deep at 10,000) and the chart gets wide.
inline void buildNested(pugi::xml_document& doc, int count)
{
    pugi::xml_node root = doc.append_child("Root");
    setAttrInt(root, "Mode", ModeFile);
    pugi::xml_node body = root;
    int made = 0;
    while (made < count) {
        for (int k = 0; k < 3 && made < count; ++k, ++made)
            appendStatement(body, made % 5 == 3 ? made + 1 : made); // no FOR among the three
        if (made >= count)
            break;
        pugi::xml_node loop = body.append_child("WHILE");
        setAttrInt(loop, "Mode", ModeWhile);
        setAttr(loop, "Caption", std::string_view("more"));
        body = loop.append_child("circle");
        setAttrInt(body, "Mode", ModeCircleSet);
        ++made;
    }
}

// `count` statements as a program is written: functions of a few dozen statements, loops and
// branches nested up to four deep, multi-line Code blocks, SWITCH and TRY, and conditions long
// enough that some overflow their diamonds.
inline void buildTypical(pugi::xml_document& doc, int count)
{
    pugi::xml_node root = doc.append_child("Root");
    setAttrInt(root, "Mode", ModeFile);
    int made = 0;
    auto el = [](pugi::xml_node p, const char* tag, int mode, const std::string& caption) {
        pugi::xml_node n = p.append_child(tag);
        setAttrInt(n, "Mode", mode);
        setAttr(n, "Caption", caption);
        return n;
    };
    // Statements into `body` until `budget` is spent; deeper levels get smaller budgets.
    auto fill = [&](auto&& self, pugi::xml_node body, int budget, int depth) -> void {
        for (int k = 0; budget > 0 && made < count; ++k) {
            const std::string n = std::to_string(made);
            const int kind = depth >= 4 ? 0 : (made * 7 + depth) % 8;
            ++made;
            --budget;
            switch (kind) {
            case 1: {
                pugi::xml_node i =
                    el(body, "IF", ModeIf, "customer.balance(" + n + ") > limit && !account.isFrozen()");
                self(self, el(i, "YES", ModeYes, "YES"), 3, depth + 1);
                self(self, el(i, "NO", ModeElse, "NO"), 2, depth + 1);
                budget -= 5;
                break;
            }
            case 2: {
                pugi::xml_node w = el(body, "WHILE", ModeWhile, "reader.hasNext()");
                self(self, el(w, "circle", ModeCircleSet, ""), 5, depth + 1);
                budget -= 5;
                break;
            }
            case 3: {
                pugi::xml_node f = el(body, "FOR", ModeFor, "int i = 0; i < items.size(); i++");
                self(self, el(f, "circle", ModeCircleSet, ""), 3, depth + 1);
                budget -= 3;
                break;
            }
            case 4: {
                pugi::xml_node sw = el(body, "SWITCH", ModeSwitch, "command");
                for (int c = 0; c < 3; ++c)
                    self(self, el(sw, "CASE", ModeCaseItem, "case " + std::to_string(c) + ":"), 1, depth + 1);
                self(self, el(sw, "DEFAULT", ModeCaseDefault, "default:"), 1, depth + 1);
                budget -= 4;
                break;
            }
            case 5: {
                pugi::xml_node t = el(body, "TRY", ModeTry, "");
                self(self, el(t, "BODY", ModeCircleSet, ""), 2, depth + 1);
                self(self, el(t, "EXCEPT", ModeCatch, "except on E: Exception do"), 1, depth + 1);
                budget -= 3;
                break;
            }
            case 6:
                el(body, "BREAK", ModeBreak, "break;");
                break;
            default:
                el(body, "CODE", ModeCode,
                   "total" + n + " := total + price * quantity;\r\nlog(\"item " + n + "\");");
                break;
            }
        }
    };
    while (made < count) {
        pugi::xml_node fn = el(root, "FUNCTION", ModeFunction, "procedure Step" + std::to_string(made));
        fill(fill, fn, 40, 0);
    }
}

// Functions of about a hundred statements nesting up to six deep, as a real program has: mostly
// plain statements, IF up to four deep, loops, now and then a SWITCH near the top and a TRY.
inline void buildRealistic(pugi::xml_document& doc, int count, unsigned seed = 7)
{
    pugi::xml_node root = doc.append_child("Root");
    setAttrInt(root, "Mode", ModeFile);
    int made = 0;
    std::uint32_t state = seed;
    const auto random = [&state] {
        state = state * 1664525u + 1013904223u;
        return double(state >> 8) / double(1u << 24);
    };
    const auto el = [](pugi::xml_node p, const char* tag, int mode, const std::string& caption) {
        pugi::xml_node n = p.append_child(tag);
        setAttrInt(n, "Mode", mode);
        setAttr(n, "Caption", caption);
        return n;
    };
    const auto fill = [&](auto&& self, pugi::xml_node body, int budget, int depth) -> void {
        while (budget > 0 && made < count) {
            ++made;
            --budget;
            const std::string n = std::to_string(made);
            const double r = random();
            if (depth < 6 && r < 0.10 && depth < 4) {
                pugi::xml_node i = el(body, "IF", ModeIf, "value " + n + " > limit");
                self(self, el(i, "YES", ModeYes, "YES"), 3, depth + 1);
                self(self, el(i, "NO", ModeElse, "NO"), 2, depth + 1);
                budget -= 5;
            } else if (depth < 6 && r < 0.18) {
                pugi::xml_node w = el(body, "WHILE", ModeWhile, "more items " + n);
                self(self, el(w, "circle", ModeCircleSet, ""), 4, depth + 1);
                budget -= 4;
            } else if (depth < 6 && r < 0.25) {
                pugi::xml_node f = el(body, "FOR", ModeFor, "i = 0; i < " + n + "; i++");
                self(self, el(f, "circle", ModeCircleSet, ""), 3, depth + 1);
                budget -= 3;
            } else if (depth < 2 && r < 0.28) {
                pugi::xml_node sw = el(body, "SWITCH", ModeSwitch, "command");
                for (int c = 0; c < 3; ++c)
                    self(self, el(sw, "CASE", ModeCaseItem, "case " + std::to_string(c)), 1, depth + 1);
                self(self, el(sw, "DEFAULT", ModeCaseDefault, "default"), 1, depth + 1);
                budget -= 4;
            } else if (depth < 6 && r < 0.31) {
                pugi::xml_node t = el(body, "TRY", ModeTry, "Try");
                self(self, el(t, "BODY", ModeCircleSet, ""), 2, depth + 1);
                self(self, el(t, "EXCEPT", ModeCatch, "Except"), 1, depth + 1);
                budget -= 3;
            } else {
                el(body, "CODE", ModeCode, "total" + n + " := total + price * quantity;");
            }
        }
    };
    while (made < count)
        fill(fill, el(root, "FUNCTION", ModeFunction, "procedure Step" + std::to_string(made)), 100, 0);
}

} // namespace ostrel::bench
