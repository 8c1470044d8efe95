#pragma once

#include <QCoro/QCoroTask>

// Builds the whole object graph in its fixed order: the data layer, the domain layer, then
// the presentation layer. An error anywhere ends start-up; no partial graph is used.
QCoro::Task<void> configureDependencies();
