// The order list's "load_more": the list's own part of a page (its rows inserted, its columns
// sized, the table painted) while the list already holds 20 to 2,000 orders. A cashier pages
// back through a busy day, so a page must cost the same however far the list has come.
//
// The table is the screen's own (`shapeOrderTable`), in the screen's body, and each page goes in
// through the calls the screen makes when its store's rows change (`PagedListBody::show`, the
// columns applied again, the headers retranslated), then the window is laid out and painted.
// The back end's answer and its reading are not counted: they do not depend on the rows held.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <ctime>
#include <memory>
#include <vector>

#include <QApplication>
#include <QVBoxLayout>
#include <QWidget>

#include "child_process.h"
#include "core/widgets/list_parts.h"
#include "fixtures.h"
#include "presentation/order/order_list_screen.h"

namespace {

constexpr int orderPage = 20;

std::shared_ptr<Order> listedOrder(int i)
{
    Json answer = bench::orderAnswer(i);
    // A day's orders a minute apart, so the dates' column measures texts of their own.
    const int minutes = i % (24 * 60);
    char at[32];
    std::snprintf(at, sizeof at, "2024-05-%02d %02d:%02d:00", 1 + (i / (24 * 60)) % 28,
        minutes / 60, minutes % 60);
    answer["created_at"] = at;
    return std::make_shared<Order>(Order::fromJson(answer));
}

double threadCpuMs()
{
    timespec at {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &at);
    return double(at.tv_sec) * 1e3 + double(at.tv_nsec) / 1e6;
}

// The list in a counter screen's window, holding `held` orders, scrolled to its end as after
// pressing "load_more" so many times.
struct OrderList {
    QWidget window;
    OrderTableModel* model = new OrderTableModel(&window);
    RecordTableView* view = new RecordTableView(&window);
    PagedListBody* body = new PagedListBody(view, "accent", &window);
    std::vector<std::shared_ptr<Order>> rows;

    explicit OrderList(int held)
    {
        shapeOrderTable(view, model);
        body->setNextPageBy(PagedListBody::NextPageBy::Button);
        auto* layout = new QVBoxLayout(&window);
        layout->addWidget(body);
        window.resize(1280, 800);
        view->applyColumns();
        window.show();
        for (int i = 1; i <= held; ++i)
            rows.push_back(listedOrder(i));
        body->show(model, rows, false, true);
        settle();
        view->scrollToBottom();
        settle();
    }

    // What the screen does when its store's rows change.
    void show()
    {
        body->show(model, rows, false, true);
        view->applyColumns();
        model->retranslate();
    }

    void settle()
    {
        QCoreApplication::processEvents();
        window.repaint();
        QCoreApplication::processEvents();
    }
};

// The page after `range(0)` rows: the rows shown and painted, on the interface's thread.
void BM_OrderListNextPage(benchmark::State& state)
{
    const int held = int(state.range(0));
    std::vector<double> cpu;
    for (auto _ : state) {
        state.PauseTiming();
        auto list = std::make_unique<OrderList>(held);
        for (int i = 0; i < orderPage; ++i)
            list->rows.push_back(listedOrder(held + i + 1));
        state.ResumeTiming();
        const double cpuBefore = threadCpuMs();
        const auto before = std::chrono::steady_clock::now();
        list->show();
        list->settle();
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - before;
        cpu.push_back(threadCpuMs() - cpuBefore);
        state.SetIterationTime(took.count());
        state.PauseTiming();
        if (list->model->rowCount() != held + orderPage)
            state.SkipWithError("the page was not appended");
        list.reset();
        state.ResumeTiming();
    }
    state.counters["rows"] = held;
    state.counters["page_cpu_ms"] = bench::median(cpu);
    state.counters["cores"] = bench::usableCores();
    state.counters["load"] = bench::loadAverage();
}
BENCHMARK(BM_OrderListNextPage)
    ->Arg(20)
    ->Arg(200)
    ->Arg(1000)
    ->Arg(2000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    // The offscreen platform says so of every window it shows: only warnings of the list matter.
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& text) {
        if (type != QtDebugMsg && !text.contains(QLatin1String("propagateSizeHints")))
            fprintf(stderr, "%s\n", qPrintable(text));
    });
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
