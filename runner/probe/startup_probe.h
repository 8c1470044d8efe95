#pragma once

// Start-up measurement for the start-up benchmark, built only into its programs (the program
// with the probe, probe/main.cpp, and the bare window), never into the program a shop runs. Off
// unless POS_STARTUP_PROBE names a file. When the window has painted for the first time with its
// content in place, the probe writes "first_paint_ms <ms>" (counted from the monotonic instant in
// POS_SPAWN_NS, the moment the benchmark started the process), runs `afterPaint` and writes
// "ready_ms <ms>" once it returns, with the peak memory at each point ("paint_rss_mb",
// "peak_rss_mb"), and what it gives as "records_ms" (the time the local database spent reading
// its file and building the records), then ends the program. "network_loaded 1" says that Qt
// Network was loaded by the first paint, which the first screen never needs ("0": it was not).
//
// With POS_STARTUP_ROUTE naming a route, the probe opens it right after the first paint, as a tap
// on the first screen would, instead of running `afterPaint`, and writes "route_ms" (with
// "route_rss_mb") once `RouteCheck::whenUsable` has told that its screen can be used and the
// window has painted with it.

#include <functional>

#include <QApplication>
#include <QEvent>
#include <QFile>
#include <QMainWindow>
#include <QTimer>

#include <time.h>

class StartupProbe final : public QObject {
public:
    // How the probe opens a route and learns when its screen can be used: `whenUsable` is
    // called before the route opens and calls the function it is given once, from the event
    // loop, when the screen can be used.
    struct RouteCheck {
        std::function<void(const QString&)> open;
        std::function<void(std::function<void()>)> whenUsable;
    };

    // Installs the probe when the variable is set; does nothing otherwise.
    static void install(
        QMainWindow& window, std::function<double()> afterPaint = {}, RouteCheck route = {})
    {
        const QByteArray file = qgetenv("POS_STARTUP_PROBE");
        if (file.isEmpty())
            return;
        auto* probe = new StartupProbe(
            window, QString::fromLocal8Bit(file), std::move(afterPaint), std::move(route));
        qApp->installEventFilter(probe);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::Paint || !m_window.centralWidget())
            return false;
        auto* widget = qobject_cast<QWidget*>(watched);
        if (!widget || widget->window() != &m_window)
            return false;
        qApp->removeEventFilter(this);
        // Posted: it runs once the whole paint pass that this event belongs to has finished.
        QTimer::singleShot(0, this, [this] {
            write("first_paint_ms", elapsedMs());
            write("paint_rss_mb", peakRssMb());
            write("network_loaded", qtNetworkLoaded() ? 1 : 0);
            const QString route = qEnvironmentVariable("POS_STARTUP_ROUTE");
            if (!route.isEmpty() && m_route.open && m_route.whenUsable) {
                openRoute(route);
                return;
            }
            const double recordsMs = m_afterPaint ? m_afterPaint() : 0;
            write("ready_ms", elapsedMs());
            write("records_ms", recordsMs);
            write("peak_rss_mb", peakRssMb());
            QCoreApplication::exit(0);
        });
        return false;
    }

private:
    StartupProbe(
        QMainWindow& window, QString file, std::function<double()> afterPaint, RouteCheck route)
        : QObject(&window), m_window(window), m_file(std::move(file)),
          m_afterPaint(std::move(afterPaint)), m_route(std::move(route))
    { }

    // Opens the route; once its screen can be used, paints the window, as its next frame would,
    // and ends the program. One that never becomes usable ends it with exit code 2 after 30 s.
    void openRoute(const QString& route)
    {
        m_route.whenUsable([this] {
            m_window.repaint();
            write("route_ms", elapsedMs());
            write("route_rss_mb", peakRssMb());
            QCoreApplication::exit(0);
        });
        m_route.open(route);
        QTimer::singleShot(30'000, this, [] { QCoreApplication::exit(2); });
    }

    static double elapsedMs()
    {
        timespec now {};
        clock_gettime(CLOCK_MONOTONIC, &now);
        const qint64 ns = qint64(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
        return double(ns - qgetenv("POS_SPAWN_NS").toLongLong()) / 1e6;
    }

    // The kernel's peak for this process since it started (VmHWM).
    static double peakRssMb()
    {
        QFile status(QStringLiteral("/proc/self/status"));
        if (!status.open(QIODevice::ReadOnly))
            return 0;
        for (const QByteArray& line : status.readAll().split('\n')) {
            if (line.startsWith("VmHWM:"))
                return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024.0;
        }
        return 0;
    }

    // Whether libQt6Network is mapped into this process (Linux; false where /proc is missing).
    static bool qtNetworkLoaded()
    {
        QFile maps(QStringLiteral("/proc/self/maps"));
        return maps.open(QIODevice::ReadOnly) && maps.readAll().contains("/libQt6Network.so");
    }

    void write(const char* name, double value)
    {
        QFile out(m_file);
        if (out.open(QIODevice::WriteOnly | QIODevice::Append))
            out.write(QByteArray(name) + ' ' + QByteArray::number(value, 'f', 3) + '\n');
    }

    QMainWindow& m_window;
    QString m_file;
    std::function<double()> m_afterPaint;
    RouteCheck m_route;
};
