// db_writer write <folder>: adds records to "orders" and updates earlier ones, forever, printing
//   "add <id>" or "rev <id> <rev>" once each write has reported success.
// db_writer open <folder>: opens the database and exits: 0 when it opened, 3 when another process
//   holds it, 2 on any other failure; the error text goes to stderr.

#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include <QCoreApplication>

#include "core/local_db/local_database.h"
#include "core/local_db/local_database_error.h"

namespace {

int writeForever(LocalDatabase& database)
{
    std::mt19937_64 random(std::random_device {}());
    // Identities stay unique across the runs that share one file.
    const qint64 run = std::uniform_int_distribution<qint64>(1, 1'000'000'000)(random);
    const std::string padding(200, 'x');
    std::vector<std::string> added;
    std::printf("ready\n");
    std::fflush(stdout);
    for (qint64 rev = 1;; ++rev) {
        const std::string id = std::to_string(run) + "-" + std::to_string(rev);
        database.add("orders", Json {{"id", id}, {"rev", 0}, {"pad", padding}});
        added.push_back(id);
        std::printf("add %s\n", id.c_str());
        std::fflush(stdout);
        // Updates make earlier lines obsolete, so the file is compacted every few writes.
        const std::string& target
            = added[std::uniform_int_distribution<size_t>(0, added.size() - 1)(random)];
        database.update("orders", Json {{"rev", rev}}, DbFilter::equals("id", target));
        std::printf("rev %s %lld\n", target.c_str(), static_cast<long long>(rev));
        std::fflush(stdout);
    }
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    const QStringList arguments = application.arguments();
    if (arguments.size() != 3)
        return 64;
    try {
        auto database = LocalDatabase::open(arguments.at(2));
        if (arguments.at(1) == QStringLiteral("write"))
            return writeForever(*database);
        return 0;
    } catch (const LocalDatabaseError& error) {
        std::fprintf(stderr, "%s\n", error.what());
        return error.kind() == LocalDatabaseError::Kind::Locked ? 3 : 2;
    }
}
