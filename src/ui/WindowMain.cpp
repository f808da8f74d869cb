#include "ui/WindowMain.h"

#include "settings/TVornConfig.h"
#include "ui/DocumentActions.h"
#include "ui/OstrelApplication.h"
#include "ui/TMainForm.h"
#include "ui/WindowMemory.h"

#include <QScreen>
#include <QTimer>

namespace ostrel {

int runWindow(int& argc, char** argv, const QString& file)
{
    OstrelApplication app(argc, argv);
    TMainForm window(settingsFilePath());
    if (window.setMemory(std::make_shared<WindowMemory>(std::make_unique<QSettings>()))) {
        window.show();
    } else {
        // The first start fills the screen, also where no window manager maximizes (a bare X
        // server).
        if (const QScreen* screen = window.screen())
            window.setGeometry(screen->availableGeometry());
        window.showMaximized();
    }
    if (!file.isEmpty()) {
        // Opened once the window is up, so that a message about the file stands over it.
        QTimer::singleShot(0, &window, [&window, file] {
            if (Result r = window.documentActions().openFile(file); !r)
                window.reportError(r.error());
        });
    }
    return app.exec();
}

} // namespace ostrel
