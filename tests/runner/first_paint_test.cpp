// The program started on an empty documents folder, as the start-up benchmark starts it: its
// first screen is painted without Qt Network, although the network module is beside it.
#ifdef POS_PROGRAM

#include <gtest/gtest.h>

#include <map>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <time.h>

namespace {

// What the start-up probe wrote, by name.
std::map<QByteArray, double> startOnce(const QString& home)
{
    const QString out = QDir(home).filePath(QStringLiteral("probe.txt"));
    timespec now {};
    clock_gettime(CLOCK_MONOTONIC, &now);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("HOME"), home);
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    for (const char* name : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME"})
        environment.remove(QString::fromLatin1(name));
    environment.insert(QStringLiteral("POS_STARTUP_PROBE"), out);
    environment.insert(QStringLiteral("POS_SPAWN_NS"),
        QString::number(qint64(now.tv_sec) * 1'000'000'000 + now.tv_nsec));
    QProcess program;
    program.setProcessEnvironment(environment);
    program.setProcessChannelMode(QProcess::ForwardedChannels);
    program.start(QStringLiteral(POS_PROGRAM), {});
    EXPECT_TRUE(program.waitForFinished(120'000));
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 0);

    std::map<QByteArray, double> values;
    QFile file(out);
    if (file.open(QIODevice::ReadOnly)) {
        for (const QByteArray& line : file.readAll().split('\n')) {
            const QList<QByteArray> parts = line.split(' ');
            if (parts.size() == 2)
                values[parts[0]] = parts[1].toDouble();
        }
    }
    return values;
}

TEST(FirstPaint, EmptyFolderPaintsWithoutQtNetwork)
{
    const QString programFolder = QFileInfo(QStringLiteral(POS_PROGRAM)).absolutePath();
    ASSERT_TRUE(QFileInfo::exists(QDir(programFolder).filePath(QStringLiteral("pos_network.so"))))
        << "the network module is not beside the program";
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());

    const std::map<QByteArray, double> probe = startOnce(home.path());
    ASSERT_TRUE(probe.contains("first_paint_ms")) << "the program did not paint";
    ASSERT_TRUE(probe.contains("network_loaded"));
    EXPECT_EQ(probe.at("network_loaded"), 0) << "Qt Network was loaded before the first paint";
}

} // namespace

#endif
