/*
 * Helpers shared by the run tests. project wraps a Root body into a whole project document in one
 * language. ProjectRun loads that document and builds a runner for it. Its run method then drives
 * the runner inside a local event loop until it terminates, and gathers the output, pauses, traced
 * steps, errors and exit status into a RunRecord. waitFor spins short event loops until a
 * condition holds, and pathsOf and valueOf read steps and frames back as text.
 */
#pragma once

#include "codegen/Languages.h"
#include "model/ProjectDocument.h"
#include "run/RunEngine.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

namespace ostrel::test {

// What one run reported.
struct RunRecord
{
    QByteArray out;
    QByteArray err;
    QList<RunStep> stops; // every pause, in order
    QList<RunStep> steps; // every traced step
    QList<RunError> errors;
    // Stays -1000 when terminated never arrived, e.g. when there was no runner.
    int status = -1000;
    bool finished = false;
};

// A project from the body of its `Root` element, in `language`.
inline QByteArray project(const std::string& language, const std::string& body)
{
    // language goes into the attribute as it stands; Caption is "p" and Source is empty.
    return QByteArray::fromStdString(
        R"x(<?xml version="1.0" encoding="UTF-8"?><Root Mode="0" Caption="p" Source="" )x"
        R"x(FileType="Ostrel" Language=")x" +
        language + R"x(">)x" + body + "</Root>");
}

// Runs a project to its end. At each pause `onStop` decides what follows (it may command the
// runner); without one, the run continues. A run that outlasts `timeoutMs` is stopped and fails
// the test.
class ProjectRun
{
public:
    ProjectRun(const QByteArray& xml, RunOptions options = {}, const char* language = nullptr)
    {
        const Result r = m_document.loadFromText(xml, QStringLiteral("test.xml"));
        EXPECT_TRUE(r.ok()) << r.error().toStdString();
        // A given name picks the language by name; otherwise the Root's Language attribute is
        // matched as display text.
        const LanguageItem* item =
            language ? findLanguageByName(QLatin1String(language))
                     : findLanguageByText(QString::fromUtf8(m_document.root().attribute("Language").value()));
        EXPECT_NE(item, nullptr);
        QString error;
        TCodeGenOptions codeOptions;
        codeOptions.AddCaption = false;
        codeOptions.AddComment = false;
        runner = createRunner(m_document.root(), *item, codeOptions, options, error);
        EXPECT_NE(runner, nullptr) << error.toStdString();
    }

    RunRecord run(std::function<void(Runner&, const RunStep&)> onStop = {}, int timeoutMs = 60000,
                  std::function<void(Runner&)> afterStart = {})
    {
        RunRecord record;
        if (!runner)
            return record;
        QEventLoop loop;
        QObject::connect(runner.get(), &Runner::output, [&](const QByteArray& text, bool isError) {
            (isError ? record.err : record.out) += text;
        });
        QObject::connect(runner.get(), &Runner::stepped, [&](const RunStep& s) { record.steps << s; });
        QObject::connect(runner.get(), &Runner::stopped, [&](const RunStep& s) {
            record.stops << s;
            if (onStop)
                onStop(*runner, s);
            else
                runner->resume();
        });
        QObject::connect(runner.get(), &Runner::failed, [&](const RunError& e) { record.errors << e; });
        QObject::connect(runner.get(), &Runner::terminated, [&](int status) {
            record.status = status;
            record.finished = true;
            loop.quit();
        });
        // The timer's context is loop, so it cannot fire after run returns; on timeout it records
        // a failure and stops the runner.
        QTimer::singleShot(timeoutMs, &loop, [&] {
            ADD_FAILURE() << "the run did not end in " << timeoutMs << " ms";
            runner->stop();
        });
        runner->start();
        if (afterStart)
            afterStart(*runner);
        // terminated may already have fired inside start or afterStart, and entering the loop then
        // would wait for a quit that never comes.
        if (!record.finished)
            loop.exec();
        return record;
    }

    pugi::xml_node root() const { return m_document.root(); }

    std::unique_ptr<Runner> runner;

private:
    ProjectDocument m_document;
};

// Waits up to `ms` for the runner's event loop work (output, a pause) to reach `condition`.
inline bool waitFor(const std::function<bool()>& condition, int ms)
{
    QElapsedTimer t;
    t.start();
    while (!condition() && t.elapsed() < ms) {
        QEventLoop loop;
        QTimer::singleShot(10, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return condition();
}

inline std::vector<std::string> pathsOf(const QList<RunStep>& steps)
{
    std::vector<std::string> paths;
    for (const RunStep& s : steps)
        paths.push_back(nodePathText(s.path).toStdString());
    return paths;
}

inline QString valueOf(const RunFrame& frame, const char* name)
{
    for (const RunVariable& v : frame.variables) {
        if (v.name == QLatin1String(name))
            return v.value;
    }
    return QStringLiteral("<none>");
}

} // namespace ostrel::test
