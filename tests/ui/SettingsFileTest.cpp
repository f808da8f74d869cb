// The window's start with a settings file it cannot use: it starts with the defaults, without
// hanging on a FIFO or reading a device without end, and the status bar says why.

#include "ui/TMainForm.h"

#include <QFile>
#include <QStatusBar>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

using namespace ostrel;

// Creates an unusable or a usable Options.ini in a fresh temporary folder for each case,
// constructs a TMainForm on that path and reads the status bar's current message. make() turns
// each Kind into a real file-system object. The test then expects the message to hold the path,
// the case's reason and "default settings", or to be empty for the usable file.
enum class Kind
{
    Folder,
    Fifo,
    LinkToZero,
    TooLarge,
    Usable
};

// One row of the table: a trace name, what to create at the settings path, and the text expected
// in the status bar.
struct Case
{
    const char* name;
    Kind kind;
    const char* reason; // in the status bar; nullptr: no message
};

// A failing ASSERT here only returns from make(), so the test goes on with whatever was created
// and its own checks fail.
void make(const QString& path, Kind kind)
{
    switch (kind) {
    case Kind::Folder:
        ASSERT_EQ(::mkdir(QFile::encodeName(path).constData(), 0755), 0);
        break;
    case Kind::Fifo:
        ASSERT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0644), 0);
        break;
    case Kind::LinkToZero:
        // A symbolic link to a device that never reaches end of file; the window must still be
        // constructed and the test must get past it.
        ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), path));
        break;
    case Kind::TooLarge:
    case Kind::Usable: {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("[Main]\nFontSize=11\n");
        // 2 << 20 is 2,097,152 bytes of ';' after a valid section, well past the 1 MB the expected
        // message names.
        if (kind == Kind::TooLarge)
            file.write(QByteArray(2 << 20, ';'));
        break;
    }
    }
}

TEST(SettingsFileInTheWindow, AFileThatCannotBeUsedIsNamedOnceInTheStatusBar)
{
    const Case cases[] = {
        {"folder", Kind::Folder, "it is a folder"},
        {"fifo", Kind::Fifo, "Cannot read settings file"},
        {"link to /dev/zero", Kind::LinkToZero, "Cannot read settings file"},
        {"larger than 1 MB", Kind::TooLarge, "more than 1 MB"},
        {"usable", Kind::Usable, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new folder for each case, so no case sees the file of the one before; the folder is
        // removed when the iteration ends.
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("Options.ini"));
        make(path, c.kind);
        // The message is read straight after construction, so the report has to be set while the
        // window is being built.
        TMainForm window(path);
        const QString message = window.statusBar()->currentMessage();
        if (!c.reason) {
            EXPECT_TRUE(message.isEmpty()) << message.toStdString();
            continue;
        }
        // Each failed check prints the whole message, so the failure shows what was said instead.
        EXPECT_TRUE(message.contains(path)) << message.toStdString();
        EXPECT_TRUE(message.contains(QLatin1String(c.reason))) << message.toStdString();
        EXPECT_TRUE(message.contains(QLatin1String("default settings"))) << message.toStdString();
    }
}

} // namespace
