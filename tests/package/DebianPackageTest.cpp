// The Debian package as a user gets it: `cpack -G DEB` builds it from the build tree, dpkg-deb
// finds the program, its desktop files and its dependencies in it, the AppStream file validates,
// dpkg accepts it on this machine, and (as root, where no ostrel is installed already) it installs,
// `ostrel --version` runs from /usr/bin and it is removed again.
#include "../common/MissingTool.h"
#include "../common/ToolRun.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <iostream>

#include <unistd.h>

namespace ostrel::test {
namespace {

TEST(DebianPackage, BuildsWithItsFilesAndDependenciesAndInstalls)
{
    for (const char* tool : {"cpack", "dpkg-deb", "dpkg-shlibdeps", "appstreamcli"}) {
        if (!haveTool(QLatin1String(tool)))
            OSTREL_SKIP_WITHOUT_TOOL(tool << " is not installed");
    }
    QTemporaryDir dir;
    const ToolResult pack =
        runTool(QStringLiteral("cpack"),
                {QStringLiteral("-G"), QStringLiteral("DEB"), QStringLiteral("--config"),
                 QStringLiteral(OSTREL_BUILD_DIR "/CPackConfig.cmake"), QStringLiteral("-B"), dir.path()},
                600000, QStringLiteral(OSTREL_BUILD_DIR));
    ASSERT_EQ(pack.status, 0) << pack.out.toStdString() << pack.err.toStdString();
    const QStringList debs = QDir(dir.path()).entryList({QStringLiteral("ostrel_*_amd64.deb")}, QDir::Files);
    ASSERT_EQ(debs.size(), 1) << QDir(dir.path()).entryList().join(QLatin1Char(' ')).toStdString();
    const QString deb = dir.filePath(debs.first());
    EXPECT_EQ(debs.first(), QStringLiteral("ostrel_" OSTREL_VERSION_TEXT "_amd64.deb"));

    const ToolResult info =
        runTool(QStringLiteral("dpkg-deb"), {QStringLiteral("--field"), deb, QStringLiteral("Depends")});
    ASSERT_EQ(info.status, 0) << info.err.toStdString();
    // Read off the binary: Qt, pugixml, zlib (which compresses the Word and Visio packages), the
    // C++ runtime.
    for (const char* library : {"libqt6core6", "libqt6gui6", "libqt6widgets6", "libqt6svg6", "libpugixml1v5",
                                "zlib1g", "libstdc++6", "libc6"}) {
        EXPECT_TRUE(info.out.contains(library)) << library << " not in " << info.out.toStdString();
    }

    const ToolResult contents = runTool(QStringLiteral("dpkg-deb"), {QStringLiteral("--contents"), deb});
    ASSERT_EQ(contents.status, 0) << contents.err.toStdString();
    for (const char* path :
         {"./usr/bin/ostrel", "./usr/share/applications/ostrel.desktop",
          "./usr/share/metainfo/org.ostrel.Ostrel.metainfo.xml", "./usr/share/mime/packages/ostrel.xml",
          "./usr/share/man/man1/ostrel.1", "./usr/share/icons/hicolor/scalable/apps/ostrel.svg",
          "./usr/share/icons/hicolor/48x48/apps/ostrel.png"}) {
        EXPECT_TRUE(contents.out.contains(QByteArray(path) + '\n')) << path;
    }

    const QString root = dir.filePath(QStringLiteral("root"));
    ASSERT_EQ(runTool(QStringLiteral("dpkg-deb"), {QStringLiteral("-x"), deb, root}).status, 0);
    const ToolResult valid =
        runTool(QStringLiteral("appstreamcli"),
                {QStringLiteral("validate"), QStringLiteral("--no-net"),
                 root + QStringLiteral("/usr/share/metainfo/org.ostrel.Ostrel.metainfo.xml")});
    EXPECT_EQ(valid.status, 0) << valid.out.toStdString() << valid.err.toStdString();
    const ToolResult unpacked =
        runTool(root + QStringLiteral("/usr/bin/ostrel"), {QStringLiteral("--version")});
    EXPECT_EQ(unpacked.status, 0) << unpacked.err.toStdString();
    EXPECT_TRUE(unpacked.out.contains(OSTREL_VERSION_TEXT)) << unpacked.out.toStdString();

    // dpkg checks the dependencies against this machine without installing anything.
    const ToolResult dryRun =
        runTool(QStringLiteral("dpkg"), {QStringLiteral("--dry-run"), QStringLiteral("-i"), deb});
    EXPECT_EQ(dryRun.status, 0) << dryRun.out.toStdString() << dryRun.err.toStdString();

    if (geteuid() != 0 ||
        runTool(QStringLiteral("dpkg-query"), {QStringLiteral("-W"), QStringLiteral("ostrel")}).status == 0) {
        std::cout << "[   NOTE   ] not installed for real: that needs root and no ostrel package installed\n";
        return;
    }
    const ToolResult install = runTool(QStringLiteral("dpkg"), {QStringLiteral("-i"), deb});
    EXPECT_EQ(install.status, 0) << install.out.toStdString() << install.err.toStdString();
    const ToolResult version = runTool(QStringLiteral("/usr/bin/ostrel"), {QStringLiteral("--version")});
    EXPECT_EQ(version.status, 0) << version.err.toStdString();
    EXPECT_TRUE(version.out.contains(OSTREL_VERSION_TEXT)) << version.out.toStdString();
    const ToolResult remove =
        runTool(QStringLiteral("dpkg"), {QStringLiteral("-r"), QStringLiteral("ostrel")});
    EXPECT_EQ(remove.status, 0) << remove.out.toStdString() << remove.err.toStdString();
}

} // namespace
} // namespace ostrel::test
