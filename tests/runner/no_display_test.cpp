// The program started where there is no display: it says why and exits with 1, no abort.
#ifdef POS_PROGRAM

#include <gtest/gtest.h>

#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

namespace {

// Runs the program with no display and with an unserved one, and expects exit code 1 with a
// message on standard error.
TEST(NoDisplay, TheProgramSaysWhyAndExitsWithOne)
{
    // No display named, and one named where no X server listens.
    QString unserved;
    // Counts up from 4711 to the first display number with no X socket under /tmp/.X11-unix, so
    // nothing serves that display.
    for (int number = 4711; unserved.isEmpty(); ++number)
        if (!QFileInfo::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(number)))
            unserved = QStringLiteral(":%1").arg(number);
    for (const QString& display : {QString(), unserved}) {
        SCOPED_TRACE(display.toStdString());
        QTemporaryDir home;
        ASSERT_TRUE(home.isValid());
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("HOME"), home.path());
        // Removes every variable that could choose a display or platform, or move configuration
        // out of the temporary home.
        for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "XDG_CONFIG_HOME",
                 "XDG_DATA_HOME", "XDG_CACHE_HOME"})
            environment.remove(QString::fromLatin1(name));
        if (!display.isEmpty())
            environment.insert(QStringLiteral("DISPLAY"), display);
        QProcess program;
        program.setProcessEnvironment(environment);
        program.start(QStringLiteral(POS_PROGRAM), {});
        ASSERT_TRUE(program.waitForFinished(60'000));
        EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
        // A normal exit with code 1 tells a reported failure apart from a crash or abort.
        EXPECT_EQ(program.exitCode(), 1);
        const QString said = QString::fromLocal8Bit(program.readAllStandardError());
        EXPECT_TRUE(said.contains(QStringLiteral("no display"))) << said.toStdString();
        if (!display.isEmpty()) {
            // The message must name the display that failed.
            EXPECT_TRUE(said.contains(display)) << said.toStdString();
        }
    }
}

} // namespace

#endif
