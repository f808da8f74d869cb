#include "FuzzSupport.h"

#include <QGuiApplication>
#include <QXmlStreamReader>

namespace ostrel::fuzz {

void startApplication()
{
    static int argc = 1;
    static char name[] = "ostrel-fuzz";
    static char* argv[] = {name, nullptr};
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Qt's notes about fonts and platforms would drown libFuzzer's own output.
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& message) {
        if (type == QtFatalMsg)
            std::fprintf(stderr, "%s\n", qPrintable(message));
    });
    static QGuiApplication app(argc, argv);
}

bool isStrictXml(const QByteArray& text)
{
    QXmlStreamReader reader(text);
    // XML 1.0 itself: a prefix need not be declared.
    reader.setNamespaceProcessing(false);
    while (!reader.atEnd())
        reader.readNext();
    return !reader.hasError();
}

} // namespace ostrel::fuzz
