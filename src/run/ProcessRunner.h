#pragma once

#include "run/Runner.h"

#include <QProcess>
#include <QTemporaryDir>

namespace ostrel {

// The part every runner of a child process shares: a temporary folder for the program's files,
// a child process in a process group of its own (so that Stop ends its children too), the
// program's output as output events and its input from a file, from Ostrel's own standard input
// or from writeInput.
class ProcessRunner : public Runner
{
    Q_OBJECT

public:
    explicit ProcessRunner(RunOptions options, QObject* parent = nullptr);
    ~ProcessRunner() override;

    void writeInput(const QByteArray& bytes) override;
    void closeInput() override;

protected:
    // The folder for the program's files; false, after reporting it, when it cannot be made.
    bool makeFolder();
    QString folderPath(const QString& name) const { return m_dir->filePath(name); }
    bool writeFile(const QString& name, const QByteArray& bytes);

    // Starts `program`; the program's input and output are wired when `isProgram` is set (a
    // compiler's output is collected instead). finished() is called when it ends.
    void startProcess(const QString& program, const QStringList& arguments, bool isProgram);
    virtual void processFinished(int exitStatus, bool crashed, const QByteArray& collected) = 0;
    // The process could not be started (the program is not installed).
    virtual void processFailedToStart(const QString& program);
    qint64 processId() const;

    void doStop() override;

private:
    void onFinished(int exitCode, QProcess::ExitStatus status);
    void killGroup();

    std::unique_ptr<QTemporaryDir> m_dir;
    QProcess* m_process = nullptr;
    QByteArray m_collected;
    bool m_isProgram = false;
    bool m_stopping = false;
};

} // namespace ostrel
